// Compiled on its own (no precompiled header, no unity unit): JUCE's X declarations come in
// with the toolkit's header here, and Xlib's names clash with JUCE's elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "vst3/HostKeySender.h"

namespace Korvane::Platform
{
namespace
{
// X's event types KeyPress and KeyRelease: the toolkit's headers take Xlib's macros of those
// names away again (they would clash with its own KeyPress).
constexpr int kKeyPressEvent = 2, kKeyReleaseEvent = 3;

/// The nearest window from `window` up (at most 32 levels, below the root) that a client selects
/// key presses on; None when there is none. With the toolkit's X lock.
::Window KeyTakingWindow(::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    for (int depth = 0; depth < 32 && window != None; ++depth)
    {
        XWindowAttributes attributes {};
        if (x11->xGetWindowAttributes(display, window, &attributes) == 0)
            return None;
        if ((attributes.all_event_masks & KeyPressMask) != 0)
            return window;
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x11->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return None;
        if (children != nullptr)
            x11->xFree(children);
        if (parent == root)
            return None;
        window = parent;
    }
    return None;
}
} // namespace

bool SendKeyToHostWindow(unsigned long parent, unsigned long keysym, unsigned int state)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || parent == 0)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const ::Window target = KeyTakingWindow(display, static_cast<::Window>(parent));
    const ::KeyCode code = x11->xKeysymToKeycode(display, static_cast<KeySym>(keysym));
    if (target == None || code == 0)
        return false;
    XEvent event {};
    XKeyEvent& key = event.xkey;
    key.display = display;
    key.window = target;
    key.root = x11->xDefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.same_screen = True;
    key.keycode = code;
    key.state = state;
    bool sent = true;
    for (const int type : {kKeyPressEvent, kKeyReleaseEvent})
    {
        key.type = type;
        sent = x11->xSendEvent(display, target, False, type == kKeyPressEvent ? KeyPressMask : KeyReleaseMask, &event) != 0
            && sent;
    }
    x11->xFlush(display);
    return sent;
}
} // namespace Korvane::Platform
