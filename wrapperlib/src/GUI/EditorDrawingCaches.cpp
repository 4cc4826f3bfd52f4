#include "GUI/EditorDrawingCaches.h"

#include "CLog.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace Korvane::WrapperLib
{
namespace
{
std::atomic<int> gHolds {0};
} // namespace

EditorDrawingCachesHold::EditorDrawingCachesHold()
{
    gHolds.fetch_add(1);
}

EditorDrawingCachesHold::~EditorDrawingCachesHold()
{
    if (gHolds.fetch_sub(1) != 1)
        return;
    // The typeface look-ups and both renderers' glyph images: a reopened editor makes the glyphs
    // it draws again at its first paint.
    juce::Typeface::clearTypefaceCache();
    KLOG("gui", kLogDebug, "The last editor view went: the shared typeface and glyph caches are emptied");
}

int EditorDrawingCachesHold::Count()
{
    return gHolds.load();
}

} // namespace Korvane::WrapperLib
