#pragma once
// The "component-flasher" action: a colour attribute of components tinted towards a flash colour
// and back (fade in, hold, fade out), in timer steps.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{

/// The settings and run state of a flasher. A caller fills the settings and leaves the run state
/// (step, phase) at 0.
struct ComponentFlasherAttributes
{
    enum Phase : int32_t
    {
        kFadeIn = 0,
        kHold = 1,
        kFadeOut = 2
    };
    juce::Colour flashColour {0xFFFFFFFFu};
    /// How far towards the flash colour a full flash goes (0 to 1).
    float flashAlpha = 1.0f;
    uint32_t fadeInSteps = 0;
    uint32_t holdSteps = 0;
    uint32_t fadeOutSteps = 1;
    /// Timer steps per second (at least 1).
    uint32_t refreshRate = 20;
    uint32_t step = 0;
    int32_t phase = kFadeIn;
    /// Re-read each component's colour when a flash of all starts.
    bool refreshBaseColour = true;
};

/// One flashed component.
struct SFlashTarget
{
    std::string attributeName;
    juce::Colour flashColour;
    float flashAlpha = 1.0f;
    juce::Colour baseColour;
    juce::Colour currentColour;
    bool flashing = false;
};

/// Flashes a colour attribute of its components and leaves each in the colour it had; a
/// component whose colour is changed by something else during a flash stops flashing at the next
/// step, keeping the new colour. Slots: "FlashComponents", "FlashComponentsInt" (the int is not
/// used) and "FinishFlash". One timer, running only while a flash is in progress. Message thread
/// only.
class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         private juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    ComponentFlasher(const std::string& title, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;

    static std::unique_ptr<ComponentFlasher> Create(const Node& node, const std::string& title,
                                                    DeclarativeUI::SShared& shared);
    static void Register();

    /// Adds (or replaces) the component's target; transparent white takes the flasher's colour.
    void AddComponent(SmartComponent* component, const std::string& attributeName, juce::Colour colour);
    /// Flashes every target.
    void StartFlash();
    /// Flashes one component; one without a target is ignored.
    void FlashComponent(SmartComponent* component);
    /// Stops and gives every flashing target its colour back.
    void FinishFlash();
    /// One timer step (the timer's callback; tests drive it directly).
    void Step();

    bool IsFlashing() const { return isTimerRunning(); }
    int GetTimerIntervalMs() const;
    const std::map<SmartComponent*, SFlashTarget>& GetTargets() const { return mFlashTargets; }

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(SmartComponent* component) override;

private:
    void timerCallback() override { Step(); }
    void Start(SmartComponent* only);
    float RatioFor(float alpha, float divisor) const;

    std::map<SmartComponent*, SFlashTarget> mFlashTargets;
};

} // namespace Korvane::JuceKorvaneLib
