#pragma once
// What the header tells of the exchanges with the synthesizer beside "Synthesizer connected":
// that its sound is being read, or that it does not answer and what it still owes.

#include "hardware/SynthAnswerWatch.h"

#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
}

namespace Korvane::QuartonyxEditor
{
/// Owns the watch of the synthesizer's answers and shows its state in the header's
/// "Exchange Status" (over "Connection Status", which says "Synthesizer connected" as soon as
/// the synthesizer is there): while the start-up exchange reads the synthesizer's sound, and
/// while the synthesizer leaves exchanges unanswered, the header says so instead. Hidden
/// otherwise. Owner: the synthesizer controller. Message thread only.
class SynthExchangeStatus
{
public:
    static constexpr const char* kComponentName = "Exchange Status";
    static constexpr const char* kReadingText = "Connecting: reading the synthesizer's sound";
    static constexpr const char* kNotAnsweringText = "The synthesizer does not answer";
    /// How long after an unanswered end an exchange is asked again.
    static constexpr std::chrono::milliseconds kAskAgainPeriod {2000};

    struct Host
    {
        /// The instance holds a connected synthesizer.
        std::function<bool()> connected;
        /// The start-up exchange's read of the synthesizer's sound runs.
        std::function<bool()> readingSound;
        /// Asks an exchange again (SynthAnswerWatch::Ask).
        SynthAnswerWatch::Ask ask;
        /// The header's component, or null while no editor is open.
        std::function<JuceKorvaneLib::DeclarativeUI::SmartComponent*()> component;
    };

    explicit SynthExchangeStatus(Host host, SynthAnswerWatch::Clock clock = &std::chrono::steady_clock::now);

    SynthAnswerWatch& GetWatch() { return mWatch; }
    const SynthAnswerWatch& GetWatch() const { return mWatch; }
    /// Shows the text of the present state (also into an editor opened since); logs each change.
    void Show();
    /// The present text; empty: nothing to say beside the connection's own.
    std::string GetText() const;
    /// The text for a state: `connected` the instance holds a connected synthesizer, `reading`
    /// its sound is being read, and what the watch keeps.
    static std::string TextFor(bool connected, bool reading, const SynthAnswerWatch& watch);

private:
    Host mHost;
    SynthAnswerWatch mWatch;
    std::string mShown;
};
} // namespace Korvane::QuartonyxEditor
