#include "widgets/displays/TimeRuler.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/displays/DisplayNames.h"
#include "widgets/displays/ZoomRuler.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace RulerNames = EnvelopeWidgetNames::TimeRuler;

namespace
{
const std::vector<float> kDefaultZoomLevels {0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};
/// The widest ruler: far more than any display, far from the integer limit.
constexpr double kWidestRuler = 1 << 28;

/// A yes/no attribute of the ruler, when present.
void ReadFlag(const rapidxml::xml_attribute<char>* attribute, std::string_view element, std::string_view name, bool& flag)
{
    if (attribute != nullptr)
        flag = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), element, name);
}
} // namespace

void TimeRuler::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kTimeRulerElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

TimeRuler::TimeRuler(const std::string& name, float maximumTime, int rulerHeight, float defaultZoom)
    : SmartComponent(name), mMaximumTime(maximumTime), mRulerHeight(rulerHeight),
      mDefaultZoom(std::max(1.0f, defaultZoom)), mZoomLevels(kDefaultZoomLevels)
{
    RegisterSignal(RulerNames::kAutoZoomResetSignal, e_void_void, &mAutoZoomResetSignal);
    RegisterSignal(RulerNames::kZoomChanged, e_void_double_double, &mZoomChangedSignal);
    RegisterSlot<void(double)>(RulerNames::kAutoZoom, e_void_double, [this](double v) {
        SetZoom(v != 0.0 ? static_cast<float>(1.0 / (v * 1.05)) : 0.0f);
    });
    RegisterSlot<void()>(RulerNames::kResetZoom, e_void_void, [this] { SetZoom(0.0f); });
    RegisterSlot<void(double, double)>(RulerNames::kNewZoom, e_void_double_double,
                                       [this](double f, double s) { NewZoom(f, s); });
    RegisterSlot<void(double)>(RulerNames::kSetMaxValue, e_void_double, [this](double v) { SetMaximumTime(v); });
    RegisterSlot<void(int)>(RulerNames::kSetMaxValueInt, e_void_int, [this](int v) { SetMaximumTime(v); });
}

TimeRuler::~TimeRuler()
{
    ReleaseLifeToken();
    DisconnectAll();
}

std::unique_ptr<TimeRuler> TimeRuler::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("timeruler " + name + ": no layout node");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const auto& numbers = shared.mNumericConstants;
    auto find = [&](std::string_view attribute) { return XMLUtils::FindAttributeWithFallback(attribute, node, style); };
    const auto* maxTime = find(RulerNames::kMaxTime);
    if (maxTime == nullptr)
        KORVANE_THROW("Time Ruler - undefined max time value");
    const std::string maxTimeText = XMLUtils::AttributeText(maxTime);
    char* end = nullptr;
    const float maximumTime = std::strtof(maxTimeText.c_str(), &end);
    if (end == maxTimeText.c_str() || !std::isfinite(maximumTime))
        KORVANE_THROW("Time Ruler - max time value is not a number: " + maxTimeText);
    if (find(RulerNames::kRulerHeight) == nullptr)
        KORVANE_THROW("Time Ruler - undefined ruler height");
    const int rulerHeight = XMLUtils::ReadIntAttribute(RulerNames::kRulerHeight, node, style, 0, numbers, INT_MAX);
    const float defaultZoom = XMLUtils::ReadFloatAttribute(RulerNames::kDefaultZoom, node, style, numbers, 1.0f, FLT_MAX);
    auto ruler = std::make_unique<TimeRuler>(name, maximumTime, rulerHeight, defaultZoom);

    const std::string_view element = XMLUtils::NodeName(*node);
    if (const auto* reset = find(RulerNames::kZoomReset))
    {
        ReadFlag(reset, element, RulerNames::kZoomReset, ruler->mZoomReset);
        ReadFlag(find(RulerNames::kAutoZoomReset), element, RulerNames::kAutoZoomReset, ruler->mAutoZoomReset);
    }
    const bool hasMaxZoom = find(RulerNames::kMaxZoomFactor) != nullptr;
    const bool hasMinInterval = find(RulerNames::kMinTimeInterval) != nullptr;
    if (hasMaxZoom && hasMinInterval)
        KORVANE_THROW(EnvelopeWidgetNames::ExclusiveZoomAttributesMessage(name));
    if (hasMaxZoom)
        ruler->SetMaximumZoom(XMLUtils::ReadIntAttribute(RulerNames::kMaxZoomFactor, node, style, 0, numbers, INT_MAX));
    if (hasMinInterval)
        ruler->SetMinimumInterval(
            XMLUtils::ReadFloatAttribute(RulerNames::kMinTimeInterval, node, style, numbers, -1.0f, FLT_MAX));
    ReadFlag(find(RulerNames::kDisplayMouse), element, RulerNames::kDisplayMouse, ruler->mDisplayMouse);
    const std::string levels =
        XMLUtils::GetAttributeString(RulerNames::kSpecificZoomLevels, node, style, shared.mStringConstants);
    if (!levels.empty())
        if (auto parsed = EnvelopeWidgetNames::ParseNumberList(levels); parsed && !parsed->empty())
            ruler->SetZoomLevels(std::move(*parsed));
    return ruler;
}

