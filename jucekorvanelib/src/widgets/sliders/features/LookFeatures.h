#pragma once
// Features that change a slider's look from values: a ghost of the last model value, hiding at
// the default value and a background that varies with the value.

#include "widgets/sliders/ISlider.h"

namespace Korvane::JuceKorvaneLib
{

/// The span from the current value to the last value the model reported, in "ghost-color".
class WithGhost : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void ReceiveModelValue(float value) override;
    void PaintContent(juce::Graphics& g) override;

    juce::Colour mGhostColour {0x3fffffff};
};

/// Hides the slider while its value is the default: a cover in "hidding-color" (not while the
/// button is held on it), or full transparency with "hide-component-mode".
class WithHideOnDefaultValue : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;

    bool IsAtDefault();

    juce::Colour mHiddingColor {0xFF555555};
    bool mHideComponentMode = false;
};

/// Recolours the slider's background from its value: its alpha grows with the distance from
/// "alpha-origin" (alpha mode), or it blends from "neutral-color" at the centre towards
/// "negative-color" and "positive-color" (colour mode, when one of them is set).
class WithVaryingColor : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// The background for the value v from the current one.
    juce::Colour ColourFor(float v, juce::Colour current) const;

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    float mAlphaSpan = 1.0f;
    juce::Colour mPositiveColor {0x00FFFFFF};
    juce::Colour mNeutralColor {0x00FFFFFF};
    juce::Colour mNegativeColor {0x00FFFFFF};
};

} // namespace Korvane::JuceKorvaneLib
