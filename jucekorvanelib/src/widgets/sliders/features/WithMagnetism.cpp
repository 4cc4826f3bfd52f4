#include "widgets/sliders/features/WithMagnetism.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>
#include <math/ArithmeticExpression.h>
#include <math/mapping/PotardMappingUtils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

namespace
{
constexpr double kMagnetFloatMax = 3.4028235e38;
constexpr float kAbsentVal = -100.0f;

WithMagnetism::Zone ReadZone(const rapidxml::xml_node<char>& z, const std::string& name, SShared& shared)
{
    const std::string context = "zone (" + name + ")";
    const auto& numbers = shared.mNumericConstants;
    const auto required = [&](const char* attribute) {
        return static_cast<float>(XMLUtils::ReadNodeDoubleAttribute(attribute, &z, nullptr, numbers, kMagnetFloatMax, context));
    };
    WithMagnetism::Zone zone;
    zone.from = required("from");
    zone.to = required("to");
    const float v = static_cast<float>(XMLUtils::ReadDoubleAttribute("val", &z, nullptr, numbers, kAbsentVal, kMagnetFloatMax));
    if (v == kAbsentVal)
    {
        zone.valFrom = required("val-from");
        zone.valTo = required("val-to");
    }
    else
        zone.valFrom = zone.valTo = v;
    zone.skipAtDragStart = XMLUtils::ReadBoolAttribute("skip-at-drag-start", &z, nullptr, false, numbers);
    if (zone.from == zone.to && zone.valFrom != zone.valTo)
        KORVANE_THROW("(" + name + ") WithMagnetism: punctual zone can't have a val-from and a val-to");
    if (zone.from > zone.to)
        KORVANE_THROW("(" + name + ") WithMagnetism: zone attribute 'to' must be greater than attribute 'from'.");
    if (zone.valFrom != zone.valTo && zone.skipAtDragStart)
        KORVANE_THROW("(" + name + ") WithMagnetism: skip-at-drag-start is only for zones with a single 'val'.");
    zone.tooltip = XMLUtils::GetAttributeString("tooltip", &z, nullptr, shared.mStringConstants);
    return zone;
}
} // namespace

void WithMagnetism::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                  const SParameterAttribute&)
{
    mName = name;
    const auto collect = [&](const rapidxml::xml_node<char>& owner) {
        UIBuilderUtils::PreprocessNode(owner, shared, "zone", 4,
                                       [&](const rapidxml::xml_node<char>& z) { mZones.push_back(ReadZone(z, name, shared)); }, 0);
    };
    collect(node);
    if (const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared))
        collect(*style);
    std::stable_sort(mZones.begin(), mZones.end(),
                     [](const Zone& a, const Zone& b) { return a.from < b.from || (a.from == b.from && a.to < b.to); });
    if (mZones.empty())
        KORVANE_THROW("(" + name + ") WithMagnetism: need at least one <zone>.");
    const bool anyTooltip = std::any_of(mZones.begin(), mZones.end(), [](const Zone& z) { return !z.tooltip.empty(); });
    GetSlider().mSliderTooltip = !anyTooltip;
}

const WithMagnetism::Zone* WithMagnetism::FindZone(float v) const
{
    for (const auto& zone : mZones)
        if (v == zone.valFrom || (zone.valFrom < v && v < zone.valTo))
            return &zone;
    const Zone* lower = nullptr;
    for (const auto& zone : mZones)
    {
        if (zone.valFrom < v)
        {
            lower = &zone;
            continue;
        }
        if (lower == nullptr || std::fabs(zone.valFrom - v) < std::fabs(v - lower->valTo))
            return &zone;
    }
    return lower;
}

float WithMagnetism::PositionOf(const Zone& z, float v, float delta) const
{
    if (z.IsPunctual())
        return z.from;
    if (!z.IsSingleValued())
        return z.from + (z.to - z.from) * (v - z.valFrom) / (z.valTo - z.valFrom);
    if (z.skipAtDragStart && (mAtDragStart || mJustLeftStart))
        return delta > 0.0f ? z.to : z.from;
    return (z.from + z.to) / 2.0f;
}

float WithMagnetism::ValueOf(float x) const
{
    for (const auto& z : mZones)
        if (x == z.from || (z.from < x && x < z.to))
        {
            if (z.IsPunctual() || z.IsSingleValued())
                return z.valFrom;
            return z.valFrom + (z.valTo - z.valFrom) * (x - z.from) / (z.to - z.from);
        }
    return x;
}

