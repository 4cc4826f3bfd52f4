#include "KorvaneProcessor/datamanager/AudioSideCounts.h"

#include "CLog.h"

namespace Korvane::WrapperLib
{
namespace
{
constexpr std::array<const char*, AudioSideCounts::kKindCount> kSayings {
    " block(s) of the slot worker not rendered in time: silence instead",
    " processor call(s) refused: buses or a size the processor was not made for",
    " parameter change(s) did not fit a processor block's list: dropped",
    " MIDI event(s) past a full event list: dropped",
    " host block(s) longer than the mixer's buffers: not rendered",
    " block(s) asked for a slot that is not there",
    " host value(s) or MIDI event(s) past a block's full input list: dropped",
    " value(s) or message(s) for the controller past a full output queue: dropped",
    " host event(s) or automation point(s) that could not be read",
    " value(s) for a parameter not bound to the slot's processor: not sent",
    " block(s) with more feedback streams than were set up",
    " edit(s) acknowledged early: a block's acknowledgement list was full",
    " relative step(s) or pick-up(s) decided before the block's earlier changes reached the processor",
    " host change(s) of a parameter id the instrument does not have: error paramid unknown",
    " processor value(s) of a processor parameter bound to no parameter: not reported",
    " block(s) began before the message thread had delivered an earlier block's output: late",
};
} // namespace

uint32_t AudioSideCounts::Report()
{
    uint32_t said = 0;
    for (uint32_t kind = 0; kind < kKindCount; ++kind)
    {
        const uint64_t now = mCounts[kind].load(std::memory_order_relaxed);
        if (now == mReported[kind])
            continue;
        // A late delivery is a bounded wait that ended unmet (the message thread was busy): the
        // output reaches the controller at the next delivery, nothing is lost.
        if (kind == kLateDelivery)
            KLOG("process", kLogWarning, "Audio side: ", now - mReported[kind], kSayings[kind]);
        else
            KLOG("process", kLogError, "Audio side: ", now - mReported[kind], kSayings[kind]);
        mReported[kind] = now;
        ++said;
    }
    return said;
}
} // namespace Korvane::WrapperLib