int TimeRuler::MaximumZoomFor(float maximumTime) const
{
    const double ratio = std::trunc(static_cast<double>(maximumTime) / static_cast<double>(mMinimumInterval));
    if (!(ratio >= 2.0))
        return 1;
    return ratio >= INT_MAX ? INT_MAX : static_cast<int>(ratio);
}

void TimeRuler::SetMaximumZoom(int maximumZoom)
{
    // A zoom below 1 would leave no valid zoom at all.
    mMaximumZoom = std::max(1, maximumZoom);
    mMinimumInterval = -1.0f;
}

void TimeRuler::SetMinimumInterval(float interval)
{
    mMinimumInterval = interval;
    if (interval > 0.0f)
        mMaximumZoom = MaximumZoomFor(mMaximumTime);
}

void TimeRuler::SetMaximumTime(double maximumTime)
{
    if (!std::isfinite(maximumTime))
        return;
    mMaximumTime = static_cast<float>(maximumTime);
    if (mMinimumInterval > 0.0f)
        mMaximumZoom = MaximumZoomFor(mMaximumTime);
    if (mZoom > static_cast<float>(mMaximumZoom))
    {
        mZoom = static_cast<float>(mMaximumZoom);
        ApplyZoomAboutAnchor();
    }
    repaint();
}

int TimeRuler::GetBandHeight() const { return static_cast<int>(static_cast<float>(getHeight()) * mRulerRatio); }

void TimeRuler::ApplyZoomAboutAnchor()
{
    const int width = static_cast<int>(std::min(static_cast<double>(mBaseWidth) * mZoom, kWidestRuler));
    int x = std::min(mAnchorPixel - static_cast<int>(static_cast<float>(width) * mAnchorFraction), 0);
    x = std::max(x, mBaseWidth - width);
    const juce::ScopedValueSetter<bool> guard(mLayoutGuard, true);
    setBounds(x, getY(), width, getHeight());
}

void TimeRuler::SetZoom(float zoom)
{
    if (!(zoom > 0.0f))
        zoom = mDefaultZoom;
    mZoom = std::clamp(zoom, 1.0f, static_cast<float>(mMaximumZoom));
    ApplyZoomAboutAnchor();
    setTopLeftPosition(0, getY());
    mAnchorFraction = 0.0f;
    mAnchorPixel = 0;
    EmitZoomChanged();
}

void TimeRuler::EmitZoomChanged()
{
    if (mEmitting)
        return;
    const juce::ScopedValueSetter<bool> guard(mEmitting, true);
    const double width = getWidth();
    mZoomChangedSignal(1.0 / static_cast<double>(mZoom), width > 0.0 ? -getX() / width : 0.0);
}

