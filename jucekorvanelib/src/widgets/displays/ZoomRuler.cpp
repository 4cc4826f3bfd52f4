#include "widgets/displays/ZoomRuler.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace ZoomNames = WidgetUnitNames::ZoomRuler;

std::string RulerLabel(double value)
{
    char text[64];
    if (std::fmod(value, 1.0) == 0.0)
        std::snprintf(text, sizeof(text), "%.f", value);
    else if (std::fmod(value, 0.25) == 0.0)
        std::snprintf(text, sizeof(text), "%.2f", value);
    else
        std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

RulerSteps ComputeRulerSteps(double pixelsPerUnit, double labelWidth)
{
    RulerSteps steps;
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit))
        return steps;
    // The smallest 1, 2 or 5 × 10^k (from 0.125 up) whose labels do not overlap.
    double major = 0.125;
    double minor = 0.0625;
    for (int k = -1; major * pixelsPerUnit < labelWidth && k < 300; ++k)
        for (const double mantissa : {1.0, 2.0, 5.0})
        {
            const double step = mantissa * std::pow(10.0, k);
            if (step <= major)
                continue;
            major = step;
            minor = step / (mantissa == 2.0 ? 4.0 : 5.0);
            if (major * pixelsPerUnit >= labelWidth)
                break;
        }
    steps.major = major;
    steps.minor = minor * pixelsPerUnit >= 4.0 ? minor : major;
    return steps;
}

void ZoomRuler::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kZoomRulerElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<ZoomRuler> ZoomRuler::Create(const Node& node, const std::string& name, SShared& shared)
{
    const Displays::NodeReader reader(node, shared);
    auto ruler = std::make_unique<ZoomRuler>(name);
    ruler->SetMaxValue(reader.Double(ZoomNames::kMaxValue, 10.0));
    ruler->SetMaxZoomFactor(reader.Double(ZoomNames::kMaxZoomFactor, 512.0, DBL_MAX));
    ruler->SetDisplayMouse(reader.Bool(ZoomNames::kDisplayMouse, false));
    return ruler;
}

ZoomRuler::ZoomRuler(const std::string& name) : SmartComponent(name)
{
    RegisterSignal(ZoomNames::kZoomChanged, e_void_double_double, &mZoomChangedSignal);
    RegisterSlot<void()>(ZoomNames::kResetZoom, e_void_void, [this] { ResetZoom(); });
    RegisterSlot<void(double, double)>(ZoomNames::kNewZoom, e_void_double_double,
                                       [this](double f, double s) { NewZoom(f, s); });
    RegisterSlot<void(double)>(ZoomNames::kSetMaxValue, e_void_double, [this](double v) { SetMaxValue(v); });
    RegisterSlot<void(int)>(ZoomNames::kSetMaxValueInt, e_void_int, [this](int v) { SetMaxValue(v); });
}

void ZoomRuler::SetMaxValue(double value)
{
    mMaxValue = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    repaint();
}

void ZoomRuler::EmitZoomChanged()
{
    mZoomChangedSignal(static_cast<double>(static_cast<float>(mEnd - mStart)), static_cast<double>(static_cast<float>(mStart)));
}

void ZoomRuler::ResetZoom()
{
    mStart = 0.0;
    mEnd = 1.0;
    EmitZoomChanged();
    repaint();
}

void ZoomRuler::NewZoom(double visible, double start)
{
    if (!std::isfinite(visible) || !std::isfinite(start))
        return;
    mStart = start;
    mEnd = start + visible;
    mAnchor = 0.0;
    repaint();
}

void ZoomRuler::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    ResetZoom();
}

void ZoomRuler::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    EmitZoomChanged();
    repaint();
}

void ZoomRuler::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    repaint();
}

void ZoomRuler::mouseDown(const juce::MouseEvent& event)
{
    const int width = std::max(1, getWidth());
    mAnchor = std::clamp(static_cast<double>(event.getPosition().x) / width, 0.0, 1.0);
    mLast = mPress = event.getPosition();
    if (!mDisplayMouse)
        event.source.enableUnboundedMouseMovement(true, false);
}

