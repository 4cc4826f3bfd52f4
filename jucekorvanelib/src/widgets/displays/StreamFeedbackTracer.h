#pragma once
// The stream tracer: engine streams over a sliding time window, audio streams as filled bands and
// value streams as lines.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/displays/DisplaySupport.h"

#include <boost/circular_buffer.hpp>
#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// How a value stream's column that spans several values is reduced.
enum class TracerValueType
{
    kMiddle = 0,
    kMin = 1,
    kMax = 2
};

/// What the render thread draws of one stream: its points (one per column for a value stream,
/// top edge then bottom edge back for an audio stream) and its look.
struct TracerStreamFrame
{
    bool audio = true;
    bool shown = true;
    bool mirror = false;
    bool gradient = false;
    bool plain = false;
    float thickness = 2.0f;
    float gradientAlpha = 0.7f;
    juce::Colour colour;
    juce::Colour lineColour;
    std::vector<juce::Point<float>> points;
};

/// Everything a tracer frame needs, copied from the message thread.
struct TracerFrame
{
    float width = 0.0f;
    float height = 0.0f;
    float zoom = 1.0f;
    bool bipolar = false;
    juce::Colour baseline;
    std::vector<TracerStreamFrame> streams;
};

/// The tracer's picture of a frame: the baseline, the audio streams as bands, the value
/// streams as lines, each mirrored when asked.
void DrawStreamTracer(ScreenPainter& painter, const TracerFrame& frame);

/// "streamfeedbacktracer": the newest seconds of its stream parameters' streams. A timer on the
/// message thread moves whole pixel columns of new values from the streams into per-stream
/// histories and turns the newest columns into points (the others move left); the render draws
/// only the last frame handed over. Streams come from the controller's stream registry, never
/// from the parameters' bytes. Message thread except RenderOpenGLWithinParentContext.
class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlledWithParamList,
                             public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;

    static void Register();
    /// Throws CException for every configuration error.
    static std::unique_ptr<StreamFeedbackTracer> Create(const Node& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    StreamFeedbackTracer(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
                         float secondsShown, std::size_t audioStreams, std::size_t valueStreams);
    ~StreamFeedbackTracer() override;

    virtual void SetAttributes(const Displays::NodeReader& reader);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetShown(bool shown) override;
    /// The grid, then the picture through juce::Graphics while no OpenGL context is attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;

    /// Rebuilds every history for `rate` (nothing for a rate of 0 or less), each full of its default.
    void SetStreamRate(float rate);
    /// Moves whole columns of new values into the histories; answers the columns added.
    uint64_t PullStreams();
    /// Recomputes the pending columns' points and hands a frame to the render.
    void UpdatePoints();

    std::size_t GetStreamCount() const { return mStreams.size(); }
    std::size_t GetAudioStreamCount() const { return mAudioCount; }
    float GetStreamRate() const { return mStreamRate; }
    uint64_t GetPendingColumns() const { return mPendingColumns; }
    const boost::circular_buffer<float>* GetHistory(std::size_t stream) const;
    const std::vector<juce::Point<float>>& GetPoints(std::size_t stream) const { return mStreams.at(stream).points; }
    bool IsShown(std::size_t stream) const { return mStreams.at(stream).shown; }
    bool IsBound(std::size_t stream) const { return mStreams.at(stream).source != nullptr; }
    float GetPadding() const { return mPadding; }
    float GetUsableHeight() const { return mUsableHeight; }
    TracerFrame TakeFrame() const { return mFrames.Take(); }

private:
    struct Stream
    {
        std::string name;
        bool audio = true;
        std::shared_ptr<DeclarativeUI::IValueStream> source;
        std::unique_ptr<boost::circular_buffer<float>> history;
        std::vector<juce::Point<float>> points;
        bool shown = true;
        bool invert = false;
        bool mirror = false;
        bool gradient = false;
        bool plain = false;
        TracerValueType valueType = TracerValueType::kMiddle;
        float defaultValue = 0.0f;
        float thickness = 2.0f;
        float gradientAlpha = 0.7f;
        juce::Colour colour;
        juce::Colour lineColour {0x00FFFFFF};
    };

    void ComputeColumns(Stream& stream, uint64_t columns, uint64_t pending);
    void PublishFrame();
    void PaintGrid(juce::Graphics& g);
    void Rearm(int periodMs);

    std::vector<Stream> mStreams;
    std::size_t mAudioCount = 0;
    float mSecondsShown = 3.0f;
    float mStreamRate = 0.0f;
    uint64_t mPendingColumns = 0;
    bool mFlush = false;
    bool mBipolar = false;
    float mRelativePadding = 0.05f;
    float mPadding = 0.0f;
    float mUsableHeight = 0.0f;
    std::vector<float> mXGridLines;
    std::vector<float> mYGridLines;
    float mGridThickness = 1.0f;
    juce::Colour mGridColour {Displays::kBisque};
    std::vector<float> mScratch;
    Displays::FrameHandOver<TracerFrame> mFrames;
};

} // namespace Korvane::JuceKorvaneLib
