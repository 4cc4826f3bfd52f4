#pragma once
// The preset library's population pass on a task of its own: its start, its stop and its result.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>

namespace Korvane::JuceKorvaneLib
{
/// What a population pass found, handed to the message thread when it ends.
struct PopulationResult
{
    bool mLibraryChanged = false;
    bool mStopped = false;
    /// Playlists were imported (the playlists branch of the browse tree is rebuilt).
    bool mPlaylistsChanged = false;
    int32_t mVariationKey = 1;
    bool mVariationFilterActive = false;
};

/// The population pass of one browser.
///
/// Invariant: at most one pass is under way; a stop asked for is seen by the pass at its next
/// file or step (StopRequested); Stop waits for the pass before anything it uses goes, with a
/// bound after which it says so and waits on (the pass reads and writes its owner's state); a
/// finished pass's result is taken once (Take), on the message thread. Start, Stop, IsFinished
/// and Take on the message thread; StopRequested from any thread.
class PopulationPass
{
public:
    /// How long Stop waits for a pass asked to stop before it says so.
    static constexpr std::chrono::milliseconds kStopWait {5000};

    PopulationPass() = default;
    ~PopulationPass() { Stop(); }
    PopulationPass(const PopulationPass&) = delete;
    PopulationPass& operator=(const PopulationPass&) = delete;

    /// Starts `task` on a task of its own; nothing when a pass is under way (false).
    bool Start(std::function<PopulationResult()> task);
    /// Whether a pass under way has ended (its result waits to be taken), waiting up to `bound`
    /// for its end (by default not at all).
    bool IsFinished(std::chrono::milliseconds bound = std::chrono::milliseconds(0)) const;
    /// The ended pass's result; its task's exception is thrown here.
    PopulationResult Take() { return mFuture.get(); }
    /// Asks the pass under way to stop and waits for it (see the invariant); its result is
    /// dropped and its exception logged.
    void Stop();
    /// Asks the pass to stop at its next file or step (without waiting).
    void RequestStop() { mStopRequested = true; }
    bool StopRequested() const { return mStopRequested.load(); }
    /// The request itself, for the pass's helpers that watch it.
    const std::atomic<bool>& StopFlag() const { return mStopRequested; }

private:
    std::future<PopulationResult> mFuture;
    std::atomic<bool> mStopRequested {false};
};
} // namespace Korvane::JuceKorvaneLib
