#include "widgets/displays/Histogram.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace HistogramNames = EnvelopeWidgetNames::Histogram;

namespace
{
/// The text of a node attribute as written (no style, no constants), or null.
const char* RawText(const rapidxml::xml_node<char>& node, std::string_view name)
{
    const auto* attribute = node.first_attribute(name.data(), name.size());
    return attribute != nullptr ? attribute->value() : nullptr;
}

/// "signed" and "feedback-mode" are on only when their text reads as the integer 1.
bool ReadsOne(const char* text)
{
    return text != nullptr && std::atoi(text) == 1;
}

float Wrap(float value)
{
    const float wrapped = std::fmod(value, 1.0f);
    return wrapped < 0.0f ? wrapped + 1.0f : wrapped;
}
} // namespace

void Histogram::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kHistogramElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<Histogram> Histogram::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = params.ids;
    if (ids.empty() && params.id != SParameterAttribute::kNoParameter)
        ids.push_back(params.id);
    float shift = 0.0f;
    if (const char* text = RawText(node, HistogramNames::kShift))
    {
        char* end = nullptr;
        shift = std::strtof(text, &end);
        if (end == text || !std::isfinite(shift))
            KORVANE_THROW("Histogram " + name + ": " + std::string(HistogramNames::kShift) + " is not a number: " + text);
    }
    const char* barsText = RawText(node, HistogramNames::kBarsCount);
    const int bars = barsText != nullptr ? std::atoi(barsText) : 16;
    if (bars < 1 || static_cast<std::size_t>(bars) != ids.size())
        KORVANE_THROW("Histogram: The number of bars is different from the number of parameters");
    auto histogram = std::make_unique<Histogram>(name, shared.mGenerator, ids, bars, ReadsOne(RawText(node, HistogramNames::kSigned)),
                                                 shift, ReadsOne(RawText(node, HistogramNames::kFeedbackMode)));
    if (const char* title = RawText(node, HistogramNames::kTooltipText))
        histogram->SetTooltipTitle(title);
    return histogram;
}

Histogram::Histogram(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                     int barCount, bool isSigned, float shift, bool feedbackMode)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mBarCount(barCount),
      mSigned(isSigned), mShift(shift), mFeedbackMode(feedbackMode), mBase(isSigned ? 0.5f : 0.0f),
      mValues(static_cast<std::size_t>(barCount), mBase), mSnapshot(mValues), mLocked(mValues.size(), false),
      mTarget(mValues), mGesture(*this, *this)
{
    SetRestriction(0);
    RegisterSignal(HistogramNames::kAnimationTriggered, e_void_void, &mAnimationTriggered);
    RegisterSlot<void(int)>(HistogramNames::kSwitchTool, e_void_int, [this](int tool) { mTool = tool; });
    RegisterSlot<void(int)>(HistogramNames::kSwitchRestriction, e_void_int, [this](int kind) { SetRestriction(kind); });
    const auto recipe = [this](std::string_view slot, std::function<float(int)> value) {
        RegisterSlot<void()>(slot, e_void_void, [this, value] {
            for (int i = 0; i < mBarCount; ++i)
                mValues[static_cast<std::size_t>(i)] = value(i + 1);
            WriteAll();
        });
    };
    recipe(HistogramNames::kReset, [](int) { return 0.0f; });
    RegisterSlot<void()>(HistogramNames::kAnimate, e_void_void, [this] { Animate(); });
    recipe(HistogramNames::kSineHarmonics, [](int h) { return h == 1 ? 1.0f : 0.0f; });
    recipe(HistogramNames::kSawtoothHarmonics, [](int h) { return 1.0f / static_cast<float>(h); });
    recipe(HistogramNames::kTriangleHarmonics, [](int h) { return h % 2 == 1 ? 1.0f / static_cast<float>(h * h) : 0.0f; });
    recipe(HistogramNames::kSquareHarmonics, [](int h) { return h % 2 == 1 ? 1.0f / static_cast<float>(h) : 0.0f; });
    recipe(HistogramNames::kTrianglePhases, [](int h) { return h % 4 == 3 ? 0.5f : 0.0f; });
}

Histogram::~Histogram()
{
    stopTimer();
    ReleaseLifeToken();
    DisconnectAll();
}

void Histogram::WriteAll()
{
    mGesture.Begin(mIds);
    for (int i = 0; i < mBarCount; ++i)
        SetParamValue(mIds[static_cast<std::size_t>(i)], true, std::clamp(mValues[static_cast<std::size_t>(i)], 0.0f, 1.0f));
    mGesture.End();
    repaint();
}

void Histogram::SetRestriction(int kind)
{
    mRestriction = kind;
    for (int i = 0; i < mBarCount; ++i)
    {
        int h = i + 1;
        bool locked = false;
        switch (kind)
        {
        case 1:
            locked = h % 2 == 0;
            break;
        case 2:
            locked = h % 2 == 1;
            break;
        case 3:
            while (h > 1 && h % 2 == 0)
                h /= 2;
            locked = h != 1;
            break;
        case 4:
            while (h > 3 && h % 2 == 0)
                h /= 2;
            locked = h != 3;
            break;
        default:
            break;
        }
        mLocked[static_cast<std::size_t>(i)] = locked;
    }
    repaint();
}

