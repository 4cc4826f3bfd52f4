#include "hardware/SynthExchangeStatus.h"

#include "DeclarativeUI/SmartComponent.h"

#include <CLog.h>

#include <utility>

namespace Korvane::QuartonyxEditor
{
SynthExchangeStatus::SynthExchangeStatus(Host host, SynthAnswerWatch::Clock clock)
    : mHost(std::move(host)),
      mWatch([this](SynthAnswerWatch::Exchange exchange) { return mHost.ask && mHost.ask(exchange); },
             [this] { Show(); }, std::move(clock), kAskAgainPeriod)
{
}

std::string SynthExchangeStatus::TextFor(bool connected, Phase phase, const SynthAnswerWatch& watch)
{
    using Exchange = SynthAnswerWatch::Exchange;
    if (!connected)
        return {};
    if (!watch.IsAnswering())
    {
        const std::string text = kNotAnsweringText;
        // What the connection's exchange still does is owed as well as what was left unanswered.
        if (watch.IsKept(Exchange::ReadEditBuffer) || watch.IsKept(Exchange::ReadReportedSound) ||
            phase == Phase::ReadingSound)
            return text + ": its sound is not read yet";
        if (watch.IsKept(Exchange::WriteEditBuffer) || phase == Phase::WritingSound)
            return text + ": the panel's sound is not on it yet";
        if (watch.IsKept(Exchange::GlobalSettings))
            return text + ": its settings are not read yet";
        if (watch.IsKept(Exchange::SendGlobalSettings))
            return text + ": the settings changed here are not on it yet";
        return text;
    }
    if (phase == Phase::ReadingSound || watch.IsKept(Exchange::ReadEditBuffer))
        return kReadingText;
    // Nothing of that write went out: the synthesizer is not to blame, the link is.
    if (watch.IsHeldBack(Exchange::WriteEditBuffer))
        return kLinkBusyText;
    if (phase == Phase::WritingSound)
        return kWritingText;
    if (watch.IsHeldBack(Exchange::GlobalSettings))
        return kLinkBusySettingsReadText;
    // Settings left unanswered and asked again once the synthesizer is back are not in yet either.
    if (phase == Phase::ReadingSettings || watch.IsKept(Exchange::GlobalSettings))
        return kReadingSettingsText;
    // The settings changed here are kept only while the link holds them back.
    if (watch.IsKept(Exchange::SendGlobalSettings))
        return kLinkBusySettingsSentText;
    return {};
}

std::string SynthExchangeStatus::GetText() const
{
    const bool connected = mHost.connected && mHost.connected();
    const Phase phase = mHost.phase ? mHost.phase() : Phase::None;
    return TextFor(connected, phase, mWatch);
}

void SynthExchangeStatus::Show()
{
    const std::string text = GetText();
    if (text != mShown)
    {
        KLOG("midi", kLogNotice, "[Exchange Status] ", text.empty() ? std::string("(the connection's own)") : text);
        mShown = text;
    }
    JuceKorvaneLib::DeclarativeUI::SmartComponent* component = mHost.component ? mHost.component() : nullptr;
    if (component == nullptr)
        return;
    component->SetText(text);
    component->setVisible(!text.empty());
}
} // namespace Korvane::QuartonyxEditor
