#include "widgets/indicators/ProgressBar.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
bool IsDeterminate(double value) { return value >= 0.0 && value <= 1.0; }
} // namespace

// ----- IStatusBar -----

IStatusBar::IStatusBar(const std::string& name) : SmartComponent(name)
{
    RegisterSlot<void(double)>("SetProgress", e_void_double, [this](double value) {
        mOwnProgress = value;
        Start(true, {});
    });
}

IStatusBar::~IStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
}

void IStatusBar::Start(bool showPercentage, const std::string& text) { Start(nullptr, showPercentage, text); }

void IStatusBar::Start(const SharedProgress& source, bool showPercentage, const std::string&)
{
    mSource = source;
    mShowPercentage = showPercentage;
}

void IStatusBar::Stop() { stopTimer(kHideTimer); }

void IStatusBar::timerCallback(int timerId)
{
    if (timerId == kHideTimer)
        Stop();
}

double IStatusBar::ReadProgress() const { return mSource != nullptr ? mSource->load() : mOwnProgress; }

std::string IStatusBar::ProgressText(double value, bool showPercentage, const std::string& prefix)
{
    if (!showPercentage)
        return prefix;
    std::string text = prefix.empty() ? std::string() : prefix + ": ";
    if (IsDeterminate(value))
        text += std::to_string(static_cast<int>(std::round(value * 100.0))) + "%";
    return text;
}

void IStatusBar::PaintContent(juce::Graphics& g) { FillBackground(g, false, false, juce::Colour(kUnsetColour), false); }

// ----- StatusBar -----

StatusBar::~StatusBar()
{
    if (mProgressBar != nullptr)
        removeChildComponent(mProgressBar.get());
}

void StatusBar::Start(const SharedProgress& source, bool showPercentage, const std::string& text)
{
    if (mProgressBar != nullptr)
        Stop();
    IStatusBar::Start(source, showPercentage, text);
    mShown = ReadProgress();
    // The toolkit bar watches a double of this bar: the own progress, or the copy of an outside
    // progress that the poll timer refreshes on this thread.
    mProgressBar = std::make_unique<juce::ProgressBar>(source != nullptr ? mShown : mOwnProgress);
    if (mForegroundColour.getARGB() != kUnsetColour)
        mProgressBar->setColour(juce::ProgressBar::foregroundColourId, mForegroundColour);
    if (!showPercentage)
        mProgressBar->setTextToDisplay(juce::String::fromUTF8(text.c_str()));
    mProgressBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    mProgressBar->setVisible(true);
    addChildComponent(mProgressBar.get(), -1);
    if (source != nullptr)
        startTimer(kPollTimer, kPollPeriodMs);
}

void StatusBar::Stop()
{
    IStatusBar::Stop();
    stopTimer(kPollTimer);
    if (mProgressBar != nullptr)
    {
        removeChildComponent(mProgressBar.get());
        mProgressBar.reset();
    }
    mSource.reset();
}

void StatusBar::timerCallback(int timerId)
{
    if (timerId == kPollTimer)
        mShown = ReadProgress();
    else
        IStatusBar::timerCallback(timerId);
}

// ----- IPollingStatusBar -----

bool IPollingStatusBar::NeedsPolling(double value) const { return mSource != nullptr || !IsDeterminate(value); }

void IPollingStatusBar::UpdateText(double value, const std::string& text)
{
    const bool prefix = mShowPercentage ? (mConcatenate && !text.empty()) : true;
    SetText(ProgressText(value, mShowPercentage, prefix ? text : std::string()));
}

void IPollingStatusBar::Start(const SharedProgress& source, bool showPercentage, const std::string& text)
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
    IStatusBar::Start(source, showPercentage, text);
    mActive = true;
    mLastValue = ReadProgress();
    UpdateText(mLastValue, text);
    if (isVisible() && NeedsPolling(mLastValue))
        startTimer(kPollTimer, kPollPeriodMs);
    repaint();
}

void IPollingStatusBar::Stop()
{
    IStatusBar::Stop();
    mActive = false;
    mOwnProgress = 0.0;
    stopTimer(kPollTimer);
    mSource.reset();
    repaint();
}

void IPollingStatusBar::timerCallback(int timerId)
{
    if (timerId != kPollTimer)
    {
        IStatusBar::timerCallback(timerId);
        return;
    }
    const double value = ReadProgress();
    if (value != mLastValue)
    {
        mLastValue = value;
        if (mShowPercentage && IsDeterminate(value))
            UpdateText(value, mStatusText);
        repaint();
    }
    else if (!IsDeterminate(value))
        repaint();
}

void IPollingStatusBar::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isVisible() && mActive)
        startTimer(kPollTimer, kPollPeriodMs);
    else
        stopTimer(kPollTimer);
}

// ----- ProgressBar -----

