#include "TestHostEditorX11.h"
#include "TestHostX11.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

namespace Korvane::Tools
{
namespace
{
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

/// The display with the test extension, or null.
Display* OpenTestDisplay()
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
    {
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

void CloseTestDisplay(Display* display)
{
    XSync(display, False);
    XCloseDisplay(display);
}

void MovePointerTo(Display* display, unsigned long window, int x, int y)
{
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display, static_cast<Window>(window), DefaultRootWindow(display), x, y, &screenX, &screenY,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, CurrentTime);
    XFlush(display);
    Pause();
}

/// Presses and releases the key of a keysym (with Shift when the keysym needs it); false when
/// the keyboard has no such key.
bool StrikeKey(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (symbol == NoSymbol || code == 0)
        return false;
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol && XkbKeycodeToKeysym(display, code, 0, 1) == symbol;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XFlush(display);
    Pause();
    return true;
}

KeySym KeySymOfName(const std::string& name)
{
    static const std::pair<const char*, const char*> kLowerCaseNames[] = {
        {"return", "Return"}, {"enter", "Return"}, {"escape", "Escape"}, {"tab", "Tab"},   {"backspace", "BackSpace"},
        {"delete", "Delete"}, {"up", "Up"},         {"down", "Down"},     {"left", "Left"}, {"right", "Right"},
        {"space", "space"}};
    for (const auto& [lower, x] : kLowerCaseNames)
        if (name == lower)
            return XStringToKeysym(x);
    return XStringToKeysym(name.c_str());
}

KeySym KeySymOfCharacter(char c)
{
    static const std::pair<char, const char*> kPunctuation[] = {
        {'-', "minus"}, {'.', "period"}, {'+', "plus"}, {',', "comma"}, {' ', "space"}, {'/', "slash"},
        // Layout text typed into the widget editor.
        {'<', "less"}, {'>', "greater"}, {'"', "quotedbl"}, {'=', "equal"}, {'_', "underscore"}, {':', "colon"},
        {'#', "numbersign"}};
    for (const auto& [character, x] : kPunctuation)
        if (c == character)
            return XStringToKeysym(x);
    return XStringToKeysym(std::string(1, c).c_str());
}
} // namespace

bool DoubleClickInX11Window(unsigned long window, int x, int y, unsigned button)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    MovePointerTo(display, window, x, y);
    // The four button events go out at once, spaced by the server (XTest's delay): spaced by
    // this process's sleeps, a loaded machine could pull the two clicks further apart than a
    // double click's interval, and the editor saw two single clicks.
    constexpr unsigned long kSpacingMs = 40;
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, kSpacingMs);
    XTestFakeButtonEvent(display, button, True, kSpacingMs);
    XTestFakeButtonEvent(display, button, False, kSpacingMs);
    XFlush(display);
    Pause();
    CloseTestDisplay(display);
    return true;
}

bool QuickClicksInX11Window(unsigned long window, int x, int y, int count)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    MovePointerTo(display, window, x, y);
    for (int i = 0; i < count; ++i)
    {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    CloseTestDisplay(display);
    return true;
}

bool WheelInX11Window(unsigned long window, int x, int y, int notches)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    MovePointerTo(display, window, x, y);
    // X reports wheel notches as presses of buttons 4 (up) and 5 (down).
    const unsigned button = notches > 0 ? 4u : 5u;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
    {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    CloseTestDisplay(display);
    return true;
}

bool TypeInX11(const std::string& text)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    bool all = true;
    for (const char c : text)
        all = StrikeKey(display, KeySymOfCharacter(c)) && all;
    CloseTestDisplay(display);
    return all;
}

bool PressKeyInX11(const std::string& name)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    // "ctrl+1", "shift+ctrl+b": the modifiers pressed in the order written, the key struck while
    // they are held, then the modifiers released.
    std::vector<KeyCode> held;
    std::string key = name;
    for (;;)
    {
        const auto plus = key.find('+');
        if (plus == std::string::npos || plus + 1 >= key.size())
            break;
        const std::string word = key.substr(0, plus);
        KeySym modifier = NoSymbol;
        if (word == "ctrl")
            modifier = XK_Control_L;
        else if (word == "shift")
            modifier = XK_Shift_L;
        else if (word == "alt")
            modifier = XK_Alt_L;
        else
            break;
        held.push_back(XKeysymToKeycode(display, modifier));
        XTestFakeKeyEvent(display, held.back(), True, CurrentTime);
        XFlush(display);
        Pause();
        key = key.substr(plus + 1);
    }
    const bool struck = StrikeKey(display, KeySymOfName(key));
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XFlush(display);
    CloseTestDisplay(display);
    return struck;
}

bool PointAtX11Window(unsigned long window, int x, int y)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    MovePointerTo(display, window, x, y);
    CloseTestDisplay(display);
    return true;
}

bool PointerButtonInX11Window(unsigned long window, int x, int y, bool down)
{
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    MovePointerTo(display, window, x, y);
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
    Pause();
    CloseTestDisplay(display);
    return true;
}

bool HoldModifierInX11(const std::string& name, bool down)
{
    const KeySym modifier = name == "alt" ? XK_Alt_L : name == "shift" ? XK_Shift_L : name == "ctrl" ? XK_Control_L : NoSymbol;
    if (modifier == NoSymbol)
        return false;
    Display* display = OpenTestDisplay();
    if (display == nullptr)
        return false;
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), down ? True : False, CurrentTime);
    XFlush(display);
    Pause();
    CloseTestDisplay(display);
    return true;
}

bool DragInX11Window(unsigned long window, int x, int y, int dx, int dy, unsigned button, bool ctrl)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
    {
        XCloseDisplay(display);
        return false;
    }
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display, static_cast<Window>(window), DefaultRootWindow(display), x, y, &screenX, &screenY,
                          &child);
    const int screen = DefaultScreen(display);
    XTestFakeMotionEvent(display, screen, screenX, screenY, CurrentTime);
    XFlush(display);
    Pause();
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (ctrl)
    {
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XFlush(display);
        Pause();
    }
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
    Pause();
    constexpr int kSteps = 10;
    if (dx != 0 || dy != 0)
        for (int step = 1; step <= kSteps; ++step)
        {
            XTestFakeMotionEvent(display, screen, screenX + dx * step / kSteps, screenY + dy * step / kSteps,
                                 CurrentTime);
            XFlush(display);
            Pause();
        }
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    if (ctrl)
    {
        Pause();
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
} // namespace Korvane::Tools
