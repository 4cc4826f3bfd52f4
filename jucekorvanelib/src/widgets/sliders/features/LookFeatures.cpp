#include "widgets/sliders/features/LookFeatures.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

// ---- Ghost ---------------------------------------------------------------------------------------

void WithGhost::AddAttributesToMap(AttributesMap& map) const
{
    DefFeatureMember(map, "ghost-color", &WithGhost::mGhostColour, AttributeValue(juce::Colour(0x3fffffff)));
}

void WithGhost::SetAttributes(const rapidxml::xml_node<char>& node, const std::string&, SShared& shared,
                              const SParameterAttribute&)
{
    mGhostColour = SliderReader(node, shared).Colour("ghost-color", mGhostColour);
}

void WithGhost::ReceiveModelValue(float) { GetSlider().repaint(); }

void WithGhost::PaintContent(juce::Graphics& g)
{
    auto& slider = GetSlider();
    const float m = slider.GetModelValue();
    if (m < 0.0f)
        return;
    const uint32_t id = slider.GetCurrentParamId();
    if (id == ISlider::kNoParam)
        return;
    const float v = slider.GetVisualValue(id);
    slider.PaintValue(g, mGhostColour.getARGB(), slider.GetMidiAssignable(id).GetOverlayColour(), false, v, m - v);
}

// ---- Hide at the default -------------------------------------------------------------------------

void WithHideOnDefaultValue::AddAttributesToMap(AttributesMap& map) const
{
    DefFeatureMember(map, "hidding-color", &WithHideOnDefaultValue::mHiddingColor, AttributeValue(juce::Colour(0xFF555555)));
}

void WithHideOnDefaultValue::SetAttributes(const rapidxml::xml_node<char>& node, const std::string&, SShared& shared,
                                           const SParameterAttribute&)
{
    const SliderReader r(node, shared);
    mHiddingColor = r.Colour("hidding-color", mHiddingColor);
    mHideComponentMode = r.Bool("hide-component-mode", false);
}

bool WithHideOnDefaultValue::IsAtDefault()
{
    auto& slider = GetSlider();
    const uint32_t painted = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    if (painted == ISlider::kNoParam)
        return false;
    return slider.GetVisualValue(painted) == slider.ToVisual(slider.GetParamDefaultValue(painted));
}

void WithHideOnDefaultValue::UpdateViewFromModel(uint32_t)
{
    if (!mHideComponentMode)
        return;
    auto& slider = GetSlider();
    const float alpha = IsAtDefault() ? 0.0f : 1.0f;
    if (slider.getAlpha() != alpha)
        slider.setAlpha(alpha);
}

void WithHideOnDefaultValue::PaintContent(juce::Graphics& g)
{
    if (mHideComponentMode)
        return;
    auto& slider = GetSlider();
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool focusInside = focused != nullptr && focused != &slider && slider.isParentOf(focused);
    const bool covered = IsAtDefault() && !slider.isMouseButtonDown(false) && !focusInside;
    const juce::Colour cover = covered ? mHiddingColor : juce::Colour(0x00FFFFFF);
    auto area = slider.getLocalBounds().toFloat();
    if (slider.mBorder)
        area = area.reduced(std::max(slider.GetAbsoluteThickness(), 0.1f));
    const float radius = slider.GetAbsoluteRadius();
    g.setColour(cover);
    if (radius > 0.0f)
        g.fillRoundedRectangle(area, radius);
    else
        g.fillRect(area);
}

// ---- Varying colour ------------------------------------------------------------------------------

void WithVaryingColor::AddAttributesToMap(AttributesMap& map) const
{
    using F = WithVaryingColor;
    DefFeatureMember(map, "min-alpha", &F::mMinAlpha, AttributeValue(0.5));
    DefFeatureMember(map, "max-alpha", &F::mMaxAlpha, AttributeValue(1.0));
    DefFeatureMember(map, "alpha-origin", &F::mAlphaOrigin, AttributeValue(0.5));
    DefFeatureMember(map, "positive-color", &F::mPositiveColor, AttributeValue(juce::Colour(0x00FFFFFF)));
    DefFeatureMember(map, "neutral-color", &F::mNeutralColor, AttributeValue(juce::Colour(0x00FFFFFF)));
    DefFeatureMember(map, "negative-color", &F::mNegativeColor, AttributeValue(juce::Colour(0x00FFFFFF)));
}

void WithVaryingColor::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                     const SParameterAttribute&)
{
    const SliderReader r(node, shared);
    mMinAlpha = r.Float("min-alpha", 0.5f);
    if (!(mMinAlpha >= 0.0f && mMinAlpha <= 1.0f))
        KORVANE_THROW("(" + name + ") WithVaryingColor: Invalid min alpha");
    mMaxAlpha = r.Float("max-alpha", 1.0f);
    if (!(mMaxAlpha <= 1.0f && mMaxAlpha >= mMinAlpha))
        KORVANE_THROW("(" + name + ") WithVaryingColor: Invalid max alpha");
    mAlphaOrigin = r.Float("alpha-origin", 0.5f);
    if (!(mAlphaOrigin >= 0.0f && mAlphaOrigin <= 1.0f))
        KORVANE_THROW("(" + name + ") WithVaryingColor: Invalid alpha origin");
    mPositiveColor = r.Colour("positive-color", mPositiveColor);
    mNeutralColor = r.Colour("neutral-color", mNeutralColor);
    mNegativeColor = r.Colour("negative-color", mNegativeColor);
    // The farthest a value can be from the origin on the 0..1 scale.
    mAlphaSpan = std::max(mAlphaOrigin, 1.0f - mAlphaOrigin);
}

juce::Colour WithVaryingColor::ColourFor(float v, juce::Colour current) const
{
    if (mPositiveColor.getAlpha() != 0 || mNeutralColor.getAlpha() != 0 || mNegativeColor.getAlpha() != 0)
    {
        const double h = std::fabs(2.0 * static_cast<double>(v) - 1.0);
        const juce::Colour end = v < 0.5f ? mNegativeColor : mPositiveColor;
        const auto blend = [h](uint8_t e, uint8_t n) {
            return static_cast<uint8_t>(static_cast<int>(static_cast<double>(e) * h + static_cast<double>(n) * (1.0 - h)));
        };
        return juce::Colour(blend(end.getRed(), mNeutralColor.getRed()), blend(end.getGreen(), mNeutralColor.getGreen()),
                            blend(end.getBlue(), mNeutralColor.getBlue()), blend(end.getAlpha(), mNeutralColor.getAlpha()));
    }
    float g = mAlphaSpan > 0.0f ? std::fabs(v - mAlphaOrigin) / mAlphaSpan : 0.0f;
    g = std::isnan(g) ? 0.0f : std::clamp(g, 0.0f, 1.0f);
    const float alpha = mMinAlpha + (mMaxAlpha - mMinAlpha) * g;
    const uint8_t byte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : static_cast<uint8_t>(juce::roundToInt(alpha * 255.0f));
    return current.withAlpha(byte);
}

void WithVaryingColor::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (paramId != slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()))
        return;
    slider.mBackgroundColour = ColourFor(slider.GetVisualValue(paramId), slider.mBackgroundColour);
    slider.repaint();
}

} // namespace Korvane::JuceKorvaneLib
