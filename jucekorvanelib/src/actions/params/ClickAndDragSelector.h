#pragma once
// Setting a row of buttons or sliders in one gesture: press on one, drag across the others.

#include "DeclarativeUI/ISmartComponentListener.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
}

/// What the click-and-drag selector needs of a slider it drives. A slider implements it on its
/// component.
class IClickAndDragSlider
{
public:
    enum Axis
    {
        kNoAxis,
        kVertical,
        kHorizontal
    };
    virtual ~IClickAndDragSlider() = default;
    /// The value a press on the slider stands for, 0 … 1 (its parameter's value as the slider
    /// shows it: reversed, on its steps).
    virtual float GetClickAndDragValue() = 0;
    /// While suspended the slider ignores its own drag events.
    virtual void SetDragSuspended(bool suspended) = 0;
    /// While set, a press that lands on the current value does not move it.
    virtual void SetGrabNearHandle(bool grab) { (void)grab; }
    virtual void SetUnboundedDrag(bool unbounded) = 0;
    /// Cleared while another member's drag drives the slider, set again at the release.
    virtual void SetFollowsModel(bool follows) { (void)follows; }
    virtual Axis GetClickAndDragAxis() const = 0;
};

/// The action "click_and_drag_selector": over the members listed in its "children" elements, all
/// within "parent-name". Buttons passed over take the state the pressed button took; sliders
/// passed over get a press at the pointer (given in their own coordinates), so each jumps there;
/// with Shift held the drag keeps driving the slider reached last. Every slider driven gets one
/// release at the end. A member that goes away empties the selector, which then ignores drags.
/// Message thread only.
class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    /// Throws CException for a missing "parent-name" or "component", a parent or member not
    /// found, or a member that does not trigger on mouse down.
    static std::unique_ptr<ClickAndDragSelector> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);
    ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent);
    ~ClickAndDragSelector() override;

    /// Adds a member (it must trigger on mouse down). Throws CException otherwise.
    void AddMember(DeclarativeUI::SmartComponent* member);
    const std::vector<DeclarativeUI::SmartComponent*>& GetMembers() const { return mMembers; }
    float GetDragValue() const { return mDragValue; }
    std::size_t GetDrivenSliderCount() const { return mDriven.size(); }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    using SliderPointer = juce::Component::SafePointer<juce::Component>;
    static IClickAndDragSlider* SliderOf(juce::Component* component);
    /// The member whose area holds the point (parent's coordinates), the last added first.
    DeclarativeUI::SmartComponent* MemberAt(juce::Point<int> point) const;
    void DragButtons(DeclarativeUI::SmartComponent& source, juce::Component* under);
    void DragSliders(DeclarativeUI::SmartComponent& source, const juce::MouseEvent& event, juce::Component* under);
    void Reset();

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParent;
    std::vector<DeclarativeUI::SmartComponent*> mMembers;
    bool mMoved = false;
    float mDragValue = -1.0f;
    bool mBusy = false;
    SliderPointer mCurrent;
    std::vector<SliderPointer> mDriven;
};
} // namespace Korvane::JuceKorvaneLib
