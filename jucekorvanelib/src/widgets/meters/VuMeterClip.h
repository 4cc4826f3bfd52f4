#pragma once
// The clip light and the peak readout that accompany the level meters.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/buttons/Button.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The "vumeterclip" element: a toggle button lit while its "Peak" parameter reaches 0.999,
/// put out by a press, or by itself a reset time after the level dropped (the "Reset Mode"
/// parameter picks 200, 1500, 3000 ms or none; "reset-time" before it). Never writes a
/// parameter. Message thread only.
class VuMeterClip : public Button, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr float kClip = 0.999f;

    /// Throws CException for bad attributes and parameter names beyond the parameter list.
    static std::unique_ptr<VuMeterClip> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds);
    ~VuMeterClip() override;

    /// The automatic reset: on with a time above 0 (a lit light goes out that long after now),
    /// off otherwise.
    void SetResetTime(int32_t ms);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;

    int64_t mPeakParam = -1;
    int64_t mResetModeParam = -1;
    int32_t mResetTime = 0;
    bool mLit = false;
    bool mAutoReset = false;
    float mVerticalGlowMargin = 0.0f;
    float mHorizontalGlowMargin = 0.0f;

private:
    void PutOut();
};

/// The "vumeterpeak" element: the highest level of its parameters in dB with one decimal
/// ("-inf" for silence, "CLIP" at full scale), refreshed at each clip, on a double click and,
/// with the reset-mode parameter's automatic refresh, a reset time after the level dropped.
class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    /// Throws CException for bad attributes.
    static std::unique_ptr<VuMeterPeakDisplay> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);
    VuMeterPeakDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& levelParams, int64_t resetModeParam);
    ~VuMeterPeakDisplay() override;

    /// The readout of a level.
    static std::string TextOf(float value, bool displayDb);
    void UpdateText();

    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;

    std::vector<uint32_t> mLevelParams;
    int64_t mResetModeParam = -1;
    bool mAutoReset = false;
    int32_t mResetTime = 1500;
    float mShownValue = 0.0f;
    bool mDisplayDb = true;

private:
    float HighestLevel();
};

} // namespace Korvane::JuceKorvaneLib
