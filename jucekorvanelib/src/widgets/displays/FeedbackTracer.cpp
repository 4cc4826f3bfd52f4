#include "widgets/displays/FeedbackTracer.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace juce::gl;
namespace FeedbackNames = WidgetUnitNames::FeedbackTracer;

// ----- The history -----

void FeedbackHistory::Clear()
{
    mPoints.clear();
    mValueCount = 0;
    mFlatValue = -1.0f;
}

void FeedbackHistory::Trim(uint64_t excessCount)
{
    auto excess = static_cast<float>(excessCount);
    while (excess > 0.0f && !mPoints.empty())
    {
        Point& first = mPoints.front();
        if (excess <= first.first)
        {
            first.first -= excess;
            return;
        }
        if (mPoints.size() == 1)
        {
            first.first = 0.0f;
            return;
        }
        Point& second = mPoints[1];
        excess -= first.first;
        if (second.first > excess)
        {
            // The first point moves along its segment to where the kept values start.
            first.second = (first.second - second.second) * (second.first - excess) / second.first + second.second;
            first.first = 0.0f;
            second.first -= excess;
            return;
        }
        mPoints.pop_front();
    }
}

bool FeedbackHistory::TakeIn(const float* values, std::size_t count)
{
    if (values == nullptr || count == 0)
        return false;
    // Of a block longer than the history only its newest values can be shown.
    if (count > mSize)
    {
        values += count - mSize;
        count = static_cast<std::size_t>(mSize);
        if (count == 0)
            return false;
    }
    mValueCount += count;
    if (mValueCount > mSize)
    {
        const uint64_t excess = mValueCount - mSize;
        mValueCount = mSize;
        Trim(excess);
    }
    float slope = 0.0f;
    if (mPoints.size() >= 2)
        slope = (mPoints.back().second - mPoints[mPoints.size() - 2].second) / mPoints.back().first;
    else if (mPoints.size() == 1)
        slope = std::numeric_limits<float>::max();
    else
        mPoints.emplace_back(0.0f, values[0]);
    float anchor = mPoints.back().second;
    float distance = 1.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float m = values[i];
        const float t = (m - anchor) / distance;
        if (mPoints.size() >= 2 && mPoints.back().first < kMaxSegmentLength
            && std::fabs(slope - t) <= std::fabs(slope) * 0.08f + 0.001f)
        {
            mPoints.back().first += 1.0f;
            mPoints.back().second = m;
            distance += 1.0f;
        }
        else
        {
            mPoints.emplace_back(1.0f, m);
            slope = t;
            anchor = m;
            distance = 1.0f;
        }
    }
    if (mValueCount != mSize || mSize / 8 + 2 < mPoints.size())
    {
        mFlatValue = -1.0f;
        return true;
    }
    const float first = mPoints.front().second;
    const bool flat = std::all_of(mPoints.begin(), mPoints.end(),
                                  [first](const Point& p) { return std::fabs(p.second - first) <= 0.001f; });
    if (!flat)
    {
        mFlatValue = -1.0f;
        return true;
    }
    const float previous = mFlatValue;
    mFlatValue = mPoints.back().second;
    return !(mFlatValue != -1.0f && mFlatValue == previous);
}

// ----- The widget -----

void FeedbackTracer::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kFeedbackTracerElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<FeedbackTracer> FeedbackTracer::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const Displays::NodeReader reader(node, shared);
    auto tracer = std::make_unique<FeedbackTracer>(name, shared.mGenerator, params.id);
    tracer->SetAttributes(reader);
    return tracer;
}

FeedbackTracer::FeedbackTracer(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, std::vector<uint32_t> {paramId}, this),
      mLastFrameTime(std::chrono::steady_clock::now())
{
    mOpenGLRendered = true;
    std::random_device device;
    mPhase = static_cast<float>(device() % 100u) * 0.01f;
    RegisterSlot<void(const std::string&)>(FeedbackNames::kSetFeedbackColor, e_void_string, [this](const std::string& text) {
        mFeedbackColour = ParseColourText(text);
        PublishFrame();
    });
    RegisterSlot<void(int)>(FeedbackNames::kSetBipolar, e_void_int, [this](int value) {
        mBipolar = value != 0;
        PublishFrame();
        repaint();
    });
    RegisterSlot<void(int)>(FeedbackNames::kSetUnipolar, e_void_int, [this](int value) {
        mBipolar = value == 0;
        PublishFrame();
        repaint();
    });
    RegisterSlot<void(int)>(FeedbackNames::kShowFeedback, e_void_int, [this](int value) {
        const bool show = value != 0;
        if (show == mShowFeedback)
            return;
        mShowFeedback = show;
        if (!show)
            mHistory.Clear();
        PublishFrame();
        repaint();
    });
}

