#pragma once
// The drawing caches the editors of this module share: the toolkit's typeface look-ups and the
// glyph images of its software and OpenGL renderers. They grow with what the open editors draw and
// are made again at the next paint, so they are held only while an editor view of some instance
// of the module lives.

namespace Korvane::WrapperLib
{

/// One editor view alive. While any hold lives the caches stay as the drawing left them; when the
/// module's last hold goes, they are emptied (what the built GUIs themselves hold, their fonts and
/// typefaces, stays with them). Message thread, where views are made and destroyed.
class EditorDrawingCachesHold
{
public:
    EditorDrawingCachesHold();
    ~EditorDrawingCachesHold();
    EditorDrawingCachesHold(const EditorDrawingCachesHold&) = delete;
    EditorDrawingCachesHold& operator=(const EditorDrawingCachesHold&) = delete;

    /// The holds alive in the module.
    static int Count();
};

} // namespace Korvane::WrapperLib