void TimeRuler::NewZoom(double visibleFraction, double startFraction)
{
    double zoom = 1.0 / visibleFraction;
    if (std::isnan(zoom))
        zoom = 1.0;
    mZoom = static_cast<float>(std::clamp(zoom, 1.0, static_cast<double>(mMaximumZoom)));
    mAnchorFraction = 0.0f;
    mAnchorPixel = 0;
    ApplyZoomAboutAnchor();
    const double wanted = std::isfinite(startFraction) ? getWidth() * -startFraction : 0.0;
    const int offset = static_cast<int>(std::clamp(wanted, -kWidestRuler, kWidestRuler));
    setTopLeftPosition(std::clamp(offset, std::min(0, mBaseWidth - getWidth()), 0), getY());
    mAnchorPixel += offset;
    EmitZoomChanged();
    repaint();
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    mRulerRatio = getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 0.0f;
    mBaseWidth = mLastWidth = getWidth();
    mLastHeight = getHeight();
    SetZoom(0.0f);
}

void TimeRuler::InitAfterAllGUILoaded() { EmitZoomChanged(); }

void TimeRuler::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (getHeight() == mLastHeight && (mLayoutGuard || getWidth() == mLastWidth))
    {
        mLastWidth = getWidth();
        return;
    }
    mAnchorPixel = mBaseWidth < 1 ? 0 : static_cast<int>(static_cast<int64_t>(getWidth()) * mAnchorPixel / mBaseWidth);
    mLastHeight = getHeight();
    mLastWidth = mBaseWidth = getWidth();
    mZoom = std::clamp(mZoom, 1.0f, static_cast<float>(mMaximumZoom));
    ApplyZoomAboutAnchor();
}

void TimeRuler::PaintContent(juce::Graphics& g)
{
    const int band = GetBandHeight();
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, getWidth(), band);
    if (mMaximumTime == 0.0f)
        return;
    g.setColour(mForegroundColour);
    const juce::Font font = GetFont();
    g.setFont(font);
    const float perUnit = static_cast<float>(getWidth()) / mMaximumTime;
    const int labelWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(std::to_string(mMaximumTime + 0.25f))));
    // The first zoom level whose labels fit; past the last one the steps come from the scale, so
    // that a long time on a narrow ruler gets a few labels rather than one per unit.
    const RulerSteps scale = ComputeRulerSteps(perUnit, labelWidth);
    float minor = static_cast<float>(scale.minor), major = static_cast<float>(scale.major);
    for (std::size_t i = 0; i < mZoomLevels.size(); ++i)
        if (2.0f * mZoomLevels[i] * perUnit > static_cast<float>(labelWidth))
        {
            minor = mZoomLevels[i];
            major = mZoomLevels[std::min(i + 1, mZoomLevels.size() - 1)];
            break;
        }
    if (!(perUnit > 0.0f) || !(minor > 0.0f) || !(major > 0.0f))
        return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    float start = static_cast<float>(clip.getX() - labelWidth) / perUnit;
    start = std::max(start - std::fmod(start, major), 0.0f);
    float end = static_cast<float>(clip.getRight() + labelWidth) / perUnit;
    end = std::min(end + (major - std::fmod(end, major)), mMaximumTime);
    if (start > end)
        return;
    const int tick = band / 4;
    const int minorTick = static_cast<int>(static_cast<float>(tick) * 0.6f);
    const int labelHeight = std::min(band - tick, static_cast<int>(font.getHeight() * 1.5f));
    // Counted steps: a step below the float resolution of large times never stalls the loop, and
    // ticks far closer than a pixel stop at a few per pixel of the clip.
    const double maxTicks = 4.0 * (clip.getWidth() + 2.0 * labelWidth) + 8.0;
    for (double i = 0.0; i <= maxTicks; i += 1.0)
    {
        const float t = static_cast<float>(start + i * minor);
        if (t > end)
            break;
        const int x = static_cast<int>(t * perUnit);
        int height = minorTick;
        if (minor * perUnit >= static_cast<float>(labelWidth) || std::fmod(t, major) == 0.0f)
        {
            g.drawText(RulerLabel(static_cast<double>(t)), x - labelWidth / 2, tick, labelWidth, labelHeight, juce::Justification::centred,
                       false);
            height = tick;
        }
        if (height > 0)
            g.fillRect(x, 0, 1, height);
    }
}

