#pragma once
// The classic level meter: a bar from the background colour, an image or a strip frame, with an
// optional return to zero and a held, gliding peak marker.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The "vumeter" element. Display levels: 0 empty, 1 full; the parameter is a linear amplitude
/// on a decibel scale, or ("use-param-mapping") a value through its own mapping. The 40 ms timer
/// runs when the bar returns to zero or a peak is shown. Never writes its parameter. Message
/// thread only.
class VuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    struct Segment
    {
        juce::Image image;
        float start = 0.0f;
        float size = 0.0f;
    };

    /// Throws CException for missing images and bad attributes.
    static std::unique_ptr<VuMeter> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                           DeclarativeUI::SShared& shared);
    VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~VuMeter() override;

    /// The display level of a parameter value.
    float DisplayLevel(float value);
    /// One animation run (also after every parameter notification).
    void UpdateMeter();
    /// The frame or peak step of a level: max(0, min(n - 1, trunc(n x level))).
    int StepOf(float level) const;

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;

    bool mVertical = true;
    bool mInvert = false;
    float mTargetLevel = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mStep = 0.0f;
    bool mGoBackToZero = true;
    int32_t mTicksToZero = 10;
    int32_t mFallCountdown = 0;
    int32_t mPeakHoldCounter = 0;
    bool mShowPeak = false;
    int32_t mPeakCursorSize = 3;
    int32_t mPeakHoldTicks = 10;
    int32_t mFrameCount = 0;
    int32_t mCurrentFrame = 1;
    float mPeakCursorFraction = 0.1f;
    std::vector<Segment> mSegments;
    int32_t mPeakSegment = -1;
    bool mUseParamMapping = false;
    int32_t mEdgeSize = 4;
    int32_t mEdgeThickness = 0;
    juce::Colour mEdgeColour {0x00FFFFFFu};

private:
    void RepaintIfShowing();
    int PeakSegmentOf(float peak) const;
    /// Draws the part of an image that lies under a rectangle of the widget.
    void DrawPart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r, bool atLeastOne) const;
};

} // namespace Korvane::JuceKorvaneLib
