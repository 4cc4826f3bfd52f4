#pragma once
// The ring that shows which control of the editor has the keyboard focus.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
/// A ring drawn around the control of the GUI root that has the keyboard focus (a control the
/// Tab key or a click gave it to), in front of everything else and taking no pointer input. It
/// follows the control as it moves, hides with it, is around the part of it that its parents
/// show (a list scrolled in a viewport: the viewport's part), and shows nothing while the root
/// itself, the editor view or nothing of the root has the focus. Message thread only.
class FocusOutline : public juce::Component, private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    /// How far the ring lies outside the control, and its thickness, in pixels.
    static constexpr int kGap = 2;
    static constexpr float kThickness = 2.0f;

    /// Becomes a child of `root` (which must outlive it).
    explicit FocusOutline(juce::Component& root);
    ~FocusOutline() override;

    /// The control the ring is around, or null.
    juce::Component* GetTarget() const { return mTarget.getComponent(); }

    void paint(juce::Graphics& g) override;

private:
    void globalFocusChanged(juce::Component* focused) override;
    void componentMovedOrResized(juce::Component&, bool, bool) override { Follow(); }
    void componentVisibilityChanged(juce::Component&) override { Follow(); }
    void componentParentHierarchyChanged(juce::Component&) override { Follow(); }
    void componentBeingDeleted(juce::Component& component) override;
    void SetTarget(juce::Component* target);
    /// Takes the target's place (or hides when it does not show).
    void Follow();

    juce::Component& mRoot;
    juce::Component::SafePointer<juce::Component> mTarget;
};
} // namespace Korvane::WrapperLib
