#pragma once
// What the module keeps of its controllers process-wide: the registry of those initialised, and
// the GUI's shared objects (look and feel, named colours, fonts, images) that the controllers
// holding a GUI share.

#include <cstddef>

namespace Korvane::WrapperLib
{
class BaseController;

/// The registry of initialised controllers and the count of live GUIs. The message thread
/// changes the registry; a controller's destructor searches it on whatever thread the host
/// releases the instance: every access holds its lock. The GUI side runs on the message thread.
class ControllerInstances
{
public:
    /// Adds an initialised controller (once); answers how many were registered before.
    static std::size_t Register(const BaseController* controller);
    /// Removes a controller; answers how many are left.
    static std::size_t Unregister(const BaseController* controller);
    static bool IsRegistered(const BaseController* controller);
    static std::size_t GetInitializedCount();

    /// A GUI root is made: the first live one makes the shared look and feel the toolkit's
    /// default, while a controller is initialised (this opens the X display).
    static void OnGuiMade();
    /// A GUI root goes: the last one releases the GUI's shared objects.
    static void OnGuiReleased();
    /// Makes the shared look and feel the toolkit's default (message thread); opens the X display.
    static void MakeSharedLookAndFeelDefault();
    /// The toolkit's own default again, before the shared look and feel goes; without a live GUI
    /// the shared GUI objects go too.
    static void ReleaseSharedLookAndFeelDefault();
};
} // namespace Korvane::WrapperLib
