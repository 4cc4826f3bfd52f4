#include "widgets/sliders/features/WithHighlightedRegion.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

namespace
{
constexpr float kRegionDragSensitivity = 0.004f;
const WithHighlightedRegion::Region kNoRegion {-1.0f, -1.0f};
} // namespace

void WithHighlightedRegion::AddAttributesToMap(AttributesMap& map) const
{
    using F = WithHighlightedRegion;
    DefFeatureMember(map, "highlight-color", &F::mHighlightColour, AttributeValue(juce::Colour(0xFFFFFF00)));
    DefFeatureMember(map, "highlight-edit-range", &F::mEditRange, AttributeValue(true));
    DefFeatureMember(map, "highlight-display-extremities", &F::mDisplayExtremities, AttributeValue(true));
}

void WithHighlightedRegion::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                          const SParameterAttribute& parameters)
{
    mName = name;
    auto& slider = GetSlider();
    const SliderReader r(node, shared);
    mHighlightColour = r.Colour("highlight-color", mHighlightColour);
    mEditRange = r.Bool("highlight-edit-range", true);
    mDisplayExtremities = r.Bool("highlight-display-extremities", true);
    mRegionParamIdx = TitleIndex(parameters, "highlighted-region");
    if (mRegionParamIdx < 0)
        KORVANE_THROW("WithHighlightedRegion: Can't find highlighted-region parameter for component " + name);
    const auto* controller = slider.GetParamControllerAt(mRegionParamIdx);
    if (controller == nullptr || controller->GetDataSize() != 8)
        KORVANE_THROW("WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)"
                      + name);
    mOnParamIdx = TitleIndex(parameters, "highlight-on");
    mEditParamIdx = TitleIndex(parameters, "highlight-edit");
    mHoverParamIdx = TitleIndex(parameters, "highlight-hover");
    slider.RegisterSignal("HasHighlight", e_void_int, &mHasHighlightSignal);
    VoidSlot(slider, "RemoveHighlight", [this] { ClearHighlight(); });
}

WithHighlightedRegion::Region WithHighlightedRegion::ReadRegion()
{
    const auto [data, length] = DataOf(GetSlider(), IdAt(GetSlider(), mRegionParamIdx));
    // A block of another size (a preset or host block of another layout) holds no region.
    if (data == nullptr || length != 8)
        return kNoRegion;
    return {ReadFloat(data, 0), ReadFloat(data, 4)};
}

void WithHighlightedRegion::WriteRegion(Region region)
{
    auto& slider = GetSlider();
    const uint32_t id = IdAt(slider, mRegionParamIdx);
    if (id == ISlider::kNoParam)
        return;
    unsigned char bytes[8];
    std::memcpy(bytes, &region.first, 4);
    std::memcpy(bytes + 4, &region.second, 4);
    auto* controller = slider.GetOpenEditParam() == id ? nullptr : slider.FindController(id);
    if (controller != nullptr)
        controller->BeginEdit();
    slider.SetParamData(id, bytes, sizeof bytes, true);
    if (controller != nullptr)
        controller->EndEdit();
    slider.repaint();
}

bool WithHighlightedRegion::SwitchOn(int index) { return index >= 0 && VisualAt(GetSlider(), index) > 0.5f; }

bool WithHighlightedRegion::IsHighlightEditable()
{
    const bool shown = mOnParamIdx < 0 || SwitchOn(mOnParamIdx) || SwitchOn(mHoverParamIdx);
    return shown && SwitchOn(mEditParamIdx);
}

void WithHighlightedRegion::SetHighlightRange(float low, float high)
{
    if (mRegion.first == low && mRegion.second == high)
        return;
    mRegion = {low, high};
    WriteRegion(mRegion);
}

uint32_t WithHighlightedRegion::GetHighlightParamId() { return IdAt(GetSlider(), mRegionParamIdx); }

