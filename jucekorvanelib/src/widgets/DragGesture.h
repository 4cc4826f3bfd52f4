#pragma once
// The one guard of a widget's host edit gesture: begun on a press (or a drag's start) on the
// parameters the press may change, ended on every path that ends the press.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IUndoSystem;
class ScopedUndoTransaction;
namespace DeclarativeUI
{
class IViewControlled;
}

/// BeginEdit on each parameter of the gesture (once each), EndEdit on each when the gesture
/// ends: at the mouse-up (the widget calls End), and by itself when the widget or one of its
/// ancestors is disabled, hidden, taken off its parent or deleted, when the keyboard focus moves
/// while no mouse button is down (a release the widget never got), and when the guard goes.
/// A gesture may also hold one undo transaction (a drawing sweep, a removal band), ended with it.
/// The parameters are found again by id through the widget's binding when the gesture ends, so
/// a controller re-targeted meanwhile is never reached through a stale pointer. Message thread.
class DragGesture : private juce::ComponentListener, private juce::FocusChangeListener
{
public:
    /// `widget` is the component whose state ends the gesture; `view` its binding.
    DragGesture(juce::Component& widget, DeclarativeUI::IViewControlled& view);
    ~DragGesture() override;
    DragGesture(const DragGesture&) = delete;
    DragGesture& operator=(const DragGesture&) = delete;

    /// Ends any open gesture, then begins one on the parameters (absent ones, kNoParam, are
    /// skipped; a parameter listed twice begins once).
    void Begin(const std::vector<uint32_t>& paramIds);
    /// Adds parameters to the open gesture (begins one when none is open).
    void Add(const std::vector<uint32_t>& paramIds);
    /// Opens a named undo transaction for the rest of the gesture (joins an open one).
    void HoldUndoTransaction(IUndoSystem* undo, const std::string& name);
    /// Ends the gesture: EndEdit on each of its parameters, then the undo transaction. Nothing
    /// when none is open.
    void End();
    bool IsOpen() const { return mOpen; }
    const std::vector<uint32_t>& GetParamIds() const { return mParamIds; }

    /// Told when the guard ended the gesture by itself (the widget forgets its press there).
    std::function<void()> onEndedByItself;
    /// Told when the guard is about to end the gesture by itself, while it is still open (a
    /// widget whose release writes does that write here; it may call End itself).
    std::function<void()> onEndingByItself;

private:
    void Watch(bool on);
    void EndByItself();
    void componentVisibilityChanged(juce::Component& component) override;
    void componentEnablementChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;
    void globalFocusChanged(juce::Component* focused) override;

    juce::Component& mWidget;
    DeclarativeUI::IViewControlled& mView;
    std::vector<uint32_t> mParamIds;
    std::vector<juce::Component::SafePointer<juce::Component>> mWatched;
    std::unique_ptr<ScopedUndoTransaction> mUndo;
    bool mOpen = false;
};

} // namespace Korvane::JuceKorvaneLib