bool TimeRuler::PointerPosition(const juce::MouseEvent& event, juce::Point<int>& position) const
{
    const juce::Point<int> screen = event.getScreenPosition();
    if (mDisplayMouse)
    {
        position = {screen.x, event.getPosition().y};
        return true;
    }
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screen);
    if (display == nullptr)
        return false;
    const juce::Rectangle<int> area = display->totalArea;
    position = {std::clamp(screen.x - area.getX(), 0, area.getWidth()),
                std::clamp(screen.y - area.getY(), 0, area.getHeight())};
    return true;
}

void TimeRuler::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<int> press = event.getPosition();
    if (press.y >= GetBandHeight())
        return;
    juce::Point<int> pointer;
    if (!PointerPosition(event, pointer))
        return;
    mPressed = true;
    mAnchorFraction = getWidth() > 0 ? static_cast<float>(press.x) / static_cast<float>(getWidth()) : 0.0f;
    mAnchorPixel = press.x + getX();
    mLastX = pointer.x;
    mLastY = pointer.y;
    mPressPosition = event.position;
    if (!mDisplayMouse)
        event.source.enableUnboundedMouseMovement(true, false);
}

void TimeRuler::mouseDrag(const juce::MouseEvent& event)
{
    if (!mPressed)
        return;
    juce::Point<int> pointer;
    if (!PointerPosition(event, pointer))
        return;
    const int dx = pointer.x - mLastX;
    const int dy = pointer.y - mLastY;
    mLastX = pointer.x;
    if (std::abs(dx) > std::abs(dy))
    {
        const int x = std::max(std::min(getX() + dx, 0), mBaseWidth - getWidth());
        setTopLeftPosition(x, getY());
        mAnchorPixel += dx;
        mLastY = pointer.y;
        mZooming = true;
        mLastDragZoomed = false;
    }
    else if (!mZooming && std::abs(dy) < GetBandHeight() / 2)
    {
        // The dead zone, measured from the press: nothing changes.
    }
    else
    {
        if (mZooming)
            mZoom = std::clamp((static_cast<float>(dy) * 0.01f + 1.0f) * mZoom, 1.0f, static_cast<float>(mMaximumZoom));
        ApplyZoomAboutAnchor();
        mLastY = pointer.y;
        mZooming = true;
        mLastDragZoomed = true;
    }
    EmitZoomChanged();
    repaint();
}

void TimeRuler::mouseUp(const juce::MouseEvent& event)
{
    const bool wasPressed = mPressed;
    mPressed = false;
    mZooming = false;
    if (mDisplayMouse || !wasPressed)
        return;
    event.source.enableUnboundedMouseMovement(false);
    juce::Point<float> screen = localPointToGlobal(mPressPosition);
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (scale != 1.0f)
        screen *= scale;
    juce::MouseInputSource source = event.source;
    source.setScreenPosition(screen);
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!mZoomReset)
        return;
    if (mAutoZoomReset)
        mAutoZoomResetSignal();
    else
        SetZoom(0.0f);
    EmitZoomChanged();
}

// ----- The synced rulers -----

namespace
{
/// Grid-line alpha of each step level.
constexpr std::array<juce::uint8, SyncedTimeRuler::kLevels> kSyncedGridAlpha {0x80, 0x66, 0x4C, 0x40, 0x33};

bool SyncedFineSteps(int resolution) { return resolution == 6 || resolution == 8; }
bool SyncedQuarterSteps(int resolution) { return resolution == 24 || resolution == 32; }
} // namespace

void SyncedTimeRuler::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kSyncedTimeRulerElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(&c.node, c.title, c.shared);
                                   });
}

bool SyncedTimeRuler::IsResolution(int resolution)
{
    return std::find(kResolutions.begin(), kResolutions.end(), resolution) != kResolutions.end();
}

SyncedTimeRuler::SyncedTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution,
                                 int length)
    : TimeRuler(name, 0.0f, rulerHeight, defaultZoom), mResolution(resolution), mLength(length)
{
    SetMaximumZoom(length);
    SetMaximumTime(length);
}

