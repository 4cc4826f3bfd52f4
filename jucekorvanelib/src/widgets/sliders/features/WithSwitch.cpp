#include "widgets/sliders/features/WithSwitch.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>
#include <StringFunctions.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

namespace
{
constexpr const char* kSwitchImage = "switch-img";
}

void WithSwitch::AddAttributesToMap(AttributesMap& map) const
{
    using F = WithSwitch;
    map.DefEntry(kSwitchImage, SmartComponent::ImageAttributeEntry(kSwitchImage));
    DefFeatureMember(map, "switch-sensitivity", &F::mSwitchSensitivity, AttributeValue(0.0));
    DefFeatureMember(map, "switch-on-min", &F::mSwitchAtMin, AttributeValue(true));
    map.Def<ISlider>(
        "switch-on-state",
        [](const ISlider& s) -> float {
            const auto* f = s.FindFeature<WithSwitch>();
            return f != nullptr ? f->mSwitchOnState : 1.0f;
        },
        [](ISlider& s, float v) {
            if (auto* f = s.FindFeature<WithSwitch>())
            {
                f->mSwitchOnState = v != 0.0f ? 1.0f : 0.0f;
                f->mSwitchOffState = v != 0.0f ? 0.0f : 1.0f;
            }
        },
        AttributeValue(1.0));
    DefFeatureMember(map, "tooltip-on", &F::mTooltipOn, AttributeValue(std::string()));
    DefFeatureMember(map, "tooltip-off", &F::mTooltipOff, AttributeValue(std::string()));
}

void WithSwitch::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                               const SParameterAttribute& parameters)
{
    auto& slider = GetSlider();
    const SliderReader r(node, shared);
    if (r.Has(kSwitchImage))
    {
        const std::string image = r.Text(kSwitchImage, "");
        if (!slider.SetImage(kSwitchImage, LookupOrSubstitute(image, shared.mStringConstants), true))
            KORVANE_THROW("Can't find switch image " + image + " for component " + name);
    }
    if (r.Has("switch-on-min") && r.Has("switch-on-max"))
        KORVANE_THROW("Can't have both switch-on-min & switch-on-max in Switch Slider " + name);
    if (r.Has("switch-on-min"))
        mSwitchAtMin = r.Bool("switch-on-min", true);
    if (r.Has("switch-on-max"))
        mSwitchAtMin = !r.Bool("switch-on-max", false);
    mSwitchOnState = r.Float("switch-on-state", 1.0f);
    mSwitchOffState = mSwitchOnState == 1.0f ? 0.0f : 1.0f;
    mSwitchSensitivity = r.Float("switch-sensitivity", 0.15f);
    mSwitchParamIdx = TitleIndex(parameters, "Switch");
    if (mSwitchParamIdx < 0)
        KORVANE_THROW("Can't find switch parameter for component " + name);
    mTooltipOn = r.Text("tooltip-on", mTooltipOn);
    mTooltipOff = r.Text("tooltip-off", mTooltipOff);
}

uint32_t WithSwitch::SwitchParamId() const { return IdAt(GetSlider(), mSwitchParamIdx); }

float WithSwitch::PositionOf(const juce::MouseEvent& e) const
{
    const auto at = e.getScreenPosition().toFloat();
    return GetSlider().mDragDirection == ISliderAttribute::kHorizontal ? at.x : at.y;
}

void WithSwitch::WriteSwitch(float value) { WriteInGesture(GetSlider(), SwitchParamId(), value); }

void WithSwitch::Engage(bool on, float position)
{
    mDragRefPos = position;
    mSwitchOn = on;
    WriteSwitch(on ? mSwitchOnState : mSwitchOffState);
    GetSlider().mDisplayState = on ? 1 : 0;
}

bool WithSwitch::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const uint32_t switchId = SwitchParamId();
    if (paramId == switchId)
        return false;
    const float end = SwitchEnd();
    switch (kind)
    {
        case ISlider::kPress:
            mDragRefPos = PositionOf(e);
            return false;
        case ISlider::kRelease:
            // A click releases the switch; its parameter takes the off state like every other path.
            if (!e.mouseWasDraggedSinceMouseDown() && (mSwitchOn || slider.mDisplayState == 1))
            {
                mSwitchOn = false;
                WriteSwitch(mSwitchOffState);
                slider.mDisplayState = 0;
                slider.repaint();
            }
            return false;
        case ISlider::kDrag:
        {
            const float position = PositionOf(e);
            const float delta = slider.mDragDirection == ISliderAttribute::kHorizontal ? position - mDragRefPos : mDragRefPos - position;
            const float v = slider.GetVisualValue(paramId);
            const float s = slider.ComputeDragSensitivity(e, paramId);
            const float d = s * delta;
            const float t = slider.ApplyDragDelta(paramId, v, d).value;
            if (mSwitchOn)
            {
                const float away = mSwitchAtMin ? d : -d;
                if (away > mSwitchSensitivity)
                    Engage(false, position);
            }
            else
            {
                const float u = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : v;
                if (u != end || v != end)
                {
                    slider.OpenEdit(paramId);
                    slider.SetValueForParam(paramId, true, false, u);
                    if (u != v)
                        mDragRefPos = position;
                }
                else if (std::fabs(d) > mSwitchSensitivity)
                    Engage(true, position);
            }
            slider.repaint();
            return true;
        }
        case ISlider::kDoubleClick:
            if (mSwitchOn)
            {
                mSwitchOn = false;
                WriteSwitch(mSwitchOffState);
                slider.mDisplayState = 0;
            }
            return false;
        case ISlider::kWheelDrag:
        {
            const float v = slider.GetVisualValue(paramId);
            const float offset = slider.GetDragOffset(e);
            if (mSwitchOn)
            {
                if (v == end)
                    return false;
                Engage(false, PositionOf(e));
                return true;
            }
            if ((mSwitchAtMin && v == 0.0f && offset <= 0.0f) || (!mSwitchAtMin && v == 1.0f && offset > 0.0f))
            {
                Engage(true, PositionOf(e));
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void WithSwitch::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (paramId == ISlider::kNoParam || paramId != SwitchParamId())
        return;
    mSwitchOn = slider.GetVisualValue(paramId) == mSwitchOnState;
    const uint32_t painted = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    // An engaged switch holds the value at its end (a preset or automation may turn it on).
    if (mSwitchOn && painted != ISlider::kNoParam && slider.GetVisualValue(painted) != SwitchEnd())
        WriteVisual(slider, painted, SwitchEnd());
    slider.mDisplayState = mSwitchOn ? 1 : 0;
    slider.repaint();
}

void WithSwitch::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    if (mTooltipOn.empty() && mTooltipOff.empty())
        return;
    auto& slider = GetSlider();
    const uint32_t id = SwitchParamId();
    if (id == ISlider::kNoParam)
        return;
    const float w = slider.GetVisualValue(id);
    const std::string& text = w != 0.0f ? mTooltipOn : mTooltipOff;
    if (text.empty())
        return;
    if (!infos.empty())
        infos.pop_back();
    SParamTooltipInfo info;
    info.paramId = id;
    info.name = slider.GetParamDisplayName(id);
    info.text = text;
    infos.push_back(std::move(info));
}

void WithSwitch::PaintContent(juce::Graphics& g)
{
    if (!mSwitchOn)
        return;
    auto& slider = GetSlider();
    const juce::Image image = slider.GetImage(kSwitchImage);
    if (image.isNull())
        return;
    g.drawImage(image, slider.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

} // namespace Korvane::JuceKorvaneLib
