// The remote console of the standalone host.
#include "VST3/BaseController.h"

#include "Remote/RemoteController.h"
#include "VST3/BaseControllerMessageListener.h"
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

// Makes the console forget the parameter names it cached for a slot (0 to 2), after the
// slot's parameters were reloaded. Any thread: off the message thread the drop is posted
// there.
void BaseController::DropRemoteConsoleParamNames(uint32_t slot)
{
    if (slot > 2)
        return;
    // The console and its names belong to the message thread: a reload on the preset loader's
    // worker hands the drop there.
    auto drop = [this, slot] {
        if (mRemoteController != nullptr)
            mRemoteController->ClearParamNames(slot);
    };
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->RunOrPost(BaseControllerMessageListener::kDeferredAction, std::move(drop));
    else
        drop();
}

} // namespace Korvane::WrapperLib
