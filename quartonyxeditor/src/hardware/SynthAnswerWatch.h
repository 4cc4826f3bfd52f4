#pragma once
// Whether the synthesizer answers, and the exchanges with it that it left unanswered, asked
// again until it does.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace Korvane::QuartonyxEditor
{
/// An exchange that ended unanswered (its transfer sent again what the SysEx exchange allows and
/// reached its bound) is kept; the synthesizer then counts as not answering until an exchange
/// ends answered. While exchanges are kept, the first of them (reads first) is asked again once
/// `period` has passed since the last unanswered end, one ask at a time: that ask is the look
/// whether the synthesizer is back. Once one is answered, the others are asked at once, in turn.
/// Owner: the synthesizer controller. Message thread only; time is handed in.
class SynthAnswerWatch
{
public:
    /// In the order they are asked again.
    enum class Exchange : int
    {
        ReadEditBuffer = 0, ///< the start-up exchange's read of the synthesizer's sound
        ReadReportedSound,  ///< the read of a sound the synthesizer reported it loaded
        WriteEditBuffer,    ///< the panel's sound into the synthesizer's edit buffer
        GlobalSettings,     ///< the request of the synthesizer's global settings
        ReadMemory,         ///< a transfer with its memory (the Librarian's), whose Retry is the
                            ///< user's: asked again is a look whether the synthesizer answers
        SendGlobalSettings  ///< the user's changes of global settings, sent to the synthesizer
                            ///< (it answers none): kept only while the link held them back
    };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// Asks the exchange again; its end comes back through Answered or Unanswered. False when it
    /// could not be asked now: it stays kept and is asked at the next period.
    using Ask = std::function<bool(Exchange)>;
    /// Told each time the synthesizer starts or stops answering, and when what is kept changes.
    using Changed = std::function<void()>;

    SynthAnswerWatch(Ask ask, Changed changed, Clock clock, std::chrono::milliseconds period);

    /// The exchange ended unanswered: kept, asked again later.
    void Unanswered(Exchange exchange);
    /// An attempt of the exchange went unanswered to the exchange's bound while a newer attempt
    /// of it was already asked for in its place, whose own end comes later through Answered or
    /// Unanswered: the synthesizer counts as not answering and the exchange as kept from now,
    /// as by Unanswered, but an ask under way goes on (the newer attempt stands for it). Nothing
    /// changes when the watch already keeps the exchange unanswered.
    void AttemptUnanswered(Exchange exchange);
    /// The exchange did not go out: another exchange held the link to the synthesizer (the
    /// transfer lock) to the bound of its wait. Nothing reached the synthesizer, so whether it
    /// answers stays as it was; the exchange is kept, held back by the link, and asked again
    /// `period` later, as an unanswered one is.
    void HeldBack(Exchange exchange);
    /// The exchange, one the synthesizer does not answer (SendGlobalSettings), went out whole:
    /// no longer kept, its ask under way is over; whether the synthesizer answers stays as it
    /// was. While it answers, what else is kept is asked at once (the link is free again).
    void WentOut(Exchange exchange);
    /// The exchange ended answered: no longer kept; the synthesizer answers; what else is kept
    /// is asked at once.
    void Answered(Exchange exchange);
    /// The exchange no longer needs asking (what it was to bring is in by other means). Its ask
    /// that runs still ends through Answered or Unanswered.
    void Forget(Exchange exchange);
    /// The instance no longer holds a connected synthesizer: nothing is kept, nothing is asked,
    /// and the synthesizer counts as answering again (its next exchange tells).
    void Reset();
    /// Asks again the first kept exchange once its time has come and no ask runs. Call it often
    /// (a timer); it costs nothing while nothing is due.
    void Tick();

    bool IsAnswering() const { return mAnswering; }
    bool IsKept(Exchange exchange) const { return mKept.count(exchange) != 0; }
    /// Kept because its last attempt could not go out (HeldBack), not because it went unanswered.
    bool IsHeldBack(Exchange exchange) const { return mHeldBack.count(exchange) != 0; }
    bool HasKept() const { return !mKept.empty(); }
    /// The exchange asked again whose end has not come yet.
    std::optional<Exchange> GetAsking() const { return mAsking; }
    /// How many times an exchange was asked again.
    uint64_t GetAskCount() const { return mAsks; }
    std::chrono::milliseconds GetPeriod() const { return mPeriod; }

private:
    void AskFirstKept();
    void Tell() const;

    Ask mAsk;
    Changed mChanged;
    Clock mClock;
    std::chrono::milliseconds mPeriod;
    std::set<Exchange> mKept;
    std::set<Exchange> mHeldBack; ///< kept ones whose last attempt did not go out
    std::optional<Exchange> mAsking;
    std::chrono::steady_clock::time_point mNextAsk {};
    bool mAnswering = true;
    uint64_t mAsks = 0;
};
} // namespace Korvane::QuartonyxEditor
