// BaseController: a slot's background copy, filled while a preset loads in the background, and
// its exchange with the live slot.

#include "VST3/controller/BaseController.h"
#include "VST3/slots/ControllerSlotSwitch.h"

#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "KorvaneProcessor/hosting/SlotLockWord.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include <CLog.h>

#include <utility>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
BaseParameter* ParamOfRecord(const SlotRecord& record, uint32_t id)
{
    const uint32_t index = GetIndexInSlot(id);
    if (IsInternalParam(id))
        return index < record.mInternalParameters.size() ? record.mInternalParameters[index].get() : nullptr;
    return index < record.mVstParameters.size() ? record.mVstParameters[index] : nullptr;
}

/// Moves every parameter object of one container into the other, keeping them alive.
void SwapContainers(Steinberg::Vst::ParameterContainer& a, Steinberg::Vst::ParameterContainer& b)
{
    std::vector<Steinberg::IPtr<Steinberg::Vst::Parameter>> fromA;
    std::vector<Steinberg::IPtr<Steinberg::Vst::Parameter>> fromB;
    for (Steinberg::int32 i = 0; i < a.getParameterCount(); ++i)
        fromA.emplace_back(a.getParameterByIndex(i));
    for (Steinberg::int32 i = 0; i < b.getParameterCount(); ++i)
        fromB.emplace_back(b.getParameterByIndex(i));
    a.removeAll();
    b.removeAll();
    for (auto& parameter : fromB)
    {
        parameter->addRef(); // the container takes this reference over
        a.addParameter(parameter.get());
    }
    for (auto& parameter : fromA)
    {
        parameter->addRef();
        b.addParameter(parameter.get());
    }
}
} // namespace

void BaseController::CreateBackgroundSlotParams(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return;
    if (slot == 0)
    {
        const std::lock_guard<std::mutex> lock(mHostListLock);
        mBackgroundParameters.removeAll();
    }
    BuildSlotParams(mBackgroundSlots[slot], slot, instrumentId, slot == 0 ? &mBackgroundParameters : nullptr);
}

std::pair<BaseParameter*, BaseParameter*> BaseController::GetSlotParamPair(uint32_t id) const
{
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount || id == kNoParamId)
        return {nullptr, nullptr};
    return {ParamOfRecord(mSlots[slot], id), ParamOfRecord(mBackgroundSlots[slot], id)};
}

// Carries the values a preset does not hold from the live slot into its background copy
// (only when both hold the same instrument).
void BaseController::SyncBackgroundSlotParams(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    const SlotRecord& live = mSlots[slot];
    const SlotRecord& background = mBackgroundSlots[slot];
    if (background.mInstrumentId == 0 || background.mInstrumentId != live.mInstrumentId)
        return;
    ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(live.mInstrumentId);
    if (table == nullptr)
        return;
    for (uint32_t index : table->mOptimizeLoadParams)
    {
        auto [current, copy] = GetSlotParamPair(MakeSlotId(index, slot));
        if (current != nullptr && copy != nullptr && !current->IsChangePending()
            && current->GetValue() == copy->GetValue())
            copy->ClearChangePending();
    }
    auto carry = [&](const std::vector<uint32_t>& ids) {
        for (uint32_t index : ids)
        {
            auto [current, copy] = GetSlotParamPair(MakeSlotId(index, slot));
            if (current == nullptr || copy == nullptr)
                continue;
            ParamValue value = current->GetValue();
            copy->SetValue(std::move(value), kOriginSilent, kNeverNotify);
        }
    };
    carry(table->mUnsavedParams);
    if (!mApplyingPresetData)
        carry(table->mStateOnlyParams);
}

