#pragma once
// What an audio block reads of the preset preview player to learn whether it has anything to
// play: the source it plays, the one waiting to be taken and the stop asked for. The player's
// owner keeps them among the lines its blocks read anyway (PresetPreviewPlayer::PlaceBlockWords),
// so that a block with no preview reads no line of the player.

#include <atomic>

namespace Korvane::WrapperLib
{
/// One source of the preview player (PresetPreviewPlayer.cpp).
struct PreviewSource;

/// The player's block words. Written as the player's members were: the waiting source by the
/// loader thread (published) and the audio thread (taken), the playing source by the audio
/// thread (and the message thread outside processing), the stop by the message and loader
/// threads (asked) and the audio thread (taken).
struct PreviewBlockWords
{
    std::atomic<PreviewSource*> mIncoming {nullptr};
    PreviewSource* mActive = nullptr;
    std::atomic<bool> mStopRequested {false};

    /// Audio thread: whether the player has nothing to do in this block (no source playing, none
    /// waiting, no stop asked for): its MixPreview would change nothing.
    __attribute__((always_inline)) bool Idle() const
    {
        return mActive == nullptr && mIncoming.load(std::memory_order_acquire) == nullptr && !mStopRequested.load();
    }
};
} // namespace Korvane::WrapperLib
