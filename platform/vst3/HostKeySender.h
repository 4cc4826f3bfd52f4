#pragma once
// A key the editor did not use, passed on to the host's window that holds the view.
//
// On Linux an embedded view's window takes the keys while it has the focus, and the host's own
// window never sees them: its shortcuts (save, start the transport) go dead while the user works
// in the editor. A key the editor leaves is sent as the host's window would have received it
// (a KeyPress and its KeyRelease), to the nearest window from `parent` up that a client takes
// keys on (a toolkit's top-level window, or a socket's).

namespace Korvane::Platform
{
/// Sends the key (an X keysym and modifier state: Shift 1, Control 4, Mod1 8) to the nearest
/// window from `parent` up that takes keys; false when no such window or no display (nothing
/// sent). Message thread.
bool SendKeyToHostWindow(unsigned long parent, unsigned long keysym, unsigned int state);
} // namespace Korvane::Platform
