#pragma once
// The slider's watch of its ancestors during a press (ISlider's own; its constructor and
// destructor, in two units, both see it whole).

#include "widgets/sliders/ISlider.h"

#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Listens to the slider's ancestors during a press: one that is hidden or goes away ends the drag.
class ISlider::AncestorWatch : private juce::ComponentListener
{
public:
    explicit AncestorWatch(ISlider& slider) : mSlider(slider)
    {
        for (juce::Component* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener(this);
            mWatched.emplace_back(c);
        }
    }
    ~AncestorWatch() override
    {
        for (auto& c : mWatched)
            if (c != nullptr)
                c->removeComponentListener(this);
    }
    AncestorWatch(const AncestorWatch&) = delete;
    AncestorWatch& operator=(const AncestorWatch&) = delete;

private:
    void componentVisibilityChanged(juce::Component& c) override
    {
        if (!c.isVisible())
            mSlider.EndDragWithoutRelease();
    }
    void componentParentHierarchyChanged(juce::Component&) override
    {
        if (!mSlider.isShowing())
            mSlider.EndDragWithoutRelease();
    }
    void componentBeingDeleted(juce::Component&) override { mSlider.EndDragWithoutRelease(); }

    ISlider& mSlider;
    std::vector<juce::Component::SafePointer<juce::Component>> mWatched;
};
} // namespace Korvane::JuceKorvaneLib
