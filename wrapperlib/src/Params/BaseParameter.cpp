#include "Params/BaseParameter.h"
#include "Params/IParamListener.h"
#include "Params/ParamItemList.h"

#include "CLog.h"

#include <exception>
#include <utility>

namespace Korvane::WrapperLib
{
namespace
{
ParamListenerRegistry::SlotListeners* SlotMap(std::array<ParamListenerRegistry::SlotListeners, kSlotCount>& maps,
                                              uint32_t id)
{
    const uint32_t slot = InternalParamIds::GetSlot(id);
    return slot < kSlotCount ? &maps[slot] : nullptr;
}

bool IsRegistered(const ParamListenerRegistry::SlotListeners& map, uint32_t id, const IParamListener* listener)
{
    const auto range = map.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == listener)
            return true;
    return false;
}

// Keeps the registry's notification state right however a pass ends.
class NotifyScope
{
public:
    explicit NotifyScope(ParamListenerRegistry& registry) : mRegistry(registry)
    {
        ++mRegistry.mNotifyDepth;
        mRegistry.mIsNotifying = true;
    }
    ~NotifyScope()
    {
        --mRegistry.mNotifyDepth;
        mRegistry.mIsNotifying = mRegistry.mNotifyDepth > 0;
    }
    NotifyScope(const NotifyScope&) = delete;
    NotifyScope& operator=(const NotifyScope&) = delete;

private:
    ParamListenerRegistry& mRegistry;
};

// Removes every (id -> listener) entry of the map; answers how many there were.
std::size_t EraseRegistrations(ParamListenerRegistry::SlotListeners& map, uint32_t id, const IParamListener* listener)
{
    std::size_t removed = 0;
    auto range = map.equal_range(id);
    for (auto it = range.first; it != range.second;)
    {
        if (it->second == listener)
        {
            it = map.erase(it);
            ++removed;
        }
        else
            ++it;
    }
    return removed;
}

// Empties one multimap. Every listener in it forgets the ids it no longer has any
// registration for in this registry (`otherBank`: the slot's other multimap, which keeps its
// entries); with `forgetAll` it forgets every id recorded with this registry.
void DetachAndClear(ParamListenerRegistry* registry, ParamListenerRegistry::SlotListeners& map,
                    const ParamListenerRegistry::SlotListeners* otherBank, bool forgetAll)
{
    for (const auto& [id, listener] : map)
    {
        if (listener == nullptr || listener->mIsBeingDestroyed)
            continue;
        auto& listened = listener->mListenedParams;
        if (forgetAll)
        {
            for (auto it = listened.begin(); it != listened.end();)
                it = it->second == registry ? listened.erase(it) : std::next(it);
        }
        else if (otherBank == nullptr || !IsRegistered(*otherBank, id, listener))
        {
            const auto it = listened.find(id);
            if (it != listened.end() && it->second == registry)
                listened.erase(it);
        }
    }
    if (!map.empty())
        ++registry->mRemovalCount;
    map.clear();
}
} // namespace

BaseParameter::BaseParameter(uint32_t id, std::string name, bool isDiscrete, const std::vector<std::string>* itemList,
                             std::string unit, float defaultValue, ParamListenerRegistry* listeners)
    : mValue(defaultValue),
      mName(std::move(name)),
      mUnit(std::move(unit)),
      mItemList(itemList != nullptr ? itemList : &EmptyItemList()),
      mListeners(listeners),
      mId(id),
      mDefaultValue(defaultValue),
      mIsDiscrete(isDiscrete)
{
}

void BaseParameter::Notify(const ParamValue& value, int origin) { NotifyListeners(mListeners, mId, value, origin); }

void BaseParameter::InitializeValue(const ParamValue& value)
{
    mValue = value;
    ApplyValue(mValue, 2);
    mChangePending = false;
}

void BaseParameter::SetValue(ParamValue&& value, int origin, uint8_t notifyMode)
{
    const bool changed = value.IsData() || !(value == mValue);
    if (!mChangePending)
        mChangePending = changed;
    // A value set otherwise than from the processor may differ from the processor's now.
    if (changed && origin != kOriginFromProcessor && mListeners != nullptr && mListeners->mValueSetOtherwise != nullptr)
        mListeners->mValueSetOtherwise(mListeners->mValueSetArgument, mId);
    if (&value != &mValue)
    {
        mValue.MoveAssign(value);
        mValue.SetSize(value.GetSize());
        value.SetFloat(0.0f);
    }
    ApplyValue(mValue, origin);
    if (notifyMode == kAlwaysNotify || (notifyMode == kNotifyIfPending && mChangePending))
    {
        mChangePending = false;
        NotifyListeners(mListeners, mId, GetValue(), origin);
    }
}

