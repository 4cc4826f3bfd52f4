// The remote console of the standalone host.
#include "VST3/controller/BaseController.h"

#include "Remote/RemoteController.h"
#include "actions/EngineCache.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Korvane::WrapperLib
{

namespace
{
constexpr const char* kRemoteConsoleEndpoint = "Quartonyx Connect.control";
}

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    // Checks that run side by side on one machine give each console an endpoint of its own; a
    // name that is no plain file name is ignored.
    const char* own = std::getenv("QNX_CONSOLE_ENDPOINT");
    const std::string endpoint = own != nullptr && *own != '\0' && std::strchr(own, '/') == nullptr
        ? std::string(own)
        : std::string(kRemoteConsoleEndpoint);
    return std::make_unique<RemoteController>(this, endpoint);
}

const EngineCache* BaseController::GetMainEngineCache() const
{
    return dynamic_cast<const EngineCache*>(mSlots[0].mActions.mEngineCache.get());
}

} // namespace Korvane::WrapperLib
