#pragma once

#include <atomic>
#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
class MidiConfigManager;

/// What an audio side keeps of the learning turns a configuration notes (see
/// MidiConfigManager::LearningTurnScope): a count that the configuration raises after each turn it
/// notes, in the audio side's own memory. A block reads this one line and looks into the
/// configuration only when the count has moved since it last found no turn waiting there.
/// One configuration raises it at a time (MidiConfigManager::WatchLearningTurns); whichever of the
/// two goes first ends the watch (both on the thread that changes the configuration). The count
/// starts apart from any count seen, so that turns noted before the watch are looked for once.
struct LearningTurnWatch
{
    LearningTurnWatch() = default;
    ~LearningTurnWatch();
    LearningTurnWatch(const LearningTurnWatch&) = delete;
    LearningTurnWatch& operator=(const LearningTurnWatch&) = delete;

    /// Raised with release after a turn is noted; the audio side reads it with acquire.
    std::atomic<uint32_t> mNoted {1};
    /// The configuration that raises it, null when none does. The configuration's thread only.
    MidiConfigManager* mWatched = nullptr;
};
} // namespace Korvane::JuceKorvaneLib
