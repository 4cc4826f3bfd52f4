#include "widgets/displays/Spectrum.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace SpectrumNames = WidgetUnitNames::Spectrum;

namespace
{
/// The largest window accepted: with the rate-following factor the frame stays within the FFT.
constexpr uint64_t kLargestWindow = uint64_t(1) << 18;

SpectrumMode ModeOf(const std::string& text, const std::string& name)
{
    if (text.empty() || text == SpectrumNames::kCurve)
        return SpectrumMode::kCurve;
    if (text == SpectrumNames::kGradient)
        return SpectrumMode::kGradient;
    if (text == SpectrumNames::kPlainCurve)
        return SpectrumMode::kPlainCurve;
    if (text == SpectrumNames::kCurveGradient)
        return SpectrumMode::kCurveGradient;
    if (text == SpectrumNames::kPlainCurveOutlined)
        return SpectrumMode::kPlainCurveOutlined;
    KORVANE_THROW(name + ": Parameter display-mode has unknown value: " + text
                  + ". Can only be curve, curve-gradient or gradient");
}
} // namespace

void Spectrum::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kSpectrumElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<Spectrum> Spectrum::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (params.id == SParameterAttribute::kNoParameter && params.ids.empty())
        KORVANE_THROW(name + ": Stream parameter ID is mandatory.");
    const Displays::NodeReader reader(node, shared);
    const float order = reader.Float(SpectrumNames::kAlphaMappingOrder, 4.0f);
    if (order == 0.0f)
        KORVANE_THROW(name + ": Exponential mapping can't have 0 order (not defined)");
    std::vector<uint32_t> streams = params.ids.size() >= 2 ? params.ids : std::vector<uint32_t> {params.id};
    if (streams.size() == 1 && streams[0] == SParameterAttribute::kNoParameter)
        streams = params.ids;
    const std::size_t count = streams.size();
    auto spectrum = std::make_unique<Spectrum>(name, shared.mGenerator, std::move(streams), order);
    spectrum->SetAttributes(reader, name, count);
    return spectrum;
}

Spectrum::Spectrum(const std::string& name, IParameterControllerGenerator* generator, std::vector<uint32_t> streamIds,
                   float alphaMappingOrder)
    : SmartComponent(name), IViewControlled(generator, streamIds, this), mStreamIds(std::move(streamIds)),
      mSources(mStreamIds.size()), mAnalysis(mStreamIds.size()),
      mSpectrumColours(mStreamIds.size(), juce::Colour(kUnsetColour)),
      mOutlineColours(mStreamIds.size(), juce::Colour(kUnsetColour)), mAlphaMappingOrder(alphaMappingOrder)
{
    mOpenGLRendered = true;
    for (const uint32_t id : mStreamIds)
    {
        IParameterController* controller = GetParamController(id);
        if (controller == nullptr || !controller->IsDataParameter())
            KORVANE_THROW("Spectrum : " + (controller != nullptr ? controller->GetName() : std::to_string(id))
                          + " param must be a stream data.");
    }
    RegisterSpectrumSlots();
}

Spectrum::~Spectrum()
{
    stopTimer();
    ReleaseLifeToken();
    DisconnectAll();
}

int Spectrum::StreamOfIndex(int index, std::string_view slot) const
{
    if (index < 1 || static_cast<std::size_t>(index) > mStreamIds.size())
    {
        KLOG("gui", kLogWarning, GetComponentName(), ": ", slot, " ignores stream ", index, " (streams 1 to ",
             mStreamIds.size(), ")");
        return -1;
    }
    return index - 1;
}

void Spectrum::RegisterSpectrumSlots()
{
    RegisterSlot<void(const std::string&)>(SpectrumNames::kSetSpectrumColor, e_void_string, [this](const std::string& text) {
        std::fill(mSpectrumColours.begin(), mSpectrumColours.end(), ParseColourText(text));
        PublishFrame();
    });
    RegisterSlot<void(const std::string&, int)>(SpectrumNames::kSetSpectrumColorForIndex, e_void_string_int,
                                         [this](const std::string& text, int index) {
                                             const int s = StreamOfIndex(index, SpectrumNames::kSetSpectrumColorForIndex);
                                             if (s < 0)
                                                 return;
                                             mSpectrumColours[static_cast<std::size_t>(s)] = ParseColourText(text);
                                             PublishFrame();
                                         });
    RegisterSlot<void(const std::string&, int)>(SpectrumNames::kSetSpectrumOutlineColorForIndex, e_void_string_int,
                                         [this](const std::string& text, int index) {
                                             const int s = StreamOfIndex(index, SpectrumNames::kSetSpectrumOutlineColorForIndex);
                                             if (s < 0)
                                                 return;
                                             mOutlineColours[static_cast<std::size_t>(s)] = ParseColourText(text);
                                             PublishFrame();
                                         });
    RegisterSlot<void(int, int)>(SpectrumNames::kDisplaySpectrum, e_void_int_int, [this](int index, int on) {
        const int s = StreamOfIndex(index, SpectrumNames::kDisplaySpectrum);
        if (s < 0)
            return;
        mAnalysis.SetDisplayed(static_cast<std::size_t>(s), on > 0);
        PublishFrame();
    });
    RegisterSlot<void(int, int)>(SpectrumNames::kSetdBScale, e_void_int_int, [this](int minimum, int maximum) {
        mDbMinimum = static_cast<float>(minimum);
        mDbMaximum = static_cast<float>(maximum);
        PublishFrame();
        RepaintPaintBounds();
    });
}

