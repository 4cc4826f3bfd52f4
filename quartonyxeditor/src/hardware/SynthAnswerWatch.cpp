#include "hardware/SynthAnswerWatch.h"

#include <CLog.h>

#include <utility>

namespace Korvane::QuartonyxEditor
{
namespace
{
const char* NameOf(SynthAnswerWatch::Exchange exchange)
{
    switch (exchange)
    {
        case SynthAnswerWatch::Exchange::ReadEditBuffer:
            return "the read of its sound";
        case SynthAnswerWatch::Exchange::ReadReportedSound:
            return "the read of the sound it loaded";
        case SynthAnswerWatch::Exchange::WriteEditBuffer:
            return "the write of the panel's sound";
        case SynthAnswerWatch::Exchange::GlobalSettings:
            return "the request of its global settings";
        case SynthAnswerWatch::Exchange::ReadMemory:
            return "a transfer with its memory";
        case SynthAnswerWatch::Exchange::SendGlobalSettings:
            return "the send of the settings changed here";
    }
    return "an exchange";
}
} // namespace

SynthAnswerWatch::SynthAnswerWatch(Ask ask, Changed changed, Clock clock, std::chrono::milliseconds period)
    : mAsk(std::move(ask)), mChanged(std::move(changed)), mClock(std::move(clock)), mPeriod(period)
{
}

void SynthAnswerWatch::Unanswered(Exchange exchange)
{
    const bool wasAnswering = mAnswering;
    const bool wasKept = IsKept(exchange) && !IsHeldBack(exchange);
    mKept.insert(exchange);
    mHeldBack.erase(exchange);
    if (mAsking == exchange)
        mAsking.reset();
    mAnswering = false;
    mNextAsk = mClock() + mPeriod;
    KLOG("midi", wasAnswering ? kLogError : kLogInfo, "[SynthAnswerWatch] The synthesizer does not answer: ",
         NameOf(exchange), " is asked again in ", mPeriod.count(), " ms");
    if (wasAnswering || !wasKept)
        Tell();
}

void SynthAnswerWatch::AttemptUnanswered(Exchange exchange)
{
    if (!mAnswering && IsKept(exchange))
        return;
    const bool wasAnswering = mAnswering;
    mKept.insert(exchange);
    mHeldBack.erase(exchange);
    mAnswering = false;
    mNextAsk = mClock() + mPeriod;
    KLOG("midi", wasAnswering ? kLogError : kLogInfo, "[SynthAnswerWatch] The synthesizer does not answer: ",
         NameOf(exchange), " went unanswered while a newer one runs in its place");
    Tell();
}

void SynthAnswerWatch::HeldBack(Exchange exchange)
{
    const bool wasKept = IsKept(exchange);
    const bool wasHeldBack = IsHeldBack(exchange);
    // Left unanswered before, with nothing answered since, it stays so: this attempt says
    // nothing of the synthesizer.
    if (!wasKept || mAnswering)
        mHeldBack.insert(exchange);
    mKept.insert(exchange);
    if (mAsking == exchange)
        mAsking.reset();
    mNextAsk = mClock() + mPeriod;
    KLOG("midi", kLogWarning, "[SynthAnswerWatch] ", NameOf(exchange),
         " did not go out: another exchange held the link to the synthesizer; it is asked again in ",
         mPeriod.count(), " ms");
    if (!wasKept || wasHeldBack != IsHeldBack(exchange))
        Tell();
}

void SynthAnswerWatch::Answered(Exchange exchange)
{
    const bool wasAnswering = mAnswering;
    const bool wasKept = mKept.erase(exchange) != 0;
    mHeldBack.erase(exchange);
    if (mAsking == exchange)
        mAsking.reset();
    mAnswering = true;
    if (!wasAnswering)
        KLOG("midi", kLogNotice, "[SynthAnswerWatch] The synthesizer answers again (", NameOf(exchange), ")");
    if (!wasAnswering || wasKept)
        Tell();
    // The synthesizer is back: what it still owes is asked now, not a period later.
    if (!mAsking)
        AskFirstKept();
}

void SynthAnswerWatch::WentOut(Exchange exchange)
{
    mHeldBack.erase(exchange);
    const bool wasKept = mKept.erase(exchange) != 0;
    if (mAsking == exchange)
        mAsking.reset();
    if (!wasKept)
        return;
    KLOG("midi", kLogInfo, "[SynthAnswerWatch] ", NameOf(exchange), " went out");
    Tell();
    if (mAnswering && !mAsking)
        AskFirstKept();
}

void SynthAnswerWatch::Forget(Exchange exchange)
{
    mHeldBack.erase(exchange);
    if (mKept.erase(exchange) != 0)
        Tell();
}

void SynthAnswerWatch::Reset()
{
    const bool changed = !mAnswering || !mKept.empty();
    mKept.clear();
    mHeldBack.clear();
    mAsking.reset();
    mAnswering = true;
    if (changed)
        Tell();
}

void SynthAnswerWatch::Tick()
{
    if (mAsking || mKept.empty() || mClock() < mNextAsk)
        return;
    AskFirstKept();
}

void SynthAnswerWatch::AskFirstKept()
{
    while (!mKept.empty() && !mAsking)
    {
        const Exchange exchange = *mKept.begin();
        mAsking = exchange;
        ++mAsks;
        KLOG("midi", kLogInfo, "[SynthAnswerWatch] ", NameOf(exchange), " is asked again");
        if (mAsk && mAsk(exchange))
            return;
        // Not asked: tried again at the next period. (An ask that ended at once already let go.)
        if (mAsking == exchange)
            mAsking.reset();
        mNextAsk = mClock() + mPeriod;
        return;
    }
}

void SynthAnswerWatch::Tell() const
{
    if (mChanged)
        mChanged();
}
} // namespace Korvane::QuartonyxEditor