std::unique_ptr<SyncedTimeRuler> SyncedTimeRuler::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("syncedtimeruler " + name + ": no layout node");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const auto& numbers = shared.mNumericConstants;
    auto find = [&](std::string_view attribute) { return XMLUtils::FindAttributeWithFallback(attribute, node, style); };
    if (find(RulerNames::kRulerHeight) == nullptr)
        KORVANE_THROW("Time Ruler - undefined ruler height");
    if (find(RulerNames::kLength) == nullptr)
        KORVANE_THROW("Synced Time Ruler - undefined length");
    const int rulerHeight = XMLUtils::ReadIntAttribute(RulerNames::kRulerHeight, node, style, 0, numbers, INT_MAX);
    const int length = XMLUtils::ReadIntAttribute(RulerNames::kLength, node, style, 0, numbers, INT_MAX);
    const float defaultZoom = XMLUtils::ReadFloatAttribute(RulerNames::kDefaultZoom, node, style, numbers, 1.0f, FLT_MAX);
    const bool hasParams = node->first_attribute(RulerNames::kParam.data(), RulerNames::kParam.size()) != nullptr
        || node->first_node(RulerNames::kMultipleParams.data(), RulerNames::kMultipleParams.size()) != nullptr;
    const bool hasResolution = find(RulerNames::kResolution) != nullptr;
    if (!hasResolution && !hasParams)
        KORVANE_THROW("Synced Time Ruler - undefined resolution");
    const int resolution = XMLUtils::ReadIntAttribute(RulerNames::kResolution, node, style, 0, numbers, INT_MAX);

    std::unique_ptr<SyncedTimeRuler> ruler;
    const auto checkResolution = [&] {
        // Any other value would divide its steps by zero or label nothing.
        if (!IsResolution(resolution))
            KORVANE_THROW("Synced Time Ruler - resolution must be 4, 6, 8, 12, 16, 24 or 32, not "
                          + std::to_string(resolution));
    };
    if (!hasParams)
    {
        checkResolution();
        ruler = std::make_unique<SyncedTimeRuler>(name, rulerHeight, defaultZoom, resolution, length);
    }
    else
    {
        const SParameterAttribute params =
            ParametersAttributes::GetParametersAttributes(*node, name, shared, std::string(RulerNames::kParam));
        if (params.ids.empty())
        {
            auto controlled = std::make_unique<SyncedTimeRulerControlled>(name, rulerHeight, defaultZoom, length,
                                                                          shared.mGenerator, params.id);
            IParameterController* controller = controlled->GetParamController(params.id);
            const int items = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
            if (items > static_cast<int>(kResolutions.size()))
                KORVANE_THROW("Synced Time Ruler - the resolution parameter has " + std::to_string(items)
                              + " values, at most " + std::to_string(kResolutions.size()));
            controlled->UpdateViewFromModel(params.id);
            ruler = std::move(controlled);
        }
        else
        {
            checkResolution();
            ruler = std::make_unique<SyncableTimeRuler>(name, rulerHeight, defaultZoom, resolution, length,
                                                        shared.mGenerator, params.ids);
        }
    }
    const std::string_view element = XMLUtils::NodeName(*node);
    if (const auto* reset = find(RulerNames::kZoomReset))
    {
        ReadFlag(reset, element, RulerNames::kZoomReset, ruler->mZoomReset);
        ReadFlag(find(RulerNames::kAutoZoomReset), element, RulerNames::kAutoZoomReset, ruler->mAutoZoomReset);
    }
    if (const auto* zoom = find(RulerNames::kMaxSyncedZoom))
        ruler->SetMaximumZoom(std::atoi(XMLUtils::AttributeText(zoom).c_str()));
    return ruler;
}

int SyncedTimeRuler::StepLevel(int resolution, long long step)
{
    const int f = resolution;
    const int beat = f / 4;
    if (f <= 0 || beat <= 0)
        return 0;
    const long long r = step % f;
    if (r == 0)
        return 0;
    if ((r % beat) == 0)
        return 1;
    if (SyncedFineSteps(f))
        return 2;
    const int sub = beat / (f % 3 == 0 ? 3 : 4);
    return sub > 0 && ((r % beat) % sub) != 0 ? 4 : 3;
}

