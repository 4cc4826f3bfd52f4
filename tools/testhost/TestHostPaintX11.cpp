#include "TestHostPaintX11.h"
#include "TestHostX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace Korvane::Tools
{
bool SyncX11Server()
{
    Display* display = OpenX11Display();
    if (display == nullptr)
        return false;
    // The first answer may be written before other clients' events of the same pass; the
    // server reads the second request only after that pass.
    XSync(display, False);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

struct X11PaintProbe::State
{
    Display* display = nullptr;
    int damageEvents = 0;
    Damage damage = 0;
    Window target = 0;
    XRectangle exposed {};
    Region drawn = nullptr;

    ~State()
    {
        if (drawn != nullptr)
            XDestroyRegion(drawn);
        // Closing the connection frees its damage object, whether or not the window is still there.
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

X11PaintProbe::X11PaintProbe() = default;
X11PaintProbe::~X11PaintProbe() = default;

bool X11PaintProbe::Connect()
{
    mState = std::make_unique<State>();
    mState->display = OpenX11Display();
    return mState->display != nullptr;
}

bool X11PaintProbe::Listed(unsigned long window) const
{
    return mState && mState->display != nullptr && X11WindowListed(mState->display, window);
}

bool X11PaintProbe::Start(unsigned long window, int x, int y, bool whole, std::string& why)
{
    if (!mState || mState->display == nullptr)
    {
        why = "no X display";
        return false;
    }
    State& s = *mState;
    int errors = 0;
    if (!XDamageQueryExtension(s.display, &s.damageEvents, &errors))
    {
        why = "the X server has no Damage extension";
        return false;
    }
    if (!X11WindowListed(s.display, window))
    {
        why = "the window is gone";
        return false;
    }
    // Down to the window that draws there: the plug-in's inside the host's embedding one.
    Window current = static_cast<Window>(window);
    int cx = x, cy = y;
    for (int depth = 0; depth < 8; ++depth)
    {
        Window child = 0, unused = 0;
        int nx = 0, ny = 0;
        if (!XTranslateCoordinates(s.display, current, current, cx, cy, &nx, &ny, &child) || child == 0
            || !XTranslateCoordinates(s.display, current, child, cx, cy, &nx, &ny, &unused))
            break;
        current = child;
        cx = nx;
        cy = ny;
    }
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(s.display, current, &attributes) || attributes.map_state != IsViewable)
    {
        why = "the window under the point is not viewable";
        return false;
    }
    if ((attributes.all_event_masks & ExposureMask) == 0)
    {
        why = "nobody takes the exposures of the window under the point";
        return false;
    }
    s.target = current;
    s.exposed = whole ? XRectangle {0, 0, static_cast<unsigned short>(attributes.width), static_cast<unsigned short>(attributes.height)}
                      : XRectangle {static_cast<short>(cx), static_cast<short>(cy), 1, 1};
    s.drawn = XCreateRegion();
    s.damage = XDamageCreate(s.display, current, XDamageReportRawRectangles);
    // Only drawing after the exposure counts: what was reported before it is dropped.
    XSync(s.display, False);
    XEvent event;
    while (XPending(s.display) > 0)
        XNextEvent(s.display, &event);
    XClearArea(s.display, current, s.exposed.x, s.exposed.y, s.exposed.width, s.exposed.height, True);
    XFlush(s.display);
    why.clear();
    return true;
}

bool X11PaintProbe::Painted()
{
    if (!mState || mState->damage == 0)
        return false;
    State& s = *mState;
    while (XPending(s.display) > 0)
    {
        XEvent event;
        XNextEvent(s.display, &event);
        if (event.type != s.damageEvents + XDamageNotify)
            continue;
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (notify.drawable != s.target)
            continue;
        XRectangle area = notify.area;
        XUnionRectWithRegion(&area, s.drawn, s.drawn);
    }
    return XRectInRegion(s.drawn, s.exposed.x, s.exposed.y, s.exposed.width, s.exposed.height) == RectangleIn;
}
} // namespace Korvane::Tools
