#pragma once
// The progress display of a long hardware operation: a message above a progress bar, opened
// while the operation runs and closed at its end.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Korvane::QuartonyxEditor
{
/// A message display and a progress bar, built by the layout of the memory view. Message thread
/// only.
class ModalProgressBar : public JuceKorvaneLib::DeclarativeUI::SmartComponent
{
public:
    explicit ModalProgressBar(const std::string& name = "ModalProgressBar");
    ~ModalProgressBar() override = default;

    /// Shows (or hides) the display with `text` and the bar at `value` (0 to 1).
    virtual void SetProgress(bool visible, const std::string& text, float value);

    std::string GetText() const { return mMessage.getText().toStdString(); }
    double GetValue() const { return mValue; }

    void resized() override;

private:
    juce::Label mMessage;
    double mValue = 0.0;
    juce::ProgressBar mBar {mValue};
};
} // namespace Korvane::QuartonyxEditor
