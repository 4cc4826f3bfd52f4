#pragma once
// Resets declared parameters whenever a discrete source parameter takes a new item.

#include "actions/IParamAction.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "param_reseter": when the source changes (outside preset loads, state restores, view builds
/// and the re-announcement after a load), writes the resets of the chosen item, then the resets
/// of every item. An optional bypass parameter (>= 0.5) and "bypass-on-undo-redo" switch it off.
class ParamReseter : public IParamAction
{
public:
    using FloatResets = std::vector<std::pair<uint32_t, float>>;
    using DataResets = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;
    struct ItemResets
    {
        std::string mName;
        FloatResets mFloats;
        DataResets mData;
    };

    ParamReseter(IParamActionHost& host, uint32_t sourceId, uint32_t bypassId);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

private:
    void Apply(const FloatResets& floats, const DataResets& data, int origin);

    IParamActionHost& mHost;
    uint32_t mSourceId;
    uint32_t mBypassId;
    float mLastSourceValue = -1.0f;
    bool mBypassed = false;
    bool mBypassOnUndoRedo = false;
    /// Set while the resets are written: a reset that writes the source does not start again.
    bool mResetting = false;
    std::vector<ItemResets> mItems;
    ItemResets mAll;
};

} // namespace Korvane::WrapperLib
