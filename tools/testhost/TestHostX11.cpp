#include "TestHostX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace Korvane::Tools
{
namespace
{
/// JUCE looks up the window manager's atoms without creating them and uses them all the same:
/// on a display without a window manager (Xvfb) they are None, and the server refuses each
/// request that names one. Nothing is lost by such a refusal.
bool IsAbsentAtom(const XErrorEvent& event)
{
    return event.error_code == BadAtom && event.resourceid == None;
}

/// Whether an error of this kind, request and resource is told for the first time. A window
/// that went (destroyed by another client, or with the connection that made it) is otherwise
/// told of once per repaint until its owner hears of it. Past kKinds kinds, none is told again.
bool FirstOfItsKind(const XErrorEvent& event, bool& lastTold)
{
    constexpr std::size_t kKinds = 256;
    static std::mutex lock;
    static std::set<std::tuple<int, int, unsigned long>> told;
    std::lock_guard<std::mutex> hold(lock);
    if (told.size() >= kKinds)
        return false;
    const bool first = told.emplace(event.error_code, event.request_code, event.resourceid).second;
    lastTold = told.size() == kKinds;
    return first;
}

int LogXError(Display* display, XErrorEvent* event)
{
    if (IsAbsentAtom(*event))
        return 0;
    bool lastTold = false;
    if (!FirstOfItsKind(*event, lastTold))
        return 0;
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error: %s (request %d, resource 0x%lx; told once)\n", text,
                 static_cast<int>(event->request_code), static_cast<unsigned long>(event->resourceid));
    if (lastTold)
        std::fprintf(stderr, "X error: no further kinds of X error are told\n");
    return 0;
}

/// The children of `parent`, bottom to top; none when the server cannot tell.
std::vector<Window> ChildWindows(Display* display, Window parent)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return {};
    std::vector<Window> windows(children, children + count);
    if (children != nullptr)
        XFree(children);
    return windows;
}
} // namespace

namespace
{
/// XOpenDisplay on a thread of its own, waited for at most `seconds`; `timedOut` tells whether the
/// thread was left behind (its connection, should it ever come, is then closed by it).
Display* OpenDisplayWithin(int seconds, bool& timedOut)
{
    struct Probe
    {
        std::mutex lock;
        std::condition_variable done;
        bool answered = false;
        bool abandoned = false;
        Display* display = nullptr;
    };
    auto probe = std::make_shared<Probe>();
    std::thread([probe] {
        Display* display = XOpenDisplay(nullptr);
        std::lock_guard<std::mutex> hold(probe->lock);
        if (probe->abandoned)
        {
            if (display != nullptr)
                XCloseDisplay(display);
            return;
        }
        probe->display = display;
        probe->answered = true;
        probe->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(probe->lock);
    timedOut = !probe->done.wait_for(hold, std::chrono::seconds(seconds), [&] { return probe->answered; });
    if (timedOut)
        probe->abandoned = true;
    return probe->display;
}

std::string NoAnswer(int seconds)
{
    const char* name = std::getenv("DISPLAY");
    return "the X display " + std::string(name != nullptr ? name : "") + " gave no answer to a connection within " +
           std::to_string(seconds) + " s";
}
} // namespace

int X11DisplayAnswerSeconds()
{
    const char* text = std::getenv("QNX_TESTHOST_DISPLAY_SECONDS");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return seconds >= 1 && seconds <= 3600 ? static_cast<int>(seconds) : 60;
}

::_XDisplay* OpenX11Display()
{
    const int seconds = X11DisplayAnswerSeconds();
    bool timedOut = false;
    Display* display = OpenDisplayWithin(seconds, timedOut);
    if (timedOut)
    {
        std::fprintf(stderr, "qnx-testhost: %s\n", NoAnswer(seconds).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    return display;
}

bool PrepareX11ErrorHandler()
{
    // The handler is the process's; the connection only tells whether there is a display (kept
    // open, it would be one more connection whose loss ends the process).
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    XSetErrorHandler(LogXError);
    return true;
}

bool WithX11WindowManagerAtoms(const std::function<void()>& open)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    char protocols[] = "WM_PROTOCOLS";
    char takeFocus[] = "WM_TAKE_FOCUS";
    char deleteWindow[] = "WM_DELETE_WINDOW";
    char* names[] = {protocols, takeFocus, deleteWindow};
    Atom atoms[3] = {};
    XInternAtoms(display, names, 3, False, atoms);
    XSync(display, False);
    open();
    XCloseDisplay(display);
    return true;
}

bool X11WindowTakesDelete(unsigned long window)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", True);
    Atom* protocols = nullptr;
    int count = 0;
    bool takes = false;
    if (deleteWindow != None && XGetWMProtocols(display, static_cast<Window>(window), &protocols, &count) != 0)
    {
        takes = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
        XFree(protocols);
    }
    XCloseDisplay(display);
    return takes;
}

int X11WindowPresence(unsigned long window)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return -1;
    const bool listed = X11WindowListed(display, window);
    XCloseDisplay(display);
    return listed ? 1 : 0;
}

bool TakeX11FocusAway()
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSync(display, False);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    XCloseDisplay(display);
    return focused == None;
}

