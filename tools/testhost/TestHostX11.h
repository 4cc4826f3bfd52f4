#pragma once
// Xlib access of the test host, kept out of JUCE's translation units (their names clash).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace Korvane::Tools
{
/// How long the test host waits for its X display to answer a connection: 60 s, or
/// QNX_TESTHOST_DISPLAY_SECONDS (1 to 3600).
int X11DisplayAnswerSeconds();
/// XOpenDisplay within X11DisplayAnswerSeconds(): null without a display; when the display gives
/// no answer in that time the host ends (exit status 1) with the reason on standard error, rather
/// than waiting for good. Every connection of the test host's own is opened through it.
::_XDisplay* OpenX11Display();
/// Installs an X error handler that logs instead of exiting (JUCE installs one only for
/// stand-alone applications); false without a display.
bool PrepareX11ErrorHandler();
/// Makes the window manager's protocol atoms (WM_PROTOCOLS, WM_TAKE_FOCUS, WM_DELETE_WINDOW)
/// on a connection of its own, runs `open` (which opens the toolkit's display: the toolkit looks
/// these atoms up without creating them) while that connection holds them, and closes it; false
/// (and `open` not run) without a display.
bool WithX11WindowManagerAtoms(const std::function<void()>& open);
/// Whether the window's WM_PROTOCOLS lists WM_DELETE_WINDOW (a window manager's close then asks
/// it to close instead of killing its owner's connection); false without a display.
bool X11WindowTakesDelete(unsigned long window);
/// 1 when the window is still there (looked for as X11WindowListed does), 0 when it went, -1
/// without a display.
int X11WindowPresence(unsigned long window);
/// Takes the display's keyboard focus from every window (as another program's window takes it);
/// the server has done so when it returns true. False without a display.
bool TakeX11FocusAway();
/// Reads the window as the X server shows it, child windows included, as 0xRRGGBB pixels row by
/// row; false when the window cannot be read.
bool GrabX11Window(unsigned long window, int width, int height, std::vector<uint32_t>& pixels);
/// The first window below the root (searched breadth first, three levels deep) whose name is
/// `title`; 0 when there is none.
unsigned long FindX11WindowByTitle(const std::string& title);
/// The window's size; false when it cannot be read.
bool X11WindowSize(unsigned long window, int& width, int& height);
/// Whether a window at least `depth` levels below `window` is viewable (a plug-in's window inside
/// the host's embedding window is two levels down).
bool HasViewableX11Descendant(unsigned long window, int depth);
/// Whether the window is still there, looked for three levels below the root on the given
/// connection (asking about a window that went would raise an X error).
bool X11WindowListed(::_XDisplay* display, unsigned long window);
/// How many viewable windows that no window manager handles (pop-up menus, call-outs) lie
/// directly below the root, leaving out those in `except` (the editor's own window); -1 without a
/// display.
int CountX11Popups(const std::vector<unsigned long>& except);
/// The pop-up window (one that no window manager handles, not in `except`) that shows at the
/// point `x`, `y` of `window`: the topmost viewable window directly below the root that holds the
/// point, when it is such a one; 0 when another window or none shows there. False without a
/// display or when `window` cannot be read.
bool X11PopupAt(unsigned long window, int x, int y, const std::vector<unsigned long>& except, unsigned long& popup);
} // namespace Korvane::Tools