// Exchanges the slot with its background copy (with `exchange` false only the waiting
// processor instance and the queues are taken care of).
void BaseController::ExchangeBackgroundSlot(uint32_t slot, bool exchange)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& live = mSlots[slot];
    SlotRecord& background = mBackgroundSlots[slot];
    const bool transition = mProcessors.Manager() != nullptr && mProcessors.Manager()->mPresetTransitionKind != 0;
    const bool running = transition && TestAndClearProcessFlag();

    if (slot == 0 && mProcessors.DataManager() != nullptr)
        mProcessors.DataManager()->ClearSlotQueues(0, !transition);

    if (exchange)
    {
        if (live.mInstrumentId != background.mInstrumentId)
        {
            if (live.mInstrumentId != 0)
                live.mPreferences.Save();
            // The old instrument's actions go; the new ones were built for the background copy.
            live.mActions.Clear();
            live.mActions.Swap(background.mActions);
        }
        else if (slot != 0)
        {
            // A part slot that keeps its instrument keeps its actions: they go over to the
            // background copy, whose listener set becomes the live one below, and come back with
            // it.
            live.mActions.TransferTo(background.mActions);
            live.mActions.Swap(background.mActions);
        }
        if (mListeners != nullptr)
            std::swap(mListeners->mLiveSlotListeners[slot], mListeners->mLoadingSlotListeners[slot]);
        mPartModes.ExchangeBackground(slot);
        {
            // The host reads its list and the live records' parameter lists and instrument from
            // its own thread: it sees them before or after.
            const std::lock_guard<std::mutex> lock(mHostListLock);
            std::swap(live.mInternalParameters, background.mInternalParameters);
            std::swap(live.mVstParameters, background.mVstParameters);
            std::swap(live.mInstrumentId, background.mInstrumentId);
            if (slot == 0)
                SwapContainers(parameters, mBackgroundParameters);
        }
        std::swap(live.mOwnedVstParameters, background.mOwnedVstParameters);
        if (slot != 0)
            std::swap(live.mPreferences, background.mPreferences);
        std::swap(live.mReservedIds, background.mReservedIds);
        std::swap(live.mVst3ControllerBindings, background.mVst3ControllerBindings);
        std::swap(live.mProcessorWaiting, background.mProcessorWaiting);
        std::swap(live.mTakeMappingConfig, background.mTakeMappingConfig);
        // The learn mode and target are slot 0's parameters: the live ones are others now.
        if (slot == 0)
            PublishMidiLearnTarget();
    }

    if (live.mProcessorWaiting)
    {
        live.mProcessorWaiting = false;
        // An empty pending element means the load made no instance: the playing one stays.
        if (mProcessors.Manager() != nullptr && !running && slot < mProcessors.Manager()->GetPendingList().size()
            && slot < mProcessors.Manager()->GetSlotCount() && mProcessors.Manager()->GetPendingList()[slot].mHandler != nullptr)
        {
            ProcessorSlot old;
            if (!ScopedControllerSlotLock::Run(
                    mProcessors.Manager()->GetLockWord(PlugInsManager::SlotList::kMain, slot), [&] {
                        old = std::move(mProcessors.Manager()->GetSlot(PlugInsManager::SlotList::kMain, slot));
                        mProcessors.Manager()->GetSlot(PlugInsManager::SlotList::kMain, slot) =
                            std::move(mProcessors.Manager()->GetPendingList()[slot]);
                    }))
                KLOG("process", kLogError, "Slot ", slot, " keeps its playing instance: the loaded one stands by");
            // `old` goes after the lock, outside the audio thread's reach.
        }
        // The feedback streams follow the new instance: one per feedback channel, at the rate.
        if (mProcessors.Manager() != nullptr && mProcessors.DataManager() != nullptr && slot < mProcessors.Manager()->GetSlotCount()
            && !running)
        {
            const ProcessorSlot& element = mProcessors.Manager()->GetSlot(PlugInsManager::SlotList::kMain, slot);
            if (element.mHandler != nullptr)
                mProcessors.DataManager()->SetUpFeedbackStreams(slot, element.mHandler->GetProcessorInfo().mFeedbackNumber,
                                                          static_cast<float>(processSetup.sampleRate > 0 ? processSetup.sampleRate : 44100.0));
        }
    }

    if (slot != 0)
    {
        if (mProcessors.DataManager() != nullptr)
            mProcessors.DataManager()->ClearSlotQueues(slot, !transition);
        SetSlotActive(slot + 1, static_cast<int32_t>(live.mInstrumentId));
        OnSlotChanged(slot);
    }
    if (live.mTakeMappingConfig)
    {
        live.mTakeMappingConfig = false;
        mParamMappingMgr->SwapBackgroundConfig(slot);
    }
}
} // namespace Korvane::WrapperLib

namespace Korvane::WrapperLib
{
// Switches the slot-active parameter of slot number 1 to 3 ("SlotActive1" and the two after
// it): on for an instrument, off for none. Nothing when the instrument has no such parameters.
void BaseController::SetSlotActive(uint32_t slotNumber, int32_t instrumentId)
{
    if (slotNumber >= 1 && slotNumber <= kSlotCount)
        mSlotSwitches->SetSlotActiveFlag(slotNumber - 1, instrumentId != 0);
    const auto first = GetReservedParamId(0, "SlotActive1");
    if (!first || slotNumber < 1 || slotNumber > kSlotCount)
        return;
    KLOG("audio_engine", kLogNotice, "[Controller] set param SlotActive to ", instrumentId, " on slot ", slotNumber);
    SetParamValue(kOriginController, *first + slotNumber - 1, instrumentId != 0 ? 1.0f : 0.0f);
}
} // namespace Korvane::WrapperLib
