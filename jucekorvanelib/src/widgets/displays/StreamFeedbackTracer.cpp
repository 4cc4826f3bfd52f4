#include "widgets/displays/StreamFeedbackTracer.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>
#include <math/ArithmeticExpression.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace TracerNames = WidgetUnitNames::StreamFeedbackTracer;

namespace
{
constexpr int kIdlePeriodMs = 100;
constexpr int kRunningPeriodMs = 20;

/// A list of expressions separated by commas, in the order of the text.
std::vector<float> ReadExpressionList(const Displays::NodeReader& reader, std::string_view name)
{
    std::vector<float> values;
    const std::string text = reader.Text(name);
    if (text.empty())
        return values;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, comma - start);
        try
        {
            values.push_back(static_cast<float>(
                ArithmeticExpression::Evaluate(piece, reader.GetShared().mNumericConstants)));
        }
        catch (const std::exception&)
        {
            KORVANE_THROW("Cannot convert " + piece + " to float in attribute " + std::string(name));
        }
        start = comma + 1;
    }
    return values;
}
} // namespace

void StreamFeedbackTracer::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kStreamFeedbackTracerElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<StreamFeedbackTracer> StreamFeedbackTracer::Create(const Node& node, const std::string& name,
                                                                   SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const Displays::NodeReader reader(node, shared);
    const float seconds = reader.Float(TracerNames::kNbSecondsShown, 3.0f);
    const uint64_t audio = reader.Unsigned(TracerNames::kNbAudioStreams, 0);
    const uint64_t values = reader.Unsigned(TracerNames::kNbValStreams, 0);
    if (audio == 0 && values == 0)
        KORVANE_THROW(name + ": You must specify at least one stream");
    // One parameter per stream: a layout cannot name more streams than it binds parameters.
    if (audio > params.names.size() || values > params.names.size() - audio)
        KORVANE_THROW(name + ": " + std::to_string(audio) + " audio and " + std::to_string(values)
                      + " value streams need as many stream parameters, not " + std::to_string(params.names.size()));
    ParamAttributesWithExpectedNames attributes;
    for (uint64_t i = 0; i < audio; ++i)
        attributes.expectedNames.push_back(std::string(TracerNames::kAudioStreamPrefix) + std::to_string(i));
    for (uint64_t j = 0; j < values; ++j)
        attributes.expectedNames.push_back(std::string(TracerNames::kValStreamPrefix) + std::to_string(j));
    for (const std::string& expected : attributes.expectedNames)
        if (std::find(params.names.begin(), params.names.end(), expected) == params.names.end())
            KORVANE_THROW(name + ": no stream parameter " + expected);
    attributes.names = params.names;
    attributes.ids = params.ids;
    attributes.generator = shared.mGenerator;
    auto tracer = std::make_unique<StreamFeedbackTracer>(name, std::move(attributes), seconds,
                                                         static_cast<std::size_t>(audio),
                                                         static_cast<std::size_t>(values));
    tracer->SetAttributes(reader);
    return tracer;
}

StreamFeedbackTracer::StreamFeedbackTracer(const std::string& name, ParamAttributesWithExpectedNames attributes,
                                           float secondsShown, std::size_t audioStreams, std::size_t valueStreams)
    : SmartComponent(name), IViewControlledWithParamList(this, attributes), mAudioCount(audioStreams),
      mSecondsShown(secondsShown)
{
    mOpenGLRendered = true;
    mStreams.resize(audioStreams + valueStreams);
    for (std::size_t s = 0; s < mStreams.size(); ++s)
    {
        Stream& stream = mStreams[s];
        stream.audio = s < audioStreams;
        stream.name = attributes.expectedNames[s];
        stream.colour = juce::Colour(stream.audio ? Displays::kBisque : 0xFFFF0000u);
        const uint32_t id = s < mParamIds.size() ? mParamIds[s] : 0xFFFFFFFFu;
        IParameterController* controller = GetParamController(id);
        if (controller == nullptr || !controller->IsDataParameter())
            KORVANE_THROW("StreamFeedbackTracer : " + (controller != nullptr ? controller->GetName() : stream.name)
                          + " param must be a stream data.");
    }
    RegisterSlot<void()>(TracerNames::kClearDisplayBuffers, e_void_void, [this] {
        for (Stream& stream : mStreams)
            if (stream.history != nullptr)
                std::fill(stream.history->begin(), stream.history->end(), stream.defaultValue);
        mPendingColumns = static_cast<uint64_t>(std::max(0, getWidth()));
        UpdatePoints();
    });
    RegisterSlot<void(int, int)>(TracerNames::kShowStream, e_void_int_int, [this](int index, int show) {
        if (index < 0 || static_cast<std::size_t>(index) >= mStreams.size())
            return; // not one of the streams
        mStreams[static_cast<std::size_t>(index)].shown = static_cast<uint8_t>(show) != 0;
        PublishFrame();
    });
}

