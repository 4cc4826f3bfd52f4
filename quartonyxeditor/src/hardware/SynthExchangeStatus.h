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
/// the synthesizer is there): while a connection's exchange runs (the synthesizer's sound read,
/// or the panel's sent, then its settings read), while the synthesizer leaves exchanges
/// unanswered, and while the panel's sound or the settings wait for a link another exchange
/// holds, the header says so instead. Hidden otherwise. Owner: the synthesizer controller.
/// Message thread only.
class SynthExchangeStatus
{
public:
    static constexpr const char* kComponentName = "Exchange Status";
    static constexpr const char* kReadingText = "Connecting: reading the synthesizer's sound";
    static constexpr const char* kWritingText = "Connecting: sending the panel's sound";
    static constexpr const char* kReadingSettingsText = "Connecting: reading the synthesizer's settings";
    static constexpr const char* kNotAnsweringText = "The synthesizer does not answer";
    /// The panel's sound could not go out: another exchange (a memory transfer, another
    /// instance's write) held the link past the write's wait; it goes once the link is free.
    static constexpr const char* kLinkBusyText =
        "The link to the synthesizer is busy: the panel's sound is not on it yet";
    /// The same for the request of its global settings, and for the settings changed here.
    static constexpr const char* kLinkBusySettingsReadText =
        "The link to the synthesizer is busy: its settings are not read yet";
    static constexpr const char* kLinkBusySettingsSentText =
        "The link to the synthesizer is busy: the settings changed here are not on it yet";
    /// How long after an unanswered end an exchange is asked again.
    static constexpr std::chrono::milliseconds kAskAgainPeriod {2000};

    /// What a connection's exchange does now, in its order; None once it is over.
    enum class Phase
    {
        None,
        ReadingSound,   ///< the synthesizer's sound is read into the panel (a first Connect)
        WritingSound,   ///< the panel's sound is sent in place of the synthesizer's (a later Connect)
        ReadingSettings ///< the synthesizer's global settings are read
    };

    struct Host
    {
        /// The instance holds a connected synthesizer.
        std::function<bool()> connected;
        /// What the connection's exchange does now.
        std::function<Phase()> phase;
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
    /// The text for a state: `connected` the instance holds a connected synthesizer, `phase` what
    /// its connection's exchange does, and what the watch keeps.
    static std::string TextFor(bool connected, Phase phase, const SynthAnswerWatch& watch);

private:
    Host mHost;
    SynthAnswerWatch mWatch;
    std::string mShown;
};
} // namespace Korvane::QuartonyxEditor
