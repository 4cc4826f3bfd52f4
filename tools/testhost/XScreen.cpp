#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

namespace Korvane::Tools::XScreen
{
namespace
{
Display* gDisplay = nullptr;

int LogError(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "X error %d ignored\n", event != nullptr ? event->error_code : -1);
    return 0;
}
} // namespace

bool Prepare()
{
    if (gDisplay != nullptr)
        return true;
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    XSetErrorHandler(&LogError);
    gDisplay = XOpenDisplay(nullptr);
    return gDisplay != nullptr;
}

bool Grab(int x, int y, int width, int height, std::vector<uint32_t>& pixels)
{
    if (!Prepare() || width <= 0 || height <= 0)
        return false;
    XImage* image = XGetImage(gDisplay, DefaultRootWindow(gDisplay), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels[static_cast<std::size_t>(row * width + col)] =
                0xff000000u | static_cast<uint32_t>(XGetPixel(image, col, row) & 0xffffff);
    XDestroyImage(image);
    return true;
}

bool Drag(int x1, int y1, int x2, int y2, const std::function<void(int)>& pump)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!Prepare() || !XTestQueryExtension(gDisplay, &eventBase, &errorBase, &major, &minor))
        return false;
    auto flush = [&](int ms) {
        XFlush(gDisplay);
        pump(ms);
    };
    XTestFakeMotionEvent(gDisplay, -1, x1, y1, CurrentTime);
    flush(100);
    XTestFakeButtonEvent(gDisplay, 1, True, CurrentTime);
    flush(100);
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
    {
        XTestFakeMotionEvent(gDisplay, -1, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, CurrentTime);
        flush(30);
    }
    XTestFakeButtonEvent(gDisplay, 1, False, CurrentTime);
    flush(100);
    return true;
}
} // namespace Korvane::Tools::XScreen
