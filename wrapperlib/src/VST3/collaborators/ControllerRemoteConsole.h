#pragma once
// The controller's remote console: the text command console that the standalone host asks for,
// and the parameter names it caches per slot.

#include <cstdint>
#include <memory>

namespace Korvane::WrapperLib
{
class ControllerMessagePlumbing;
class RemoteController;

/// The console the standalone host asked for last (none in other hosts), replaced on each of its
/// requests. Message thread, except DropParamNames (any thread).
class ControllerRemoteConsole
{
public:
    /// `messages` carries DropParamNames onto the message thread; it outlives the console.
    explicit ControllerRemoteConsole(ControllerMessagePlumbing& messages);
    ~ControllerRemoteConsole();
    ControllerRemoteConsole(const ControllerRemoteConsole&) = delete;
    ControllerRemoteConsole& operator=(const ControllerRemoteConsole&) = delete;

    /// The console; null before the standalone host asked for one.
    RemoteController* Get() const { return mConsole.get(); }
    /// Whether the console is running a command (it cannot go while the command is on the stack).
    bool IsRunningCommand() const;
    /// Puts `console` in place; the previous one, handed back, goes after the new one exists.
    std::unique_ptr<RemoteController> Replace(std::unique_ptr<RemoteController> console);
    /// Destroys the console (the controller goes: no command may reach it any more).
    void Reset();
    /// Makes the console forget the parameter names it cached for a slot (0 to 2), after the
    /// slot's parameters were reloaded. Any thread: off the message thread the drop is posted there.
    void DropParamNames(uint32_t slot);

private:
    ControllerMessagePlumbing& mMessages;
    std::unique_ptr<RemoteController> mConsole;
};
} // namespace Korvane::WrapperLib
