// Compiled on its own (no precompiled header): JUCE's X declarations come in with the toolkit's
// header here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowPixels.h"

namespace QnxBench
{

bool ReadWindowPixels(void* window, int minWidth, int minHeight, const std::vector<std::pair<int, int>>& points,
                      std::vector<std::uint32_t>& colours)
{
    colours.clear();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || window == nullptr)
        return false;
    const auto drawable = reinterpret_cast<::Drawable>(window);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) == 0 ||
        static_cast<int>(width) < minWidth || static_cast<int>(height) < minHeight)
        return false;
    // One pixel each: JUCE's window snapshot keeps the server's whole picture (its pixel
    // wrapper drops the pointer to Xlib's buffer instead of freeing it).
    for (const auto& [px, py] : points)
    {
        XImage* image = XGetImage(display, drawable, px, py, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        colours.push_back(static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xffffffu));
        XDestroyImage(image);
    }
    return true;
}

std::string DescribeWindowOnScreen(void* window, const std::vector<std::pair<int, int>>& points)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || window == nullptr)
        return "no display or window";
    const auto own = reinterpret_cast<::Window>(window);
    juce::String text;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, own, &attributes) == 0)
        return "the window is gone";
    const char* mapped = attributes.map_state == IsViewable ? "viewable"
        : attributes.map_state == IsUnviewable                ? "mapped under an unmapped parent"
                                                              : "unmapped";
    text << "window " << juce::String::toHexString(static_cast<juce::int64>(own)) << " " << mapped << " at " << attributes.x << "," << attributes.y << " " << attributes.width << "x"
         << attributes.height << ";";
    for (const auto& [px, py] : points)
    {
        text << " (" << px << "," << py << ") ";
        if (XImage* image = XGetImage(display, own, px, py, 1, 1, AllPlanes, ZPixmap))
        {
            text << "#" << juce::String::toHexString(static_cast<int>(XGetPixel(image, 0, 0) & 0xffffffu)).paddedLeft('0', 6);
            XDestroyImage(image);
        }
        else
            text << "unreadable";
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
    {
        text << "; top-level windows, bottom first:";
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes top {};
            if (XGetWindowAttributes(display, children[i], &top) == 0 || top.map_state != IsViewable)
                continue;
            char* name = nullptr;
            XFetchName(display, children[i], &name);
            text << " [" << juce::String::toHexString(static_cast<juce::int64>(children[i])) << " " << top.x << ","
                 << top.y << " " << top.width << "x" << top.height << " '" << (name != nullptr ? name : "") << "']";
            if (name != nullptr)
                XFree(name);
        }
        if (children != nullptr)
            XFree(children);
    }
    return text.toStdString();
}

} // namespace QnxBench
