#pragma once
// A selector that writes rows of values into a group of parameters, its last item being the
// user's own values.

#include "actions/IParamAction.h"

#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "customablepresetparam": selecting item k (not the last) writes row k into the members; the
/// last item writes the custom values back (unless "no-recall"); editing a member records the
/// custom values and moves the selector to its last item. A lock parameter (>= 0.5) stops the
/// selector from writing. After a preset load or a state restore, when the selector stands on
/// the custom item, the members' loaded values become the custom values.
class CustomablePresetParam : public IParamAction
{
public:
    CustomablePresetParam(IParamActionHost& host, uint32_t selector, std::vector<uint32_t> members);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    const std::vector<float>& GetCustomValues() const { return mCustom; }

private:
    int SelectorItem() const;
    void RecordCustom();
    void WriteRow(const std::vector<float>& row, int origin);

    IParamActionHost& mHost;
    uint32_t mSelector;
    std::vector<uint32_t> mMembers;
    int mItemCount = 1;
    std::vector<float> mCustom;
    std::vector<std::vector<float>> mRows;
    bool mNoRecall = false;
    uint32_t mLockId = kNoParamId;
    bool mLocked = false;
    bool mBusy = false;
};

} // namespace Korvane::WrapperLib
