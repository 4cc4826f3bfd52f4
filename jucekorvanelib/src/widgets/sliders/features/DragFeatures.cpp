#include "widgets/sliders/features/DragFeatures.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>
#include <math/mapping/PotardMappingUtils.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

// ---- Discretization ----------------------------------------------------------------------------

void WithDiscretization::AddAttributesToMap(AttributesMap& map) const
{
    DefFeatureMember(map, "steps", &WithDiscretization::mNbSteps, AttributeValue(static_cast<int64_t>(-1)));
}

void WithDiscretization::SetAttributes(const rapidxml::xml_node<char>& node, const std::string&, SShared& shared,
                                       const SParameterAttribute&)
{
    mNbSteps = SliderReader(node, shared).Int("steps", -1);
    IntSlot(GetSlider(), "SetNbDiscretizationSteps", [this](int steps) { mNbSteps = steps; });
}

float WithDiscretization::Snap(const MappingTools::PotardMappingHolder& holder, int steps, float position)
{
    const float p = std::clamp(position, 0.0f, 1.0f);
    if (steps < 2)
        return p;
    const float lo = holder.MapPosition(0.0f);
    const float hi = holder.MapPosition(1.0f);
    const double k = static_cast<double>(steps - 1) / (static_cast<double>(hi) - static_cast<double>(lo));
    // An empty shown range has no steps: the value moves freely rather than turning into NaN.
    if (hi == lo || !std::isfinite(k) || !std::isfinite(lo) || !std::isfinite(hi))
        return p;
    const double y = holder.MapPosition(p);
    const double q = lo + std::round((y - lo) * k) / k;
    return std::clamp(holder.UnmapValue(static_cast<float>(q)), 0.0f, 1.0f);
}

SliderDragStep WithDiscretization::ApplyDragDelta(uint32_t, float v, float d)
{
    if (d == 0.0f || std::isnan(d))
        return {v, false};
    if (mNbSteps <= 1)
        return {v + d, false};
    auto& slider = GetSlider();
    const float r = Snap(slider.GetMappingFor(slider.GetCurrentParamId(), false), mNbSteps, v + d);
    // A new step restarts the drag there, so the next step needs the same travel again.
    return {r, r != v};
}

// ---- Mapped sensitivity --------------------------------------------------------------------------

void WithMappedSensitivity::AddAttributesToMap(AttributesMap& map) const
{
    DefFeatureMember(map, "bipolar-sensitivity", &WithMappedSensitivity::mBipolarSensitivity, AttributeValue(false));
}

void WithMappedSensitivity::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                          const SParameterAttribute&)
{
    const SliderReader r(node, shared);
    const float low = r.Float("min-sensitivity", 0.004f);
    if (!(low > 0.0f))
        KORVANE_THROW("(" + name + ") WithMappedSensitivity: Invalid min sensitivity");
    const float high = r.Float("max-sensitivity", 0.004f);
    if (!(high > 0.0f))
        KORVANE_THROW("(" + name + ") WithMappedSensitivity: Invalid max sensitivity");
    MappingTools::PotardMappingUtils::CreateMappingFromName(mSensitivityMapping, r.Text("sensitivity-mapping", "linear"), -1,
                                                           low, high);
    mBipolarSensitivity = r.Bool("bipolar-sensitivity", false);
}

float WithMappedSensitivity::GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId)
{
    auto& slider = GetSlider();
    float x = slider.GetVisualValue(paramId);
    const auto* controller = slider.FindController(paramId);
    if (mBipolarSensitivity && controller != nullptr && controller->IsResettable())
    {
        const float u = slider.ToVisual(slider.GetParamDefaultValue(paramId));
        x = x >= u ? (x - u) / (1.0f - u) : (u - x) / u;
    }
    if (std::isnan(x))
        x = 1.0f;
    // MapPosition mirrors a reversed holder, clamps and scales into min..max.
    const float s = mSensitivityMapping.MapPosition(std::clamp(x, 0.0f, 1.0f));
    return IsFineModifier(e) ? s * 0.0625f : s;
}

// ---- Constrainer ---------------------------------------------------------------------------------

void WithParamConstrainer::AddAttributesToMap(AttributesMap& map) const
{
    DefFeatureMember(map, "constrain-upper-margin", &WithParamConstrainer::mUpperMargin, AttributeValue(0.0));
    DefFeatureMember(map, "constrain-lower-margin", &WithParamConstrainer::mLowerMargin, AttributeValue(0.0));
}

void WithParamConstrainer::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                         const SParameterAttribute& parameters)
{
    mUpperParamIdx = TitleIndex(parameters, "constrain-upper");
    mLowerParamIdx = TitleIndex(parameters, "constrain-lower");
    if (mUpperParamIdx < 0 && mLowerParamIdx < 0)
        KORVANE_THROW("(" + name
                      + ") WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or \"constrain-lower\"");
    const SliderReader r(node, shared);
    mUpperMargin = r.Float("constrain-upper-margin", 0.0f);
    mLowerMargin = r.Float("constrain-lower-margin", 0.0f);
}

void WithParamConstrainer::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (mUpperParamIdx >= 0 && paramId == IdAt(slider, mUpperParamIdx))
        mUpperBound = slider.GetVisualValue(paramId) - mUpperMargin;
    else if (mLowerParamIdx >= 0 && paramId == IdAt(slider, mLowerParamIdx))
        mLowerBound = slider.GetVisualValue(paramId) + mLowerMargin;
}

SliderDragStep WithParamConstrainer::ApplyDragDelta(uint32_t paramId, float v, float d)
{
    auto& slider = GetSlider();
    if ((mUpperParamIdx >= 0 && paramId == IdAt(slider, mUpperParamIdx))
        || (mLowerParamIdx >= 0 && paramId == IdAt(slider, mLowerParamIdx)))
        return {kNoDragValue, false};
    return {std::max(std::min(v + d, mUpperBound), mLowerBound), false};
}

// ---- Custom reset --------------------------------------------------------------------------------

void WithCustomResetValue::AddAttributesToMap(AttributesMap& map) const
{
    DefFeatureMember(map, "custom-reset-value", &WithCustomResetValue::mCustomResetValue, AttributeValue(0.5));
}

void WithCustomResetValue::SetAttributes(const rapidxml::xml_node<char>& node, const std::string&, SShared& shared,
                                         const SParameterAttribute&)
{
    mCustomResetValue = SliderReader(node, shared).Float("custom-reset-value", 0.5f);
    IntSlot(GetSlider(), "UseCustomReset", [this](int n) { mUseCustomReset = n > 0; });
}

bool WithCustomResetValue::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    if (kind != ISlider::kDoubleClick || !mUseCustomReset)
        return false;
    auto& slider = GetSlider();
    const auto* controller = slider.FindController(paramId);
    if (controller == nullptr || !controller->IsResettable() || e.mods.isCtrlDown())
        return false;
    WriteInGesture(slider, paramId, mCustomResetValue);
    return true;
}

} // namespace Korvane::JuceKorvaneLib