StreamFeedbackTracer::~StreamFeedbackTracer()
{
    stopTimer();
    ReleaseLifeToken();
    DisconnectAll();
}

void StreamFeedbackTracer::SetAttributes(const Displays::NodeReader& reader)
{
    if (const Displays::Attribute* bipolar = reader.Find(TracerNames::kBipolar))
        mBipolar = ArithmeticExpression::Evaluate(bipolar->value(), reader.GetShared().mNumericConstants) != 0.0;
    const double padding = reader.Double(TracerNames::kYRelativePadding, 0.05);
    if (!(padding >= 0.0 && padding < 0.5))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%f", padding);
        KORVANE_THROW(std::string("StreamFeedbackTracer: y-relative-padding attribute's value must be 0 <= x < 0.5, but is ")
                      + text);
    }
    mRelativePadding = static_cast<float>(padding);
    for (Stream& stream : mStreams)
    {
        const auto named = [&stream](std::string_view suffix) { return stream.name + std::string(suffix); };
        stream.colour = reader.Colour(named(TracerNames::kColorSuffix), stream.colour);
        if (stream.audio)
        {
            stream.plain = reader.Bool(named(TracerNames::kPlainSuffix), false);
            stream.lineColour = reader.Colour(named(TracerNames::kLineColorSuffix), juce::Colour(0x00FFFFFFu));
            stream.thickness = reader.Float(named(TracerNames::kLineThicknessSuffix), 2.0f);
            stream.defaultValue = static_cast<float>(reader.Double(named(TracerNames::kDefaultSuffix), 0.0));
            stream.invert = reader.Bool(named(TracerNames::kInvertSuffix), false);
            stream.mirror = reader.Bool(named(TracerNames::kMirrorSuffix), false);
            continue;
        }
        stream.defaultValue = static_cast<float>(reader.Double(named(TracerNames::kDefaultSuffix), 0.0));
        stream.invert = reader.Bool(named(TracerNames::kInvertSuffix), false);
        stream.thickness = reader.Float(named(TracerNames::kLineThicknessSuffix), 2.0f);
        stream.gradient = reader.Bool(named(TracerNames::kGradientSuffix), false);
        stream.gradientAlpha = reader.Float(named(TracerNames::kGradientAlphaSuffix), 0.7f);
        stream.mirror = reader.Bool(named(TracerNames::kMirrorSuffix), false);
        const std::string type = reader.Text(named(TracerNames::kValueComputingTypeSuffix), std::string(TracerNames::kMiddle));
        if (type == TracerNames::kMiddle)
            stream.valueType = TracerValueType::kMiddle;
        else if (type == TracerNames::kMin)
            stream.valueType = TracerValueType::kMin;
        else if (type == TracerNames::kMax)
            stream.valueType = TracerValueType::kMax;
        else
            KORVANE_THROW("StreamFeedbackTracer: Attribute " + named(TracerNames::kValueComputingTypeSuffix)
                          + " - value '" + type + "' not expected.");
    }
    mGridColour = reader.Colour(TracerNames::kGridLinesColor, juce::Colour(Displays::kBisque));
    mGridThickness = reader.Float(TracerNames::kGridLinesThickness, 1.0f);
    mXGridLines = ReadExpressionList(reader, TracerNames::kXGridLines);
    mYGridLines = ReadExpressionList(reader, TracerNames::kYGridLines);
}

const boost::circular_buffer<float>* StreamFeedbackTracer::GetHistory(std::size_t stream) const
{
    return stream < mStreams.size() ? mStreams[stream].history.get() : nullptr;
}

void StreamFeedbackTracer::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (it == mParamIds.end() || static_cast<std::size_t>(it - mParamIds.begin()) >= mStreams.size())
        return;
    std::shared_ptr<IValueStream> source = Displays::FindStream(mGenerator, paramId);
    if (source == nullptr)
        return;
    mStreams[static_cast<std::size_t>(it - mParamIds.begin())].source = source;
    const float rate = source->GetSampleRate();
    if (rate != mStreamRate && !std::isnan(rate))
        SetStreamRate(rate);
}

void StreamFeedbackTracer::UpdateAfterChildrenLoading()
{
    for (const uint32_t id : std::vector<uint32_t>(mParamIds))
        UpdateViewFromModel(id);
    Rearm(kIdlePeriodMs);
}

