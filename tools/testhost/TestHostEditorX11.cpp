#include "TestHostEditorX11.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <vector>
#include <thread>

namespace Korvane::Tools
{
namespace
{
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
}
} // namespace

bool DragInX11Window(unsigned long window, int x, int y, int dx, int dy)
{
    Display* display = XOpenDisplay(nullptr);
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
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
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
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool KeysInX11Window(const std::string& text, bool named)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
    {
        XCloseDisplay(display);
        return false;
    }
    std::vector<std::string> keys;
    if (named)
        keys.push_back(text);
    else
        for (char c : text)
            keys.emplace_back(1, c);
    bool ok = true;
    for (const auto& key : keys)
    {
        const KeySym symbol = XStringToKeysym(key.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
        {
            ok = false;
            break;
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XFlush(display);
        Pause();
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        Pause();
    }
    XSync(display, False);
    XCloseDisplay(display);
    return ok;
}

bool WheelInX11Window(unsigned long window, int x, int y, int notches)
{
    Display* display = XOpenDisplay(nullptr);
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
    XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, CurrentTime);
    XFlush(display);
    Pause();
    // Buttons 4 and 5 are the wheel turned up and down.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
    {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        Pause();
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
} // namespace Korvane::Tools
