#pragma once
// The spectrum display: the live spectrum of one or more engine streams as curves over a
// frequency grid.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/displays/DisplaySupport.h"
#include "widgets/displays/SpectrumAnalysis.h"

#include <juce_events/juce_events.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The display modes of the curves.
enum class SpectrumMode
{
    kCurve = 0,
    kGradient = 1,
    kPlainCurve = 2,
    kCurveGradient = 3,
    kPlainCurveOutlined = 4
};

/// The dB lines of a range: the top T and bottom B the grid uses (−180 … −220 while the range is
/// in its reset state) and the values from ⌊T⌋ − (⌊T⌋ rem interval) down by the interval while
/// above ⌊B⌋.
struct SpectrumDbLines
{
    float top = 0.0f;
    float bottom = 0.0f;
    std::vector<int> values;
};
SpectrumDbLines ComputeDbLines(float minimum, float maximum, int interval);

/// What the render thread draws of one stream.
struct SpectrumCurveFrame
{
    juce::Colour colour;
    juce::Colour outline;
    std::vector<float> levels;
};

/// Everything a spectrum frame needs, copied from the message thread.
struct SpectrumFrame
{
    float width = 0.0f;
    float height = 0.0f;
    float zoom = 1.0f;
    float fontHeight = 0.0f;
    uint64_t points = 0;
    SpectrumMode mode = SpectrumMode::kCurve;
    bool flip = false;
    bool clip = true;
    bool fillPrettyAlpha = false;
    bool expAlphaMapping = false;
    bool amplitudeLabels = true;
    bool verticalLines = true;
    bool frequencyLabels = true;
    bool labelsOnTop = true;
    float alphaOrder = 4.0f;
    float curveThickness = 4.0f;
    float dbMinimum = -160.0f;
    float dbMaximum = 0.0f;
    SpectrumDbLines dbLines;
    juce::Colour gridColour;
    juce::Colour boldColour;
    std::vector<float> linePositions;
    std::vector<float> lineShortening;
    std::vector<float> labelPositions;
    std::vector<SpectrumCurveFrame> curves;
};

/// The geometry of one curve, built from a frame (no OpenGL call).
struct SpectrumCurveGeometry
{
    std::vector<juce::Point<float>> points;
    std::vector<float> alphas;
    std::vector<float> outline;
};
void BuildSpectrumCurveGeometry(const SpectrumFrame& frame, const SpectrumCurveFrame& curve,
                                SpectrumCurveGeometry& geometry);
/// The spectrum's grid and curves of a frame (`geometry` is the caller's working space).
void DrawSpectrum(ScreenPainter& painter, const SpectrumFrame& frame, SpectrumCurveGeometry& geometry);

/// "spectrum": the frequency spectrum of the widget's stream parameters, analysed on the message
/// thread by a pull timer, drawn with OpenGL (grid and curves) and in software (labels). The
/// streams come from the controller's stream registry by parameter; the parameters' own data is
/// never read. The render draws only the last frame the message thread handed over. Message
/// thread except RenderOpenGLWithinParentContext.
class Spectrum : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr float kResetMinimum = FLT_MAX;
    static constexpr float kResetMaximum = -FLT_MAX;

    static void Register();
    /// Throws CException for every configuration error (the texts of the attributes below).
    static std::unique_ptr<Spectrum> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);

    Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             std::vector<uint32_t> streamIds, float alphaMappingOrder);
    ~Spectrum() override;

    /// Reads the spectrum's attributes (Create calls it with the number of streams).
    virtual void SetAttributes(const Displays::NodeReader& reader, const std::string& name, std::size_t streamCount);

    // The analysis, as the layout and the timer drive it.
    void Prepare(float sampleRate);
    void SetNumberOfPoints(uint64_t n);
    bool ProcessStreams();
    SpectrumAnalysis& GetAnalysis() { return mAnalysis; }
    const SpectrumAnalysis& GetAnalysis() const { return mAnalysis; }

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    /// The labels, then the picture through juce::Graphics while no OpenGL context is attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void mouseDown(const juce::MouseEvent& event) override;

    /// The frame the next render draws.
    SpectrumFrame TakeFrame() const { return mFrames.Take(); }
    const std::vector<uint32_t>& GetStreamIds() const { return mStreamIds; }
    bool IsStreamBound(std::size_t stream) const { return stream < mSources.size() && mSources[stream] != nullptr; }
    float GetDbMinimum() const { return mDbMinimum; }
    float GetDbMaximum() const { return mDbMaximum; }
    bool IsRangeReset() const { return mDbMaximum == kResetMaximum || mDbMinimum == kResetMinimum; }
    juce::Colour GetSpectrumColour(std::size_t stream) const;
    SpectrumMode GetMode() const { return mMode; }
    int GetPullPeriod() const { return mPullPeriodMs; }

protected:
    /// Hands the current state to the render thread and asks for a frame; with dB auto-scale the
    /// range first widens to the drawn levels.
    void PublishFrame();
    /// The refresh after new levels: the dB labels when they are shown, then a new frame.
    void Refresh();
    /// The 1-based stream index of a slot, or −1 (logged) outside 1 … streams.
    int StreamOfIndex(int index, std::string_view slot) const;
    /// The font height the labels use.
    float FontHeight() const;
    /// The picture of the last frames: through OpenGL on the render thread, through
    /// juce::Graphics on the message thread (each with its own working space).
    virtual void DrawPicture(ScreenPainter& painter, bool renderThread);
    /// The frequency and dB labels (toolkit text).
    void PaintLabels(juce::Graphics& g);

    std::vector<uint32_t> mStreamIds;
    std::vector<std::shared_ptr<DeclarativeUI::IValueStream>> mSources;
    SpectrumAnalysis mAnalysis;
    std::vector<juce::Colour> mSpectrumColours;
    std::vector<juce::Colour> mOutlineColours;
    juce::Colour mGridColour {0xFF4F4F4F};
    juce::Colour mGridHighlightColour {0xFF717171};
    juce::Colour mBoldLinesColour {0xFF717171};
    juce::Colour mAmplitudeLabelsColour {0xFF717171};
    SpectrumMode mMode = SpectrumMode::kCurve;
    int mDbLinesInterval = 12;
    float mPaddingRatio = 0.0f;
    float mCurveThickness = 4.0f;
    float mDbMinimum = -160.0f;
    float mDbMaximum = 0.0f;
    bool mDbAutoScale = false;
    bool mFrequencyLabels = true;
    bool mVerticalLines = true;
    bool mAmplitudeLabels = true;
    bool mLabelsOnTop = true;
    bool mFlipCurve = false;
    bool mFillPrettyAlpha = false;
    bool mExpAlphaMapping = false;
    bool mClipCurve = true;
    int mPullPeriodMs = 10;
    float mAlphaMappingOrder = 4.0f;

private:
    void RegisterSpectrumSlots();

    Displays::FrameHandOver<SpectrumFrame> mFrames;
    // Render thread only.
    SpectrumCurveGeometry mGeometry;
    // Message thread only.
    SpectrumCurveGeometry mPaintGeometry;
};

} // namespace Korvane::JuceKorvaneLib
