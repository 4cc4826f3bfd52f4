// The session data of an instance.

#include "VST3/host/SessionData.h"

#include "VST3/host/HostType.h"
#include "VST3/host/PluginIdentity.h"

#include <PathFunctions.h>

#include <nlohmann/json.hpp>

namespace Korvane::WrapperLib
{
std::string BuildSessionData(const std::string& hostKind, const std::string& chosenMidiController)
{
    const uint32_t hostType = GetCurrentHostType();
    const std::string host = hostType != 0 ? GetHostTypeName(hostType) : GetFileName(GetHostFullPath());
    nlohmann::json session = {{"AppName", PluginIdentity::kPluginName},
                              {"Version_Id", PluginIdentity::kVersion},
                              {"wrapper", hostKind},
                              {"host", host},
                              {"Controller", chosenMidiController},
                              {"is_64", true}};
    // Names from the host or the file system may hold any bytes: never let them stop initialise.
    return nlohmann::json({{"session_data", session}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace Korvane::WrapperLib
