#pragma once
// Features that change how a drag or a double click acts on a slider's value: steps, a
// value-dependent sensitivity, bounds from two other parameters and a reset value of its own.

#include "widgets/sliders/ISlider.h"

#include <math/mapping/PotardMappingHolder.h>

namespace Korvane::JuceKorvaneLib
{

/// A drag reaches only "steps" equally spaced values of the parameter's shown range, from the
/// range's start to its end, whatever the parameter allows. Slot "SetNbDiscretizationSteps".
class WithDiscretization : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    SliderDragStep ApplyDragDelta(uint32_t paramId, float value, float delta) override;

    /// The position of the step nearest to a position, through a mapping (no step when the
    /// mapping's range is empty or the count is below 2).
    static float Snap(const MappingTools::PotardMappingHolder& holder, int steps, float position);

    int32_t mNbSteps = -1;
};

/// The drag sensitivity follows the value (or its distance from the default) through a mapping
/// from "min-sensitivity" to "max-sensitivity"; a sixteenth of it with ctrl or the right button.
class WithMappedSensitivity : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    float GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId) override;

    bool mBipolarSensitivity = false;
    MappingTools::PotardMappingHolder mSensitivityMapping;
};

/// Drags of the slider's value stay between the parameters titled "constrain-lower" and
/// "constrain-upper", less their margins (the lower bound wins when they cross).
class WithParamConstrainer : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    SliderDragStep ApplyDragDelta(uint32_t paramId, float value, float delta) override;

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    int mUpperParamIdx = -1;
    int mLowerParamIdx = -1;
    float mUpperBound = 1.0f;
    float mLowerBound = 0.0f;
};

/// A double click sets "custom-reset-value" instead of the default. Slot "UseCustomReset".
class WithCustomResetValue : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;

    float mCustomResetValue = 0.5f;
    bool mUseCustomReset = true;
};

} // namespace Korvane::JuceKorvaneLib
