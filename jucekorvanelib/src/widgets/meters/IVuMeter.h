#pragma once
// The base of the level meters with ballistics: binding, level curve, 40 ms timer, peak hold.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// A level meter bound to one parameter: a linear amplitude (the fixed "ppm" curve) or an
/// already scaled position ("param") becomes the target; every 40 ms tick the shown level rises
/// to the target at once or falls towards it at the release speed, and the peak holds, then
/// falls. Positions: 0 empty, 1 full (0 dB); above 1 for louder signals. The views decide when a
/// change shows (NeedsRepaint). Message thread only.
class IVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum MappingKind : int32_t
    {
        kFixedCurve = 0,
        kParamMapping = 1
    };
    static constexpr int kTickMs = 40;

    IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~IVuMeter() override;

    /// Reads "horizontal", "release-time", "peak-release-time", "peak-hold-time",
    /// "peak-cursor-size", "invert", "vu-mapping". Throws CException for an unknown mapping.
    virtual void SetAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);
    /// Whether a change of the level (or of the peak) from `oldPosition` to `newPosition` changes
    /// what the view draws.
    virtual bool NeedsRepaint(bool isPeak, float oldPosition, float newPosition) = 0;
    virtual void OnLevelChanged() {}
    virtual void OnPeakChanged() {}

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;

    /// The meter position of a linear amplitude on the fixed curve (1.0 = 0 dB gives 1).
    static float AmplitudeToPosition(float amplitude);
    /// The meter position of a decibel value (fixed curve, or the parameter's mapping).
    float DbToPosition(float db);
    /// One ballistics step.
    void Tick();

    MappingKind mMappingKind = kFixedCurve;
    bool mVertical = true;
    int32_t mReleaseTicks = 0;
    int32_t mPeakHoldTicks = 0;
    int32_t mPeakReleaseTicks = 0;
    int32_t mPeakCursorSize = 0;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    int32_t mHoldCounter = 0;
    bool mPeakEnabled = false;
    float mPeakCursorFraction = 0.1f;

protected:
    /// Repaints the paint area in the component's own coordinates.
    void RepaintMeter();
};

} // namespace Korvane::JuceKorvaneLib