void WithHighlightedRegion::StartHighlight()
{
    if (ReadRegion() != kNoRegion)
        return;
    auto& slider = GetSlider();
    const float v = slider.GetVisualValue(slider.GetCurrentParamId());
    const float high = std::min(v + 0.25f, 1.0f);
    const float low = v > 0.95f && high >= 1.0f ? 0.95f : v;
    SetHighlightRange(low, high);
}

void WithHighlightedRegion::ClearHighlight()
{
    if (mRegion == kNoRegion)
        return;
    mRegion = kNoRegion;
    WriteRegion(mRegion);
}

bool WithHighlightedRegion::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    auto& slider = GetSlider();
    if (!IsHighlightEditable() || !mEditRange || paramId != slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()))
        return false;
    auto [low, high] = ReadRegion();
    if (low == -1.0f && high == -1.0f)
        return false;
    const uint32_t regionId = IdAt(slider, mRegionParamIdx);
    const bool modifier = IsModified(e);
    switch (kind)
    {
        case ISlider::kPress:
            slider.StartDrag(e, regionId, modifier ? low : high);
            mEditingLowEnd = modifier;
            return true;
        case ISlider::kDrag:
        case ISlider::kWheelDrag:
        {
            const bool restart = mEditingLowEnd != modifier;
            const float end = slider.MouseDrag(e, regionId, modifier ? low : high, kRegionDragSensitivity, false, restart);
            if (!modifier)
            {
                high = end;
                if (low > high - kMinimumWidth)
                {
                    low = std::max(high - kMinimumWidth, 0.0f);
                    if (low == 0.0f)
                        high = kMinimumWidth;
                }
            }
            else
            {
                low = end;
                if (low > high - kMinimumWidth)
                {
                    high = std::min(low + kMinimumWidth, 1.0f);
                    if (high == 1.0f)
                        low = 1.0f - kMinimumWidth;
                }
            }
            SetHighlightRange(low, high);
            mEditingLowEnd = modifier;
            return true;
        }
        case ISlider::kDoubleClick:
        {
            const float v = slider.GetVisualValue(slider.GetCurrentParamId());
            const float top = std::min(v + 0.25f, 1.0f);
            SetHighlightRange(top >= 1.0f ? 1.0f - kMinimumWidth : v, top);
            return true;
        }
        default:
            paramId = regionId;
            return false;
    }
}

void WithHighlightedRegion::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (paramId == IdAt(slider, mRegionParamIdx))
    {
        const Region region = ReadRegion();
        if (region != mRegion)
        {
            mRegion = region;
            slider.repaint();
        }
    }
    else if ((mOnParamIdx >= 0 && paramId == IdAt(slider, mOnParamIdx))
             || (mHoverParamIdx >= 0 && paramId == IdAt(slider, mHoverParamIdx))
             || (mEditParamIdx >= 0 && paramId == IdAt(slider, mEditParamIdx)))
        slider.repaint();
    else
        return;
    const bool hovered = mHoverParamIdx >= 0 && VisualAt(slider, mHoverParamIdx) != 0.0f;
    if (!IsHighlightEditable() && !hovered)
    {
        if (mHasHighlight)
        {
            mHasHighlight = false;
            mHasHighlightSignal(0);
        }
        return;
    }
    const Region region = ReadRegion();
    const bool state = region.first != -1.0f || region.second != -1.0f;
    if (state != mHasHighlight)
    {
        mHasHighlight = state;
        mHasHighlightSignal(state ? 1 : 0);
    }
}

void WithHighlightedRegion::PaintContent(juce::Graphics& g)
{
    if (mOnParamIdx >= 0 && !SwitchOn(mOnParamIdx) && !SwitchOn(mHoverParamIdx))
        return;
    if (mRegion == kNoRegion)
        return;
    auto& slider = GetSlider();
    const bool hovered = mHoverParamIdx >= 0 && VisualAt(slider, mHoverParamIdx) != 0.0f;
    const bool extremities = IsHighlightEditable() && mDisplayExtremities;
    slider.PaintRange(g, mHighlightColour.getARGB(), 0x00FFFFFFu, extremities, hovered, mRegion.first, mRegion.second);
}

} // namespace Korvane::JuceKorvaneLib