void ZoomRuler::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<int> position = event.getPosition();
    const int dx = mLast.x - position.x;
    const int dy = position.y - mLast.y;
    mLast = position;
    if (std::abs(dx) > std::abs(dy))
    {
        const double shift = std::clamp(dx * (mEnd - mStart) / std::max(1, getWidth()), -mStart, 1.0 - mEnd);
        mStart += shift;
        mEnd += shift;
    }
    else
    {
        const double k = dy * 0.01 + 1.0;
        if (k <= 0.0)
            return;
        const double v = mStart + (mEnd - mStart) * mAnchor;
        const double left = std::max(mAnchor * mMinimumWindow, (v - mStart) / k);
        const double right = std::max((1.0 - mAnchor) * mMinimumWindow, (mEnd - v) / k);
        mStart = v - left > 0.0 ? v - left : 0.0;
        mEnd = v + right < 1.0 ? v + right : 1.0;
    }
    EmitZoomChanged();
    repaint();
}

void ZoomRuler::mouseUp(const juce::MouseEvent& event)
{
    if (mDisplayMouse)
        return;
    juce::MouseInputSource source = event.source;
    source.enableUnboundedMouseMovement(false, false);
    source.setScreenPosition(localPointToGlobal(mPress).toFloat());
}

void ZoomRuler::mouseDoubleClick(const juce::MouseEvent&) { ResetZoom(); }

int ZoomRuler::LabelWidth() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(mMaxValue) + 0.25);
    return static_cast<int>(std::ceil(GetFont().getStringWidthFloat(text)));
}

std::vector<ZoomRuler::Tick> ZoomRuler::Ticks(int labelWidth) const
{
    std::vector<Tick> ticks;
    const double span = (mEnd - mStart) * mMaxValue;
    if (mMaxValue == 0.0f || !(span > 0.0) || getWidth() <= 0)
        return ticks;
    const double pixels = getWidth() / span;
    const RulerSteps steps = ComputeRulerSteps(pixels, labelWidth);
    const double a = mStart * mMaxValue;
    const double b = mEnd * mMaxValue;
    // Whole multiples of the minor step within [a, b]: at most the width's worth of ticks.
    const auto first = static_cast<long long>(std::ceil(a / steps.minor - 1e-9));
    const auto last = static_cast<long long>(std::floor(b / steps.minor + 1e-9));
    const long long perMajor = std::max(1LL, std::llround(steps.major / steps.minor));
    for (long long i = first; i <= last && ticks.size() <= static_cast<std::size_t>(getWidth()) + 1; ++i)
    {
        const double v = static_cast<double>(i) * steps.minor;
        const bool labelled = i % perMajor == 0;
        ticks.push_back({static_cast<int>((v - a) * pixels), labelled, labelled ? RulerLabel(v) : std::string()});
    }
    return ticks;
}

std::vector<std::string> ZoomRuler::LabelTexts() const
{
    std::vector<std::string> texts;
    for (const Tick& tick : Ticks(LabelWidth()))
        if (tick.labelled)
            texts.push_back(tick.text);
    return texts;
}

void ZoomRuler::PaintContent(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    if (mMaxValue == 0.0f || mEnd == mStart)
        return;
    g.setColour(mForegroundColour);
    const juce::Font font = GetFont();
    g.setFont(font);
    const int labelWidth = LabelWidth();
    const int height = getHeight();
    const int tick = height / 4;
    const int minor = static_cast<int>(tick * 0.6);
    const int boxHeight = std::min(height - tick, static_cast<int>(font.getHeight() * 1.5f));
    for (const Tick& t : Ticks(labelWidth))
    {
        const int h = t.labelled ? tick : minor;
        if (t.labelled)
            g.drawText(t.text, t.x - labelWidth / 2, tick, labelWidth, boxHeight, juce::Justification::centred, false);
        if (h > 0)
            g.fillRect(t.x, 0, 1, h);
    }
}

} // namespace Korvane::JuceKorvaneLib
