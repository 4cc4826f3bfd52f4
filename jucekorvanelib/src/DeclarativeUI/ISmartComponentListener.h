#pragma once
// Receives what happens to the components it is registered with.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class SmartComponent;

/// Listener of SmartComponent events. Each side keeps the other, so that either destruction
/// detaches both. Message thread only.
class ISmartComponentListener
{
public:
    ISmartComponentListener() = default;
    explicit ISmartComponentListener(std::string name) : mListenerName(std::move(name)) {}
    ISmartComponentListener(const ISmartComponentListener&) = delete;
    ISmartComponentListener& operator=(const ISmartComponentListener&) = delete;
    virtual ~ISmartComponentListener();

    virtual void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) = 0;
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentTextEditStarted(SmartComponent*) {}
    virtual void onSmartComponentFocusLost(SmartComponent*) {}
    virtual void onSmartComponentStateChanged(SmartComponent*) {}
    /// A button's on/off state changed. Listeners may override this or the older
    /// onSmartComponentStateChanged, which the default forwards to.
    virtual void onSmartComponentToggled(SmartComponent* component) { onSmartComponentStateChanged(component); }
    virtual void onSmartComponentTextChanged(SmartComponent*) {}
    /// A text box ended an edit: `validated` is true for Return or a click outside, false for Escape.
    virtual void onSmartComponentTextValidated(SmartComponent*, bool) {}
    virtual void onSmartComponentTextEditFocusLost(SmartComponent*) {}
    virtual void onSmartComponentTextEditEnded(SmartComponent*) {}
    virtual bool onSmartComponentEscapeKeyPressed(SmartComponent*) { return false; }
    virtual bool onSmartComponentArrowKeyPressed(SmartComponent*, bool) { return false; }
    virtual void onSmartComponentResized(SmartComponent*) {}
    virtual void onSmartComponentLayoutChanged(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    virtual bool onSmartComponentVisibilityChanged(SmartComponent*, bool) { return true; }
    virtual void onSmartComponentShown(SmartComponent*, bool) {}
    virtual void onSmartComponentDeleted(SmartComponent*) {}
    virtual void onAllGUILoaded() {}
    /// Whether the listener is one of the developer tools, which alone hear the gestures that the
    /// components' debug marks keep from operating them.
    virtual bool HearsDebugGestures() const { return false; }

    const std::string& GetListenerName() const { return mListenerName; }
    /// The components it is registered with, in no particular order.
    const std::vector<SmartComponent*>& GetComponents() const { return mComponents; }
    bool IsBeingDestroyed() const { return mBeingDestroyed; }

protected:
    std::string mListenerName;

private:
    friend class SmartComponent;
    bool mBeingDestroyed = false;
    /// The components this listener is registered with, in no order: each knows its place here
    /// (its ListenerSet keeps it beside the listener), and the last one takes the place of one
    /// that leaves. A list's thousands of items then cost the list no heap block each (a hash
    /// set's node), nothing to rehash while they come and nothing to search while they go.
    std::vector<SmartComponent*> mComponents;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
