#include "widgets/indicators/GraduationComponent.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <math/mapping/PotardMappingUtils.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
const char* const kGraduationStyles[] = {"bottom-to-top", "top-to-bottom", "left-to-right", "right-to-left"};

bool GraduationFlag(const XMLUtils::Attribute* attribute)
{
    return std::atoi(XMLUtils::AttributeText(attribute).c_str()) > 0;
}
} // namespace

std::unique_ptr<GraduationComponent> GraduationComponent::Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto find = [&](const char* attribute) { return XMLUtils::FindAttributeWithFallback(attribute, &node, style); };
    auto number = [&](const char* attribute, double fallback) {
        const auto* found = find(attribute);
        return found != nullptr ? XMLUtils::Detail::EvaluateAttribute(*found, shared.mNumericConstants) : fallback;
    };
    auto graduation = std::make_unique<GraduationComponent>(name);
    graduation->mPadding = static_cast<int>(number("padding", 0.0));
    if (const auto* param = find("param"))
    {
        bool internal = false;
        if (const auto* flag = find("internal"))
            internal = GraduationFlag(flag);
        const uint32_t id =
            shared.mParamIdLookup ? shared.mParamIdLookup(name, XMLUtils::AttributeText(param), internal) : 0xFFFFFFFFu;
        if (shared.mGenerator != nullptr && id != 0xFFFFFFFFu)
            if (auto controller = shared.mGenerator->CreateParamController(id, nullptr, nullptr))
                if (const auto* mapping = controller->GetMapping())
                    graduation->mMapping = *mapping;
    }
    if (find("mapping-type") != nullptr || find("mapping-min") != nullptr || find("mapping-max") != nullptr)
    {
        if (find("param") != nullptr)
            KORVANE_THROW("Graduation component " + name +
                          ": can't define mapping-type, mapping-min or mapping-max if param is defined.");
        const auto* type = find("mapping-type");
        MappingTools::PotardMappingUtils::CreateMappingFromName(
            graduation->mMapping, type != nullptr ? XMLUtils::AttributeText(type) : "linear", -1,
            static_cast<float>(number("mapping-min", 0.0)), static_cast<float>(number("mapping-max", 1.0)));
    }
    if (find("mapping-precision") != nullptr)
        graduation->mMapping.mPrecision = graduation->mMapping.mFineTunePrecision =
            static_cast<int32_t>(number("mapping-precision", -1.0));
    graduation->mGraduationStep = static_cast<float>(number("graduation-step", 0.1));
    // Marks are counted in steps: a step of 0 (or less, or not a number) never reaches the end.
    if (!(graduation->mGraduationStep > 0.0f) || !std::isfinite(graduation->mGraduationStep))
        KORVANE_THROW("Graduation component " + name + ": graduation-step must be above 0.");
    graduation->mMinDistance = static_cast<int>(number("min-distance", 15.0));
    graduation->mFactor = static_cast<float>(number("factor", 1.0));
    if (const auto* styleName = find("style"))
    {
        const std::string text = XMLUtils::AttributeText(styleName);
        const auto found = std::find(std::begin(kGraduationStyles), std::end(kGraduationStyles), text);
        if (found == std::end(kGraduationStyles))
            KORVANE_THROW("Graduation component " + name + ": unknown style '" + text + "'.");
        graduation->mStyle = static_cast<int>(found - std::begin(kGraduationStyles));
    }
    if (const auto* draw = find("draw-text"))
        graduation->mDrawText = GraduationFlag(draw);
    graduation->mLineWidth = static_cast<float>(number("graduation-line-width", 8.0));
    graduation->mLineDistance = XMLUtils::ReadFloatAttribute("graduation-line-distance", &node, style,
                                                             shared.mNumericConstants, graduation->mLineWidth / 2.0f,
                                                             FLT_MAX);
    return graduation;
}

GraduationComponent::GraduationComponent(const std::string& name) : SmartComponent(name) {}

float GraduationComponent::Scale() const
{
    const int reference = IsVertical() ? mReferenceHeight : mReferenceWidth;
    const int now = IsVertical() ? getHeight() : getWidth();
    if (reference == 0 || now == 0)
        return 1.0f;
    return static_cast<float>(now) / static_cast<float>(reference);
}

