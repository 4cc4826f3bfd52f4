#pragma once
// The log console of the GUI: shows every line the process-wide logger writes.

#include "DeclarativeUI/SmartComponent.h"

#include <CLog.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <mutex>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A read-only text view fed by the logger. Lines may arrive on any thread: they are queued and
/// shown on the message thread. The view is the logger's additional output only while it lives:
/// its destructor removes itself from the logger when it is still the installed sink.
class LoggerOutputView : public DeclarativeUI::SmartComponent, public CLog::Output, private juce::AsyncUpdater
{
public:
    /// Lines kept in the view; older ones are dropped first.
    static constexpr std::size_t kMaxLines = 2000;

    explicit LoggerOutputView(const std::string& title);
    ~LoggerOutputView() override;

    /// Makes this view the logger's additional output, replacing the sink installed before.
    void InstallAsLoggerOutput();

    /// Any thread: queues one logged line.
    void WriteLine(const std::string& line) override;

    /// Message thread: the text shown, the newest line last.
    juce::String GetShownText() const { return mText.getText(); }
    /// Message thread: shows the lines queued so far without waiting for the asynchronous update.
    void FlushPendingLines();

    void resized() override;

private:
    void handleAsyncUpdate() override;

    juce::TextEditor mText;
    std::deque<std::string> mLines;
    std::mutex mPendingMutex;
    std::string mPending;
};

} // namespace Korvane::JuceKorvaneLib
