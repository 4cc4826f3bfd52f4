// The remote console of the standalone host.
#include "VST3/BaseController.h"

#include "Remote/RemoteController.h"

namespace Korvane::WrapperLib
{

namespace
{
constexpr const char* kRemoteConsoleEndpoint = "Quartonyx Connect.control";
}

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    return std::make_unique<RemoteController>(this, kRemoteConsoleEndpoint);
}

void BaseController::DropRemoteConsoleParamNames(uint32_t slot)
{
    if (mRemoteController != nullptr && slot <= 2)
        mRemoteController->ClearParamNames(slot);
}

} // namespace Korvane::WrapperLib
