#include "actions/PresetParametersLock.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include <algorithm>
#include <cstring>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

PresetParametersLock::PresetParametersLock(IParamActionHost& host, uint32_t lockId) : mHost(host), mLockId(lockId) {}

std::unique_ptr<IParamAction> PresetParametersLock::Create(const ParamActionCreateArgs& args)
{
    const uint32_t lockId = H::ResolveName(H::RequiredText(args.node, "lock", args.shared), args.shared, args.nameToId);
    if (lockId == kNoParamId)
        KORVANE_THROW("[PresetParametersLock] Lock parameter not found");
    auto lock = std::make_unique<PresetParametersLock>(args.host, lockId);
    H::ForEachChild(
        args.node, args.shared, "param",
        [&](const H::Node& child) {
            const std::string name = H::RequiredText(child, "name", args.shared);
            const uint32_t id = H::ResolveName(name, args.shared, args.nameToId);
            if (id == kNoParamId)
                KORVANE_THROW("[PresetParametersLock] Lockable parameter not found: " + name);
            if (lock->mFloats.count(id) != 0 || lock->mData.count(id) != 0)
                return;
            const ParamDescriptor& descriptor = args.host.GetParamDescriptor(id);
            if (H::HoldsFloats(descriptor))
            {
                lock->mFloats[id] = args.host.GetParamFloatValue(id);
                lock->mFloatOrder.push_back(id);
            }
            else
            {
                lock->mData[id].assign(descriptor.mDefaultValue.GetSize(), 0);
                lock->mDataOrder.push_back(id);
            }
        },
        JuceKorvaneLib::DeclarativeUI::PreprocessFlags::NumericLoopValues);
    H::ListenToAll(args.host, *lock, lock->mFloatOrder);
    H::ListenToAll(args.host, *lock, lock->mDataOrder);
    args.host.AddParamListener(lockId, lock.get());
    lock->mOrigin = args.host.TakeNextOriginId();
    return lock;
}

void PresetParametersLock::Register(ParamActionRegistry& registry)
{
    registry.Register("preset_parameters_lock", ParamActionPlacement::LockList, &PresetParametersLock::Create);
}

bool PresetParametersLock::Ignores(int origin) const
{
    // The load itself, a restore, the re-announcement after a load and the lock's own writes.
    return mHost.IsLoading() || mHost.IsRestoringState() || origin == 1 || origin == 4
        || static_cast<uint32_t>(origin) == mOrigin;
}

void PresetParametersLock::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (Ignores(origin))
        return;
    if (id == mLockId)
    {
        RecordAll();
        return;
    }
    if (const auto found = mFloats.find(id); found != mFloats.end())
    {
        found->second = H::FloatOf(value);
        return;
    }
    if (const auto found = mData.find(id); found != mData.end() && value.IsData())
    {
        // Only the bytes the value holds; the rest of the block stays as recorded.
        const std::size_t count = std::min(found->second.size(), value.GetSize());
        if (count > 0)
            std::memcpy(found->second.data(), value.GetData(), count);
    }
}

void PresetParametersLock::RecordAll()
{
    for (auto& [id, recorded] : mFloats)
        recorded = mHost.GetParamFloatValue(id);
    for (auto& [id, block] : mData)
    {
        ParamValue current;
        if (!mHost.GetParamValue(id, current) || !current.IsData())
            continue;
        const std::size_t count = std::min(block.size(), current.GetSize());
        if (count > 0)
            std::memcpy(block.data(), current.GetData(), count);
    }
}

bool PresetParametersLock::RestoreLockedValues(std::vector<uint32_t>* written)
{
    if (!(mHost.GetParamFloatValue(mLockId) > 0.5f))
        return false;
    bool wrote = false;
    for (const uint32_t id : mFloatOrder)
    {
        const float recorded = mFloats[id];
        if (mHost.GetParamFloatValue(id) == recorded)
            continue;
        ParamValue value(recorded);
        mHost.SetParamValue(mOrigin, id, value);
        mHost.SetPresetEdited(id);
        wrote = true;
        if (written != nullptr)
            written->push_back(id);
    }
    for (const uint32_t id : mDataOrder)
    {
        const std::vector<uint8_t>& block = mData[id];
        ParamValue current;
        mHost.GetParamValue(id, current);
        if (current.IsData() && current.GetSize() >= block.size()
            && (block.empty() || std::memcmp(current.GetData(), block.data(), block.size()) == 0))
            continue;
        ParamValue value(block.data(), block.size());
        mHost.SetParamValue(mOrigin, id, value);
        mHost.SetPresetEdited(id);
        wrote = true;
        if (written != nullptr)
            written->push_back(id);
    }
    return wrote;
}

} // namespace Korvane::WrapperLib