std::string SyncedTimeRuler::MakeStepLabel(int resolution, long long step)
{
    if (!IsResolution(resolution) || step < 0)
        return {};
    const long long bar = step / resolution + 1;
    const long long r = step % resolution;
    const std::string b = std::to_string(bar);
    if (r == 0)
        return b;
    const auto join = [&](long long beat, long long sub, bool withSub) {
        return b + "." + std::to_string(beat) + (withSub ? "." + std::to_string(sub) : std::string());
    };
    switch (resolution)
    {
    case 4:
        return join(r + 1, 0, false);
    case 6:
        return {};
    case 8:
        return r % 2 != 0 ? std::string() : join(r / 2 + 1, 0, false);
    case 12:
        return join(r / 3 + 1, r % 3 + 1, r % 3 != 0);
    case 16:
        return join(r / 4 + 1, r % 4 + 1, r % 4 != 0);
    default: // 24 and 32: six or eight steps a beat, every other one labelled
    {
        const long long perBeat = resolution / 4;
        const long long g = r % perBeat;
        return g % 2 != 0 ? std::string() : join(r / perBeat + 1, g / 2 + 1, g != 0);
    }
    }
}

void SyncedTimeRuler::CountSteps(long long& steps, long long& bars, long long& beats, long long& fine) const
{
    const int f = std::max(1, mResolution);
    steps = static_cast<long long>(GetMaximumTime());
    bars = steps / f;
    beats = static_cast<long long>(std::floor(static_cast<double>(steps % f) / (f * 0.25))) + 4 * bars;
    fine = (f == 12 || f == 16) ? steps : (SyncedQuarterSteps(f) ? steps / 2 : 0);
}

void SyncedTimeRuler::ComputeLabelLevels()
{
    mLabelLevels.fill(false);
    const juce::Font font = GetFont();
    const auto a = static_cast<long long>(std::ceil(font.getStringWidthFloat("XX.X")));
    const auto c = static_cast<long long>(std::ceil(font.getStringWidthFloat("X.X.X")));
    const double width = getWidth();
    long long steps = 0, bars = 0, beats = 0, fine = 0;
    CountSteps(steps, bars, beats, fine);
    if (!(static_cast<double>(bars * a) <= 0.85 * width))
        return;
    mLabelLevels[0] = true;
    if (!(static_cast<double>(beats * a) <= 0.3 * width))
        return;
    mLabelLevels[1] = true;
    if (SyncedFineSteps(mResolution))
    {
        mLabelLevels[2] = static_cast<double>(steps * a) <= 0.3 * width;
        return;
    }
    if (!(static_cast<double>(fine * c) <= 0.3 * width))
        return;
    mLabelLevels[3] = true;
    if (SyncedQuarterSteps(mResolution))
        mLabelLevels[4] = static_cast<double>(steps * c) <= 0.3 * width;
}

void SyncedTimeRuler::ComputeTickLevels()
{
    mTickLevels.fill(false);
    mTickLevels[0] = true;
    long long steps = 0, bars = 0, beats = 0, fine = 0;
    CountSteps(steps, bars, beats, fine);
    const double limit = 0.7 * getWidth();
    if (!(static_cast<double>(beats * 30) <= limit))
        return;
    mTickLevels[1] = true;
    if (SyncedFineSteps(mResolution))
    {
        mTickLevels[2] = static_cast<double>(steps * 30) <= limit;
        return;
    }
    if (static_cast<double>(fine * 30) <= limit)
    {
        mTickLevels[3] = true;
        if (SyncedQuarterSteps(mResolution))
            mTickLevels[4] = static_cast<double>(steps * 30) <= limit;
    }
}

void SyncedTimeRuler::UpdateLayout()
{
    TimeRuler::UpdateLayout();
    ComputeLabelLevels();
    ComputeTickLevels();
}