void BaseParameter::NotifyListeners(ParamListenerRegistry* registry, uint32_t id, const ParamValue& value, int origin)
{
    if (registry == nullptr)
        return;
    auto* map = SlotMap(registry->mLiveSlotListeners, id);
    if (map == nullptr)
    {
        CLog::GetInstance()->Log("internal", kLogError, "Param ", id, ": no slot for this id, nobody notified");
        return;
    }
    NotifyScope scope(*registry);
    const auto range = map->equal_range(id);
    if (range.first == range.second)
        return;

    // Each pass works on its own copy: listeners may register, unregister and set parameters
    // from inside their callback.
    std::vector<IParamListener*> listeners;
    for (auto it = range.first; it != range.second; ++it)
        listeners.push_back(it->second);

    const uint64_t removalsAtStart = registry->mRemovalCount;
    std::exception_ptr firstError;
    for (IParamListener* listener : listeners)
    {
        if (listener == nullptr)
            continue;
        // Something was removed meanwhile: a listener no longer registered (perhaps destroyed)
        // must not be called.
        if (registry->mRemovalCount != removalsAtStart && !IsRegistered(*map, id, listener))
            continue;
        try
        {
            listener->onParamChanged(id, value, origin);
        }
        catch (const std::exception& e)
        {
            CLog::GetInstance()->Log("internal", kLogError, "Param ", id, ": a listener failed: ", e.what());
            if (!firstError)
                firstError = std::current_exception();
        }
        catch (...)
        {
            CLog::GetInstance()->Log("internal", kLogError, "Param ", id, ": a listener failed");
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

bool BaseParameter::AddListener(ParamListenerRegistry* registry, uint32_t id, IParamListener* listener,
                                bool presetLoading)
{
    if (registry == nullptr || listener == nullptr)
        return false;
    auto* map = SlotMap(presetLoading ? registry->mLoadingSlotListeners : registry->mLiveSlotListeners, id);
    if (map == nullptr)
        return false;
    map->emplace(id, listener);
    listener->mListenedParams[id] = registry;
    return true;
}

void BaseParameter::RemoveListener(ParamListenerRegistry* registry, uint32_t id, IParamListener* listener)
{
    if (registry == nullptr)
        return;
    auto* live = SlotMap(registry->mLiveSlotListeners, id);
    auto* loading = SlotMap(registry->mLoadingSlotListeners, id);
    std::size_t removed = 0;
    if (live != nullptr)
    {
        removed = EraseRegistrations(*live, id, listener);
        if (removed == 0)
            removed = EraseRegistrations(*loading, id, listener);
    }
    if (removed > 0)
    {
        ++registry->mRemovalCount;
        // The listener forgets the id only when neither bank of the slot still holds it: a
        // forgotten registration would outlive the listener.
        if (!listener->mIsBeingDestroyed && !IsRegistered(*live, id, listener) && !IsRegistered(*loading, id, listener))
            listener->mListenedParams.erase(id);
        return;
    }
    // After a clear every registration is gone already: stay silent then.
    if (!registry->mIsCleared)
        CLog::GetInstance()->Log("internal", kLogWarning, "Param ", id, ":could not find listener to remove ",
                                 "BaseParameter:78 [RemoveListener] ");
}

void BaseParameter::ClearAllListeners(ParamListenerRegistry* registry)
{
    if (registry == nullptr)
        return;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        DetachAndClear(registry, registry->mLiveSlotListeners[slot], nullptr, true);
        DetachAndClear(registry, registry->mLoadingSlotListeners[slot], nullptr, true);
    }
    registry->mIsCleared = true;
}

void BaseParameter::ClearSlotListeners(ParamListenerRegistry* registry, uint32_t slot, bool presetLoading)
{
    if (registry == nullptr || slot >= kSlotCount)
        return;
    auto& live = registry->mLiveSlotListeners[slot];
    auto& loading = registry->mLoadingSlotListeners[slot];
    if (presetLoading)
        DetachAndClear(registry, loading, &live, false);
    else
        DetachAndClear(registry, live, &loading, false);
}

ParamListenerRegistry::ParamListenerRegistry()
{
    for (auto& map : mLiveSlotListeners)
        map.max_load_factor(1.0f);
    for (auto& map : mLoadingSlotListeners)
        map.max_load_factor(1.0f);
}

ParamListenerRegistry::~ParamListenerRegistry() { BaseParameter::ClearAllListeners(this); }

} // namespace Korvane::WrapperLib
