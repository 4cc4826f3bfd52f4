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

std::string SynthExchangeStatus::TextFor(bool connected, bool reading, const SynthAnswerWatch& watch)
{
    using Exchange = SynthAnswerWatch::Exchange;
    if (!connected)
        return {};
    if (!watch.IsAnswering())
    {
        const std::string text = kNotAnsweringText;
        if (watch.IsKept(Exchange::ReadEditBuffer) || watch.IsKept(Exchange::ReadReportedSound))
            return text + ": its sound is not read yet";
        if (watch.IsKept(Exchange::WriteEditBuffer))
            return text + ": the panel's sound is not on it yet";
        if (watch.IsKept(Exchange::GlobalSettings))
            return text + ": its settings are not read yet";
        return text;
    }
    if (reading || watch.IsKept(Exchange::ReadEditBuffer))
        return kReadingText;
    return {};
}

std::string SynthExchangeStatus::GetText() const
{
    const bool connected = mHost.connected && mHost.connected();
    const bool reading = mHost.readingSound && mHost.readingSound();
    return TextFor(connected, reading, mWatch);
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
