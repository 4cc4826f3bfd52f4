#pragma once
// The oscilloscope: a live, triggered waveform of an engine stream, one period (derived from a
// list of frequencies) spread over the pixel columns.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/displays/DisplaySupport.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The period shown for a list of frequencies (Hz): the longest period, merged with the others
/// until their multiples line up within 5 %, at most 0.08 s; `fallback` when no frequency is
/// positive and finite.
float OscilloscopePeriod(const std::vector<float>& frequencies, float fallback);

/// "oscilloscope": parameter 0 names the stream (reached through the controller's stream
/// registry), parameter 1 is a data parameter of frequencies (floats in Hz). Every 20 ms the
/// widget drains the stream into its buffer (all it holds, at most 0.5 s), finds a trigger
/// crossing and resamples one period onto the columns; the paint draws the rate, the period and
/// the waveform. Message thread.
class Oscilloscope : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;

    static void Register();
    static std::unique_ptr<Oscilloscope> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);

    Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~Oscilloscope() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetShown(bool shown) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void PaintContent(juce::Graphics& g) override;

    /// One tick, `elapsedSeconds` after the last (the timer passes the time since the last read):
    /// takes what the stream holds; with nothing there, that time's worth of samples is consumed.
    void Process(double elapsedSeconds);

    void SetZoom(float zoom) { mZoom = zoom; }
    float GetZoom() const { return mZoom; }
    float GetSampleRate() const { return mSampleRate; }
    float GetPeriod() const { return mPeriod; }
    int GetSamplesPerPeriod() const { return mSamplesPerPeriod; }
    float GetTriggerPosition() const { return mTriggerPosition; }
    const std::vector<float>& GetDisplayPoints() const { return mDisplayPoints; }
    bool IsAttached() const { return mStream != nullptr; }

private:
    class InitTimer : public juce::Timer
    {
    public:
        explicit InitTimer(Oscilloscope& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        Oscilloscope& mOwner;
    };

    void SetSamplesPerPeriod();

    std::vector<uint32_t> mIds;
    std::vector<float> mDisplayPoints;
    float mZoom = 1.0f;
    bool mLastSilent = false;
    bool mForceRedraw = false;
    float mSampleRate = 44100.0f;
    float mPeriod = 0.0f;
    int mSamplesPerPeriod = 0;
    std::vector<float> mFrequencies;
    bool mFrequenciesChanged = false;
    float mTriggerPosition = 0.0f;
    uint64_t mSearchStart = 0;
    bool mConsumePending = false;
    std::chrono::steady_clock::time_point mLastRead;
    int64_t mSamplesThisTick = 0;
    int64_t mMinimumBuffer = 0;
    std::shared_ptr<DeclarativeUI::IValueStream> mStream;
    std::vector<float> mBuffer;
    std::vector<float> mScratch;
    InitTimer mInitTimer;
};

/// The eight lines of the OpenGL oscilloscope's picture (y up): the glow's edges and centre, the
/// halo's edges, the line and the bright band's edges, all starting at x 0.
struct OscilloscopeBands
{
    std::vector<juce::Point<float>> upperGlow, lowerGlow, glowCentre;
    std::vector<juce::Point<float>> upperHalo, lowerHalo, line;
    std::vector<juce::Point<float>> upperEdge, lowerEdge;
};
/// The lines for display points over `width` columns of a widget `height` high; `lineHalf` is
/// half the bright line's thickness and `zoom` the waveform's vertical gain.
OscilloscopeBands BuildOscilloscopeBands(const std::vector<float>& points, int width, int height, float lineHalf,
                                         float zoom);

/// What the OpenGL oscilloscope's render draws.
struct OscilloscopeFrame
{
    int width = 0;
    int height = 0;
    float zoomFactor = 1.0f;
    float zoom = 1.0f;
    std::vector<float> points;
};

/// The trace's bands (glow, halo and edges round the line), each fading out across its width.
void DrawOscilloscopeBands(ScreenPainter& painter, const OscilloscopeBands& bands, int width, int height);

/// "opengl_oscilloscope": the oscilloscope whose waveform is drawn by OpenGL as a bright line in a
/// halo and a wide glow over the local extremes. The render draws only the last display points
/// the message thread handed over.
class OpenGLOscilloscope : public Oscilloscope
{
public:
    static void Register();
    static std::unique_ptr<OpenGLOscilloscope> Create(const Node& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);

    OpenGLOscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds);

    void timerCallback() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;

    OscilloscopeFrame TakeFrame() const { return mFrames.Take(); }
    /// The bright line's half thickness: 3.4 × the zoom factor, at least 1.5.
    static float LineHalfThickness(float zoomFactor);

private:
    void PublishFrame(bool always);
    static OscilloscopeBands BandsOf(const OscilloscopeFrame& frame);

    Displays::FrameHandOver<OscilloscopeFrame> mFrames;
    std::vector<float> mPublished;
};

} // namespace Korvane::JuceKorvaneLib