void Spectrum::SetAttributes(const Displays::NodeReader& reader, const std::string& name, std::size_t streamCount)
{
    const bool display = reader.Bool(SpectrumNames::kDisplaySpectrumAttribute, true);
    for (std::size_t s = 0; s < mAnalysis.GetStreamCount(); ++s)
        mAnalysis.SetDisplayed(s, display);
    mSpectrumColours.assign(streamCount, juce::Colour(kUnsetColour));
    mOutlineColours.assign(streamCount, juce::Colour(kUnsetColour));
    if (streamCount == 1)
    {
        mSpectrumColours[0] = reader.Colour(SpectrumNames::kSpectrumColor, juce::Colour(Displays::kBisque));
        mOutlineColours[0] = reader.Colour(SpectrumNames::kSpectrumOutlineColor, juce::Colour(Displays::kBisque));
    }
    else
        for (std::size_t i = 1; i <= streamCount; ++i)
        {
            mSpectrumColours[i - 1] = reader.Colour(std::string(SpectrumNames::kSpectrumColor) + "-" + std::to_string(i),
                                                    juce::Colour(Displays::kBisque));
            mOutlineColours[i - 1] = reader.Colour(std::string(SpectrumNames::kSpectrumOutlineColor) + "-" + std::to_string(i),
                                                   juce::Colour(Displays::kBisque));
        }
    mGridColour = reader.Colour(SpectrumNames::kGridColor, juce::Colour(0xFF4F4F4F));
    mGridHighlightColour = reader.Colour(SpectrumNames::kGridHighlightColor, juce::Colour(0xFF717171));
    mBoldLinesColour = reader.Colour(SpectrumNames::kBoldLinesHighlightColor, mGridHighlightColour);
    mAmplitudeLabelsColour = reader.Colour(SpectrumNames::kAmplitudeLabelsColor, mGridHighlightColour);

    SpectrumSettings& settings = mAnalysis.settings;
    const uint64_t window = reader.Unsigned(SpectrumNames::kWindowSizeSamples, 16384);
    if ((window & (window - 1)) != 0)
        KORVANE_THROW(name + ": Parameter window-size-samples must be a power of two.");
    if (window < 2 || window > kLargestWindow)
        KORVANE_THROW(name + ": Parameter window-size-samples must lie between 2 and " + std::to_string(kLargestWindow)
                      + ".");
    settings.windowSize = window;

    mDbAutoScale = reader.Bool(SpectrumNames::kDbAutoScale, false);
    if (mDbAutoScale)
    {
        mDbMinimum = kResetMinimum;
        mDbMaximum = kResetMaximum;
    }
    else
    {
        mDbMinimum = reader.Float(SpectrumNames::kMinDb, -160.0f);
        mDbMaximum = reader.Float(SpectrumNames::kMaxDb, 0.0f);
    }
    mExpAlphaMapping = reader.Bool(SpectrumNames::kWantExpAlphaMapping, false);
    const std::string axis = reader.Text(SpectrumNames::kFrequencyAxis);
    if (!axis.empty() && axis != SpectrumNames::kLog && axis != SpectrumNames::kLin)
        KORVANE_THROW(name + ": Parameter " + std::string(SpectrumNames::kFrequencyAxis) + " has unknown value: " + axis
                      + ". Can only be " + std::string(SpectrumNames::kLog) + " or " + std::string(SpectrumNames::kLin));
    settings.logarithmic = axis != SpectrumNames::kLin;
    settings.overlapFactor = reader.Float(SpectrumNames::kOverlapFactor, -1.0f);
    settings.hopSizeMs = reader.Float(SpectrumNames::kHopSizeMs, -1.0f);
    if (settings.hopSizeMs > 0.0f && settings.overlapFactor > 0.0f)
        KORVANE_THROW(name + ": hop-size and overlap-factor are exclusive.");
    // A factor below 1 would make a hop longer than the frame, 0 none at all.
    if (settings.overlapFactor >= 0.0f && settings.overlapFactor < 1.0f)
        KORVANE_THROW(name + ": Parameter overlap-factor must be at least 1.");
    mPaddingRatio = std::clamp(reader.Float(SpectrumNames::kPaddingRatio, 0.0f), 0.0f, 0.49f);
    mMode = ModeOf(reader.Text(SpectrumNames::kDisplayMode), name);
    mFillPrettyAlpha = reader.Bool(SpectrumNames::kFillPrettyAlpha, false);
    mFrequencyLabels = reader.Bool(SpectrumNames::kDisplayFrequencyLabels, true);
    mVerticalLines = reader.Bool(SpectrumNames::kDisplayVerticalLines, true);
    mAmplitudeLabels = reader.Bool(SpectrumNames::kDisplayAmplitudeLabels, true);
    mLabelsOnTop = reader.Bool(SpectrumNames::kFrequencyLabelsOnTop, true);
    mFlipCurve = reader.Bool(SpectrumNames::kFlipCurve, false);
    settings.minFrequency = std::max(1.0f, reader.Float(SpectrumNames::kMinFrequency, 1.0f));
    mDbLinesInterval = reader.Int(SpectrumNames::kDbLinesInterval, 12);
    if (mDbLinesInterval < 1)
        KORVANE_THROW(name + ": Parameter " + std::string(SpectrumNames::kDbLinesInterval) + " must be at least 1, not "
                      + std::to_string(mDbLinesInterval));
    mClipCurve = reader.Bool(SpectrumNames::kClipCurveInBounds, true);
    settings.maxFrequency = std::min(22050.0f, reader.Float(SpectrumNames::kMaxFrequency, 22050.0f));
    settings.timeAverageMs = reader.Float(SpectrumNames::kTimeAvgMs, 70.0f);
    mPullPeriodMs = std::max(1, reader.Int(SpectrumNames::kPullPeriodMs, 10));
    mCurveThickness = reader.Float(SpectrumNames::kSpectrumCurveThickness, 4.0f);
    settings.windowFollowsSampleRate = reader.Bool(SpectrumNames::kWindowSizeFollowsSampleRate, false);
    settings.tiltAmount = reader.Float(SpectrumNames::kTiltAmount, 0.0f);
    settings.tiltCentre = reader.Float(SpectrumNames::kTiltCenterFrequency, 1000.0f);
}