bool GrabX11Window(unsigned long window, int width, int height, std::vector<uint32_t>& pixels)
{
    Display* display = OpenX11Display();
    if (display == nullptr || width <= 0 || height <= 0)
    {
        if (display != nullptr)
            XCloseDisplay(display);
        return false;
    }
    XSync(display, False);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // In bands of at most 64 KiB: a reply of the whole window (4 MiB for the editor) would be a
    // block that glibc maps and, once freed, raises its thresholds to its size, so that this
    // host's next large blocks (the picture read, the screenshot) come from the heap and stay
    // there, free, as if the plug-in had left them.
    const int band = std::max(1, 65536 / (4 * width));
    for (int top = 0; top < height; top += band)
    {
        const int rows = std::min(band, height - top);
        XImage* image = XGetImage(display, static_cast<Window>(window), 0, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(rows), AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            XCloseDisplay(display);
            return false;
        }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffffu);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return true;
}

unsigned long FindX11WindowByTitle(const std::string& title)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return 0;
    // The window's name as its text property holds it (JUCE writes UTF-8; the titles looked for
    // are plain ASCII).
    const auto nameOf = [&](Window window) {
        std::string name;
        XTextProperty property {};
        if (XGetWMName(display, window, &property) && property.value != nullptr)
        {
            name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
            XFree(property.value);
        }
        return name;
    };
    unsigned long found = 0;
    std::vector<Window> level {DefaultRootWindow(display)};
    for (int depth = 0; depth < 3 && found == 0 && !level.empty(); ++depth)
    {
        std::vector<Window> next;
        for (const Window parent : level)
            for (const Window child : ChildWindows(display, parent))
            {
                if (found != 0)
                    break;
                if (nameOf(child) == title)
                    found = child;
                next.push_back(child);
            }
        level.swap(next);
    }
    XCloseDisplay(display);
    return found;
}

bool X11WindowSize(unsigned long window, int& width, int& height)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    XWindowAttributes attributes {};
    const bool read = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
    XCloseDisplay(display);
    width = attributes.width;
    height = attributes.height;
    return read;
}

bool HasViewableX11Descendant(unsigned long window, int depth)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    std::vector<Window> level {static_cast<Window>(window)};
    bool found = false;
    for (int d = 1; d <= depth && !level.empty(); ++d)
    {
        std::vector<Window> next;
        for (const Window parent : level)
            for (const Window child : ChildWindows(display, parent))
            {
                XWindowAttributes attributes {};
                if (XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable)
                    next.push_back(child);
            }
        level.swap(next);
        found = d == depth && !level.empty();
    }
    XCloseDisplay(display);
    return found;
}

bool X11WindowListed(::_XDisplay* display, unsigned long window)
{
    std::vector<Window> level {DefaultRootWindow(display)};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth)
    {
        std::vector<Window> next;
        for (const Window parent : level)
            for (const Window child : ChildWindows(display, parent))
            {
                if (child == static_cast<Window>(window))
                    return true;
                next.push_back(child);
            }
        level.swap(next);
    }
    return false;
}

int CountX11Popups(const std::vector<unsigned long>& except)
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return -1;
    int popups = 0;
    for (const Window child : ChildWindows(display, DefaultRootWindow(display)))
    {
        XWindowAttributes attributes {};
        if (std::find(except.begin(), except.end(), static_cast<unsigned long>(child)) == except.end()
            && XGetWindowAttributes(display, child, &attributes)
            && attributes.map_state == IsViewable && attributes.override_redirect)
            ++popups;
    }
    XCloseDisplay(display);
    return popups;
}

bool X11PopupAt(unsigned long window, int x, int y, const std::vector<unsigned long>& except, unsigned long& popup)
{
    popup = 0;
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    const Window root = DefaultRootWindow(display);
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, static_cast<Window>(window), root, x, y, &rootX, &rootY, &child))
    {
        XCloseDisplay(display);
        return false;
    }
    // The root's children come bottom to top: the last that holds the point takes the pointer there.
    Window top = 0;
    bool unmanaged = false;
    for (const Window candidate : ChildWindows(display, root))
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, candidate, &attributes) && attributes.map_state == IsViewable
            && rootX >= attributes.x && rootY >= attributes.y
            && rootX < attributes.x + attributes.width + 2 * attributes.border_width
            && rootY < attributes.y + attributes.height + 2 * attributes.border_width)
        {
            top = candidate;
            unmanaged = attributes.override_redirect != 0;
        }
    }
    XCloseDisplay(display);
    if (top != 0 && unmanaged && std::find(except.begin(), except.end(), static_cast<unsigned long>(top)) == except.end())
        popup = static_cast<unsigned long>(top);
    return true;
}
} // namespace Korvane::Tools
