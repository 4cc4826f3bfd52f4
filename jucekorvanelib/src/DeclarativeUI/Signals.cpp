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
    for (auto& [key, connection] : mConnections)
        connection.disconnect();
    mConnections.clear();
}

bool Signals::RegisterSignalImpl(const std::string&) { return false; }

void Signals::RegisterSignalInfo(std::string_view name, int32_t type, boost::any value)
{
    std::string key(name);
    if (mSignals.count(key) != 0)
    {
        KLOG("internal", kLogWarning, "[RegisterSignal] signal is registered for the second time : ", key);
        return;
    }
    SignalInfo info {key, type, std::move(value)};
    mSignals.emplace(std::move(key), std::move(info));
}

bool Signals::GetSignal(const std::string& name, SignalInfo& info)
{
    auto it = mSignals.find(name);
    if (it == mSignals.end())
    {
        if (!RegisterSignalImpl(name))
        {
            KLOG("internal", kLogWarning, "Signals:", __LINE__, " [GetSignal] this signal has not been created: ", name);
            return false;
        }
        it = mSignals.find(name);
        if (it == mSignals.end())
        {
            KLOG("internal", kLogError, "Signals:", __LINE__,
                 " [GetSignal] SHOULD NEVER HAPPEN - this signal is not registered: ", name);
            return false;
        }
    }
    info = it->second;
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
