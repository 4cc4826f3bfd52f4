#pragma once
// The progress bar drawn by the component itself ("progressbar"), on the status-bar base.

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The base of the bars that show the progress of a long operation: the progress value that
/// code writes and the status text. Message thread only.
class IStatusBar : public DeclarativeUI::SmartComponent
{
public:
    explicit IStatusBar(const std::string& name) : SmartComponent(name) {}

    void UpdateAfterChildrenLoading() override {}

    /// Progress, 0 to 1 (other values: indeterminate).
    double mOwnProgress = 0.0;
    std::string mStatusText;
};

/// A bar that fills its width in proportion to the progress. Its range is 0 to 100 (percent);
/// it starts stopped, at 0. Message thread only.
class ProgressBar : public IStatusBar
{
public:
    explicit ProgressBar(const std::string& name) : IStatusBar(name) {}

    double GetMaximum() const { return mMaximum; }
    double GetMinimum() const { return mMinimum; }
    bool IsRunning() const { return mActive; }

private:
    double mMaximum = 100.0;
    double mMinimum = 0.0;
    bool mActive = false;
};

} // namespace Korvane::JuceKorvaneLib
