#pragma once
// The bars that show the progress of a long operation: "statusbar" (the toolkit's progress bar
// inside the component), "progressbar" (drawn by the component, with a percentage or a status
// text) and "circularstatusbar" (an arc), each also bound to parameters.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <atomic>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// A progress value that another thread may write while a bar shows it. Values outside 0 … 1 are
/// indeterminate.
using SharedProgress = std::shared_ptr<std::atomic<double>>;

/// The base of the bars. "SetProgress" (double) sets the bar's own progress and shows it with its
/// percentage. Timer 0 hides the bar (Stop); timer 1 polls a progress that changes by itself.
/// Message thread only.
class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    static constexpr int kHideTimer = 0;
    static constexpr int kPollTimer = 1;
    static constexpr int kPollPeriodMs = 100;

    explicit IStatusBar(const std::string& name);
    ~IStatusBar() override;

    /// Shows the bar's own progress (mOwnProgress), with its percentage or `text`.
    virtual void Start(bool showPercentage, const std::string& text);
    /// Shows a progress that its owner updates from any thread; the bar keeps the value alive and
    /// reads it every 100 ms. Null shows the own progress.
    virtual void Start(const SharedProgress& source, bool showPercentage, const std::string& text);
    /// Stops showing progress.
    virtual void Stop();
    virtual bool IsRunning() const { return false; }
    void timerCallback(int timerId) override;

    /// The progress shown now (the outside source's value, else the own progress).
    double ReadProgress() const;
    /// The text of a progress: "<percent>%" (nearest whole percent, halfway away from zero) for a
    /// value within 0 … 1, else nothing; with `prefix`, "<prefix>: " first.
    static std::string ProgressText(double value, bool showPercentage, const std::string& prefix);

    void UpdateAfterChildrenLoading() override {}
    void PaintContent(juce::Graphics& g) override;

    /// Progress, 0 to 1 (other values: indeterminate).
    double mOwnProgress = 0.0;
    std::string mStatusText;

protected:
    SharedProgress mSource;
    bool mShowPercentage = false;
};

/// "statusbar": the toolkit's progress bar in the component while running.
class StatusBar : public IStatusBar
{
public:
    using IStatusBar::IStatusBar;
    using IStatusBar::Start;
    ~StatusBar() override;
    void Start(const SharedProgress& source, bool showPercentage, const std::string& text) override;
    void Stop() override;
    bool IsRunning() const override { return mProgressBar != nullptr; }
    void timerCallback(int timerId) override;
    juce::ProgressBar* GetToolkitBar() const { return mProgressBar.get(); }

private:
    /// The value the toolkit bar watches (it reads it on its own timer).
    double mShown = 0.0;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
};

/// The bars that draw themselves and poll their progress while it changes by itself or is
/// indeterminate.
class IPollingStatusBar : public IStatusBar
{
public:
    using IStatusBar::IStatusBar;
    using IStatusBar::Start;
    void Start(const SharedProgress& source, bool showPercentage, const std::string& text) override;
    void Stop() override;
    bool IsRunning() const override { return mActive; }
    void timerCallback(int timerId) override;
    void visibilityChanged() override;
    bool IsPolling() const { return isTimerRunning(kPollTimer); }

    /// "concatenate-percent-and-status": the status text, ": " and the percentage.
    bool mConcatenate = false;

protected:
    void UpdateText(double value, const std::string& text);
    bool NeedsPolling(double value) const;

    double mLastValue = 0.0;
    bool mActive = false;
};

/// "progressbar": a bar filled from the left, or a block sweeping every 2 s while the progress
/// is indeterminate; its text on top.
class ProgressBar : public IPollingStatusBar
{
public:
    explicit ProgressBar(const std::string& name) : IPollingStatusBar(name) {}

    /// "statusbar", "progressbar" and "circularstatusbar" with their parameter-bound forms.
    static void Register();

    double GetMaximum() const { return 100.0; }
    double GetMinimum() const { return 0.0; }
    /// The filled span [from, to) of a bar `width` wide for a value; indeterminate values sweep
    /// with the time in microseconds.
    static juce::Range<float> FilledSpan(double value, float width, int64_t microseconds);
    void PaintContent(juce::Graphics& g) override;

    /// "full-hide": nothing at all is painted while stopped.
    bool mFullHide = false;
};

/// "circularstatusbar": an arc from 12 o'clock, clockwise through the progress.
class CircularStatusBar : public IPollingStatusBar
{
public:
    CircularStatusBar(const std::string& name, float radius, float thickness)
        : IPollingStatusBar(name), mRadius(radius), mThickness(thickness)
    {
    }
    void PaintContent(juce::Graphics& g) override;

    float mRadius;
    float mThickness;
};

/// A bar driven by parameters: the first (a number) is the progress, a second of exactly two (a
/// text) the status. A running operation shows its percentage; at its end (1) the status text, if
/// any, and "time-to-hide" ms later the bar stops. A hidden bar only stores the values.
template <typename Bar>
class StatusBarControlled : public Bar, public DeclarativeUI::IViewControlled
{
public:
    template <typename... BarArguments>
    StatusBarControlled(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                        const std::string& name, BarArguments&&... arguments)
        : Bar(name, std::forward<BarArguments>(arguments)...), IViewControlled(generator, ids, this)
    {
        mProgressParamId = ids.empty() ? kNoParam : ids.front();
        mStatusParamId = ids.size() == 2 ? ids[1] : kNoParam;
    }

    void UpdateViewFromModel(uint32_t paramId) override
    {
        if (paramId == mProgressParamId)
        {
            if (auto* controller = GetParamControllerAt(GetParamIdxFromId(paramId)))
                this->mOwnProgress = controller->GetValue();
        }
        else if (paramId == mStatusParamId)
        {
            if (auto* controller = GetParamControllerAt(GetParamIdxFromId(paramId)))
                this->mStatusText = controller->GetDataAsString();
        }
        if (!this->isVisible())
            return;
        const double value = this->mOwnProgress;
        const std::string text = this->mStatusText;
        auto hideLater = [this] {
            if (!this->isTimerRunning(IStatusBar::kHideTimer))
            {
                this->repaint();
                this->startTimer(IStatusBar::kHideTimer, mTimeToHideMs);
            }
        };
        if (value > 0.0 && value < 1.0)
            this->Start(true, text);
        else if (!text.empty())
        {
            this->Start(false, text);
            if (value >= 1.0)
                hideLater();
        }
        else
            hideLater();
        this->repaint();
    }

    uint32_t mProgressParamId = kNoParam;
    uint32_t mStatusParamId = kNoParam;
    int mTimeToHideMs = 1000;
};

} // namespace Korvane::JuceKorvaneLib
