#pragma once
// The processors' output count, which every value read back carries, and the order in which the
// message thread takes a parameter's values by it.

#include "KorvaneProcessor/editstamps/ParamStampTable.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Invariant: per parameter the count of the value taken last only grows (compared across a wrap
/// of the counter); a value produced before it is refused.
class OutputOrder
{
public:
    /// Audio side (or the message thread while no block runs): the processors hand out their
    /// output once more; returns the new count. Lock-free.
    uint32_t Advance() { return mCount.fetch_add(1, std::memory_order_acq_rel) + 1; }
    /// Any thread: the output count now. Lock-free.
    uint32_t Count() const { return mCount.load(std::memory_order_acquire); }
    /// Message thread: true when the value of `paramId` produced at count `produced` is no older
    /// than the last one taken, which it then becomes.
    bool TakeInOrder(uint32_t paramId, uint32_t produced);

private:
    static constexpr uint64_t kTaken = uint64_t {1} << 32;
    std::atomic<uint32_t> mCount {0};
    ParamStampTable<uint64_t> mTaken; ///< kTaken | the count of the value taken last (message thread)
};
} // namespace Korvane::WrapperLib
