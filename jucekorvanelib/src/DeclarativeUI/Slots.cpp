#include "DeclarativeUI/Slots.h"

#include "CException.h"
#include "CLog.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

void LogCallbackFailure(std::string_view where, const char* what)
{
    KLOG("gui", kLogError, "The call of ", std::string(where), " failed: ", what != nullptr ? what : "unknown error");
}

Slots::Slots() = default;

Slots::~Slots() { ReleaseLifeToken(); }

bool Slots::RegisterSlotImpl(const std::string&) { return false; }

void Slots::RegisterSlotInfo(std::string_view name, int32_t type, boost::any value)
{
    std::string key(name);
    if (mSlots == nullptr)
        mSlots = std::make_unique<std::unordered_map<std::string, SignalInfo>>();
    if (mSlots->count(key) != 0)
    {
        KLOG("internal", kLogWarning, "[RegisterSlot] slot is registered for the second time : ", key);
        return;
    }
    SignalInfo info {key, type, std::move(value)};
    mSlots->emplace(std::move(key), std::move(info));
}

const SignalInfo* Slots::FindSlot(const std::string& name) const
{
    if (mSlots == nullptr)
        return nullptr;
    const auto it = mSlots->find(name);
    return it != mSlots->end() ? &it->second : nullptr;
}

bool Slots::GetSlot(const std::string& name, SignalInfo& info)
{
    const SignalInfo* found = FindSlot(name);
    if (found == nullptr)
    {
        if (!RegisterSlotImpl(name))
        {
            KLOG("internal", kLogWarning, "Signals:", __LINE__, " [GetSlot] this slot has not been created: ", name);
            return false;
        }
        found = FindSlot(name);
        if (found == nullptr)
        {
            KLOG("internal", kLogError, "Signals:", __LINE__,
                 " [GetSlot] SHOULD NEVER HAPPEN - this slot is not registered: ", name);
            return false;
        }
    }
    info = *found;
    return true;
}

int32_t Slots::GetSlotType(const std::string& name)
{
    SignalInfo info;
    if (!GetSlot(name, info))
        throw CException("this slot is not registered: " + name, "jucekorvanelib/src/DeclarativeUI/Signals",
                         __LINE__);
    return info.type;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
