// The controller's remote console.

#include "VST3/collaborators/ControllerRemoteConsole.h"

#include "Remote/RemoteController.h"
#include "VST3/collaborators/ControllerMessagePlumbing.h"

#include <utility>

namespace Korvane::WrapperLib
{
ControllerRemoteConsole::ControllerRemoteConsole(ControllerMessagePlumbing& messages) : mMessages(messages) {}

ControllerRemoteConsole::~ControllerRemoteConsole() = default;

bool ControllerRemoteConsole::IsRunningCommand() const
{
    return mConsole != nullptr && mConsole->IsRunningCommand();
}

std::unique_ptr<RemoteController> ControllerRemoteConsole::Replace(std::unique_ptr<RemoteController> console)
{
    return std::exchange(mConsole, std::move(console));
}

void ControllerRemoteConsole::Reset()
{
    mConsole.reset();
}

void ControllerRemoteConsole::DropParamNames(uint32_t slot)
{
    if (slot > 2)
        return;
    // The console and its names belong to the message thread: a reload on the preset loader's
    // worker hands the drop there.
    auto drop = [this, slot] {
        if (mConsole != nullptr)
            mConsole->ClearParamNames(slot);
    };
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->RunOrPost(BaseControllerMessageListener::kDeferredAction, std::move(drop));
    else
        drop();
}
} // namespace Korvane::WrapperLib