void Histogram::SetBarValue(int bar, float level)
{
    if (bar < 0 || bar >= mBarCount || mLocked[static_cast<std::size_t>(bar)])
        return;
    const auto i = static_cast<std::size_t>(bar);
    IParameterController* controller = GetParamController(mIds[i]);
    float written = 0.0f;
    bool notify = false;
    if (controller->IsDiscrete())
    {
        // The inverse of the read rule: the item shown at the level, a value within 0 … 1.
        const int c = controller->GetNbDiscreteValues();
        const int e = c < 1 ? 0 : std::clamp(static_cast<int>(static_cast<float>(c) * level), 0, c - 1);
        const int q = c < 1 ? 0 : (e + c / 2) % c;
        written = c > 1 ? static_cast<float>(q) / static_cast<float>(c - 1) : 0.0f;
        notify = true;
    }
    else
        written = mShift != 0.0f ? Wrap(mShift + level) : level;
    written = std::clamp(written, 0.0f, 1.0f);
    SetParamValue(mIds[i], notify, written);
    if (mShift != 0.0f)
    {
        const float shown = Wrap(mShift + written);
        mValues[i] = shown == 0.0f && mValues[i] > mBase ? 1.0f : shown;
    }
    else
        mValues[i] = written;
}

void Histogram::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = std::find(mIds.begin(), mIds.end(), paramId);
    if (it == mIds.end())
        return;
    const auto i = static_cast<std::size_t>(it - mIds.begin());
    IParameterController* controller = GetParamController(paramId);
    float a = controller->GetValue();
    if (mShift != 0.0f)
    {
        if (controller->IsDiscrete())
        {
            const int c = controller->GetNbDiscreteValues();
            const int e = c < 1 ? 0 : std::clamp(static_cast<int>(a * static_cast<float>(c)), 0, c - 1);
            a = c > 1 ? static_cast<float>((e + c / 2) % c) / static_cast<float>(c - 1) : 0.0f;
        }
        else
        {
            a = Wrap(mShift + a);
            if (a == 0.0f && mValues[i] > mBase)
                a = 1.0f;
        }
    }
    if (isTimerRunning())
    {
        mTarget[i] = a;
        mAnimationStep = 0;
    }
    else
        mValues[i] = a;
    repaint();
}

int Histogram::BarAt(float x) const
{
    const int width = getWidth();
    if (width <= 0)
        return 0;
    const int clamped = static_cast<int>(std::clamp(x, 0.0f, static_cast<float>(width)));
    return std::min(mBarCount * clamped / width, mBarCount - 1);
}

float Histogram::LevelAt(float y) const
{
    const float height = static_cast<float>(getHeight());
    if (height <= 0.0f)
        return 0.0f;
    return std::min(1.0f, (height - std::clamp(y, 0.0f, height)) / height);
}

void Histogram::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    UpdateTooltip(event.position.x);
}

void Histogram::mouseDown(const juce::MouseEvent& event)
{
    mPressed = true;
    mScaling = false;
    mPressBar = BarAt(event.position.x);
    mPressLevel = LevelAt(event.position.y);
    mGesture.Begin(mIds);
    EditAt(event.position.x, event.position.y, event.mods);
}

void Histogram::mouseDrag(const juce::MouseEvent& event)
{
    mDragged = true;
    if (mPressed && mGesture.IsOpen())
        EditAt(event.position.x, event.position.y, event.mods);
}

void Histogram::mouseUp(const juce::MouseEvent&)
{
    mPressed = mDragged = false;
    mPressBar = mCurrentBar = -1;
    mGesture.End();
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& event)
{
    const auto i = static_cast<std::size_t>(BarAt(event.position.x));
    Displays::EditGesture reset(*this, *this);
    reset.Begin({mIds[i]});
    SetParamValue(mIds[i], true, std::clamp(GetParamController(mIds[i])->GetDefaultValue(), 0.0f, 1.0f));
}

