#pragma once
// A UI action that plays the show or hide transition of a group of controls on an overlay with
// stand-ins (layout element "knob-mover"), never touching the real controls.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class ISlider;

/// A stand-in of a slider that draws the slider's image strip at a value of its own (frames of
/// "image" for a strip-drawn slider; other sliders draw nothing). Message thread only.
class FakeSlider : public DeclarativeUI::SmartComponent
{
public:
    FakeSlider(ISlider* real);
    ~FakeSlider() override;
    void PaintContent(juce::Graphics& g) override;
    /// The slider it stands for; null once that slider is gone.
    ISlider* GetReal() const;

    float mTargetValue = 0.5f;
    float mStartValue = 0.5f;
    float mCurrentValue = 0.5f;

private:
    juce::Component::SafePointer<ISlider> mReal;
};

/// A stand-in of a component that paints as the component does, at its own size.
class FakeComponent : public DeclarativeUI::SmartComponent
{
public:
    FakeComponent(DeclarativeUI::SmartComponent* real);
    ~FakeComponent() override;
    void PaintContent(juce::Graphics& g) override;
    DeclarativeUI::SmartComponent* GetReal() const { return mReal; }

private:
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mReal;
};

/// On "StartAnimation" the overlay shows, the stand-ins take the real controls' places, the fake
/// knobs turn between the middle and the real values ("show": from the middle, "hide": to it) and
/// the fake components fade in or out over "nb-step" ticks of "time-ms" / "nb-step"; then the
/// overlay hides again. "StopAnimation" freezes a run. Signals "AnimationEnded" and
/// "AnimationLastStep". Message thread only.
class KnobMover : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  private juce::Timer
{
public:
    KnobMover(const std::string& name, DeclarativeUI::SmartComponent* overlay, int timeMs, int nbStep,
              std::string type);
    ~KnobMover() override;

    /// The creator of "knob-mover". Throws CException for a missing attribute, a type other than
    /// "show" and "hide", fewer than one step, an unknown component, a "knob" that is not a slider
    /// and an unknown child.
    static std::unique_ptr<KnobMover> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                             DeclarativeUI::SmartComponent* overlay, DeclarativeUI::SShared& shared);
    /// Makes the stand-ins of the node's "knob" and "smartcomponent" children on the overlay.
    void GetComponents(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);

    void StartAnimation();
    void StopAnimation();
    /// One tick (what the timer runs).
    void Tick();
    bool IsRunning() const { return isTimerRunning(); }
    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeSliders() const { return mFakeSliders; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const { return mFakeComponents; }

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    void timerCallback() override { Tick(); }
    void DeleteFakes();
    /// The real slider's value as its knob shows it (quantised, mirrored).
    static float ShownValue(ISlider& slider);

    DeclarativeUI::SmartComponent* mComponent;
    int mTimeMs;
    int mNbStep;
    std::string mType;
    std::vector<std::unique_ptr<FakeSlider>> mFakeSliders;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    int mStepCounter = 0;
    DeclarativeUI::VoidSignal mEndedSignal;
    DeclarativeUI::VoidSignal mLastStepSignal;
};

} // namespace Korvane::JuceKorvaneLib
