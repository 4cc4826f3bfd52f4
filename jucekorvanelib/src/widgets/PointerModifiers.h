#pragma once
// The one reading of mouse modifiers shared by the point, curve and envelope editors.
//
// - The "other" click (remove a point, fine precision, context menu) is the right button or the
//   left button with ctrl. The toolkit on Linux reports only the right button as a popup click,
//   so the widgets ask IsPopupClick, never `ModifierKeys::isPopupMenu`.
// - Ctrl while dragging is the fine drag (a quarter, a tenth, five times slower: each widget
//   says how much).
// - Both meet on a ctrl press on a point: the press removes only when it stays a click. A press
//   that becomes a drag (the pointer leaves the press by more than kClickSlop pixels) is a fine
//   drag and never removes.
// - Cmd is ctrl on Linux: a widget that would select with cmd-click selects with shift instead.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib::PointerModifiers
{
/// How far (in pixels, either axis) the pointer may stray from the press for it to stay a click.
inline constexpr int kClickSlop = 2;

/// The right button, or the left button with ctrl.
inline bool IsPopupClick(const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || (mods.isLeftButtonDown() && mods.isCtrlDown()) || mods.isPopupMenu();
}

/// A drag made slower: ctrl held.
inline bool IsFineDrag(const juce::ModifierKeys& mods) { return mods.isCtrlDown(); }

/// Whether the pointer has left the press by more than the slop.
inline bool LeftThePress(const juce::MouseEvent& e)
{
    const juce::Point<int> offset = e.getOffsetFromDragStart();
    return std::abs(offset.x) > kClickSlop || std::abs(offset.y) > kClickSlop;
}

/// One press followed to its release: was it the "other" click, did it become a drag.
class PressTracker
{
public:
    void Press(const juce::MouseEvent& e)
    {
        mPopup = IsPopupClick(e.mods);
        mDragged = false;
        mPressed = true;
    }
    void Drag(const juce::MouseEvent& e)
    {
        if (mPressed && LeftThePress(e))
            mDragged = true;
    }
    void Release() { mPressed = false; }
    bool IsPopupPress() const { return mPopup; }
    bool BecameDrag() const { return mDragged; }
    /// A popup press that stayed a click: the removal gesture.
    bool IsRemovalClick() const { return mPopup && !mDragged; }

private:
    bool mPopup = false;
    bool mDragged = false;
    bool mPressed = false;
};
} // namespace Korvane::JuceKorvaneLib::PointerModifiers
