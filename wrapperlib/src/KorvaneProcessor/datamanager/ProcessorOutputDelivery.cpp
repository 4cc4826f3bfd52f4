#include "KorvaneProcessor/datamanager/ProcessorOutputDelivery.h"

#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/editstamps/ParamEditStamps.h"

#include <CLog.h>

#include <cstdlib>
#include <stdexcept>

namespace Korvane::WrapperLib
{
using Processor::DataMessage;

void ProcessorOutputDelivery::DrainFreeQueue(SlotProcessData& data)
{
    DataMessage message;
    for (int i = 0; i < 4098 && data.mFreeQueue.Pop(message); ++i)
        if (message.mArena == 0)
            std::free(message.mData);
}

void ProcessorOutputDelivery::DeliverSlot(SlotProcessData& data, IProcessingHost* host, ParamEditStamps* stamps,
                                          const std::atomic<bool>& setUp, Reach reach)
{
    const bool tick = reach == Reach::kTickShare;
    const std::size_t messageLimit = tick ? kMaxDeliveriesPerTick : ArenaMessageQueue::kMessageCapacity;
    const std::size_t valueLimit = tick ? kMaxDeliveriesPerTick : decltype(data.mParamOutputQueue)::kCapacity;
    const SlotOutputTake take(data);
    DrainFreeQueue(data);

    // A value that the processor produced before it applied the controller's latest edit of the
    // parameter is dropped: it would undo the edit here while the processor takes the edit. So is
    // one produced before the parameter's value taken last (a read of the engine values can
    // come after a later block's output): it would set the parameter back.
    auto superseded = [stamps](uint32_t id, uint64_t stamp) {
        return stamps != nullptr && (stamps->IsSuperseded(id, static_cast<uint32_t>(stamp), static_cast<uint32_t>(stamp >> 32)) ||
                                     !stamps->TakeInOutputOrder(id, static_cast<uint32_t>(stamp >> 32)));
    };

    DataMessage message;
    uint64_t stamp = 0;
    uint32_t delivered = 0;
    for (std::size_t n = 0; n < messageLimit && data.mMessageOutputQueue.Pop(message, &stamp); ++n)
    {
        if (message.mArena != 0 && message.mData != data.mMessageOutputQueue.ExpectedNext())
        {
            data.mMessageOutputQueue.ResyncAfter(message);
            throw std::logic_error("forgot to free");
        }
        if (!setUp.load(std::memory_order_acquire))
        {
            data.mMessageOutputQueue.Free(message);
            break;
        }
        host->BeforeProcessorReport(message.mId);
        if (!superseded(message.mId, stamp))
        {
            const ParamValue value(message.mData, static_cast<std::size_t>(message.mSize));
            if (!host->ReportPredatesSourceEdit(message.mId, value))
                host->SetParamValueFromProcessor(message.mId, value);
        }
        data.mMessageOutputQueue.Free(message);
        ++delivered;
    }
    if (delivered > 512)
        KLOG("message", kLogError, "assert fail  => nb_messages_max >= 0\nat file : ProcessDataManager.cpp +137\n",
             "ProcessDataManager.cpp:137 [timerCallback] too many messages pushed on mMessageOutputQueue by audioengine");

    auto deliver = [&](const StampedPacket& out) {
        const uint32_t id = static_cast<uint32_t>(out.mPacket.mId);
        if (!setUp.load(std::memory_order_acquire))
            return;
        // A tell of the host's that the value derives from goes first: an edit the controller
        // makes for it then supersedes the report.
        host->BeforeProcessorReport(id);
        if (superseded(id, out.mStamp))
            return;
        const ParamValue value(out.mPacket.mValue);
        if (!host->ReportPredatesSourceEdit(id, value))
            host->SetParamValueFromProcessor(id, value);
    };
    StampedPacket out;
    for (std::size_t n = 0; n < valueLimit && data.mParamOutputQueue.Pop(out); ++n)
        deliver(out);
    // Output of direct hand-overs: produced on this thread, delivered whole.
    while (data.mDirectOutputQueue.Pop(out))
        deliver(out);
}
} // namespace Korvane::WrapperLib