void StreamFeedbackTracer::Rearm(int periodMs)
{
    stopTimer();
    startTimer(periodMs);
}

void StreamFeedbackTracer::SetStreamRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    mStreamRate = rate;
    const auto capacity = static_cast<std::size_t>(mSecondsShown * rate);
    for (Stream& stream : mStreams)
        stream.history = std::make_unique<boost::circular_buffer<float>>(capacity, capacity, stream.defaultValue);
    mScratch.reserve(capacity);
    mPendingColumns = static_cast<uint64_t>(std::max(0, getWidth()));
}

void StreamFeedbackTracer::timerCallback()
{
    stopTimer();
    bool bound = true;
    for (const Stream& stream : mStreams)
        bound = bound && stream.source != nullptr && stream.history != nullptr;
    if (!bound || !isShowing())
    {
        Rearm(kIdlePeriodMs);
        return;
    }
    // A ring sized again for another rate: follow it.
    const float rate = mStreams.front().source->GetSampleRate();
    if (rate > 0.0f && rate != mStreamRate)
        SetStreamRate(rate);
    PullStreams();
    UpdatePoints();
    Rearm(kRunningPeriodMs);
}

uint64_t StreamFeedbackTracer::PullStreams()
{
    if (mStreams.empty() || mStreamRate <= 0.0f)
        return 0;
    for (const Stream& stream : mStreams)
        if (stream.source == nullptr || stream.history == nullptr)
            return 0;
    if (mFlush)
    {
        for (Stream& stream : mStreams)
            stream.source->Pop(nullptr, stream.source->GetAvailable());
        mFlush = false;
    }
    uint64_t available = ~uint64_t(0);
    for (Stream& stream : mStreams)
        available = std::min<uint64_t>(available, stream.source->GetAvailable());
    const auto width = static_cast<uint64_t>(std::max(0, getWidth()));
    const auto window = static_cast<uint64_t>(mSecondsShown * mStreamRate);
    if (width == 0 || available == 0)
        return 0;
    const uint64_t perColumn = static_cast<uint64_t>(static_cast<float>(window) / static_cast<float>(width));
    uint64_t columns = 0;
    uint64_t toRead = 0;
    if (perColumn == 0)
    {
        // Fewer values in the window than columns: every value read moves the whole trace.
        toRead = available;
        columns = width;
    }
    else
    {
        columns = available / perColumn;
        toRead = available - available % perColumn;
    }
    for (Stream& stream : mStreams)
    {
        mScratch.resize(static_cast<std::size_t>(toRead));
        const std::size_t n = stream.source->Pop(mScratch.data(), mScratch.size());
        if (stream.invert)
            for (std::size_t i = 0; i < n; ++i)
                mScratch[i] = 1.0f - mScratch[i];
        for (std::size_t i = 0; i < n; ++i)
            stream.history->push_back(mScratch[i]);
    }
    mPendingColumns = std::min(mPendingColumns + columns, width);
    return columns;
}

void StreamFeedbackTracer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float height = static_cast<float>(getHeight());
    mPadding = mRelativePadding * height;
    mUsableHeight = height - 2.0f * mPadding;
    const auto width = static_cast<std::size_t>(std::max(0, getWidth()));
    mPendingColumns = width;
    for (Stream& stream : mStreams)
        stream.points.assign(stream.audio ? 2 * width : width, {0.0f, 0.0f});
    UpdatePoints();
}

void StreamFeedbackTracer::SetShown(bool shown)
{
    mPendingColumns = static_cast<uint64_t>(std::max(0, getWidth()));
    if (shown && !isShowing())
    {
        SetStreamRate(mStreamRate);
        mFlush = true;
    }
    SmartComponent::SetShown(shown);
}