juce::Colour Spectrum::GetSpectrumColour(std::size_t stream) const
{
    return stream < mSpectrumColours.size() ? mSpectrumColours[stream] : juce::Colour(kUnsetColour);
}

void Spectrum::Prepare(float sampleRate)
{
    mAnalysis.Prepare(sampleRate);
    PublishFrame();
}

void Spectrum::SetNumberOfPoints(uint64_t n) { mAnalysis.SetNumberOfPoints(n); }

bool Spectrum::ProcessStreams()
{
    std::vector<IValueStream*> streams;
    streams.reserve(mSources.size());
    for (const auto& source : mSources)
        streams.push_back(source.get());
    return mAnalysis.ProcessStreams(streams);
}

void Spectrum::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = std::find(mStreamIds.begin(), mStreamIds.end(), paramId);
    if (it == mStreamIds.end())
        return;
    stopTimer();
    std::shared_ptr<IValueStream> stream = Displays::FindStream(mGenerator, paramId);
    if (stream == nullptr)
        return;
    mSources[static_cast<std::size_t>(it - mStreamIds.begin())] = stream;
    const float rate = stream->GetSampleRate();
    if (rate != mAnalysis.GetSampleRate())
        Prepare(rate);
    startTimer(mPullPeriodMs);
}

void Spectrum::UpdateAfterChildrenLoading()
{
    for (const uint32_t id : mStreamIds)
        UpdateViewFromModel(id);
}

void Spectrum::InitAfterAllGUILoaded() { startTimer(mPullPeriodMs); }

void Spectrum::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const double points = std::trunc((1.0 - 2.0 * mPaddingRatio) * getWidth());
    SetNumberOfPoints(points > 0.0 ? static_cast<uint64_t>(points) : 0);
    Prepare(mAnalysis.GetSampleRate());
}

void Spectrum::timerCallback()
{
    if (!isShowing())
        return;
    for (const auto& source : mSources)
        if (source == nullptr)
            return;
    // A rate changed without a new binding (the ring was sized again): follow it.
    for (const auto& source : mSources)
        if (const float rate = source->GetSampleRate(); rate > 0.0f && rate != mAnalysis.GetSampleRate())
        {
            Prepare(rate);
            break;
        }
    if (ProcessStreams())
        Refresh();
}

float Spectrum::FontHeight() const { return GetFont().getHeight(); }