void SyncedTimeRuler::PaintContent(juce::Graphics& g) { PaintSynced(g); }

void SyncedTimeRuler::PaintSynced(juce::Graphics& g)
{
    const int band = GetBandHeight();
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, width, band);
    const juce::Font font = GetFont();
    g.setFont(font);
    const float maximum = GetMaximumTime();
    if (!(maximum > 0.0f) || width <= 0)
        return;
    const int a = static_cast<int>(std::ceil(font.getStringWidthFloat("XX.X")));
    const int c = static_cast<int>(std::ceil(font.getStringWidthFloat("X.X.X")));
    const int tickHeight = band / 4;
    const int boxWidth = std::max(a, c);
    const int boxHeight = std::min(band - tickHeight, static_cast<int>(font.getHeight() * 1.5f));
    // Only the steps whose tick or label meets the area being painted.
    const juce::Rectangle<int> clip = g.getClipBounds();
    const double perStep = static_cast<double>(width) / maximum;
    const auto first = static_cast<long long>(std::max(0.0, std::floor((clip.getX() - boxWidth) / perStep)));
    const auto last = static_cast<long long>(std::ceil(static_cast<double>(clip.getRight()) / perStep));
    for (long long i = first; i <= last && static_cast<double>(i) < maximum; ++i)
    {
        const int level = StepLevel(mResolution, i);
        const int x = static_cast<int>(static_cast<double>(i) * width / maximum);
        const bool everyFourthBar = level == 0 && !mLabelLevels[0] && i % (4LL * mResolution) == 0;
        if (mLabelLevels[static_cast<std::size_t>(level)] || everyFourthBar)
        {
            g.setColour(mForegroundColour);
            g.drawText(MakeStepLabel(mResolution, i), x, tickHeight, boxWidth, boxHeight,
                       juce::Justification::centredLeft, false);
        }
        if (mTickLevels[static_cast<std::size_t>(level)])
        {
            g.setColour(mForegroundColour);
            if (band >= 4)
                g.fillRect(x, 0, 1, tickHeight);
            g.setColour(mForegroundColour.withAlpha(kSyncedGridAlpha[static_cast<std::size_t>(level)]));
            if (band < height)
                g.fillRect(x, band, 1, height - band);
        }
    }
}

SyncableTimeRuler::SyncableTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution,
                                     int length, IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom, resolution, length), IViewControlled(generator, ids, this),
      mIds(ids)
{
}

SyncableTimeRuler::~SyncableTimeRuler()
{
    ReleaseLifeToken();
    DisconnectAll();
}

void SyncableTimeRuler::UpdateViewFromModel(uint32_t paramId)
{
    if (mIds.empty() || paramId != mIds.front())
        return;
    IParameterController* controller = GetParamController(paramId);
    mSynced = controller != nullptr && controller->GetDiscreteIndex() != 0;
    repaint();
}

void SyncableTimeRuler::PaintContent(juce::Graphics& g)
{
    if (mSynced)
        PaintSynced(g);
    else
        TimeRuler::PaintContent(g);
}

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& name, int rulerHeight, float defaultZoom,
                                                     int length, IParameterControllerGenerator* generator,
                                                     uint32_t paramId)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom, 32, length),
      IViewControlled(generator, std::vector<uint32_t> {paramId}, this)
{
}

SyncedTimeRulerControlled::~SyncedTimeRulerControlled()
{
    ReleaseLifeToken();
    DisconnectAll();
}

void SyncedTimeRulerControlled::UpdateViewFromModel(uint32_t)
{
    IParameterController* controller = GetParamController(GetParamIdFromIdx(0));
    if (controller == nullptr)
        return;
    const int index = std::clamp(controller->GetDiscreteIndex(), 0, static_cast<int>(kResolutions.size()) - 1);
    mResolution = kResolutions[static_cast<std::size_t>(index)];
    SetMaximumZoom(32);
    SetMaximumTime(static_cast<double>(static_cast<long long>(mResolution) * mLength / 32));
    ComputeLabelLevels();
    ComputeTickLevels();
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
