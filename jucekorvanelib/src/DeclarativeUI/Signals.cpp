#include "DeclarativeUI/Signals.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/SignalTypes.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

const char* SignalTypeName(int32_t type)
{
    static const char* const names[] = {"e_void_void",          "e_void_int",          "e_void_int_int",
                                        "e_void_int_int_int",   "e_void_int_float",    "e_void_string",
                                        "e_void_string_string", "e_void_string_int",   "e_void_string_int_int",
                                        "e_void_double",        "e_void_double_double", "e_void_double_int",
                                        "e_void_string_double", "e_void_bytes"};
    return type >= 0 && type <= 13 ? names[type] : "unknown";
}

Signals::~Signals() = default;

void Signals::DisconnectAll()
{
    if (mTables == nullptr)
        return;
    for (auto& [key, connection] : mTables->connections)
        connection.disconnect();
    mTables->connections.clear();
}

Signals::Tables& Signals::Made()
{
    if (mTables == nullptr)
        mTables = std::make_unique<Tables>();
    return *mTables;
}

const SignalInfo* Signals::FindSignal(const std::string& name) const
{
    if (mTables == nullptr)
        return nullptr;
    const auto it = mTables->signals.find(name);
    return it != mTables->signals.end() ? &it->second : nullptr;
}

bool Signals::RegisterSignalImpl(const std::string&) { return false; }

void Signals::RegisterSignalInfo(std::string_view name, int32_t type, boost::any value)
{
    std::string key(name);
    auto& signals = Made().signals;
    if (signals.count(key) != 0)
    {
        KLOG("internal", kLogWarning, "[RegisterSignal] signal is registered for the second time : ", key);
        return;
    }
    SignalInfo info {key, type, std::move(value)};
    signals.emplace(std::move(key), std::move(info));
}

bool Signals::GetSignal(const std::string& name, SignalInfo& info)
{
    const SignalInfo* found = FindSignal(name);
    if (found == nullptr)
    {
        if (!RegisterSignalImpl(name))
        {
            KLOG("internal", kLogWarning, "Signals:", __LINE__, " [GetSignal] this signal has not been created: ", name);
            return false;
        }
        found = FindSignal(name);
        if (found == nullptr)
        {
            KLOG("internal", kLogError, "Signals:", __LINE__,
                 " [GetSignal] SHOULD NEVER HAPPEN - this signal is not registered: ", name);
            return false;
        }
    }
    info = *found;
    return true;
}

int32_t Signals::GetSignalType(const std::string& name)
{
    SignalInfo info;
    if (!GetSignal(name, info))
        throw CException("this signal is not registered: " + name, "jucekorvanelib/src/DeclarativeUI/Signals",
                         __LINE__);
    return info.type;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
