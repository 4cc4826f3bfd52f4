#pragma once
// The progress display of a long hardware operation: the layout's message display above its
// progress bar, opened while the operation runs and closed at its end.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Korvane::JuceKorvaneLib
{
class ProgressBar;
}

namespace Korvane::QuartonyxEditor
{
/// "modalprogressbar": its first child shows the message, its second (a "progressbar") the
/// progress. The memory librarian's transfers report through it. Message thread only (the
/// transfers' threads call SetProgress holding the message-manager lock).
class ModalProgressBar : public JuceKorvaneLib::DeclarativeUI::SmartComponent
{
public:
    explicit ModalProgressBar(const std::string& name = "ModalProgressBar");
    ~ModalProgressBar() override = default;

    /// Opens (or closes) the display with `text` and the bar at `value` (clamped to 0 … 1, NaN as
    /// 0). Before its children are bound only the text and value are kept.
    virtual void SetProgress(bool visible, const std::string& text, float value);

    /// The message shown (also before the children are bound).
    std::string GetText() const override { return mMessageText; }
    double GetValue() const { return mValue; }
    JuceKorvaneLib::DeclarativeUI::SmartComponent* GetMessageDisplay() const { return mMessageDisplay; }
    JuceKorvaneLib::ProgressBar* GetProgressBar() const { return mProgressBar; }

    /// Binds the two children. Throws CException "HwCalibrator requires its first component to be
    /// the message display." without a child, "HwCalibrator requires its second component to be
    /// the progress bar." when the second is missing or no progress bar.
    void UpdateAfterChildrenLoading() override;

private:
    JuceKorvaneLib::DeclarativeUI::SmartComponent* mMessageDisplay = nullptr;
    JuceKorvaneLib::ProgressBar* mProgressBar = nullptr;
    std::string mMessageText;
    double mValue = 0.0;
};
} // namespace Korvane::QuartonyxEditor
