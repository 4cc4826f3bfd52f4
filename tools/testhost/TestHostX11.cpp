#include "TestHostX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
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

int LogXError(Display* display, XErrorEvent* event)
{
    if (IsAbsentAtom(*event))
        return 0;
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error: %s (request %d)\n", text, static_cast<int>(event->request_code));
    return 0;
}
} // namespace

bool X11DisplayAnswers(int seconds, std::string& why)
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return true;
    // The probe runs on a thread of its own, left behind when it does not come back: the host
    // then ends with the reason rather than waiting.
    struct Probe
    {
        std::mutex lock;
        std::condition_variable done;
        bool answered = false;
    };
    auto probe = std::make_shared<Probe>();
    std::thread([probe] {
        if (Display* display = XOpenDisplay(nullptr))
            XCloseDisplay(display);
        std::lock_guard<std::mutex> hold(probe->lock);
        probe->answered = true;
        probe->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(probe->lock);
    if (probe->done.wait_for(hold, std::chrono::seconds(seconds), [&] { return probe->answered; }))
        return true;
    why = "the X display " + std::string(name) + " gave no answer to a connection within " + std::to_string(seconds) +
          " s";
    return false;
}

bool PrepareX11ErrorHandler()
{
    // The handler is the process's; the connection only tells whether there is a display (kept
    // open, it would be one more connection whose loss ends the process).
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    XSetErrorHandler(LogXError);
    return true;
}

bool GrabX11Window(unsigned long window, int width, int height, std::vector<uint32_t>& pixels)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || width <= 0 || height <= 0)
    {
        if (display != nullptr)
            XCloseDisplay(display);
        return false;
    }
    XSync(display, False);
    XImage* image = XGetImage(display, static_cast<Window>(window), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        XCloseDisplay(display);
        return false;
    }
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffffu);
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

unsigned long FindX11WindowByTitle(const std::string& title)
{
    Display* display = XOpenDisplay(nullptr);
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
        {
            Window root = 0, up = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, parent, &root, &up, &children, &count))
                continue;
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                if (nameOf(children[i]) == title)
                    found = children[i];
                next.push_back(children[i]);
            }
            if (children != nullptr)
                XFree(children);
        }
        level.swap(next);
    }
    XCloseDisplay(display);
    return found;
}

bool X11WindowSize(unsigned long window, int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XWindowAttributes attributes {};
    const bool read = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
    XCloseDisplay(display);
    width = attributes.width;
    height = attributes.height;
    return read;
}
} // namespace Korvane::Tools
