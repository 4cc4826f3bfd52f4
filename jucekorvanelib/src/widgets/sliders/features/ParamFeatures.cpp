#include "widgets/sliders/features/ParamFeatures.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

// ---- Notification at release ----------------------------------------------------------------

void WithNotifyOnMouseUp::SetAttributes(const rapidxml::xml_node<char>&, const std::string& name, SShared&,
                                        const SParameterAttribute& parameters)
{
    mNotifiedParamIdx = TitleIndex(parameters, "secondary");
    if (mNotifiedParamIdx < 0)
        KORVANE_THROW("(" + name + ") WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
}

bool WithNotifyOnMouseUp::HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const uint32_t notified = IdAt(slider, mNotifiedParamIdx);
    if (kind == ISlider::kRelease)
    {
        WriteInGesture(slider, notified, slider.GetVisualValue(paramId));
        slider.CloseEdit();
        return true;
    }
    if (kind == ISlider::kDoubleClick)
        WriteInGesture(slider, notified, slider.ToVisual(slider.GetParamDefaultValue(paramId)));
    return false;
}

// ---- Pressed flag ------------------------------------------------------------------------------

void WithMouseDownParam::SetAttributes(const rapidxml::xml_node<char>&, const std::string& name, SShared&,
                                       const SParameterAttribute& parameters)
{
    mMouseDownParamIdx = TitleIndex(parameters, "mouse-down-param");
    if (mMouseDownParamIdx < 0)
        KORVANE_THROW("(" + name + ") WithMouseDownParam requires a multiple-param with title \"mouse-down-param\" ");
}

bool WithMouseDownParam::HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t&)
{
    auto& slider = GetSlider();
    if (slider.GetEntries().size() < 2 || (kind != ISlider::kPress && kind != ISlider::kRelease))
        return false;
    const float x = kind == ISlider::kPress ? 1.0f : 0.0f;
    const uint32_t target = mMouseDownParamIdx >= 0 ? IdAt(slider, mMouseDownParamIdx) : slider.GetCurrentParamId();
    WriteInGesture(slider, target, slider.ApplyDragDelta(target, x, 0.0f).value);
    return false;
}

// ---- Sum -----------------------------------------------------------------------------------------

void WithParamSum::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                 const SParameterAttribute& parameters)
{
    mBaseParamIdx = TitleIndex(parameters, "sum-base");
    mOffsetParamIdx = TitleIndex(parameters, "sum-offset");
    if (mBaseParamIdx < 0 || mOffsetParamIdx < 0)
        KORVANE_THROW("(" + name + ") WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\"");
    mResultParamIdx = std::max(0, TitleIndex(parameters, "sum-result"));
    mLastOffset = mLastResult = std::numeric_limits<float>::min();
    const SliderReader r(node, shared);
    mSumMappedValues = r.Bool("sum-mapped-values", mSumMappedValues);
    const std::string type = r.Text("sum-offset-type", "");
    if (type == "positive")
        mSumOffsetType = kPositive;
    else if (type == "negative")
        mSumOffsetType = kNegative;
    else if (type == "bipolar")
        mSumOffsetType = kBipolar;
    else if (!type.empty())
        KORVANE_THROW("(" + name + ") WithParamSum invalid offset type " + type);
    // The values as they are now: the first refresh (and the one when the editor opens) brings
    // nothing new and so writes nothing.
    for (int index : {mBaseParamIdx, mOffsetParamIdx, mResultParamIdx})
        Changed(index);
}

bool WithParamSum::Changed(int index)
{
    const int slot = index == mBaseParamIdx ? 0 : index == mOffsetParamIdx ? 1 : 2;
    const float value = VisualAt(GetSlider(), index);
    if (value == mSeen[slot])
        return false;
    mSeen[slot] = value;
    return true;
}

float WithParamSum::ValueOf(int index, bool mapped)
{
    auto& slider = GetSlider();
    const uint32_t id = IdAt(slider, index);
    const float v = slider.GetVisualValue(id);
    return mapped ? slider.GetMappingFor(id, false).MapPosition(v) : v;
}

float WithParamSum::ToVisualThroughMapping(int index, float shown)
{
    auto& slider = GetSlider();
    return slider.GetMappingFor(IdAt(slider, index), false).UnmapValue(shown);
}

float WithParamSum::GetBaseValue() { return ValueOf(mBaseParamIdx, mSumMappedValues); }
float WithParamSum::GetResultValue() { return ValueOf(mResultParamIdx, mSumMappedValues); }

float WithParamSum::GetOffsetContribution()
{
    if (mSumMappedValues)
        return ValueOf(mOffsetParamIdx, true);
    const float o = ValueOf(mOffsetParamIdx, false);
    switch (mSumOffsetType)
    {
        case kPositive:
            return o;
        case kNegative:
            return o - 1.0f;
        case kBipolar:
        default:
            return 2.0f * o - 1.0f;
    }
}

void WithParamSum::SetResultValue(float sum)
{
    const float c = mSumMappedValues ? ToVisualThroughMapping(mResultParamIdx, sum) : sum;
    if (c == mLastResult)
        return;
    mLastResult = c;
    mWritingResult = true;
    auto& slider = GetSlider();
    WriteVisual(slider, IdAt(slider, mResultParamIdx), std::clamp(c, 0.0f, 1.0f));
    mWritingResult = false;
    Changed(mResultParamIdx);
}