void Spectrum::Refresh()
{
    PublishFrame();
    if (mMode != SpectrumMode::kGradient && mAmplitudeLabels)
        repaint(juce::Rectangle<int>(0, 0, static_cast<int>(3.0f * FontHeight()), getHeight())
                    .getIntersection(GetPaintBounds()));
}

void Spectrum::mouseDown(const juce::MouseEvent&)
{
    if (!mDbAutoScale)
        return;
    mDbMinimum = kResetMinimum;
    mDbMaximum = kResetMaximum;
    Refresh();
}

void Spectrum::PublishFrame()
{
    SpectrumFrame frame;
    frame.width = static_cast<float>(getWidth());
    frame.height = static_cast<float>(getHeight());
    frame.zoom = GetZoomFactor();
    frame.fontHeight = FontHeight();
    frame.points = mAnalysis.GetPointCount();
    frame.mode = mMode;
    frame.flip = mFlipCurve;
    frame.clip = mClipCurve;
    frame.fillPrettyAlpha = mFillPrettyAlpha;
    frame.expAlphaMapping = mExpAlphaMapping;
    frame.amplitudeLabels = mAmplitudeLabels;
    frame.verticalLines = mVerticalLines;
    frame.frequencyLabels = mFrequencyLabels;
    frame.labelsOnTop = mLabelsOnTop;
    frame.alphaOrder = mAlphaMappingOrder;
    frame.curveThickness = mCurveThickness;
    frame.gridColour = mGridColour;
    frame.boldColour = mBoldLinesColour;
    const SpectrumGrid& grid = mAnalysis.GetGrid();
    frame.linePositions = grid.linePositions;
    frame.lineShortening = grid.lineShortening;
    frame.labelPositions = grid.labelPositions;
    for (std::size_t s = 0; s < mAnalysis.GetStreamCount(); ++s)
    {
        if (!mAnalysis.HasLevel(s) || !mAnalysis.IsDisplayed(s))
            continue;
        const juce::Colour colour = GetSpectrumColour(s);
        if (mMode != SpectrumMode::kPlainCurveOutlined && colour.getAlpha() == 0)
            continue;
        const std::vector<float>& levels = mAnalysis.GetLevels(s);
        if (mDbAutoScale)
            for (const float d : levels)
            {
                mDbMinimum = std::max(std::min(mDbMinimum, d), -280.0f);
                mDbMaximum = std::min(std::max(mDbMaximum, d), 36.0f);
            }
        frame.curves.push_back({colour, s < mOutlineColours.size() ? mOutlineColours[s] : colour, levels});
    }
    frame.dbMinimum = mDbMinimum;
    frame.dbMaximum = mDbMaximum;
    frame.dbLines = ComputeDbLines(mDbMinimum, mDbMaximum, mDbLinesInterval);
    mFrames.Publish(std::move(frame));
    TriggerGLRepaint();
}

void Spectrum::PaintLabels(juce::Graphics& g)
{
    const juce::Font font = GetFont();
    const float fontHeight = font.getHeight();
    g.setFont(font);
    const int height = getHeight();
    if (mFrequencyLabels)
    {
        g.setColour(mGridHighlightColour);
        const SpectrumGrid& grid = mAnalysis.GetGrid();
        const int top = mLabelsOnTop ? 0 : static_cast<int>(static_cast<float>(height) - 0.8f * fontHeight);
        const auto justification = mLabelsOnTop ? juce::Justification::centred : juce::Justification::centredBottom;
        for (std::size_t i = 0; i < grid.labelPositions.size() && i < grid.labelTexts.size(); ++i)
            g.drawText(grid.labelTexts[i], static_cast<int>(grid.labelPositions[i] - 50.0f), top, 100,
                       static_cast<int>(fontHeight), justification, false);
    }
    if (mMode == SpectrumMode::kGradient || !mAmplitudeLabels)
        return;
    g.setColour(mAmplitudeLabelsColour);
    const SpectrumDbLines lines = ComputeDbLines(mDbMinimum, mDbMaximum, mDbLinesInterval);
    const float span = Displays::SafeSpan(lines.bottom, lines.top);
    for (const int v : lines.values)
    {
        if (v == static_cast<int>(std::floor(lines.top)))
            continue;
        const float y = (lines.top - static_cast<float>(v)) * static_cast<float>(height) / span;
        if (y <= 1.1f * fontHeight)
            continue;
        const int top = mFlipCurve ? static_cast<int>(static_cast<float>(height) - (y + 0.5f * fontHeight))
                                   : static_cast<int>(y - 0.5f * fontHeight);
        g.drawText(std::to_string(v) + "dB", 0, top, static_cast<int>(3.0f * fontHeight), static_cast<int>(fontHeight),
                   juce::Justification::centredRight, false);
    }
}

} // namespace Korvane::JuceKorvaneLib