void StreamFeedbackTracer::ComputeColumns(Stream& stream, uint64_t columns, uint64_t pending)
{
    if (stream.history == nullptr || columns == 0)
        return;
    const boost::circular_buffer<float>& history = *stream.history;
    const std::size_t n = static_cast<std::size_t>(columns);
    std::vector<juce::Point<float>>& points = stream.points;
    if (points.size() != (stream.audio ? 2 * n : n))
        return;
    const std::size_t p = static_cast<std::size_t>(std::min<uint64_t>(pending, columns));
    if (p < n)
    {
        std::move(points.begin() + static_cast<std::ptrdiff_t>(p), points.begin() + static_cast<std::ptrdiff_t>(n),
                  points.begin());
        if (stream.audio)
            std::move_backward(points.begin() + static_cast<std::ptrdiff_t>(n),
                               points.end() - static_cast<std::ptrdiff_t>(p), points.end());
        for (auto& point : points)
            point.x -= static_cast<float>(p);
    }
    const std::size_t size = history.size();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float step = static_cast<float>(size) / width;
    const float z = GetZoomFactor();
    const float halfUsable = mUsableHeight * 0.5f;
    const float lo = mBipolar ? -1.0f : 0.0f;
    const auto toY = [&](float v) {
        const float c = std::clamp(v, lo, 1.0f);
        return mBipolar ? c * halfUsable + height * 0.5f : c * mUsableHeight;
    };
    const auto at = [&history, size](long long k) {
        return k < 0 || k >= static_cast<long long>(size) ? 0.0f : history[static_cast<std::size_t>(k)];
    };
    float a = 0.0f;
    std::size_t end = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float start = a;
        const std::size_t begin = end;
        a += step;
        end = std::min(size, static_cast<std::size_t>(a));
        if (i + p < n)
            continue;
        float top = 0.0f;
        float bottom = 0.0f;
        float value = 0.0f;
        if (step >= 1.0f && begin < end)
        {
            float mn = history[begin];
            float mx = history[begin];
            for (std::size_t k = begin + 1; k < end; ++k)
            {
                mn = std::min(mn, history[k]);
                mx = history[k] >= mx ? history[k] : mx;
            }
            top = std::max(mx, 0.0f);
            bottom = std::min(mn, 0.0f);
            value = stream.valueType == TracerValueType::kMax   ? mx
                  : stream.valueType == TracerValueType::kMin ? mn
                                                              : (mx + mn) * 0.5f;
        }
        else
        {
            const auto k = static_cast<long long>(std::floor(start));
            const float t = start - static_cast<float>(k);
            const float ym1 = at(k - 1), y0 = at(k), y1 = at(k + 1), y2 = at(k + 2);
            const float d = y1 - y0;
            const float e = y2 - ym1;
            const float c1 = (y1 - ym1) * 0.5f;
            const float c2 = (ym1 + y1) * 0.5f - y0;
            const float c3 = 4.5f * d - 1.5f * e;
            const float c4 = 2.5f * e - 7.5f * d;
            const float c5 = ym1 - y2 + 3.0f * d;
            const float f = ((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + y0;
            top = std::max(f, 0.0f);
            bottom = std::min(f, 0.0f);
            value = f;
        }
        const float x = static_cast<float>(i);
        if (!stream.audio)
        {
            points[i] = {x, toY(value)};
            continue;
        }
        const float yt = toY(top);
        points[i] = {x, yt};
        points[2 * n - 1 - i] = {x, std::min(toY(bottom), yt - z * stream.thickness)};
    }
}

void StreamFeedbackTracer::UpdatePoints()
{
    const auto width = static_cast<uint64_t>(std::max(0, getWidth()));
    const uint64_t pending = std::min(mPendingColumns, width);
    for (Stream& stream : mStreams)
        ComputeColumns(stream, width, pending);
    mPendingColumns = 0;
    PublishFrame();
}

void StreamFeedbackTracer::PublishFrame()
{
    TracerFrame frame;
    frame.width = static_cast<float>(getWidth());
    frame.height = static_cast<float>(getHeight());
    frame.zoom = GetZoomFactor();
    frame.bipolar = mBipolar;
    frame.baseline = mBorderColour;
    frame.streams.reserve(mStreams.size());
    for (const Stream& stream : mStreams)
        frame.streams.push_back({stream.audio, stream.shown, stream.mirror, stream.gradient, stream.plain,
                                 stream.thickness, stream.gradientAlpha, stream.colour, stream.lineColour,
                                 stream.history != nullptr ? stream.points : std::vector<juce::Point<float>> {}});
    mFrames.Publish(std::move(frame));
    TriggerGLRepaint();
}

void StreamFeedbackTracer::PaintGrid(juce::Graphics& g)
{
    g.setColour(mGridColour);
    const float t = mGridThickness * GetZoomFactor();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (mSecondsShown > 0.0f)
        for (const float v : mXGridLines)
            g.fillRect(v * width / mSecondsShown, 0.0f, t, height);
    const float base = mBipolar ? -1.0f : 0.0f;
    const float scale = mBipolar ? mUsableHeight / 2.0f : mUsableHeight;
    for (const float v : mYGridLines)
        g.fillRect(0.0f, mPadding + mUsableHeight - (v - base) * scale, width, t);
}

} // namespace Korvane::JuceKorvaneLib
