#pragma once
// The contract between a slider and the features composed with it.

#include "DeclarativeUI/SParamTooltipInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class AttributesMap;
namespace DeclarativeUI
{
class SShared;
struct SParameterAttribute;
} // namespace DeclarativeUI

class ISlider;

/// The answer of a drag step: the new visual value and whether the drag re-anchors there.
struct SliderDragStep
{
    float value = -1.0f;
    bool reanchor = false;
};

/// One feature of a slider composition (fader handle, magnetic zones, ...). A composition holds
/// its features in declaration order and consults them through these hooks; every hook's default
/// is the "no opinion" answer, so a feature overrides only what it changes. Features reach their
/// slider through GetSlider only. Message thread.
class SliderFeature
{
public:
    /// "No opinion" answers of the hooks.
    static constexpr float kNoSensitivity = 1000.0f;
    static constexpr float kNoDragValue = -1.0f;
    static constexpr int kNoPosition = std::numeric_limits<int32_t>::max();

    SliderFeature() = default;
    SliderFeature(const SliderFeature&) = delete;
    SliderFeature& operator=(const SliderFeature&) = delete;
    virtual ~SliderFeature() = default;

    ISlider& GetSlider() { return *mSlider; }
    const ISlider& GetSlider() const { return *mSlider; }

    /// A point of the feature's own for popups and tooltips; (kNoPosition, kNoPosition) for none.
    virtual juce::Point<int> GetPopupPosition() const { return {kNoPosition, kNoPosition}; }
    /// Reads the feature's attributes and finds its extra parameters (once, after construction).
    virtual void SetAttributes(const rapidxml::xml_node<char>&, const std::string&, DeclarativeUI::SShared&,
                               const DeclarativeUI::SParameterAttribute&)
    {
    }
    /// Adds the feature's run-time attributes to the composition's map (built once per composition).
    virtual void AddAttributesToMap(AttributesMap&) const {}
    virtual void UpdateViewFromModel(uint32_t) {}
    virtual void ReceiveModelValue(float) {}
    /// Draws the feature's layer over the view.
    virtual void PaintContent(juce::Graphics&) {}
    virtual bool HitTest(int, int) { return true; }
    /// Event kinds: see ISlider::MouseEventKind. True: handled, the slider's own handling does
    /// not run. The feature may change the parameter id the slider uses afterwards.
    virtual bool HandleMouseEvent(int, const juce::MouseEvent&, uint32_t&) { return false; }
    virtual bool HandleMouseWheel(const juce::MouseEvent&, const juce::MouseWheelDetails&, uint32_t&) { return false; }
    /// kNoSensitivity: no opinion; -kNoSensitivity: the slider's own sensitivity, inverted.
    virtual float GetDragSensitivity(const juce::MouseEvent&, uint32_t) { return kNoSensitivity; }
    /// A value of kNoDragValue: no opinion (the re-anchor flag is then ignored).
    virtual SliderDragStep ApplyDragDelta(uint32_t, float, float) { return {kNoDragValue, false}; }
    virtual void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>&) {}
    /// The drag ends without its release (the slider is hidden, disabled or destroyed, or a page
    /// switch hides it): the feature ends every gesture its press opened.
    virtual void EndDragGestures() {}

private:
    friend class ISlider;
    ISlider* mSlider = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
