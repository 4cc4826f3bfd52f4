#pragma once
// The product's morph feature of sliders: the slider's main parameter is the current value of a
// morphable panel parameter, and two more of its parameters are the A and B layers.

#include "widgets/sliders/SliderFeature.h"

#include <math/mapping/PotardMappingHolder.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace Korvane::QuartonyxEditor
{

/// The state of the morph feature (attributes "morph_a", "morph_b", the region colours,
/// "tooltip-scale", "scale-m").
struct MorphBase
{
    enum EditMode : int32_t
    {
        kIdle = 0,
        kMain = 1,
        kEditA = 2,
        kEditB = 3
    };
    int32_t mParamIndexA = 0;
    int32_t mParamIndexB = 0;
    float mTooltipScale = 1.0f;
    bool mScaleMain = false;
    /// A's and B's values in display units, kept for painting.
    float mValueA = 0.0f;
    float mValueB = 0.0f;
    /// Limits of A and B in display units (the ends of A's range).
    float mLowerBound = 0.0f;
    float mUpperBound = 1.0f;
    bool mBipolar = false;
    MappingTools::PotardMappingHolder mMapping;
    juce::Colour mRegionColour {0x00FFFFFFu};
    juce::Colour mRegionColourReverse {0x00FFFFFFu};
    juce::Colour mRegionColourCenter {0x00FFFFFFu};
    int32_t mEditMode = kIdle;
    bool mLastEditedA = false;
};

/// The feature "WithMorph". The slider's parameters titled "morph_a" and "morph_b" are A and B.
/// Over the slider's hover zone (the knob's ring, a bar's other part) a drag edits A (left button
/// or shift) or B (otherwise), kept within the bounds; elsewhere the drag edits the current value
/// while edit gestures stay open on A and B for the whole press. A, B and the current value are
/// drawn as three spans. Message thread.
class WithMorph : public JuceKorvaneLib::SliderFeature, public MorphBase
{
public:
    static constexpr const char* kFeatureName = "WithMorph";
    static constexpr const char* kTitleA = "morph_a";
    static constexpr const char* kTitleB = "morph_b";

    /// Makes the feature available to the slider compositions (once).
    static void Register();

    /// Reads the colours and scales, finds A and B among the parameter titles and takes A's
    /// mapping. Throws CException when a title is missing or A's and B's ranges differ.
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& title, JuceKorvaneLib::DeclarativeUI::SShared& shared,
                       const JuceKorvaneLib::DeclarativeUI::SParameterAttribute& parameters) override;
    void AddAttributesToMap(JuceKorvaneLib::AttributesMap& map) const override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    void GetTooltipInfos(std::vector<JuceKorvaneLib::DeclarativeUI::SParamTooltipInfo>& infos) override;
    void EndDragGestures() override;

    /// The A/B drag sensitivity of a parameter with n values (0: continuous).
    static float ABSensitivity(bool discrete, int n, bool fine);
    /// The drag value kept within the bounds: a drag that starts inside stops at a bound, one that
    /// starts outside may come back but goes no further out.
    float KeepWithinBounds(float newValue, float oldValue) const;
    uint32_t IdA() const;
    uint32_t IdB() const;

private:
    void DragStep(const juce::MouseEvent& e, uint32_t& paramId);
    /// Whether the event means A: shift or the left button.
    static bool MeansA(const juce::MouseEvent& e);
    void ChangeEdits(bool begin);
};

} // namespace Korvane::QuartonyxEditor
