#pragma once
// The log console of the GUI: shows every line the process-wide logger writes.

#include "DeclarativeUI/SmartComponent.h"

#include <CLog.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A read-only code view fed by the logger, each line coloured by the log level it names. Lines
/// may arrive on any thread: they are queued under a small lock and shown on the message thread
/// (a logging thread never waits for the GUI), and the view keeps the newest kMaxLines lines.
/// The view is the logger's additional output only while it lives: its destructor removes
/// itself from the logger when it is still the installed sink.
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

    /// The level a line shows with: the last of the level names "debug", "info", "notice",
    /// "warning", "error", "except", "assert" (in this order) found in it, else `previous`.
    static int LineLevel(const juce::String& line, int previous);
    /// The colour of a level (0 debug ... 6 assert).
    static juce::Colour LevelColour(int level);

    /// Message thread: the text shown, the newest line last.
    juce::String GetShownText() const;
    /// Message thread: the colour line `index` is shown in (the level of the lines up to it).
    juce::Colour GetLineColour(int index) const;
    /// Message thread: shows the lines queued so far without waiting for the asynchronous update.
    void FlushPendingLines();

    void resized() override;

private:
    void handleAsyncUpdate() override;

    /// The code document, its tokeniser and its editor (toolkit extras, kept out of this header).
    struct Console;
    std::unique_ptr<Console> mConsole;
    std::mutex mPendingMutex;
    std::string mPending;
};

} // namespace Korvane::JuceKorvaneLib