FeedbackTracer::~FeedbackTracer()
{
    ReleaseLifeToken();
    DisconnectAll();
}

void FeedbackTracer::SetAttributes(const Displays::NodeReader& reader)
{
    mFeedbackColour = reader.Colour(FeedbackNames::kFeedbackColor, mFeedbackColour);
    mCentreColour = reader.Colour(FeedbackNames::kCenterColor, mCentreColour);
    mGraduationColour = reader.Colour(FeedbackNames::kGraduationColor, mGraduationColour);
    mGlowSize = reader.Float(FeedbackNames::kGlowSize, mGlowSize);
    mLineThickness = reader.Float(FeedbackNames::kLineThickness, mLineThickness);
    mThicknessRelativeToWidth = reader.Bool(FeedbackNames::kLineThicknessRelativeToWidth, mThicknessRelativeToWidth);
    mPretty = reader.Bool(FeedbackNames::kPretty, mPretty);
    mPrettyDoubleGradient = reader.Bool(FeedbackNames::kPrettyDoubleGradient, mPrettyDoubleGradient);
    mBipolar = reader.Bool(FeedbackNames::kBipolar, mBipolar);
    mWithAlpha = reader.Bool(FeedbackNames::kWithAlpha, mWithAlpha);
    mWithAlphaDoubleGradient = reader.Bool(FeedbackNames::kWithAlphaDoubleGradient, mWithAlphaDoubleGradient);
    mGraduationGradient = reader.Bool(FeedbackNames::kGraduationGradient, mGraduationGradient);
    mPulse = reader.Bool(FeedbackNames::kPulse, mPulse);
    const std::string type = reader.Text(FeedbackNames::kFeedbackDataType, std::string(FeedbackNames::kFloat));
    if (type == FeedbackNames::kByte)
        mByteData = true;
    else if (type != FeedbackNames::kFloat)
        KORVANE_THROW(GetComponentName() + ": feedback-data-type unknown: " + type);
    uint64_t size = reader.Unsigned(FeedbackNames::kFeedbackHistorySize, 0);
    if (size == 0)
        if (IParameterController* controller = GetParamController(GetParamIdFromIdx(0));
            controller != nullptr && controller->IsDataParameter())
            size = controller->GetData().second;
    mHistory.SetSize(size);
}

float FeedbackTracer::GetPixelThickness() const
{
    return mLineThickness * (mThicknessRelativeToWidth ? static_cast<float>(getWidth()) : GetZoomFactor());
}

void FeedbackTracer::UpdateAfterChildrenLoading()
{
    // From here on the thickness is in pixels of this width.
    if (mThicknessRelativeToWidth && getWidth() > 0)
        mLineThickness /= static_cast<float>(getWidth());
    PublishFrame();
}

void FeedbackTracer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    PublishFrame();
}

void FeedbackTracer::ParamMappingChanged(int index, uint32_t)
{
    if (index != 0 || mHistory.GetPoints().empty())
        return;
    mHistory.Clear();
    PublishFrame();
    repaint();
}

void FeedbackTracer::UpdateViewFromModel(uint32_t paramId)
{
    // A refresh redraws what is held: taking the same block in again would repeat its values.
    if (paramId == kNoParam)
    {
        PublishFrame();
        return;
    }
    if (!mShowFeedback)
        return;
    IParameterController* controller = GetParamController(GetParamIdFromIdx(0));
    if (controller == nullptr)
        return;
    const auto [data, bytes] = controller->GetData();
    if (data == nullptr || bytes == 0)
        return;
    const std::size_t count = mByteData ? bytes : bytes / sizeof(float);
    mScratch.resize(count);
    if (mByteData)
    {
        const auto* b = static_cast<const uint8_t*>(data);
        for (std::size_t i = 0; i < count; ++i)
            mScratch[i] = static_cast<float>(b[i]) * 0.003921569f;
    }
    else if (count != 0)
        std::memcpy(mScratch.data(), data, count * sizeof(float));
    if (mHistory.TakeIn(mScratch.data(), count))
        PublishFrame();
}