void WithParamSum::SetOffsetValue(float difference)
{
    float c;
    if (mSumMappedValues)
        c = ToVisualThroughMapping(mOffsetParamIdx, difference);
    else if (mSumOffsetType == kPositive)
        c = difference;
    else if (mSumOffsetType == kNegative)
        c = difference + 1.0f;
    else
        c = difference / 2.0f + 0.5f;
    if (c == mLastOffset)
        return;
    mLastOffset = c;
    mWritingOffset = true;
    auto& slider = GetSlider();
    WriteVisual(slider, IdAt(slider, mOffsetParamIdx), std::clamp(c, 0.0f, 1.0f));
    mWritingOffset = false;
    Changed(mOffsetParamIdx);
}

void WithParamSum::UpdateViewFromModel(uint32_t paramId)
{
    if (mWritingResult || mWritingOffset)
        return;
    auto& slider = GetSlider();
    // While the parameters are reloaded (a preset load) each one arrives with its saved value:
    // summing then would overwrite saved values with ones computed from half-loaded others.
    const auto busyAt = [&slider](uint32_t id) {
        const auto* controller = slider.GetParamIdxFromId(id) >= 0 ? slider.FindController(id) : nullptr;
        return controller != nullptr && controller->IsControllerBusy();
    };
    const bool busy = busyAt(slider.GetCurrentParamId()) || busyAt(paramId);
    const bool isOffset = paramId == IdAt(slider, mOffsetParamIdx);
    const bool isBase = paramId == IdAt(slider, mBaseParamIdx);
    const bool isResult = paramId == IdAt(slider, mResultParamIdx);
    if (!isOffset && !isBase && !isResult)
        return;
    const int index = isOffset ? mOffsetParamIdx : isBase ? mBaseParamIdx : mResultParamIdx;
    if (!Changed(index) || busy)
        return;
    if (isOffset)
        SetResultValue(GetBaseValue() + GetOffsetContribution());
    else if (mFollowResult)
        SetOffsetValue(GetResultValue() - GetBaseValue());
}

// ---- Secondary parameter -----------------------------------------------------------------------

void WithSecondaryParam::AddAttributesToMap(AttributesMap& map) const
{
    using F = WithSecondaryParam;
    DefFeatureMember(map, "show-both-params", &F::mShowBothParams, AttributeValue(false));
    DefFeatureMember(map, "secondary-color", &F::mSecondaryColour, AttributeValue(juce::Colour(0xffffffff)));
    DefFeatureMember(map, "hide-secondary-tooltip", &F::mHideSecondaryTooltip, AttributeValue(false));
}

void WithSecondaryParam::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                       const SParameterAttribute& parameters)
{
    mSecondaryIdx = TitleIndex(parameters, "secondary");
    if (mSecondaryIdx < 0)
        KORVANE_THROW("(" + name + ") WithSecondaryParam requires a multiple-param with title \"secondary\" ");
    const SliderReader r(node, shared);
    mHideSecondaryTooltip = r.Bool("hide-secondary-tooltip", mHideSecondaryTooltip);
    mShowBothParams = r.Bool("show-both-params", mShowBothParams);
    mSecondaryColour = r.Colour("secondary-color", mSecondaryColour);
}

bool WithSecondaryParam::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const uint32_t main = IdAt(slider, 0);
    const uint32_t secondary = IdAt(slider, mSecondaryIdx);
    if (paramId != main)
        return false;
    const bool modified = IsModified(e);
    if (kind == ISlider::kRelease)
    {
        if (mSecondaryActive && !mShowBothParams)
            slider.SetParamIdxToPaint(0);
        mSecondaryActive = false;
        // The release goes to the parameter whose edit the press began, modifier held or not.
        const uint32_t edited = slider.GetOpenEditParam();
        if (edited == secondary && secondary != ISlider::kNoParam)
            paramId = secondary;
        return false;
    }
    if (kind == ISlider::kPress && modified)
    {
        mSecondaryActive = true;
        if (!mShowBothParams)
            slider.SetParamIdxToPaint(mSecondaryIdx);
    }
    if (!mSecondaryActive && !(kind == ISlider::kDoubleClick && modified))
        return false;
    if (secondary != ISlider::kNoParam)
        paramId = secondary;
    return false;
}

float WithSecondaryParam::GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId)
{
    auto& slider = GetSlider();
    if (paramId != ISlider::kNoParam && paramId == IdAt(slider, mSecondaryIdx) && !e.mods.isCtrlDown())
        return slider.mSensitivity;
    return kNoSensitivity;
}

void WithSecondaryParam::PaintContent(juce::Graphics& g)
{
    if (!mShowBothParams)
        return;
    auto& slider = GetSlider();
    const uint32_t s = IdAt(slider, mSecondaryIdx);
    if (s == ISlider::kNoParam)
        return;
    slider.PaintSpan(g, mSecondaryColour.getARGB(), slider.GetMidiAssignable(s).GetOverlayColour(), s, slider.GetVisualValue(s));
}

void WithSecondaryParam::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    if (mHideSecondaryTooltip)
        return;
    auto& slider = GetSlider();
    const uint32_t s = IdAt(slider, mSecondaryIdx);
    if (s == ISlider::kNoParam)
        return;
    SParamTooltipInfo info;
    info.paramId = s;
    info.name = slider.GetParamDisplayName(s);
    info.text = slider.GetParamValueText(s);
    info.flag = mSecondaryActive;
    infos.push_back(std::move(info));
}

void WithSecondaryParam::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (!mShowBothParams || paramId == ISlider::kNoParam || paramId != IdAt(slider, mSecondaryIdx))
        return;
    const float x = slider.GetVisualValue(paramId);
    if (x != mSecondaryValue)
    {
        slider.PaintOverlayA(mSecondaryValue, x);
        mSecondaryValue = x;
    }
}

} // namespace Korvane::JuceKorvaneLib
