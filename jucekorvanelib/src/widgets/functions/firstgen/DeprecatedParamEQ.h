#pragma once
// The first-generation four-band equaliser ("param-eq" of the first-generation products): a low
// shelf, two peaks and a high shelf drawn as one response curve over a logarithmic frequency axis,
// each band dragged by its handle (frequency across, gain up and down, the peaks' width with the
// right button or ctrl).

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The band response of the first-generation equaliser: pure functions over the band values.
namespace FirstGenerationEQ
{
/// The normalised values of the four bands (frequency, gain, width of the peaks, switch).
struct Bands
{
    std::array<float, 4> frequency {0.0f, 0.3f, 0.5f, 0.7f};
    std::array<float, 4> gain {0.6f, 0.6f, 0.6f, 0.6f};
    std::array<float, 4> q {0.5f, 0.5f, 0.5f, 0.5f}; // bands 2 and 3 only
    std::array<int, 4> on {0, 0, 0, 0};
    /// Per band: lower and upper limit in Hz (no limits unless 0 <= lower < upper).
    std::array<int, 4> minimum {-1, -1, -1, -1};
    std::array<int, 4> maximum {-1, -1, -1, -1};
};

struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/// The last breakpoint not above f (-1 below 20 Hz).
int Breakpoint(int frequency);
/// The band's frequency in Hz for its normalised value (breakpoints, then the band's limits).
float BandFrequency(float value, int band, const Bands& bands, int minFreq, int maxFreq);
/// The normalised value of a band placed at frequency f (the inverse of BandFrequency).
float BandValueFromFrequency(float frequency, int band, const Bands& bands, int minFreq, int maxFreq);
/// Gain in dB of a normalised gain (0.5 is 0 dB, the range -20 .. +20 dB).
float BandGainDb(float value);
/// Effective width of a peak for its normalised value on a frequency ratio of maxFreq / minFreq.
float PeakQ(float value, double ratio);
/// Band 0 low shelf, 1 and 2 peaks, 3 high shelf, at 44.1 kHz.
Biquad BandFilter(int band, float frequency, float gainDb, float q);
/// The product of the switched-on bands' magnitudes at f (1 without bands).
double Magnitude(const std::array<Biquad, 4>& filters, const std::array<int, 4>& on, double frequency);
/// "12", "2.5K", "20K": the axis labels.
std::string FormatAxisValue(float value);
} // namespace FirstGenerationEQ

/// Fourteen parameters in a fixed order (per band: frequency, gain, width of the peaks, switch).
/// A drag is one host gesture on its band's parameters. Message thread only.
class DeprecatedParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kParameterCount = 14;

    /// Throws CException for a parameter list of another length, for one of "min-freq" and
    /// "max-freq" without the other, for frequencies that make no axis and an unknown pin image.
    static std::unique_ptr<DeprecatedParamEQ> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    static void Register();

    DeprecatedParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds);
    ~DeprecatedParamEQ() override;

    virtual void UpdateCurve();
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    /// x of a band's handle (pixels).
    float GetXFromBandValue(int band, float value) const;
    /// The normalised frequency of a band whose handle is at x.
    float GetBandValueFromX(int band, float x) const;
    /// The curve's y for a level of D dB.
    float YOfLevel(double db) const;
    const FirstGenerationEQ::Bands& GetBands() const { return mBands; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    int GetPickedBand() const { return mPickedBand; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    void ReadBands();
    void BuildCurvePaths();
    std::vector<uint32_t> BandParams(int band) const;
    void ApplyDrag(const juce::MouseEvent& e, bool first);
    int PlotWidth() const { return getWidth() - mLeft - mRight; }
    int PlotHeight() const { return getHeight() - mBottom - mTop; }
    double Ratio() const { return static_cast<double>(mMaxFreq) / static_cast<double>(mMinFreq); }

    juce::Colour mColour {0u};
    juce::Colour mGridColour {0u};
    int mPointSize = 10;
    int mDbLines = 2;
    int mFreqLines = 11;
    int mLeft = 0, mBottom = 0, mRight = 1, mTop = 1;
    int mMaxFreq = 20000;
    int mMinFreq = 12;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    bool mHasPinImage = false;
    int mPickedBand = -1; // 0..3 while dragging
    float mQAtDragStart = 0.0f;
    int mDownY = 0;
    FirstGenerationEQ::Bands mBands;
    std::array<FirstGenerationEQ::Biquad, 4> mFilters {};
    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mHeightAtLoad = 0;
    int mPinImageHeight = 0;
    DragGesture mGesture;

    friend struct DeprecatedParamEQAccess;
};

/// The curve's levels in dB at the plot columns x = left + 1, left + 2, ... below xR - 0.5 of a
/// plot `plotWidth` wide (the samples of the curve, smoothed over five columns unless flat).
std::vector<double> FirstGenerationEQCurveLevels(const FirstGenerationEQ::Bands& bands, int minFreq, int maxFreq,
                                                 int plotWidth);

} // namespace Korvane::JuceKorvaneLib