void FeedbackTracer::PublishFrame()
{
    FeedbackTracerFrame frame;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    frame.width = w;
    frame.height = h;
    frame.zoom = GetZoomFactor();
    frame.thickness = GetPixelThickness();
    frame.glowSize = mGlowSize;
    frame.colour = mFeedbackColour;
    frame.pretty = mPretty;
    frame.prettyDoubleGradient = mPrettyDoubleGradient;
    frame.bipolar = mBipolar;
    frame.withAlpha = mWithAlpha;
    frame.withAlphaDoubleGradient = mWithAlphaDoubleGradient;
    frame.pulse = mPulse;
    const auto& points = mHistory.GetPoints();
    const uint64_t size = mHistory.GetSize();
    // A history of no values has no x scale: nothing is drawn.
    if (!points.empty() && size != 0 && w > 0.0f && h > 0.0f)
    {
        const float th = frame.thickness;
        const auto y = [&](float v) { return (mBipolar ? v : 2.0f * v - 1.0f) * (h - 2.0f * th) + th; };
        const float step = w / static_cast<float>(size);
        const float x0 = std::floor(static_cast<float>(size - mHistory.GetValueCount()) * w / static_cast<float>(size));
        frame.segments.reserve(std::min<std::size_t>(points.size(), kMaxVertices) + 64);
        frame.segments.emplace_back(x0, y(points.front().second));
        float along = 0.0f;
        for (std::size_t i = 0; i + 1 < points.size() && frame.segments.size() < kMaxVertices; ++i)
        {
            along += points[i].first;
            frame.segments.emplace_back(x0 + step * along, y(points[i].second));
        }
        frame.vertexCount = static_cast<int>(frame.segments.size());
        frame.segments.resize(frame.segments.size() + 64);
    }
    mFrames.Publish(std::move(frame));
    TriggerGLRepaint();
}

void FeedbackTracer::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    PaintGraduations(g);
    if (HasAttachedOpenGLContext())
        return;
    const FeedbackTracerFrame frame = mFrames.Take();
    if (frame.vertexCount == 0 || frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    const float time = static_cast<float>(juce::Time::getMillisecondCounterHiRes() / 1000.0) + mPhase;
    const int overlap = static_cast<int>(std::max(frame.glowSize * frame.zoom * 0.6f, frame.thickness));
    PaintSegmentTrace(g, getLocalBounds(), frame.segments, frame.vertexCount, overlap,
                      [&](juce::Point<float> p, const SegmentChunkView& chunk) {
                          return FeedbackTraceColour(frame, time, p, chunk);
                      });
}

void FeedbackTracer::PaintGraduations(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float th = GetPixelThickness();
    const float w2 = w - 2.0f * th;
    const float h2 = h - 2.0f * th;
    const float lineHeight = std::ceil(th * 0.5f);
    const auto fill = [&](juce::Colour colour, float top) {
        if (mGraduationGradient)
        {
            juce::ColourGradient gradient(colour.withAlpha(static_cast<juce::uint8>(0)), th, 0.0f,
                                          colour.withAlpha(static_cast<juce::uint8>(0)), w - th, 0.0f, false);
            gradient.addColour(0.5, colour);
            g.setGradientFill(gradient);
        }
        else
            g.setColour(colour);
        g.fillRect(th, top, w2, lineHeight);
    };
    if (mGraduationColour.getAlpha() > 0)
    {
        const juce::Colour colour = Displays::WithAlphaTimes(mGraduationColour, mShowFeedback ? 1.0f : 0.1f);
        const std::array<float, 4> bipolar {1.0f, 0.75f, 0.25f, 0.0f};
        const std::array<float, 4> unipolar {0.75f, 0.5f, 0.25f, 0.0f};
        for (const float f : mBipolar ? bipolar : unipolar)
            fill(colour, std::round(f * h2 + 0.75f * th));
    }
    const juce::Colour centre = mCentreColour.getARGB() == 0x00FFFFFFu ? mGraduationColour : mCentreColour;
    fill(Displays::WithAlphaTimes(centre, mShowFeedback ? 1.0f : 0.5f),
         std::round(mBipolar ? 0.75f * th + h2 / 2.0f : 0.75f * th + h2));
}

