#pragma once
// Stores the audio thread makes at every block, without locked read-modify-writes: a locked write
// waits for its line (which the machine's other work has taken since the block before) and for
// every store before it, and the loads after it wait in turn.

#include <atomic>

namespace Korvane::WrapperLib
{
/// Sets `flag` unless it is set already (it stays set from block to block): read first, then a
/// release store only when it changes. For flags whose readers need nothing the audio thread
/// wrote before them.
inline void SetFromAudio(std::atomic<bool>& flag)
{
    if (!flag.load(std::memory_order_relaxed))
        flag.store(true, std::memory_order_release);
}

/// Adds `delta` to a count that only one thread writes at a time (the host makes one process
/// call at a time, and its calls are ordered): a plain load and a release store.
template <typename T>
inline void AddBySoleWriter(std::atomic<T>& count, typename std::atomic<T>::value_type delta)
{
    count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_release);
}
} // namespace Korvane::WrapperLib
