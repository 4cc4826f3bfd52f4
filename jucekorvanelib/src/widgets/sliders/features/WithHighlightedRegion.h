#pragma once
// A highlighted region of a slider's travel, kept in an 8-byte data parameter, drawn over the
// slider and edited with the mouse.

#include "DeclarativeUI/SignalTypes.h"
#include "widgets/highlight/Highlightable.h"
#include "widgets/sliders/ISlider.h"

#include <utility>

namespace Korvane::JuceKorvaneLib
{

/// The region (low, high) lives in the parameter titled "highlighted-region" (two floats,
/// (-1, -1) for none); "highlight-on", "highlight-edit" and "highlight-hover" switch its display
/// and its editing. While editable, a drag moves its high end (its low end with shift, ctrl or
/// the right button) keeping it 0.05 wide, and a double click places it at the value. Signal
/// "HasHighlight", slot "RemoveHighlight". Message thread only.
class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    using Region = std::pair<float, float>;
    static constexpr float kMinimumWidth = 0.05f;

    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    void PaintContent(juce::Graphics& g) override;

    // Highlightable
    uint32_t GetHighlightParamId() override;
    void StartHighlight() override;
    void ClearHighlight() override;

    bool IsHighlightEditable();
    void SetHighlightRange(float low, float high);
    /// The region parameter's data; (-1, -1) for a block that is not 8 bytes long.
    Region ReadRegion();

    juce::Colour mHighlightColour {0xFFFFFF00};
    bool mEditRange = true;
    int mRegionParamIdx = -1;
    int mOnParamIdx = -1;
    int mEditParamIdx = -1;
    int mHoverParamIdx = -1;
    Region mRegion {-1.0f, -1.0f};
    bool mEditingLowEnd = false;
    bool mDisplayExtremities = true;
    bool mHasHighlight = false;

private:
    void WriteRegion(Region region);
    bool SwitchOn(int index);
    DeclarativeUI::IntSignal mHasHighlightSignal;
    std::string mName;
};

} // namespace Korvane::JuceKorvaneLib
