#pragma once
// The message thread's side of the processors' output: the payloads the audio side is done
// with are freed, and each output message and value of a slot goes to the controller.

#include "KorvaneProcessor/datamanager/ProcessDataStore.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
class IProcessingHost;
class ParamEditStamps;

/// Delivery of one slot's queues, in queue order: a tick takes at most kMaxDeliveriesPerTick of
/// each kind per call, a state read all that waits. A value the processor produced before it
/// applied the controller's latest edit of the parameter, or before the value of it read last,
/// is dropped. Message thread only.
class ProcessorOutputDelivery
{
public:
    static constexpr uint32_t kMaxDeliveriesPerTick = 514;
    /// How much of the queues one delivery takes.
    enum class Reach
    {
        /// A tick's share (kMaxDeliveriesPerTick of each kind): the tick stays short, and what is
        /// left waits for the next one.
        kTickShare,
        /// Everything that waits, each queue at most once its capacity (the audio side may push
        /// while it is taken): a state read holds all that was reported before it, and a second
        /// read with nothing reported in between reads the same.
        kAllWaiting
    };

    /// Frees every payload of the slot's free queue.
    static void DrainFreeQueue(SlotProcessData& data);
    /// Drains the free queue, then hands the output messages, the output values and the values
    /// of direct hand-overs to `host` while `setUp` holds (a message met before it does is freed
    /// undelivered and ends the messages), as far as `reach` goes. An arena message out of order
    /// resynchronises the arena after it and throws std::logic_error ("forgot to free").
    static void DeliverSlot(SlotProcessData& data, IProcessingHost* host, ParamEditStamps* stamps,
                            const std::atomic<bool>& setUp, Reach reach = Reach::kTickShare);
};
} // namespace Korvane::WrapperLib
