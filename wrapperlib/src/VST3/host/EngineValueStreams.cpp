// The stream parameters and their streams: bound by number, reached through the registry.

#include "VST3/host/EngineValueStreams.h"

#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "VST3/controller/BaseController.h"

#include "CException.h"
#include "CLog.h"

#include <atomic>
#include <set>
#include <string>

namespace Korvane::WrapperLib
{
void BindEngineValueStreams(const ParameterDescriptors& descriptors, uint32_t slot,
                            const std::function<bool(uint32_t)>& exists,
                            const std::function<void(uint32_t, std::size_t)>& bind)
{
    std::set<int32_t> seen;
    for (const uint32_t id : descriptors.mStreamParamIds)
    {
        const int32_t stream = descriptors.GetDescriptor(id).mStreamIndex;
        if (!seen.insert(stream).second)
            throw CException("Multiple streams define the same id for their \"stream\" attribute.", KORVANE_FILE,
                             __LINE__);
        const uint32_t controllerId = InternalParamIds::MakeSlotId(id, slot);
        if (!exists(controllerId))
        {
            KLOG("parameters", kLogError, "Can't send engine value to controller: param ", id,
                 " doesn't exist in slot ", slot);
            return;
        }
        if (stream >= 0)
            bind(controllerId, static_cast<std::size_t>(stream));
    }
}

// Binds the stream parameters of `instrumentId` in `slot` to the slot's engine value streams:
// each holds the address of its stream as a data value. Throws CException on a stream number
// that two parameters share.
void BaseController::SetUpEngineValueStreams(uint32_t instrumentId, uint32_t slot)
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrumentId);
    if (descriptors == nullptr || mProcessors.DataManager() == nullptr)
        return;
    BindEngineValueStreams(
        *descriptors, slot, [this](uint32_t id) { return FindParamInterface(id) != nullptr; },
        [this, slot](uint32_t id, std::size_t number) {
            if (mProcessors.DataManager()->GetFeedbackStream(slot, number) == nullptr)
                return; // beyond the slot's streams: left unbound
            // The widgets hear a new binding and ask the registry for the stream again.
            static std::atomic<uint32_t> bindings {0};
            const EngineValueStreamToken token {static_cast<uint32_t>(number), ++bindings};
            ParamValue value(&token, sizeof(token));
            SetParamValue(kOriginProcessor, id, value);
        });
}

void BindAllEngineValueStreams(BaseController& controller)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const uint32_t instrument = controller.GetPlayingSlotInstrument(slot);
        if (slot != 0 && instrument == 0)
            continue;
        try
        {
            controller.SetUpEngineValueStreams(instrument, slot);
        }
        catch (const std::exception& e)
        {
            KLOG("parameters", kLogError, e.what());
        }
    }
}
int32_t EngineValueStreamRegistry::StreamNumberOf(const ParameterDescriptors& descriptors, uint32_t slotZeroId)
{
    if (descriptors.mStreamParamIds.count(slotZeroId) == 0)
        return -1;
    return descriptors.GetDescriptor(slotZeroId).mStreamIndex;
}

std::shared_ptr<JuceKorvaneLib::DeclarativeUI::IValueStream> EngineValueStreamRegistry::GetValueStream(uint32_t paramId)
{
    const uint32_t slot = InternalParamIds::GetSlot(paramId);
    if (slot >= kSlotCount || paramId == kNoParamId)
        return nullptr;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(mController.GetSlotInstrumentId(slot));
    ProcessDataManager* data = mController.GetProcessors().DataManager();
    if (descriptors == nullptr || data == nullptr)
        return nullptr;
    const int32_t number = StreamNumberOf(*descriptors, InternalParamIds::GetSlotZeroId(paramId));
    if (number < 0)
        return nullptr;
    return data->GetFeedbackStream(slot, static_cast<std::size_t>(number));
}
} // namespace Korvane::WrapperLib