juce::Range<float> ProgressBar::FilledSpan(double value, float width, int64_t microseconds)
{
    if (IsDeterminate(value))
        return {0.0f, std::min(static_cast<float>(value) * width, width)};
    const float cycle = static_cast<float>((microseconds % 2000000) / 1000) * 0.0007f;
    return {std::max(0.0f, (cycle - 0.4f) * width), std::min(cycle * width, width)};
}

void ProgressBar::PaintContent(juce::Graphics& g)
{
    if (mFullHide && !mActive)
        return;
    IStatusBar::PaintContent(g);
    if (!mActive)
        return;
    const float w = static_cast<float>(getWidth());
    const auto span = FilledSpan(ReadProgress(), w, juce::Time::getHighResolutionTicks() * 1000000 /
                                                        std::max<int64_t>(1, juce::Time::getHighResolutionTicksPerSecond()));
    juce::Graphics::ScopedSaveState state(g);
    if (const float radius = GetAbsoluteRadius(); radius > 0.0f)
    {
        juce::Path outline;
        outline.addRoundedRectangle(getLocalBounds().toFloat(), radius);
        g.reduceClipRegion(outline);
    }
    g.setColour(mForegroundColour);
    g.fillRect(juce::Rectangle<float>(span.getStart(), 0.0f, span.getLength(), static_cast<float>(getHeight())));
    DrawText(g, false);
}

// ----- CircularStatusBar -----

void CircularStatusBar::PaintContent(juce::Graphics& g)
{
    IStatusBar::PaintContent(g);
    if (!mActive)
        return;
    const double value = ReadProgress();
    if (!IsDeterminate(value))
    {
        DrawText(g, false);
        return;
    }
    const float zoom = GetZoomFactor();
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float radius = mRadius * zoom;
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, 0.0f,
                      static_cast<float>(value) * juce::MathConstants<float>::twoPi, true);
    g.setColour(mForegroundColour);
    g.strokePath(arc, juce::PathStrokeType(mThickness * zoom, juce::PathStrokeType::mitered,
                                           juce::PathStrokeType::butt));
}

// ----- Creation -----

namespace
{
/// The parameter-bound form when the element names parameters, else the plain one; the
/// parameter kinds are checked (a number first, a text second of two).
template <typename Bar, typename... Arguments>
std::unique_ptr<SmartComponent> CreateStatusBar(ComponentCreation& c, Arguments... arguments)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(c.node, c.title, c.shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        ids.push_back(parameters.id);
    if (ids.empty())
        return std::make_unique<Bar>(c.title, arguments...);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(c.node, c.shared);
    auto bar = std::make_unique<StatusBarControlled<Bar>>(c.shared.mGenerator, ids, c.title, arguments...);
    bar->mTimeToHideMs = XMLUtils::ReadIntAttribute("time-to-hide", &c.node, style, 1000, c.shared.mNumericConstants,
                                                    INT_MAX);
    bar->InitFromNode(&c.node, c.title, c.shared, parameters, false);
    auto* progress = bar->GetParamControllerAt(0);
    if (progress != nullptr && progress->GetDataSize() > 0)
        KORVANE_THROW("StatusBar first param should be a float (Progress)");
    if (ids.size() == 2)
        if (auto* status = bar->GetParamControllerAt(1); status != nullptr && status->GetDataSize() == 0)
            KORVANE_THROW("StatusBar second param should be a text (Status)");
    bar->RegisterForParamTooltip(bar.get(), static_cast<ParamTooltipManager*>(c.shared.mParamTooltipManager),
                                 parameters);
    return bar;
}

bool ReadNodeBool(const rapidxml::xml_node<char>& node, const char* name, const SShared& shared)
{
    const auto* attribute = node.first_attribute(name);
    return attribute != nullptr && XmlTools::GetBoolAttribute(attribute, XMLUtils::NodeName(node), shared.mNumericConstants);
}
} // namespace

void ProgressBar::Register()
{
    ComponentFactory::AddComponent("statusbar", [](ComponentCreation& c) { return CreateStatusBar<StatusBar>(c); });
    ComponentFactory::AddComponent("progressbar", [](ComponentCreation& c) {
        auto bar = CreateStatusBar<ProgressBar>(c);
        auto& progress = dynamic_cast<ProgressBar&>(*bar);
        progress.mFullHide = ReadNodeBool(c.node, "full-hide", c.shared);
        progress.mConcatenate = ReadNodeBool(c.node, "concatenate-percent-and-status", c.shared);
        return bar;
    });
    ComponentFactory::AddComponent("circularstatusbar", [](ComponentCreation& c) {
        const auto* style = UIBuilderUtils::GetPredefinedStyleOf(c.node, c.shared);
        const float radius = XMLUtils::ReadRequiredFloatAttribute("radius", &c.node, style, c.shared.mNumericConstants,
                                                                  FLT_MAX, c.title);
        const float thickness = XMLUtils::ReadRequiredFloatAttribute("thickness", &c.node, style,
                                                                     c.shared.mNumericConstants, FLT_MAX, c.title);
        return CreateStatusBar<CircularStatusBar>(c, radius, thickness);
    });
}
} // namespace Korvane::JuceKorvaneLib