SliderDragStep WithMagnetism::ApplyDragDelta(uint32_t paramId, float v, float d)
{
    auto& slider = GetSlider();
    if (paramId != slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()))
        return {kNoDragValue, false};
    const Zone* z = FindZone(v);
    float x = z != nullptr ? PositionOf(*z, v, d) + d : v + d;
    if (slider.mValueWrap && !mZones.empty())
    {
        // No zone travel to wrap on (a last zone ending at 0 or below): the position stays.
        const float length = mZones.back().to;
        if (length > 0.0f)
        {
            x = std::fmod(x, length);
            if (x < 0.0f)
                x += length;
        }
    }
    return {ValueOf(x), z != nullptr && z->skipAtDragStart ? mJustLeftStart : false};
}

bool WithMagnetism::HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const uint32_t painted = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    if (paramId != painted)
    {
        mDragStartValue = -1.0f;
        return false;
    }
    const float v = slider.GetVisualValue(painted);
    if (kind == ISlider::kPress)
    {
        mDragStartValue = v;
        mAtDragStart = true;
        mJustLeftStart = false;
    }
    else if (kind == ISlider::kDrag)
    {
        const bool armed = mAtDragStart;
        mAtDragStart = armed && v == mDragStartValue;
        mJustLeftStart = armed && !mAtDragStart;
    }
    return false;
}

bool WithMagnetism::HandleMouseWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, uint32_t&)
{
    if (wheel.isInertial)
        return false;
    const float delta = e.mods.getRawFlags() == juce::ModifierKeys::shiftModifier ? wheel.deltaX : wheel.deltaY;
    if (delta == 0.0f)
        return false;
    auto& slider = GetSlider();
    const float v = slider.GetVisualValue(slider.GetCurrentParamId());
    const Zone* z = FindZone(v);
    if (z == nullptr || z->IsPunctual())
        return false;
    const bool up = delta > 0.0f;
    if (!z->IsSingleValued() && !((v == z->valFrom && !up) || (v == z->valTo && up)))
        return false;
    const Zone* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& other : mZones)
    {
        if (&other == z)
            continue;
        const float gap = up ? other.from - z->to : z->from - other.to;
        if (gap >= 0.0f && gap < best)
        {
            best = gap;
            target = &other;
        }
    }
    if (target == nullptr)
        return true;
    const float t = up ? target->valFrom : target->valTo;
    if ((up && v >= t) || (!up && v <= t))
        return false;
    const bool ownGesture = slider.GetOpenEditParam() == ISlider::kNoParam;
    slider.OpenEdit(slider.GetCurrentParamId());
    slider.SetValue(t);
    if (ownGesture)
        slider.CloseEdit();
    return true;
}

std::string WithMagnetism::ExpandTemplate(const std::string& text, double nval, double zval, double mval)
{
    const std::map<std::string, double> variables {{"nval", nval}, {"zval", zval}, {"mval", mval}};
    std::string result = text;
    std::size_t from = 0;
    while (true)
    {
        const std::size_t open = result.find('{', from);
        if (open == std::string::npos)
            break;
        const std::size_t close = result.find('}', open);
        if (close == std::string::npos)
            break;
        const std::string inside = result.substr(open + 1, close - open - 1);
        const std::size_t colon = inside.find(':');
        const int decimals = colon != std::string::npos ? std::atoi(inside.c_str() + colon + 1) : -1;
        const std::string expression = inside.substr(0, colon);
        const double value = ArithmeticExpression::Evaluate(expression, variables);
        const std::string written = decimals < 0 ? juce::String(value, 6).toStdString()
                                                 : MappingTools::FloatToString(decimals, static_cast<float>(value));
        result.replace(open, close - open + 1, written);
        from = open + written.size();
    }
    return result;
}

void WithMagnetism::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    auto& slider = GetSlider();
    const uint32_t current = slider.GetCurrentParamId();
    const float v = slider.GetVisualValue(current);
    const Zone* z = FindZone(v);
    if (z == nullptr || z->tooltip.empty())
    {
        // The slider's own entries only (those a feature ahead added are left out).
        slider.GetOwnTooltipInfos(infos);
        return;
    }
    const double zval = z->IsSingleValued() ? 1.0 : (v - z->valFrom) / (z->valTo - z->valFrom);
    SParamTooltipInfo info;
    try
    {
        info.text = ExpandTemplate(z->tooltip, v, zval, slider.GetDisplayedValue(current));
    }
    catch (const std::exception&)
    {
        KLOG("gui", kLogError, mName, "Failed to evaluate expression ", z->tooltip);
        return;
    }
    info.paramId = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    info.name = slider.GetTooltipName(current);
    info.colour = slider.mTooltipColour;
    infos.push_back(std::move(info));
}

} // namespace Korvane::JuceKorvaneLib
