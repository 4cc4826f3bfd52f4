#pragma once
// The audio blocks inside a controller's mixer, and the bounded wait for none to be left.

#include "KorvaneProcessor/datamanager/AudioSideStores.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Counts the audio blocks that are inside the mixer right now, so that the processors are torn
/// down only once none is. The audio thread enters and leaves with atomic counts and never
/// waits; the message side waits for none to be left, at most its bound.
class MixerBlockCount
{
public:
    /// How long the message side waits unless told otherwise: many blocks' worth, so that only a
    /// block that does not end meets it.
    static constexpr std::chrono::milliseconds kLeaveWait {2000};

    /// Audio thread: a block enters the mixer's part of `process`, or leaves it. Entering is a
    /// full fence (the block reads whether the mixer is open only after its count is seen);
    /// leaving has one writer, the host making one process call at a time, and only has to
    /// publish what the block did before it: a release store.
    void Enter() { ++mBlocks; }
    void Leave() { AddBySoleWriter(mBlocks, -1); }
    /// Message side: true once no block is inside; false, with a log line, when one still is at
    /// the bound's end.
    bool WaitUntilNone() const;
    /// The longest WaitUntilNone waits (kLeaveWait unless set). Message side only.
    void SetLeaveWait(std::chrono::milliseconds bound) { mLeaveWait = bound; }

private:
    std::atomic<int32_t> mBlocks {0};
    std::chrono::milliseconds mLeaveWait {kLeaveWait};
};
} // namespace Korvane::WrapperLib
