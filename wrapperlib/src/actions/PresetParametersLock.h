#pragma once
// Parameters that keep their values across preset loads while a lock parameter is on.

#include "actions/IParamAction.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "preset_parameters_lock": records the lockable parameters' values whenever they change
/// outside a preset load; after a load, while the lock parameter is above 0.5, writes the
/// recorded values back and marks the preset edited. Kept in the slot's lock list.
class PresetParametersLock : public IParamAction
{
public:
    PresetParametersLock(IParamActionHost& host, uint32_t lockId);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    /// Called once a preset was applied: writes back every recorded value that the load changed
    /// (floats first, then data) and marks the preset edited. True when it wrote anything; the
    /// ids written are appended to `written` when given.
    bool RestoreLockedValues(std::vector<uint32_t>* written = nullptr);
    /// Takes the parameters' present values as the recorded ones (the lock was switched, or a
    /// saved state was restored).
    void RecordAll();

private:
    bool Ignores(int origin) const;

    IParamActionHost& mHost;
    uint32_t mLockId;
    uint32_t mOrigin = 0;
    std::unordered_map<uint32_t, float> mFloats;
    std::unordered_map<uint32_t, std::vector<uint8_t>> mData;
    /// Ids in the order they were declared (the restore follows it).
    std::vector<uint32_t> mFloatOrder;
    std::vector<uint32_t> mDataOrder;
};

} // namespace Korvane::WrapperLib
