#pragma once
// The GUI toolkit's connection to the X display, inside a host's process.
//
// JUCE opens its X display when its desktop is first used (a window, the default look and feel,
// a font measured through it) and never before. Xlib ends the process when a display connection
// breaks (its default I/O error handler and exit handler both call exit), and JUCE installs a
// handler of its own only in a stand-alone application. A plug-in lives in the host's process:
// losing the display may cost it its editor, never the host. So the plug-in opens the display
// only for an editor, and `Watch` then arms the toolkit's connection:
//  * a per-display exit handler that returns instead of exiting (libX11 1.7 and later);
//  * a process-wide I/O error handler that answers for this connection and hands every other
//    connection to the handler that was installed before (the host's, or Xlib's own).
// A broken connection is taken out of the toolkit's event loop, which would otherwise find it
// readable forever; Xlib answers every later call on it at once, so the editor is left drawing
// nothing, and no editor opens afterwards.

#include <cstdint>

namespace Korvane::Platform
{
/// The toolkit's X display connection: whether it is open, armed and still alive.
class DisplayConnection
{
public:
    /// Called once, on the thread whose X call found the connection broken.
    using LostCallback = void (*)();

    /// Arms the toolkit's connection when it is open (once per connection); answers whether the
    /// toolkit has an open connection that has not broken. Message thread.
    static bool Watch();
    /// Whether the toolkit has opened its display connection (broken or not). Opens nothing.
    static bool IsOpen();
    /// Whether the toolkit's connection is the armed one and broke.
    static bool IsLost();
    /// A round trip on the toolkit's armed connection: false when it broke, found now or before.
    /// Another program's cut of the connection (the X server's kill of the client) shows only at
    /// the connection's next call, and the windows' end is seen first on any other. Message
    /// thread, with no other thread calling on the connection.
    static bool Answers();
    /// Hands the events already in Xlib's queue of the toolkit's open, unbroken connection to
    /// the toolkit's descriptor callback, which dispatches every queued event; true when there
    /// were some. A call on the connection that waits for a reply (the render thread's buffer
    /// swap, a query outside the callback) reads the events that arrived before it into that
    /// queue, and the descriptor that would wake the event loop for them is then unreadable:
    /// they wait for the next event otherwise. Message thread.
    static bool DispatchQueuedEvents();
    /// Whether Xlib's queue holds events that DispatchQueuedEvents would dispatch (reads nothing
    /// from the connection). Message thread.
    static bool HasQueuedEvents();
    /// Makes a frame the background of `parent`'s child windows that cover it whole (an OpenGL
    /// context's window): the X server then shows that frame by itself whenever the window
    /// becomes visible (a host may show its own window only after the editor is in it), until
    /// the next buffer swap draws over it. `pixels` are width x height ARGB values, bottom row
    /// first as OpenGL reads them back; none takes such a background away again. Message
    /// thread; false when no such window took it.
    static bool KeepFrameOnCoveringWindows(unsigned long parent, int width, int height, const uint32_t* pixels);
    /// The same for `window` itself (a window the toolkit paints in software), when it has the
    /// frame's size.
    static bool KeepFrameOnWindow(unsigned long window, int width, int height, const uint32_t* pixels);
    /// The function told when the armed connection breaks (one for the process).
    static void SetLostCallback(LostCallback callback);
    /// Puts back the I/O error handler that was installed before `Watch`, unless another one
    /// replaced it since. Called once the toolkit has shut down (its connection is closed), or
    /// when the toolkit stays up but this code may be unloaded.
    static void Unwatch();
};
} // namespace Korvane::Platform
