#pragma once
// The feedback tracer: the recent history of one feedback data parameter as a glowing curve drawn
// by a shader, over graduation lines and a centre line painted behind it.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/displays/DisplaySupport.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The values shown across the width, held as line segments: each point lies `length` values
/// after the previous one, and a run of up to 8 values on one slope shares a point.
class FeedbackHistory
{
public:
    using Point = std::pair<float, float>; // (length, value)
    static constexpr float kMaxSegmentLength = 8.0f;

    explicit FeedbackHistory(uint64_t size = 0) : mSize(size) {}

    void SetSize(uint64_t size) { mSize = size; }
    uint64_t GetSize() const { return mSize; }
    uint64_t GetValueCount() const { return mValueCount; }
    const std::deque<Point>& GetPoints() const { return mPoints; }
    /// The value of a full history whose points all lie within 0.001 of one another, else -1.
    float GetFlatValue() const { return mFlatValue; }

    /// Appends the values (the oldest leave from the front); answers whether the shown curve may
    /// have changed (false for a full flat history whose value did not change).
    bool TakeIn(const float* values, std::size_t count);
    void Clear();

private:
    void Trim(uint64_t excess);

    uint64_t mSize = 0;
    uint64_t mValueCount = 0;
    std::deque<Point> mPoints;
    float mFlatValue = -1.0f;
};

/// What one render draws, built on the message thread.
struct FeedbackTracerFrame
{
    float width = 0.0f;
    float height = 0.0f;
    float thickness = 1.0f;
    float zoom = 1.0f;
    float glowSize = 0.0f;
    juce::Colour colour;
    bool pretty = true;
    bool prettyDoubleGradient = false;
    bool bipolar = false;
    bool withAlpha = false;
    bool withAlphaDoubleGradient = false;
    bool pulse = false;
    /// Vertices in widget pixels (y up), followed by 64 zero points of padding.
    std::vector<juce::Point<float>> segments;
    int vertexCount = 0;
};

/// The colour the trace's shader gives the point `p` (widget pixels, y up) of a chunk at `time`
/// seconds: the line, its glow and the fill towards the base line.
juce::Colour FeedbackTraceColour(const FeedbackTracerFrame& frame, float time, juce::Point<float> p,
                                 const SegmentChunkView& chunk);

/// "feedbacktracer". Message thread except RenderOpenGLWithinParentContext, which draws only the
/// last frame handed over.
class FeedbackTracer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr int kMaxVertices = 1024;

    static void Register();
    /// Throws CException for an unknown data type and the readers' errors.
    static std::unique_ptr<FeedbackTracer> Create(const Node& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    FeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~FeedbackTracer() override;

    void ParamMappingChanged(int index, uint32_t paramId) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    /// The graduations, then the trace through juce::Graphics while no OpenGL context is
    /// attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;

    const FeedbackHistory& GetHistory() const { return mHistory; }
    bool IsBipolar() const { return mBipolar; }
    bool IsFeedbackShown() const { return mShowFeedback; }
    juce::Colour GetFeedbackColour() const { return mFeedbackColour; }
    float GetLineThickness() const { return mLineThickness; }
    FeedbackTracerFrame TakeFrame() const { return mFrames.Take(); }
    /// The curve's thickness in pixels.
    float GetPixelThickness() const;

private:
    void PaintGraduations(juce::Graphics& g);
    void SetAttributes(const Displays::NodeReader& reader);
    void PublishFrame();

    juce::Colour mFeedbackColour {0xFFFF0000};
    juce::Colour mCentreColour {0x00FFFFFF};
    juce::Colour mGraduationColour {0x00FFFFFF};
    float mLineThickness = 1.0f;
    bool mThicknessRelativeToWidth = true;
    bool mByteData = false;
    FeedbackHistory mHistory;
    bool mPretty = true;
    bool mPrettyDoubleGradient = false;
    bool mBipolar = false;
    bool mShowFeedback = true;
    bool mWithAlpha = false;
    bool mWithAlphaDoubleGradient = false;
    bool mGraduationGradient = false;
    float mGlowSize = 0.0f;
    bool mPulse = false;
    std::vector<float> mScratch;
    Displays::FrameHandOver<FeedbackTracerFrame> mFrames;
    /// The pulse's phase, drawn once at construction: both paints read it.
    float mPhase = 0.0f;
    // Render thread only.
    std::chrono::steady_clock::time_point mLastFrameTime;
    float mElapsedSeconds = 0.0f;
};

} // namespace Korvane::JuceKorvaneLib