void Histogram::EditAt(float x, float y, const juce::ModifierKeys& modifiers)
{
    int tool = mTool;
    if (tool == 4)
        tool = modifiers.isCtrlDown() || modifiers.isRightButtonDown() ? 2
               : modifiers.isShiftDown()                               ? 1
               : modifiers.isAltDown()                                 ? 3
                                                                       : 0;
    mCurrentBar = BarAt(x);
    mCurrentLevel = LevelAt(y);
    UpdateTooltip(x);
    const bool pressFirst = mPressBar <= mCurrentBar;
    const int from = pressFirst ? mPressBar : mCurrentBar;
    const int to = pressFirst ? mCurrentBar : mPressBar;
    const float fromLevel = pressFirst ? mPressLevel : mCurrentLevel;
    const float toLevel = pressFirst ? mCurrentLevel : mPressLevel;
    switch (tool)
    {
    case 0:
        SetBarValue(mCurrentBar, mCurrentLevel);
        break;
    case 1:
    {
        const int length = to - from;
        for (int k = 0; k <= length; ++k)
            SetBarValue(from + k, length == 0 ? fromLevel
                                              : fromLevel + static_cast<float>(k) * (toLevel - fromLevel) / static_cast<float>(length));
        break;
    }
    case 2:
        for (int bar = from; bar <= to; ++bar)
            SetBarValue(bar, mBase);
        break;
    case 3:
        if (mDragged && mScaling)
        {
            const float height = std::max(1.0f, static_cast<float>(getHeight()));
            const float factor = 1.0f + (mLastDragY - y) / height;
            for (int bar = 0; bar < mBarCount; ++bar)
            {
                float& snapshot = mSnapshot[static_cast<std::size_t>(bar)];
                if (snapshot == mBase)
                    continue;
                snapshot *= factor;
                SetBarValue(bar, std::clamp(snapshot, 0.0f, 1.0f));
            }
        }
        else
        {
            mSnapshot = mValues;
            mScaling = true;
        }
        mLastDragY = y;
        break;
    default:
        break;
    }
    repaint();
}

void Histogram::Animate()
{
    if (isTimerRunning())
        return;
    mTarget = mValues;
    std::fill(mValues.begin(), mValues.end(), mBase);
    mAnimationStep = 0;
    startTimer(50);
    mAnimationTriggered();
    repaint();
}

void Histogram::timerCallback()
{
    const float t = 0.1f * static_cast<float>(mAnimationStep);
    const float e = t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool reached = true;
    for (std::size_t i = 0; i < mValues.size(); ++i)
    {
        const float c = mTarget[i];
        float& value = mValues[i];
        if (!mSigned || c >= 0.5f)
            value = std::min(c * e + mBase, c);
        else
            value = std::max(mBase + (c - 1.0f) * e, c);
        reached = reached && value == c;
    }
    if (reached)
    {
        mValues = mTarget;
        stopTimer();
    }
    ++mAnimationStep;
    repaint();
}

void Histogram::UpdateTooltip(float x)
{
    const int bar = BarAt(x);
    IParameterController* controller = GetParamController(mIds[static_cast<std::size_t>(bar)]);
    std::string value;
    const std::vector<std::string> items = controller->GetItemList();
    const int index = controller->GetDiscreteIndex();
    if (controller->IsDiscrete() && index >= 0 && static_cast<std::size_t>(index) < items.size())
        value = items[static_cast<std::size_t>(index)];
    else
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(mValues[static_cast<std::size_t>(bar)]));
        value = text;
    }
    mTooltip = (std::string(HistogramNames::kHarmonicPrefix) + std::to_string(bar + 1) + " "
               + (mTooltipTitle.empty() ? std::string(HistogramNames::kDefaultTitle) : mTooltipTitle) + ": " + value);
}

void Histogram::PaintContent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll(mBackgroundColour);
    if (mBarCount <= 0 || width <= 0)
        return;
    const float w = static_cast<float>(width) / static_cast<float>(mBarCount);
    const int drawn = static_cast<int>(w - 2.0f);
    for (int i = 0; i < mBarCount; ++i)
    {
        const int x = static_cast<int>(std::lround(static_cast<float>(i) * w)) + 1;
        const float v = mValues[static_cast<std::size_t>(i)];
        int top = 0;
        int barHeight = 0;
        bool upward = true;
        if (!mSigned)
        {
            top = std::max(0, static_cast<int>(static_cast<float>(height) * (1.0f - v)));
            barHeight = height - top;
        }
        else if (v >= 0.5f)
        {
            const int reach = static_cast<int>(static_cast<float>(height) * (1.0f - v));
            top = reach + 1;
            barHeight = height / 2 - reach;
        }
        else
        {
            top = height / 2;
            barHeight = static_cast<int>(static_cast<float>(height) * (0.5f - v));
            upward = false;
        }
        if (!mFeedbackMode)
        {
            g.setColour(mForegroundColour.withAlpha(static_cast<juce::uint8>(0x1A)));
            g.fillRect(x, 0, drawn, height);
        }
        if (barHeight == 0)
            continue;
        g.setColour(mLocked[static_cast<std::size_t>(i)] ? mForegroundColour.withAlpha(static_cast<juce::uint8>(0x80))
                                                         : mForegroundColour);
        if (!mFeedbackMode)
            g.fillRect(x, top, drawn, barHeight);
        else if (upward)
            g.fillRect(x, top - 4, drawn, 4);
        else
            g.fillRect(x, top + barHeight, drawn, 4);
    }
    if (!mFeedbackMode)
    {
        g.setColour(mForegroundColour);
        const float line = mBase == 0.5f ? std::trunc(0.5f * static_cast<float>(height)) : static_cast<float>(height - 1);
        g.fillRect(juce::Rectangle<float>(0.0f, line, static_cast<float>(width), 1.0f));
    }
}

} // namespace Korvane::JuceKorvaneLib
