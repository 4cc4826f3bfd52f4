#include "GUI/FocusOutline.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::WrapperLib
{
FocusOutline::FocusOutline(juce::Component& root) : mRoot(root)
{
    setName("Focus Outline");
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    setAlwaysOnTop(true);
    setVisible(false);
    mRoot.addChildComponent(this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

FocusOutline::~FocusOutline()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    SetTarget(nullptr);
}

void FocusOutline::globalFocusChanged(juce::Component* focused)
{
    // A control of the root: not the root itself, nor the view around it.
    const bool control = focused != nullptr && focused != &mRoot && mRoot.isParentOf(focused)
        && dynamic_cast<JuceKorvaneLib::DeclarativeUI::SmartComponent*>(focused) != nullptr
        && dynamic_cast<JuceKorvaneLib::DeclarativeUI::BaseView*>(focused) == nullptr;
    SetTarget(control ? focused : nullptr);
}

void FocusOutline::componentBeingDeleted(juce::Component& component)
{
    if (&component == mTarget.getComponent())
        SetTarget(nullptr);
}

void FocusOutline::SetTarget(juce::Component* target)
{
    // The control and each of its parents up to the root: a section that moves moves the ring.
    for (juce::Component* c = mTarget.getComponent(); c != nullptr && c != &mRoot; c = c->getParentComponent())
        c->removeComponentListener(this);
    mTarget = target;
    for (juce::Component* c = target; c != nullptr && c != &mRoot; c = c->getParentComponent())
        c->addComponentListener(this);
    Follow();
}

void FocusOutline::Follow()
{
    juce::Component* target = mTarget.getComponent();
    if (target == nullptr || !target->isShowing() || !mRoot.isParentOf(target))
    {
        setVisible(false);
        return;
    }
    // A rebuilt GUI takes the root's children away: the ring comes back in front of the new ones.
    if (getParentComponent() != &mRoot)
        mRoot.addChildComponent(this);
    // What shows of the control: its bounds clipped by each parent up to the root, so that a
    // list scrolled inside its viewport has the ring around the viewport's part of it only.
    juce::Rectangle<int> shown = mRoot.getLocalArea(target, target->getLocalBounds());
    for (juce::Component* c = target->getParentComponent(); c != nullptr && c != &mRoot; c = c->getParentComponent())
        shown = shown.getIntersection(mRoot.getLocalArea(c, c->getLocalBounds()));
    if (shown.isEmpty())
    {
        setVisible(false);
        return;
    }
    setBounds(shown.expanded(kGap + static_cast<int>(kThickness)));
    toFront(false);
    setVisible(true);
    repaint();
}

void FocusOutline::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(kThickness / 2.0f), 4.0f, kThickness);
}
} // namespace Korvane::WrapperLib