void GraduationComponent::ComputeGraduations()
{
    mGraduations.clear();
    const float s = Scale();
    const float length = static_cast<float>(IsVertical() ? getHeight() : getWidth());
    const float padding = static_cast<float>(mPadding) * s;
    const float span = length - 2.0f * padding;
    const bool forward = mStyle == kTopToBottom || mStyle == kLeftToRight;
    const float origin = forward ? padding : span + padding;
    const float direction = forward ? 1.0f : -1.0f;
    const float first = mMapping.MapPosition(0.0f);
    const float last = mMapping.MapPosition(1.0f);
    auto position = [&](float value) {
        const float u = juce::jlimit(0.0f, 1.0f, mMapping.UnmapValue(value));
        return direction * u * span + origin;
    };
    mGraduations.emplace_back(origin, mFactor * first);
    const float step = last < first ? -mGraduationStep : mGraduationStep;
    const float start = std::trunc(first / step) * step;
    float t = juce::jlimit(0.0f, 1.0f, mMapping.UnmapValue(start)) > 0.0f ? start : start + step;
    const float lo = std::min(first, last);
    const float hi = std::max(first, last);
    for (int i = 0; i < kMaxSteps && lo < t && t < hi; ++i)
    {
        const float p = position(t);
        if (std::abs(mGraduations.back().first - p) > static_cast<float>(mMinDistance))
            mGraduations.emplace_back(p, mFactor * t);
        const float next = t + step;
        if (next == t)
            break;
        t = next;
    }
    // The end mark stands where the first candidate past the range clamps: the scale's end, also
    // when the step bound above stopped the walk inside the range.
    const float end = lo < t && t < hi ? position(last) : position(t);
    if (mGraduations.size() >= 2 && std::abs(mGraduations.back().first - end) < static_cast<float>(mMinDistance))
        mGraduations.pop_back();
    mGraduations.emplace_back(end, mFactor * last);
}

void GraduationComponent::UpdateAfterChildrenLoading()
{
    ComputeGraduations();
    mReferenceHeight = getHeight();
    mReferenceWidth = getWidth();
}

void GraduationComponent::UpdateLayout() { ComputeGraduations(); }

void GraduationComponent::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    g.setColour(GetTextColour());
    const juce::Font base = GetFont();
    const float s = Scale();
    const juce::Font font = base.withHeight(juce::jlimit(0.1f, 10000.0f, base.getHeight() * s));
    g.setFont(font);
    const juce::Justification justification(mJustification);
    const int width = getWidth();
    for (const auto& [pos, value] : mGraduations)
    {
        const std::string text = MappingTools::FloatToString(mMapping.mPrecision, value);
        if (IsVertical())
        {
            const float w = mLineWidth * s;
            const float gap = mLineDistance * s;
            float x = 0.0f, textWidth = static_cast<float>(width);
            if (justification.testFlags(juce::Justification::left))
            {
                g.fillRect(juce::Rectangle<float>(0.0f, pos, w, 1.0f));
                x = gap + w;
                textWidth = static_cast<float>(width) - (gap + w);
            }
            else if (justification.testFlags(juce::Justification::right))
            {
                g.fillRect(juce::Rectangle<float>(static_cast<float>(width) - w, pos, w, 1.0f));
                textWidth = static_cast<float>(width) - w - gap;
            }
            else
            {
                g.fillRect(juce::Rectangle<float>(0.0f, pos, w, 1.0f));
                g.fillRect(juce::Rectangle<float>(static_cast<float>(width) - w, pos, w, 1.0f));
            }
            if (mDrawText)
                g.drawText(juce::String(text), static_cast<int>(x), static_cast<int>(pos - base.getHeight() * s / 2.0f),
                           static_cast<int>(textWidth), static_cast<int>(base.getHeight() * s), justification, false);
        }
        else
        {
            g.fillRect(juce::Rectangle<float>(pos, 0.0f, 1.0f, 2.0f));
            const int tw = static_cast<int>(std::ceil(base.getStringWidthFloat(juce::String(text))));
            if (mDrawText)
                g.drawText(juce::String(text), static_cast<int>(pos - static_cast<float>(tw / 2)), 0, tw, getHeight(),
                           justification, false);
        }
    }
}
} // namespace Korvane::JuceKorvaneLib
