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

/// Delivery of one slot's queues, in queue order, at most kMaxDeliveriesPerTick of each kind
/// per call. A value the processor produced before it applied the controller's latest edit of
/// the parameter, or before the value of it read last, is dropped. Message thread only.
class ProcessorOutputDelivery
{
public:
    static constexpr uint32_t kMaxDeliveriesPerTick = 514;

    /// Frees every payload of the slot's free queue.
    static void DrainFreeQueue(SlotProcessData& data);
    /// Drains the free queue, then hands the output messages, the output values and the values
    /// of direct hand-overs to `host` while `setUp` holds (a message met before it does is freed
    /// undelivered and ends the messages). An arena message out of order resynchronises the
    /// arena after it and throws std::logic_error ("forgot to free").
    static void DeliverSlot(SlotProcessData& data, IProcessingHost* host, ParamEditStamps* stamps,
                            const std::atomic<bool>& setUp);
};
} // namespace Korvane::WrapperLib
