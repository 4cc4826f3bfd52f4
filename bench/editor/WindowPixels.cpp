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

} // namespace QnxBench