juce::Colour FeedbackTraceColour(const FeedbackTracerFrame& frame, float time, juce::Point<float> p,
                                 const SegmentChunkView& chunk)
{
    // The trace shader's colour of a point, for the software paint (resources/shaders/common/
    // FeedbackTracer/fragment.glsl holds the same computation for the OpenGL one).
    const float thickness = std::max(0.8f * frame.thickness, 1.0f);
    const float glowSize = frame.glowSize * frame.zoom * 0.6f;
    const SegmentProximity m = MeasureSegments(p, chunk);
    const float nearest = m.nearest;
    const float curveY = m.curveY;
    const bool under = m.under;
    const float across = frame.width > 0.0f ? std::clamp(p.x / frame.width, 0.0f, 1.0f) : 1.0f;
    const float halfLine = std::max(thickness, 1.0f) * 0.5f;
    float line = 1.0f - SmoothStep(halfLine - 0.5f, halfLine + 0.5f, nearest);
    if (frame.prettyDoubleGradient)
        line *= SmoothStep(0.0f, 0.35f, across);
    float glow = 0.0f;
    if (glowSize > 0.0f)
    {
        const float spread = glowSize * 0.5f;
        glow = 0.55f * std::exp(-0.5f * nearest * nearest / (spread * spread));
        if (frame.pulse)
            glow *= 0.7f + 0.3f * std::sin(time * 6.2831855f);
        if (frame.prettyDoubleGradient)
            glow *= SmoothStep(0.0f, 0.35f, across);
    }
    float fill = 0.0f;
    if (frame.withAlpha && under)
    {
        const float base = frame.bipolar ? frame.height * 0.5f : 0.0f;
        const float low = std::min(base, curveY);
        const float high = std::max(base, curveY);
        if (p.y >= low && p.y <= high)
        {
            fill = 0.25f;
            if (frame.withAlphaDoubleGradient && high > low)
                fill *= std::abs(p.y - base) / (high - low);
        }
    }
    juce::Colour rgb = frame.colour.withAlpha(1.0f);
    if (frame.pretty)
        rgb = rgb.interpolatedWith(juce::Colours::white, 0.6f * SmoothStep(0.75f, 1.0f, across) * line);
    const float alpha = std::clamp(std::max(line, std::max(glow, fill)), 0.0f, 1.0f) * frame.colour.getFloatAlpha();
    return rgb.withAlpha(alpha);
}

void FeedbackTracer::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    KorvaneContext* context = GetContext();
    if (context == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const FeedbackTracerFrame frame = mFrames.Take();
    const auto now = std::chrono::steady_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - mLastFrameTime).count();
    mElapsedSeconds += static_cast<float>(micros) * 0.000001f;
    mLastFrameTime = now;
    if (frame.vertexCount == 0 || frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    const float w = frame.width;
    const float h = frame.height;
    Displays::ScopedWidgetProjection projection(w, 0.0f, h, -w, w);
    context->GetShaderProgram(FeedbackNames::kShader);
    const auto found = context->mPrograms.find(std::string(FeedbackNames::kShader));
    if (found != context->mPrograms.end() && found->second != nullptr && found->second->getProgramID() != 0)
    {
        const float time = mElapsedSeconds + mPhase;
        const float th = frame.thickness;
        const int overlap = static_cast<int>(std::max(frame.glowSize * frame.zoom * 0.6f, th));
        OpenGLGraphicalUtility::DrawSegments(
            frame.segments, frame.vertexCount, overlap, {0.0f, 0.0f, w, h},
            [&](juce::OpenGLShaderProgram& program) {
                using Uniform = juce::OpenGLShaderProgram::Uniform;
                Uniform(program, "time").set(time);
                Uniform(program, "thickness").set(std::max(0.8f * th, 1.0f));
                Uniform(program, "glow_size").set(frame.glowSize * frame.zoom * 0.6f);
                Uniform(program, "white_right").set(static_cast<GLint>(frame.pretty));
                Uniform(program, "curve_gradient_opacity").set(static_cast<GLint>(frame.prettyDoubleGradient));
                Uniform(program, "fill_with_alpha").set(static_cast<GLint>(frame.withAlpha));
                Uniform(program, "fill_gradient_opacity").set(static_cast<GLint>(frame.withAlphaDoubleGradient));
                Uniform(program, "pulse").set(static_cast<GLint>(frame.pulse));
                Uniform(program, "bipolar").set(static_cast<GLint>(frame.bipolar));
                Uniform(program, "color").set(frame.colour.getFloatRed(), frame.colour.getFloatGreen(),
                                              frame.colour.getFloatBlue(), frame.colour.getFloatAlpha());
            },
            *found->second);
    }
    context->GetShaderProgram("common/Default");
}

} // namespace Korvane::JuceKorvaneLib
