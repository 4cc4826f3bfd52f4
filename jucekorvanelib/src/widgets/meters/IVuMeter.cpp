#include "widgets/meters/IVuMeter.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <math/mapping/PotardMappingHolder.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr double kVmNoBound = std::numeric_limits<double>::max();

/// Milliseconds to whole 40 ms ticks, truncated; out-of-range values saturate.
int32_t VmToTicks(double ms)
{
    const double ticks = std::trunc(ms * 0.025);
    if (!(ticks > -2147483648.0))
        return ticks != ticks ? 0 : std::numeric_limits<int32_t>::min();
    return ticks >= 2147483647.0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ticks);
}

/// The fixed curve's segments: the lower amplitude bound (exclusive) and the position as a
/// linear function of the dB value.
struct VmSegment
{
    float lowerAmplitude;
    float dbSlope;
    float offset;
};
constexpr VmSegment kVmSegments[] = {
    {0.1f, 0.025f, 1.0f},          {0.031622775f, 0.02f, 0.9f},     {0.01f, 0.015f, 0.75f},
    {0.0031622776f, 0.0075f, 0.45f}, {0.001f, 0.0025f, 0.2f},       {0.00031622776f, 0.005f, 0.35f},
};
} // namespace

IVuMeter::IVuMeter(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

IVuMeter::~IVuMeter() { stopTimer(); }

float IVuMeter::AmplitudeToPosition(float a)
{
    if (!(a > kVmSegments[std::size(kVmSegments) - 1].lowerAmplitude))
        return 0.0f;
    const float c = std::log10(a);
    for (const auto& s : kVmSegments)
        if (a > s.lowerAmplitude)
            return 20.0f * s.dbSlope * c + s.offset;
    return 0.0f;
}

float IVuMeter::DbToPosition(float db)
{
    if (mMappingKind == kFixedCurve)
    {
        const float a = std::exp2(0.1660964f * db);
        for (const auto& s : kVmSegments)
            if (a > s.lowerAmplitude)
                return s.dbSlope * db + s.offset;
        return 0.0f;
    }
    const auto* holder = GetParamController(kNoParam)->GetMapping();
    if (holder == nullptr)
        return std::clamp(db, 0.0f, 1.0f);
    // The holder clamps into its range, normalises (0 for an empty range), unmaps and inverts.
    const float position = holder->UnmapValue(db);
    return std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
}

void IVuMeter::SetAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const std::string element(XMLUtils::NodeName(node));
    if (const auto* horizontal = XMLUtils::FindAttributeWithFallback("horizontal", &node, style))
        mVertical = !XmlTools::GetBoolAttribute(horizontal, element, numbers);
    mReleaseTicks = VmToTicks(XMLUtils::ReadDoubleAttribute("release-time", &node, style, numbers, 400.0, kVmNoBound));
    mPeakReleaseTicks = VmToTicks(XMLUtils::ReadDoubleAttribute("peak-release-time", &node, style, numbers,
                                                              static_cast<double>(mReleaseTicks) * kTickMs, kVmNoBound));
    mPeakHoldTicks = VmToTicks(XMLUtils::ReadDoubleAttribute("peak-hold-time", &node, style, numbers, 400.0, kVmNoBound));
    const double cursor = XMLUtils::ReadDoubleAttribute("peak-cursor-size", &node, style, numbers, mPeakCursorSize, kVmNoBound);
    mPeakCursorSize = std::isfinite(cursor) ? static_cast<int32_t>(std::clamp(std::trunc(cursor), -2147483648.0, 2147483647.0)) : 0;
    mPeakEnabled = mPeakHoldTicks > 0 && mPeakCursorSize > 0;
    if (const auto* invert = XMLUtils::FindAttributeWithFallback("invert", &node, style))
        mInvert = XmlTools::GetBoolAttribute(invert, element, numbers);
    const std::string mapping = XMLUtils::GetAttributeString("vu-mapping", &node, style, shared.mStringConstants, "ppm");
    if (mapping == "ppm")
        mMappingKind = kFixedCurve;
    else if (mapping == "param")
        mMappingKind = kParamMapping;
    else
        throw CException("vu-mappingargument for component " + GetComponentName() + "is not a valid vu-meter mapping.",
                         "jucekorvanelib/src/widgets/IVuMeter", __LINE__);
}

void IVuMeter::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const int length = mVertical ? getHeight() : getWidth();
    // A meter without length yet keeps the default fraction.
    if (length > 0)
        mPeakCursorFraction = static_cast<float>(mPeakCursorSize) / static_cast<float>(length);
    if (mReleaseTicks > 0 || mPeakEnabled)
        startTimer(kTickMs);
}

void IVuMeter::UpdateViewFromModel(uint32_t)
{
    // Levels may be reported from another thread: the meter moves on the message thread only.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<IVuMeter> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->UpdateViewFromModel(kNoParam);
        });
        return;
    }
    const float value = GetParamController(kNoParam)->GetValue();
    mTarget = mMappingKind == kFixedCurve ? AmplitudeToPosition(value) : (std::isfinite(value) ? value : 0.0f);
    if (getTimerInterval() < 1)
        Tick();
}

void IVuMeter::timerCallback() { Tick(); }

void IVuMeter::RepaintMeter()
{
    repaint(GetPaintBounds() - getPosition());
}

void IVuMeter::Tick()
{
    const float old = mLevel;
    float level = mTarget;
    if (mLevel > mTarget && mReleaseTicks > 0)
    {
        const float x = mLevel - 1.0f / static_cast<float>(mReleaseTicks);
        level = x < mTarget ? mTarget : std::min(x, 1.0f);
    }
    mLevel = level;
    const bool showing = isShowing();
    if (showing && NeedsRepaint(false, old, mLevel))
        RepaintMeter();
    OnLevelChanged();
    if (!mPeakEnabled)
        return;
    const float oldPeak = mPeak;
    if (mPeak > mTarget)
    {
        if (mHoldCounter > 0)
            --mHoldCounter;
        else if (mPeakReleaseTicks > 0)
        {
            const float x = mPeak - 1.0f / static_cast<float>(mPeakReleaseTicks);
            mPeak = x < mTarget ? mTarget : std::min(x, 1.0f);
        }
        else
            mPeak = mTarget;
    }
    else
    {
        mPeak = mTarget;
        mHoldCounter = mPeakHoldTicks;
    }
    if (showing && NeedsRepaint(true, oldPeak, mPeak))
        RepaintMeter();
    OnPeakChanged();
}

} // namespace Korvane::JuceKorvaneLib
