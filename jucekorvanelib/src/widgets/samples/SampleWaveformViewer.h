#pragma once
// The waveform of the sample file a parameter names, drawn with OpenGL: a line through the frames
// when few fall on a pixel, a min/max column per pixel otherwise, with a glow and a short growth
// of the amplitude after each new file.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "Samples/sndfile_wrapper.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// What the drawing of a waveform needs, computed on the message thread.
struct SWaveformDisplay
{
    bool lineMode = false;
    std::vector<float> points; ///< line mode: x, y pairs (y in -1..1, positive values up)
    std::vector<float> upper, lower; ///< peak mode: one entry per column
};

/// The lowest and highest value of any range of frames without visiting each frame: every level
/// keeps the extremes of blocks of kFan entries of the level below (of the frames for the first),
/// so a range costs at most 2 x kFan entries per level. Built once per file.
class PeakPyramid
{
public:
    static constexpr std::size_t kFan = 16;

    void Build(const std::vector<float>& frames);
    /// Lowest and highest of frames[first, last), first < last <= the frames the pyramid was
    /// built from.
    std::pair<float, float> Range(const std::vector<float>& frames, std::size_t first, std::size_t last) const;

private:
    std::vector<std::vector<float>> mLow, mHigh;
};

/// "samplewaveformviewer", bound to one data parameter holding the path (the text up to its first
/// zero byte). Files are read on the message thread, at most sndfile_handle::kMaxFrames frames;
/// the display data is handed to the OpenGL render thread under a small lock, and what the drawing
/// announces is posted back to the message thread. Zoom windows are kept within the sample.
class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlled,
                             public juce::MultiTimer
{
public:
    static constexpr int kLoadTimer = 0;
    static constexpr int kAnimationTimer = 1;

    SampleWaveformViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~SampleWaveformViewer() override;

    static std::unique_ptr<SampleWaveformViewer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    bool LoadSampleFile(const std::string& path);
    /// Recomputes the display data for the width (message thread) and hands it to the drawing.
    void UpdateDisplayData();
    SWaveformDisplay GetDisplay() const;
    void SetZoom(double length, double start);
    const std::string& GetPath() const { return mPath; }
    double GetSampleLength() const { return mLength; }
    float GetAmplitude() const { return mAmplitude; }

    juce::Colour mCurveColour {0}, mGlowColour {0};

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback(int timerId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void InitAfterAllGUILoaded() override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    /// The toolkit content, then the waveform through juce::Graphics while no OpenGL context is
    /// attached.
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;

private:
    /// The drawing itself, on the OpenGL render thread (context current, state saved).
    /// The middle line, the waveform and its glow (projection set by the caller: x 0 … width − 1,
    /// y down); `pixelScale` is the target's pixels per component pixel.
    void DrawWaveform(ScreenPainter& painter, float pixelScale);
    void EmitLengthSignals();
    void RequestRender();

    sndfile_handle mFile;
    std::string mPath;
    std::string mLastLoadedPath;
    std::vector<float> mSamples;
    PeakPyramid mPeaks; ///< of mSamples
    double mZoomStart = 0.0, mZoomEnd = 1.0;
    double mLength = 0.0;
    double mSampleRate = 0.0;
    float mProgress = 1.0f, mAmplitude = 1.0f;
    bool mZoomAnnouncement = true;
    mutable std::mutex mDrawLock;
    SWaveformDisplay mDisplay;
    float mDrawAmplitude = 1.0f;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChanged;
    DeclarativeUI::DoubleSignal mLengthChanged;
    DeclarativeUI::IntSignal mSampleLength;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mSampleLengthAndSR;
    DeclarativeUI::IntSignal mEmptySample;
    DeclarativeUI::VoidSignal mClickOnEmptyWaveform;
};
} // namespace Korvane::JuceKorvaneLib
