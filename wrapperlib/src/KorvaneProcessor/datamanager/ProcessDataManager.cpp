#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/hosting/PlugInsMixer.h"
#include "KorvaneProcessor/datamanager/ProcessDataParamIds.h"
#include "KorvaneProcessor/datamanager/ProcessorOutputDelivery.h"
#include "KorvaneProcessor/hosting/ProcessorParamViews.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Midi/ProcessingMidiOutput.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include "vst3/MessageThread.h"

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace Korvane::WrapperLib
{
using Processor::DataMessage;
using Processor::EngineMidiEvent;
using Processor::ParameterPacket;
using Processor::ProcessBlock;

using ProcessDataIds::IndexOf;
using ProcessDataIds::SlotOfParam;

namespace
{
constexpr uint32_t kNoteCount = 128;
constexpr const char kMainInstrumentDescriptorName[] = "VST3_CtrlAllSoundsOff";

} // namespace

/// The descriptor the audio side writes to wake a resting tick, watched by JUCE's loop on the
/// message thread (and through it by a host's run loop that dispatches that loop). The watch
/// holds this, not the manager: a manager that goes clears `mOwner` under both locks, so a wake
/// or a delivery already under way finishes before it and a later one finds nobody.
struct ProcessDataManager::TickWake : ProcessDataManager::WakeHandle, std::enable_shared_from_this<TickWake>
{
    int mFd = -1;
    /// The descriptor was closed (message thread only, as the callback that reads it).
    bool mClosed = false;
    /// Held for a wake only (short): the threads that wake the tick (MIDI input, the send
    /// threads) never wait for a delivery.
    std::mutex mMutex;
    /// Held for a delivery; recursive, should the delivery run the message loop.
    std::recursive_mutex mDeliveryMutex;
    ProcessDataManager* mOwner = nullptr; ///< written under both locks, read under either

    /// The owner goes (any thread): no wake or delivery reaches it after this.
    void Forget()
    {
        const std::scoped_lock lock(mMutex, mDeliveryMutex);
        mOwner = nullptr;
    }

    /// Message thread: the descriptor was written; the owner's timer runs again.
    void OnReadable()
    {
        // JUCE calls the callbacks of one round of its poll from a copy: a callback run earlier
        // in the round (a message that ended the owner) may have unregistered and closed the
        // descriptor, whose number another thread may already have been given.
        if (mClosed)
            return;
        uint64_t count = 0;
        while (::read(mFd, &count, sizeof(count)) == static_cast<ssize_t>(sizeof(count)))
        {
        }
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mOwner == nullptr)
            return;
        if (!mOwner->isTimerRunning())
            mOwner->startTimer(kTimerPeriodMs);
        // Behind what the host's thread posted before its block (its tells of its edits, in the
        // controller's mailbox): delivered before them, a value the block read back would be
        // taken over an edit the controller has not yet seen, and told to the host over it.
        juce::MessageManager::callAsync([weak = weak_from_this()] {
            if (const std::shared_ptr<TickWake> wake = weak.lock())
                wake->DeliverOwed();
        });
    }
    /// Message thread: what the blocks owe, delivered unless the owner has gone.
    void DeliverOwed()
    {
        const std::lock_guard<std::recursive_mutex> lock(mDeliveryMutex);
        if (mOwner != nullptr)
            mOwner->DeliverOwed();
    }
    void Wake() override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mOwner != nullptr)
            mOwner->Wake();
    }
};

std::shared_ptr<ProcessDataManager::WakeHandle> ProcessDataManager::GetWakeHandle() const
{
    return mWake;
}

ProcessDataManager::ProcessDataManager(TimerMode mode) : mStore(std::make_unique<ProcessDataStore>(mOutputPending))
{
    for (SlotProcessData& slot : mStore->mSlots)
        for (std::size_t i = 0; i < SlotProcessData::kEventListCount; ++i)
        {
            slot.mEventLists[i].mEvents = slot.mEventStorage[i].data();
            slot.mEventListPointers[i] = &slot.mEventLists[i];
        }
    if (mode == TimerMode::kToolkit)
    {
        mMessageThread = Platform::MessageThread::Acquire();
        auto wake = std::make_shared<TickWake>();
        wake->mFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        wake->mOwner = this;
        // JUCE's set of watched descriptors is told to a host run loop that dispatches it, on its
        // thread: changed on the message thread only.
        if (wake->mFd >= 0 && mMessageThread->CallSync([wake] {
                juce::LinuxEventLoop::registerFdCallback(wake->mFd, [wake](int) { wake->OnReadable(); });
            }))
            mWake = std::move(wake);
        else
        {
            KLOG("process", kLogError, "the processors' output tick has no wake descriptor: it never rests");
            if (wake->mFd >= 0)
                ::close(wake->mFd);
        }
        NoteWhoDelivers();
        startTimer(kTimerPeriodMs);
    }
}

std::size_t ProcessDataManager::BlockMembersExtent() const
{
    const auto* start = reinterpret_cast<const char*>(this);
    const auto end = [start](const auto& member) {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&member + 1) - start);
    };
    return std::max({end(mBlocksRunning), end(mHost), end(mManager), end(mMidiOutput), end(mMapping), end(mMappingReset), end(mOutputPending), end(mStore),
                     end(mOutputOverflow), end(mAnswersAtSetUp), end(mEditsLeftBehind), end(mLearningTurns),
                     end(mLearningTurnsSeen), end(mLearningTurnsWatched), end(mControllerValueTaken),
                     end(mOutputDropped), end(mOwnCounts)});
}

ProcessDataManager::~ProcessDataManager()
{
    KLOG("exit", kLogDebug, "In : ProcessDataManager.cpp ~ProcessDataManager ", __LINE__);
    if (mWake != nullptr)
    {
        mWake->Forget();
        std::shared_ptr<TickWake> wake = mWake;
        // Without the message thread the watch stays (it holds the descriptor and nobody).
        if (mMessageThread != nullptr && mMessageThread->CallSync([wake] {
                juce::LinuxEventLoop::unregisterFdCallback(wake->mFd);
                ::close(wake->mFd);
                wake->mClosed = true;
            }))
            mWake.reset();
    }
    stopTimer();
    for (uint32_t slot = 0; slot < ProcessDataStore::kSlotCount; ++slot)
    {
        ClearSlotQueues(slot, true);
        ClearSlotQueues(slot, true);
    }
    KLOG("exit", kLogDebug, "Out : ProcessDataManager.cpp ~ProcessDataManager ", __LINE__);
    mStore.reset();
    mMessageThread.reset();
}

void ProcessDataManager::LeaveMessageThread()
{
    if (mWake != nullptr)
    {
        // Blocks of the mixer that keeps this may still write the descriptor: it stays open,
        // watched by nobody's timer.
        mWake->Forget();
    }
    mOwnThreadDelivers.store(false, std::memory_order_release);
    stopTimer();
    mMessageThread.reset();
}

void ProcessDataManager::SetUp(IProcessingHost* host, PlugInsManager* manager, ProcessingMidiOutput* midiOutput,
                               ParamMappingMgr* mapping)
{
    if (host == nullptr)
        return;
    if (mHost != nullptr)
        KLOG("internal", kLogError, "second call to this function processDataManager::SetUp should not happen");
    mHost = host;
    mMidiOutput = midiOutput;
    mMapping = mapping;
    mMappingReset = mapping != nullptr ? &mapping->ResetRequestFlag() : nullptr;
    mManager = manager;
    mAcks.SetManager(manager);
    mMacros.SetUp(host, mapping);
    mMidiChannelId = host->GetReservedParamId(0, "MIDI Channel");
    if (!mMidiChannelId)
        KLOG("internal", kLogError, "Couldn't find \"MIDI Channel\" reserved param.");
    float channelValue = 0.0f;
    if (mMidiChannelId && host->FindParamFloatValue(*mMidiChannelId, channelValue))
        SetMidiInputChannel(static_cast<int32_t>(channelValue * 16.0f));
    mGlobalNoteBase = host->GetReservedParamId(0, "KeyboardNote1");
    if (JuceKorvaneLib::IMidiAssignmentManager* midi = host->GetMidiAssignmentManager())
    {
        midi->WatchLearningTurns(mLearningTurns);
        mLearningTurnsWatched = true;
    }
    mSetUp.exchange(true);
}

void ProcessDataManager::ResetSlot(uint32_t slot)
{
    if (slot > 0 && mMidiOutput != nullptr && mMidiOutput->IsForwardingActive() && mMidiOutput->GetMidiForwardMode() == 2)
        mMidiOutput->SendAllNotesOffOnAudioMidiOutputQueue(slot);
    if (mHost == nullptr || slot >= 3)
        return;
    const uint32_t instrument = mHost->GetPlayingSlotInstrument(slot);
    if (instrument == 0)
        return;
    ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrument);
    if (descriptors != nullptr)
    {
        mMacros.ResetMirrors(slot, *descriptors);
    }
    mAllSoundsOffId = InstrumentParamDescArray::FindParamIdByName(48, kMainInstrumentDescriptorName);
    mAllNotesOffId = InstrumentParamDescArray::FindParamIdByName(48, "VST3_CtrlAllNotesOff");
    mSlotNoteBases[slot] = mHost->GetReservedParamId(slot, "KeyboardNote1");
}

namespace
{
/// Consumer of the slot's edits (its lock word held): hands `apply` (packet, parameter id, edit
/// number) the queued edits and the latest edits that waited beside the queue, merged by edit
/// number, at most `room` packets. True when nothing was left: what was is taken next time, in
/// order (a latest edit that a newer one replaced meanwhile stops the merge there).
template <class Apply>
bool TakeParamEdits(SlotProcessData& data, std::size_t room, Apply&& apply)
{
    LatestParamEdits& latest = data.mLatestParamEdits;
    const uint32_t gathered = latest.Gather();
    uint32_t next = 0;
    QueuedParamEdit queued;
    for (;;)
    {
        const QueuedParamEdit* front = data.mParamInputQueue.Front();
        const bool fromLatest = next < gathered && (front == nullptr || latest.IsEarlierThan(next, front->mEdit));
        if (!fromLatest && front == nullptr)
            break;
        if (!fromLatest)
        {
            if (room == 0 || !data.mParamInputQueue.Pop(queued))
                break;
            apply(queued.mPacket, queued.mParamId, queued.mEdit);
            --room;
            continue;
        }
        LatestParamEdits::Edit edit;
        if (room < 2 || !latest.Take(next, edit))
            break;
        ++next;
        apply(edit.mPacket, edit.mParamId, edit.mEdit);
        --room;
        if (edit.mSecondId >= 0)
        {
            ParameterPacket second = edit.mPacket;
            second.mId = edit.mSecondId;
            apply(second, edit.mParamId, edit.mEdit);
            --room;
        }
    }
    latest.Leave(next, gathered);
    return next == gathered && data.mParamInputQueue.IsEmpty();
}
} // namespace

void ProcessDataManager::RequestMirrorsFromValues()
{
    if (mHost == nullptr)
        return;
    for (uint32_t slot = 0; slot < 3; ++slot)
        if (const ParameterDescriptors* descriptors =
                InstrumentParamDescArray::FindDescriptors(mHost->GetPlayingSlotInstrument(slot)))
            mMacros.QueueMirrors(slot, *descriptors);
}

void ProcessDataManager::DrainFreeQueue(SlotProcessData& data)
{
    ProcessorOutputDelivery::DrainFreeQueue(data);
}

void ProcessDataManager::ClearSlotQueues(uint32_t slot, bool includeMidi)
{
    if (slot >= ProcessDataStore::kSlotCount || !mStore)
        return;
    SlotProcessData& data = mStore->mSlots[slot];
    const SlotOutputTake take(data);
    QueuedDataEdit queued;
    while (data.mMessageInputQueue.Pop(queued))
        std::free(queued.mMessage.mData);
    DataMessage message;
    DrainFreeQueue(data);
    QueuedParamEdit edit;
    while (data.mParamInputQueue.Pop(edit))
    {
    }
    data.mLatestParamEdits.Clear();
    ParameterPacket packet;
    while (data.mCrossSlotParamQueue.Pop(packet))
    {
    }
    if (includeMidi)
    {
        EngineMidiEvent event;
        while (data.mMidiInputQueue.Pop(event))
        {
        }
        while (data.mDeferredMidiQueue.Pop(event))
        {
        }
    }
    while (data.mMessageOutputQueue.Pop(message))
    {
        try
        {
            if (message.mArena != 0 && message.mData != data.mMessageOutputQueue.ExpectedNext())
                throw std::logic_error("forgot to free");
            data.mMessageOutputQueue.Free(message);
        }
        catch (const std::logic_error& error)
        {
            // A broken arena order must not escape (this runs in the destructor too): log it,
            // and take the arena up again after this message.
            KLOG("message", kLogError, "output message queue of slot ", slot, ": ", error.what());
            if (!data.mMessageOutputQueue.ResyncAfter(message) && message.mArena == 0)
                std::free(message.mData);
        }
    }
    StampedPacket out;
    while (data.mParamOutputQueue.Pop(out))
    {
    }
    while (data.mDirectOutputQueue.Pop(out))
    {
    }
}

void ProcessDataManager::SetUpFeedbackStreams(uint32_t slot, std::size_t count, float sampleRate)
{
    if (slot >= ProcessDataStore::kSlotCount || !mStore)
        return;
    std::vector<std::shared_ptr<StreamFifo>>& streams = mStore->mSlots[slot].mFeedbackStreams;
    streams.resize(count);
    for (std::shared_ptr<StreamFifo>& stream : streams)
    {
        if (stream == nullptr)
            stream = std::make_shared<StreamFifo>();
        stream->SetSampleRate(sampleRate);
    }
}

std::shared_ptr<StreamFifo> ProcessDataManager::GetFeedbackStream(uint32_t slot, std::size_t index)
{
    if (slot >= ProcessDataStore::kSlotCount || !mStore || index >= mStore->mSlots[slot].mFeedbackStreams.size())
        return nullptr;
    return mStore->mSlots[slot].mFeedbackStreams[index];
}

PlugInHandler* ProcessDataManager::GetProcessorHandler(uint32_t slot) const
{
    if (mManager == nullptr || slot >= mManager->GetSlotCount())
    {
        KLOG("process", kLogError, "invalid processor slot id");
        return nullptr;
    }
    return mManager->GetHandler(slot);
}

void ProcessDataManager::ExpectHostEdit(uint32_t paramId, float value, uint32_t words)
{
    // The host may hand its edit on before it tells it, in the hand-over taken for its copy of
    // the controller's edit: the processor takes the edit from the queue then. (Handed on later,
    // the host's point brings the same value again.)
    //
    // Told before it is handed on, the edit goes to the processor through the queue, in the
    // order the host told its edits, and its hand-over is the host's copy (see PerformedCopies).
    // A host hands on the edits of one block in the order of its parameters, not of its edits:
    // an edit told before a Morph change but handed on behind it in one block would otherwise
    // be applied at the new morph position, and the layers would drift toward each other.
    bool handedFirst = false;
    if (mAcks.ExpectHostEdit(paramId, value, &handedFirst, words))
    {
        PushParamDataFromProcessorNotify(paramId, &value, sizeof(value));
        return;
    }
    if (handedFirst)
        return; // the processor took the edit from the hand-over
    mAcks.ExpectToldCopy(paramId, value);
    if (!PushParamDataFromProcessorNotify(paramId, &value, sizeof(value), true))
        mAcks.ForgetPerformedCopy(paramId); // the hand-over is the processor's only road
}

void ProcessDataManager::ExpectPerformedCopy(uint32_t paramId, float value)
{
    mAcks.ExpectPerformedCopy(paramId, value);
}

void ProcessDataManager::ForgetPerformedCopy(uint32_t paramId)
{
    mAcks.ForgetPerformedCopy(paramId);
}

void ProcessDataManager::NoteHostValueHeld(uint32_t paramId)
{
    mAcks.NoteHostValueHeld(paramId);
}

uint32_t ProcessDataManager::AppliedEdit(uint32_t paramId) const
{
    return mAcks.AppliedEdit(paramId);
}

void ProcessDataManager::BeginLoad()
{
    mSuperseded.ForgetAll();
    mAcks.BeginLoad();
}

void ProcessDataManager::EndLoad()
{
    mSuperseded.ForgetAll();
    mAcks.EndLoad();
}

const ParamDescriptor* ProcessDataManager::FindDescriptor(uint32_t paramId, const ParameterDescriptors** owner) const
{
    return ProcessDataIds::FindDescriptor(mHost, paramId, owner);
}

bool ProcessDataManager::PushPerformedEdit(uint32_t paramId, float value)
{
    if (PushParamDataFromProcessorNotify(paramId, &value, sizeof(value)))
        return true;
    mAcks.ForgetPerformedCopy(paramId); // the host's copy is the processor's only road
    return false;
}

bool ProcessDataManager::PushParamDataFromProcessorNotify(uint32_t paramId, const void* data, std::size_t size,
                                                          bool hostEdit)
{
    const auto level = hostEdit ? kLogDebug : kLogInfo;
    if (!IsSetUp())
    {
        KLOG("message", kLogError, "you need to call setup first to use the base processor ptr");
        return false;
    }
    const uint32_t slot = SlotOfParam(paramId);
    if (slot >= mHost->GetSlotCount())
    {
        KLOG("internal", kLogError, "out of range slot id \n[LOG] ## outSlotId = ", slot, "\n[LOG] ## mSlotNb = ",
             mHost->GetSlotCount());
        KLOG("internal", kLogError, "out of range param id ", paramId, "\n[LOG] ## slot_id = ", slot);
        return false;
    }
    const ParameterDescriptors* owner = nullptr;
    const ParamDescriptor* d = FindDescriptor(paramId, &owner);
    if (d == nullptr || d->mName.empty())
    {
        KLOG("internal", kLogError, "message could not be delivered because descriptor does not exist for param ",
             d != nullptr ? d->mName : std::string());
        return false;
    }
    if (d->mProcessorTarget == kNotSentToEngine)
    {
        const std::optional<uint32_t> base = slot < mSlotNoteBases.size() ? mSlotNoteBases[slot] : std::nullopt;
        if (base && paramId >= *base && paramId < *base + kNoteCount && size >= sizeof(float))
        {
            float value = 0.0f;
            std::memcpy(&value, data, sizeof(float));
            const int velocity = static_cast<int>(value * 127.0f);
            const uint8_t note = static_cast<uint8_t>((paramId - *base) & 0x7F);
            EngineMidiEvent event;
            event.mMidiWord = (velocity & 0xFF) != 0 ? EngineMidiEvent::MakeWord(0x90, note, velocity & 0x7F)
                                                     : EngineMidiEvent::MakeWord(0x80, note, 0);
            if (slot >= 1)
                mStore->mSlots[slot].mMidiInputQueue.Push(event);
            else
                for (SlotProcessData& s : mStore->mSlots)
                    s.mMidiInputQueue.Push(event);
            return true;
        }
        KLOG("internal", kLogInfo, "this message is not handled yet for param ", d->mName);
        return true;
    }
    const bool isData = !d->mDefaultValue.IsFloat();
    const std::size_t declaredSize = isData ? d->mDefaultValue.GetSize() : sizeof(float);
    if (size > declaredSize && (d->mFlags & kVariableSize) == 0)
    {
        KLOG("internal", kLogError, "message and data size are not coherent for param ", d->mName);
        return false;
    }
    if (slot > 3)
    {
        KLOG("process", kLogError, "Slot id not defined ", slot);
        return false;
    }
    SlotProcessData& queues = mStore->mSlots[slot];
    const bool processing = mHost->IsAudioProcessing();
    const ProcessorParamView view = MakeProcessorParamView(*d, owner);

    if (isData)
    {
        KLOG("parameters", kLogInfo, "Controller::pushToProcessQueue Data (", d->mName, ")");
        if (!processing)
        {
            if (mManager == nullptr || slot >= mManager->GetSlotCount())
                return false;
            bool ok = false;
            if (HandToIdleSlot(slot, [&](PlugInHandler& handler) {
                    uint32_t size32 = static_cast<uint32_t>(size);
                    ok = handler.SetParameterData(d->mProcessorParamId, data, &size32);
                    AcknowledgeHandedEdit(paramId, NoteEdit(paramId));
                    CollectDirectOutput(slot, handler);
                }))
                return ok;
        }
        {
            void* copy = std::malloc(size != 0 ? size : 1);
            if (copy == nullptr)
                return false;
            std::memcpy(copy, data, size);
            QueuedDataEdit queued {};
            DataMessage& message = queued.mMessage;
            message.mId = d->mProcessorParamId;
            message.mArena = 0;
            message.mSize = size;
            message.mData = copy;
            queued.mParamId = paramId;
            queued.mEdit = NoteEdit(paramId);
            KLOG("message", kLogDebug, " Push on message queue ", d->mName, " : data ");
            if (!queues.mMessageInputQueue.Push(queued))
            {
                std::free(copy);
                AcknowledgeEdit(paramId, queued.mEdit); // never reaches the processor
                KLOG("message", kLogError, "PushParamDataFromProcessorNotify Push failed in mMessageInputQueue for param ",
                     d->mName);
                return false;
            }
            WakeTick();
            return true;
        }
    }

    float value = 0.0f;
    std::memcpy(&value, data, sizeof(float));
    PlugInHandler* handler = GetProcessorHandler(slot);
    ParameterPacket packet {-1, 0, 0.0f};
    if (handler == nullptr || !handler->CreateParameterPacket(view, packet, value))
    {
        KLOG("message", kLogError, "PushParamDataFromProcessorNotify CreateParamPacket failed for param ", d->mName);
        return false;
    }
    KLOG("parameters", level, "Controller::pushToProcessQueue (", d->mName, ") ", value);
    if (!processing && mManager != nullptr)
    {
        bool ok = false;
        if (HandToIdleSlot(slot, [&](PlugInHandler& idle) {
                ProcessorParamView scaled = view;
                ok = idle.SetParameterFromPacket(packet);
                if (d->mPreProcessorParamId && idle.HasPreProcessor())
                    idle.SetParameterValue(scaled, value);
                AcknowledgeHandedEdit(paramId, NoteEdit(paramId));
                CollectDirectOutput(slot, idle);
            }))
        {
            KLOG("parameters", level, "Controller: (", d->mName, ") ", value, " handed to the processor");
            return ok;
        }
    }
    {
        KLOG("message", kLogDebug, " Push on param queue ", d->mName, " = ", value);
        const uint32_t edit = NoteEdit(paramId);
        const int32_t secondId = d->mPreProcessorParamId ? static_cast<int32_t>(*d->mPreProcessorParamId) : -1;
        bool pushed = false;
        // The queue keeps every edit in its order while it has room; beyond it, and for the
        // parameter's edits after one that waits there, the parameter's latest edit waits in its
        // entry (a host that runs no blocks for a while). A parameter's two packets go together.
        if (!queues.mLatestParamEdits.IsWaiting(paramId) &&
            queues.mParamInputQueue.FreeSpace() >= (secondId >= 0 ? 2u : 1u))
        {
            pushed = queues.mParamInputQueue.Push(QueuedParamEdit {packet, paramId, edit});
            if (pushed && secondId >= 0)
            {
                ParameterPacket second = packet;
                second.mId = secondId;
                pushed = queues.mParamInputQueue.Push(QueuedParamEdit {second, paramId, edit});
            }
        }
        else
        {
            pushed = queues.mLatestParamEdits.Keep(LatestParamEdits::Edit {packet, secondId, paramId, edit});
            KLOG("message", kLogDebug, " Latest edit of ", d->mName, " kept beside the param queue");
        }
        if (!pushed)
        {
            AcknowledgeEdit(paramId, edit); // never reaches the processor
            KLOG("message", kLogError, "PushParamDataFromProcessorNotify Push failed in mParamInputQueue for param ",
                 d->mName);
            return false;
        }
        WakeTick();
        // After the push: a block that starts once this line is written takes the value.
        KLOG("parameters", level, "Controller: (", d->mName, ") ", value, " queued for the processor");
        return true;
    }
}

void ProcessDataManager::CountMiss(AudioSideCounts::Kind kind, uint64_t count)
{
    GetAudioSideCounts().Add(kind, count);
}

AudioSideCounts& ProcessDataManager::GetAudioSideCounts()
{
    return mManager != nullptr ? mManager->GetAudioSideCounts() : mOwnCounts;
}

bool ProcessDataManager::HandToIdleSlot(uint32_t slot, const std::function<void(PlugInHandler&)>& hand)
{
    // Straight to the processor only while holding the slot's word, so that a block starting
    // meanwhile skips the slot instead of running the processor at once. A word still held at
    // its bound (a block that does not end) leaves the edit to the slot's queues: the next block
    // or the message thread's hand-over of queued edits takes it.
    const bool held = ScopedControllerSlotLock::Run(mManager->GetLockWord(PlugInsManager::SlotList::kMain, slot), [&] {
        if (PlugInHandler* handler = mManager->GetHandler(slot))
            hand(*handler);
    });
    if (!held)
        KLOG("message", kLogWarning, "Slot ", slot, " is held by a block: the edit is queued for it");
    else
        WakeTick(); // the processor's output of it waits for the tick
    return held;
}

bool ProcessDataManager::HandOverQueuedEdits(uint32_t slot)
{
    if (mManager == nullptr || slot >= mManager->GetSlotCount() || slot >= ProcessDataStore::kSlotCount)
        return false;
    SlotProcessData& data = mStore->mSlots[slot];
    if (!data.mParamsPending.load(std::memory_order_acquire) || mManager->IsParamHeld(slot))
        return false;
    // A block that holds the slot takes the edits in its set-up.
    bool handed = false;
    return ScopedControllerSlotLock::TryRun(mManager->GetLockWord(PlugInsManager::SlotList::kMain, slot),
                                            [&] { handed = HandOverHoldingWord(slot, data); })
        && handed;
}

bool ProcessDataManager::HandOverHoldingWord(uint32_t slot, SlotProcessData& data)
{
    const ProcessorSlot& element = mManager->GetSlot(PlugInsManager::SlotList::kMain, slot);
    PlugInHandler* handler = element.mHandler.get();
    if (!element.IsRunnable() || handler == nullptr)
        return false;
    if (!data.mParamsPending.exchange(false, std::memory_order_acq_rel))
        return false;
    // The order a block's set-up gives them: data first, then values, then other slots' values.
    QueuedDataEdit queued;
    while (data.mMessageInputQueue.Pop(queued))
    {
        uint32_t size = static_cast<uint32_t>(queued.mMessage.mSize);
        handler->SetParameterData(queued.mMessage.mId, queued.mMessage.mData, &size);
        if (queued.mMessage.mArena == 0)
            std::free(queued.mMessage.mData);
        HoldAck(data, PendingAck {queued.mParamId, queued.mEdit, false});
    }
    const std::size_t unbounded = std::numeric_limits<std::size_t>::max();
    TakeParamEdits(data, unbounded, [&](const ParameterPacket& packet, uint32_t paramId, uint32_t edit) {
        handler->SetParameterFromPacket(packet);
        mSuperseded.NoteHanded(paramId, packet.mValue);
        HoldAck(data, PendingAck {paramId, edit, false});
    });
    ParameterPacket packet;
    while (data.mCrossSlotParamQueue.Pop(packet))
        handler->SetParameterFromPacket(packet);
    // As after a block: what a rebufferizer still holds for a later block is not applied yet.
    // The processor's output waits for the next block (see the header).
    if (!handler->GetRebufferizer().HasPendingChanges())
        ReleaseAcks(data);
    return true;
}

bool ProcessDataManager::CollectDirectOutput(uint32_t slot, PlugInHandler& handler)
{
    // Nobody processes blocks now: the processor's output is taken here, or it would never
    // reach the parameters.
    Processor::IProcessor* processor = handler.GetProcessor();
    if (processor == nullptr || !handler.IsInitialised())
        return false;
    ParameterPacket* events = nullptr;
    uint32_t count = 0;
    if (!processor->GetOutputParamEvents(&events, &count) || events == nullptr)
        return false;
    const int32_t offset = static_cast<int32_t>(handler.GetIdOffset());
    for (uint32_t i = 0; i < count; ++i)
        events[i].mId += offset;
    if (mManager != nullptr)
        mManager->GetEditStamps().AdvanceOutputCount();
    QueueProcessorOutput(slot, handler, events, count, true);
    return true;
}

void ProcessDataManager::QueueProcessorOutput(uint32_t slot, PlugInHandler& handler, const ParameterPacket* events,
                                              uint32_t count, bool direct)
{
    SlotProcessData& data = mStore->mSlots[slot];
    const uint32_t instrument = mHost != nullptr ? mHost->GetPlayingSlotInstrument(slot) : 0;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrument);
    if (descriptors == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParameterPacket& event = events[i];
        auto bound = descriptors->mProcessorParamBindings.find(static_cast<uint32_t>(event.mId));
        if (bound == descriptors->mProcessorParamBindings.end())
        {
            CountMiss(AudioSideCounts::kUnknownProcessorValue);
            continue;
        }
        const ParamDescriptor& d = descriptors->GetDescriptor(bound->second);
        const ProcessorParamView view = MakeProcessorParamView(d, descriptors);
        uint32_t valueCount = 0;
        if (d.mProcessorTarget == kToPreProcessor)
            valueCount = handler.GetPreParameterValueCount(static_cast<uint32_t>(event.mId));
        else if (!handler.AreAllParametersContinuous())
        {
            const auto& map = handler.GetParameterMap(0);
            auto found = map.find(event.mId);
            valueCount = found != map.end() ? found->second.mValueCount : 0;
        }
        const float value = PlugInHandler::ScaleIProcessorValueToParam(view, valueCount, event.mValue);
        const uint32_t id = slot * kSlotIdStride + bound->second;
        if (d.mProcessorTarget == kToProcessor)
        {
            // Before the mirror follows the report: the value the processor held until now.
            std::optional<float> mirrored = mMacros.FindMirror(id);
            if (mirrored)
            {
                float scaled = *mirrored;
                PlugInHandler::ScaleParamValueToIProcessor(view, valueCount, &scaled, *mirrored);
                mirrored = scaled;
            }
            mSuperseded.NoteReported(id, event.mValue, mirrored);
        }
        const StampedPacket out {ParameterPacket {static_cast<int32_t>(id), event.mSampleOffset, value}, ReadBackStamp(id)};
        if (direct)
        {
            if (!data.mDirectOutputQueue.Push(out))
                KLOG("parameters", kLogError, "No more space available in the parameter output queue");
            continue;
        }
        // The value the processor holds now: one it derived itself (from a layer the synthesizer
        // sent, from the morph) reaches the controller by this road alone, and a host hands no
        // block a copy of it. The pick-up of an assigned controller and its relative steps start
        // from the mirror, as the controller's start from the value read back.
        SetMirror(id, value);
        // Past a full queue, and after it until the tick has drained the slot, the value stays
        // off the queue: each one is counted, and the slot's read-back at the block's end takes
        // the processor's values to the controller in their place (TakeDroppedOutput).
        if (mOutputOverflow[slot].load(std::memory_order_acquire) != 0 || !data.mParamOutputQueue.Push(out))
        {
            CountMiss(AudioSideCounts::kOutputQueueFull);
            mOutputOverflow[slot].exchange(1);
            mOutputDropped[slot].store(true, std::memory_order_release);
        }
    }
}

bool ProcessDataManager::PushParameterOutput(uint32_t slot, const ParameterPacket& packet)
{
    return PushOutput(slot, packet, true);
}

bool ProcessDataManager::PushDisplayOutput(uint32_t slot, const ParameterPacket& packet)
{
    return PushOutput(slot, packet, false);
}

bool ProcessDataManager::PushOutput(uint32_t slot, const ParameterPacket& packet, bool owed)
{
    if (slot >= ProcessDataStore::kSlotCount)
        return false;
    auto& queue = mStore->mSlots[slot].mParamOutputQueue;
    const StampedPacket stamped {packet, ReadBackStamp(static_cast<uint32_t>(packet.mId))};
    if (owed ? queue.Push(stamped) : queue.PushUnflagged(stamped))
        return true;
    CountMiss(AudioSideCounts::kOutputQueueFull);
    return false;
}

void ProcessDataManager::DeliverSlot(uint32_t slot, ProcessorOutputDelivery::Reach reach)
{
    ProcessorOutputDelivery::DeliverSlot(mStore->mSlots[slot], mHost,
                                         mManager != nullptr ? &mManager->GetEditStamps() : nullptr, mSetUp, reach);
    mOutputOverflow[slot].exchange(0);
}

void ProcessDataManager::Wake()
{
    if (mWake == nullptr || !mTickResting.exchange(false, std::memory_order_seq_cst))
        return;
    const uint64_t one = 1;
    // A full counter (never reached) already wakes the loop: the result is of no use here.
    [[maybe_unused]] const ssize_t written = ::write(mWake->mFd, &one, sizeof(one));
}

QNX_AUDIO_BLOCK_CODE
void ProcessDataManager::OweDelivery()
{
    if (mWake == nullptr)
        return;
    bool owed = mManager != nullptr && mManager->HasEngineValuesChanged();
    // The slots' flags first, read here rather than through the slots (whose references to them
    // lie in each slot's first page): an idle block meets their one line, not the slots' pages.
    for (uint32_t slot = 0; !owed && slot < 3; ++slot)
        owed = mOutputPending[slot].load(std::memory_order_acquire) && SlotHoldsOutput(slot);
    if (owed)
        WakeForOwedDelivery();
}

QNX_AUDIO_BLOCK_REST
bool ProcessDataManager::SlotHoldsOutput(uint32_t slot) const
{
    return mStore->mSlots[slot].HoldsOutput();
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::WakeForOwedDelivery()
{
    mDeliveryOwed.store(++mDeliveryNumber, std::memory_order_release);
    mTickResting.store(false, std::memory_order_seq_cst);
    const uint64_t one = 1;
    // A full counter (never reached) already wakes the loop: the result is of no use here.
    [[maybe_unused]] const ssize_t written = ::write(mWake->mFd, &one, sizeof(one));
}

std::chrono::nanoseconds ProcessDataManager::DeliveryBoundOf(uint32_t samples, double rate)
{
    if (samples == 0 || !(rate > 0.0))
        return std::chrono::nanoseconds {0};
    const double half = 0.5e9 * static_cast<double>(samples) / rate;
    const double most = static_cast<double>(std::chrono::nanoseconds(kDeliveryBound).count());
    return std::chrono::nanoseconds(static_cast<int64_t>(std::min(half, most)));
}

QNX_AUDIO_BLOCK_CODE
void ProcessDataManager::AwaitDelivery(std::chrono::nanoseconds bound)
{
    const uint32_t owed = mDeliveryOwed.load(std::memory_order_relaxed);
    if (mDeliveryDone.load(std::memory_order_acquire) == owed)
    {
        mDeliveryLate = false;
        return;
    }
    AwaitOwedDelivery(owed, bound);
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::AwaitOwedDelivery(uint32_t owed, std::chrono::nanoseconds bound)
{
    // On the message thread (a host that runs its blocks there) nobody else delivers; after an
    // unmet wait the message thread is held elsewhere, and the blocks go on without it. A host's
    // run loop that dispatches the message thread is the host's thread, woken at its pace: a
    // block never waits for it.
    if (mDeliveryLate || bound.count() <= 0 || !mOwnThreadDelivers.load(std::memory_order_acquire)
        || juce::MessageManager::existsAndIsCurrentThread())
        return;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (mDeliveryDone.load(std::memory_order_acquire) != owed)
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            mDeliveryLate = true;
            CountMiss(AudioSideCounts::kLateDelivery);
            return;
        }
        std::this_thread::yield();
    }
}

void ProcessDataManager::NoteWhoDelivers()
{
    mOwnThreadDelivers.store(mMessageThread != nullptr && mMessageThread->IsRunning(), std::memory_order_release);
}

void ProcessDataManager::DeliverOwed()
{
    NoteWhoDelivers();
    const uint32_t owed = mDeliveryOwed.load(std::memory_order_acquire);
    if (mDeliveryDone.load(std::memory_order_relaxed) == owed)
        return;
    OnTimer();
    // The regular tick still sees the host playing: it leaves the queued edits to the blocks.
    mBlockSinceTick.store(true, std::memory_order_seq_cst);
    mDeliveryDone.store(owed, std::memory_order_release);
}

void ProcessDataManager::WakeTick()
{
    if (mWake != nullptr && mTickResting.exchange(false, std::memory_order_seq_cst))
    {
        const std::lock_guard<std::mutex> lock(mWake->mMutex);
        if (mWake->mOwner != nullptr)
            startTimer(kTimerPeriodMs);
    }
}

bool ProcessDataManager::HasWorkForTick() const
{
    if (mHost != nullptr && mHost->KeepsOutputTick())
        return true;
    if (mManager != nullptr && mManager->HasEngineValuesReady())
        return true;
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        const SlotProcessData& data = mStore->mSlots[slot];
        if (data.mParamsPending.load(std::memory_order_acquire) || data.HoldsOutput() || !data.mFreeQueue.IsEmpty())
            return true;
    }
    return false;
}

void ProcessDataManager::RestWhenIdle(bool blocks)
{
    if (mWake == nullptr || blocks || HasWorkForTick())
    {
        mIdleTicks = 0;
        return;
    }
    if (++mIdleTicks < kIdleTicksBeforeRest)
        return;
    mIdleTicks = 0;
    stopTimer();
    KLOG("message", kLogInfo, "The output tick rests: nothing to hand over or deliver");
    mTickResting.store(true, std::memory_order_seq_cst);
    // A block that started before the rest was seen wakes nobody: it is taken as the wake here.
    if (mBlockSinceTick.load(std::memory_order_seq_cst) && mTickResting.exchange(false, std::memory_order_seq_cst))
        startTimer(kTimerPeriodMs);
}

void ProcessDataManager::OnTimer()
{
    if (!IsSetUp())
        KLOG("message", kLogError, "you need to call setup first");
    KLOG("message", kLogDebug, "run ProcessDataManager::timerCallback");
    NoteWhoDelivers();
    if (mHost == nullptr)
        return;
    const bool blocks = mBlockSinceTick.exchange(false, std::memory_order_acq_rel) ||
                        mBlocksRunning.load(std::memory_order_acquire) != 0;
    HandOverAndDeliver(blocks, ProcessorOutputDelivery::Reach::kTickShare);
    RestWhenIdle(blocks);
}

void ProcessDataManager::SettleForStateRead()
{
    if (mHost == nullptr || !IsSetUp())
        return;
    // The tick's record of blocks stays for the tick: read only. All that waits is delivered,
    // not a tick's share: the host reads a save in two parts (component and controller), with
    // or without a tick between them, and each part holds the same values.
    HandOverAndDeliver(mBlockSinceTick.load(std::memory_order_acquire) ||
                           mBlocksRunning.load(std::memory_order_acquire) != 0,
                       ProcessorOutputDelivery::Reach::kAllWaiting);
}

void ProcessDataManager::HandOverAndDeliver(bool blocks, ProcessorOutputDelivery::Reach reach)
{
    // A host that runs no blocks leaves the queued edits to the message thread: the processor's
    // state follows them whether or not the host plays. Blocks of a playing host take them.
    if (!blocks && IsSetUp() && mHost->MixerRunsSlots())
        for (uint32_t slot = 0; slot < 3; ++slot)
            HandOverQueuedEdits(slot);
    // Engine values first: they are a snapshot of some earlier block, while the queued output
    // below carries every change up to the latest block, so it must be applied after them.
    if (IsSetUp())
        mHost->DeliverEngineValues();
    GetAudioSideCounts().Report();
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        try
        {
            DeliverSlot(slot, reach);
        }
        catch (const std::exception& error)
        {
            // The arena has been taken up again after the faulty message; the slot resumes at
            // the next tick instead of staying blocked.
            KLOG("message", kLogError, "ProcessDataManager.cpp:154 [timerCallback] ",
                 "ProcessDataManager::timerCallback working quit unexpectedly: ", error.what());
            mOutputOverflow[slot].exchange(0);
        }
    }
}

QNX_AUDIO_BLOCK_CODE
void ProcessDataManager::PrepareBlockLists(ProcessBlock& block, uint32_t slot, uint32_t eventListCount)
{
    SlotProcessData& data = mStore->mSlots[slot];
    block.mMidiCount = 0;
    block.mOutputMidiCount = 0;
    block.mChangeCount = 0;
    block.mOutputEventCount = 0;
    block.mOutputDataCount = 0;
    block.mDataCount = 0;
    block.mMidiEvents = data.mMidiInputList.data();
    block.mOutputMidi = data.mMidiOutputList.data();
    block.mChanges = data.mParamInputList.data();
    block.mData = data.mMessageInputList.data();
    for (Processor::EventList& list : data.mEventLists)
        list.mCount = 0;
    block.mEventLists = eventListCount != 0 ? data.mEventListPointers.data() : nullptr;
    block.mEventListCount = std::min<uint32_t>(eventListCount, SlotProcessData::kEventListCount);
}

QNX_AUDIO_BLOCK_CODE
void ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* changes, ProcessBlock& block, uint32_t slot)
{
    SlotProcessData& data = mStore->mSlots[slot];
    block.mData = data.mMessageInputList.data();
    block.mChanges = data.mParamInputList.data();
    if (slot == 0)
        mSuperseded.BeginSetUp();
    // Before the queued edits are taken: an answer counted by then has its edits among them.
    if (slot < mAnswersAtSetUp.size())
    {
        mAnswersAtSetUp[slot] = mManager != nullptr ? mManager->GetEditStamps().HostControllerAnswers() : 0;
        mEditsLeftBehind[slot] = false;
    }
    // Read before it is written: most blocks find nothing queued, and leave the flag's line to
    // the threads that queue.
    if (data.mParamsPending.load(std::memory_order_acquire) &&
        data.mParamsPending.exchange(false, std::memory_order_acq_rel) && !TakeQueuedEdits(data, block) &&
        slot < mEditsLeftBehind.size())
        mEditsLeftBehind[slot] = true;

    if (mHost == nullptr)
        return;
    // Values the controller took without a host change (a restored state): the mirrors follow
    // them before this block's changes are decided from them, from the copy the message thread
    // queued (the controller's own objects are the message thread's).
    mMacros.TakeQueuedMirrors(slot);
    // A controller learnt since the last block may have reached the slot before its assignment
    // existed: it counts now, before the block's own changes. The host's assignments are asked
    // only after a turn was noted, until none waits (most blocks read the count alone).
    if (IsSetUp())
    {
        const uint32_t noted = mLearningTurns.mNoted.load(std::memory_order_acquire);
        if (noted != mLearningTurnsSeen || !mLearningTurnsWatched)
            AskLearningTurns(block, slot, noted);
    }
    // The host's changes of blocks that skipped the slot come before this block's own.
    if (slot < ProcessDataStore::kSlotCount && mStore->mSlots[slot].mSkippedChangeCount != 0)
        TakeSkippedHostChanges(block, slot);
    if (changes == nullptr)
        return;
    if (mMappingReset != nullptr && ParamMappingMgr::TakeResetRequest(*mMappingReset))
        ClearMappingCaches();
    // Most blocks carry no host changes: then no descriptor is looked up.
    const int32_t queues = changes->getParameterCount();
    if (queues > 0)
        TakeHostChanges(*changes, queues, block, slot);
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::AskLearningTurns(ProcessBlock& block, uint32_t slot, uint32_t noted)
{
    JuceKorvaneLib::IMidiAssignmentManager* midi = mHost->GetMidiAssignmentManager();
    if (midi != nullptr && midi->HasLearningTurns())
        TakeLearningTurns(*midi, block, slot);
    if (midi == nullptr || !midi->HasLearningTurns())
        mLearningTurnsSeen = noted;
}

bool ProcessDataManager::TakeQueuedEdits(SlotProcessData& data, ProcessBlock& block)
{
    // Take only as many messages as the free queue can take back afterwards: a payload that
    // could not be handed back would leak.
    // Each edit is acknowledged as it is handed to the processor.
    const std::size_t room = std::min(data.mFreeQueue.FreeSpace(), SlotProcessData::kMessageInputListSize);
    QueuedDataEdit queued;
    while (block.mDataCount < room && data.mMessageInputQueue.Pop(queued))
    {
        data.mMessageInputList[block.mDataCount++] = queued.mMessage;
        HoldAck(data, PendingAck {queued.mParamId, queued.mEdit, false});
    }
    const bool allEdits = TakeParamEdits(data, SlotProcessData::kParamInputListSize - block.mChangeCount,
                                         [&](const ParameterPacket& packet, uint32_t paramId, uint32_t edit) {
                                             data.mParamInputList[block.mChangeCount++] = packet;
                                             mSuperseded.NoteHanded(paramId, packet.mValue);
                                             HoldAck(data, PendingAck {paramId, edit, false});
                                         });
    while (block.mChangeCount < SlotProcessData::kParamInputListSize &&
           data.mCrossSlotParamQueue.Pop(data.mParamInputList[block.mChangeCount]))
        ++block.mChangeCount;
    // What did not fit waits for the next block.
    if (!allEdits || !data.mMessageInputQueue.IsEmpty() || !data.mCrossSlotParamQueue.IsEmpty())
    {
        data.mParamsPending.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

namespace
{
/// The one point of a learning turn that the audio side met before its assignment existed, for
/// the road of the host's changes. On the stack; no allocation.
class LearningTurnQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    LearningTurnQueue(Steinberg::Vst::ParamID id, float value) : mId(id), mValue(value) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        offset = 0;
        value = mValue;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    Steinberg::Vst::ParamID mId;
    float mValue;
};

/// Whether every point of `queue` carries one value, `value` (a value the host holds, handed on
/// at one or more offsets); `offset` the last point's.
bool OnePointValue(Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value)
{
    const int32_t points = queue.getPointCount();
    if (points <= 0 || queue.getPoint(points - 1, offset, value) != Steinberg::kResultOk)
        return false;
    for (int32_t i = 0; i + 1 < points; ++i)
    {
        Steinberg::int32 at = 0;
        Steinberg::Vst::ParamValue other = 0.0;
        if (queue.getPoint(i, at, other) != Steinberg::kResultOk || other != value)
            return false;
    }
    return true;
}
} // namespace

void ProcessDataManager::TakeHostChanges(Steinberg::Vst::IParameterChanges& changes, int32_t queues,
                                         ProcessBlock& block, uint32_t slot)
{
    const uint32_t instrument = mHost->GetPlayingSlotInstrument(0);
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrument);
    if (descriptors == nullptr)
        return;
    for (int32_t q = 0; q < queues; ++q)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes.getParameterData(q);
        if (queue != nullptr && queue->getPointCount() > 0)
            TakeHostChange(*queue, *descriptors, block, slot, HelperTurn::kHost);
    }
}

void ProcessDataManager::KeepSkippedHostChanges(Steinberg::Vst::IParameterChanges* changes, uint32_t slot)
{
    if (changes == nullptr || slot >= ProcessDataStore::kSlotCount)
        return;
    SlotProcessData& data = mStore->mSlots[slot];
    const int32_t queues = changes->getParameterCount();
    for (int32_t q = 0; q < queues; ++q)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes->getParameterData(q);
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        if (queue == nullptr || queue->getPointCount() <= 0
            || queue->getPoint(queue->getPointCount() - 1, offset, value) != Steinberg::kResultOk)
            continue;
        if (data.mSkippedChangeCount >= SlotProcessData::kSkippedChangesSize)
        {
            CountMiss(AudioSideCounts::kInputListFull);
            continue;
        }
        data.mSkippedChanges[data.mSkippedChangeCount++] = {queue->getParameterId(), static_cast<float>(value)};
    }
}

void ProcessDataManager::TakeSkippedHostChanges(ProcessBlock& block, uint32_t slot)
{
    SlotProcessData& data = mStore->mSlots[slot];
    const uint32_t count = std::exchange(data.mSkippedChangeCount, 0u);
    const ParameterDescriptors* descriptors =
        mHost != nullptr ? InstrumentParamDescArray::FindDescriptors(mHost->GetPlayingSlotInstrument(0)) : nullptr;
    if (descriptors == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        LearningTurnQueue change(data.mSkippedChanges[i].first, data.mSkippedChanges[i].second);
        TakeHostChange(change, *descriptors, block, slot, HelperTurn::kHost);
    }
}

void ProcessDataManager::TakeLearningTurns(JuceKorvaneLib::IMidiAssignmentManager& midi, ProcessBlock& block,
                                           uint32_t slot)
{
    const ParameterDescriptors* descriptors =
        InstrumentParamDescArray::FindDescriptors(mHost->GetPlayingSlotInstrument(0));
    if (descriptors == nullptr || descriptors->mFirstMIDIHelper == 0xFFFFFFFFu || slot >= mHostHelperValues.size())
        return;
    for (uint32_t helper = 0; helper < kMidiHelperCount && midi.HasLearningTurns(); ++helper)
    {
        int32_t paramId = -1;
        float position = 0.0f;
        // A turn the slot's helper holds already: met before its assignment existed. A turn
        // still to come is taken with the host's change that brings it.
        if (!midi.PeekLearningTurn(static_cast<int32_t>(helper), paramId, position) ||
            mHostHelperValues[slot][helper] != position)
            continue;
        LearningTurnQueue turn(descriptors->mFirstMIDIHelper + helper, position);
        TakeHostChange(turn, *descriptors, block, slot, HelperTurn::kLearningTurn);
    }
}

void ProcessDataManager::TakeHostChange(Steinberg::Vst::IParamValueQueue& hostQueue,
                                        const ParameterDescriptors& descriptorsOfSlot0, ProcessBlock& block,
                                        uint32_t slot, HelperTurn helperTurn)
{
    SlotProcessData& data = mStore->mSlots[slot];
    const ParameterDescriptors* descriptors = &descriptorsOfSlot0;
    const uint32_t firstHelper = descriptors->mFirstMIDIHelper;
    Steinberg::Vst::IParamValueQueue* queue = &hostQueue;
    {
        uint32_t p = queue->getParameterId();
        // MIDI controllers from the host: the assigned parameter takes the helper's place.
        JuceKorvaneLib::IMidiAssignmentManager* midi = nullptr;
        int32_t helper = -1;
        float heldBefore = 0.0f;
        int32_t controller = 0;
        int32_t channel = 0;
        float ccMin = 0.0f;
        float ccMax = 1.0f;
        bool relative = false;
        int32_t takeover = JuceKorvaneLib::kTakeoverNone;
        if (firstHelper != 0xFFFFFFFFu && p >= firstHelper && p < firstHelper + kMidiHelperCount)
        {
            midi = mHost->GetMidiAssignmentManager();
            if (!IsSetUp() || midi == nullptr)
                return;
            channel = static_cast<int32_t>((p - firstHelper) / kMidiHelperControllers);
            controller = static_cast<int32_t>((p - firstHelper) % kMidiHelperControllers);
            int32_t assigned = -1;
            // The host's controllers drive what the current configuration gives them, as on the
            // controller's side: the layout describes what the synthesizer itself sends, and a
            // read-only one would otherwise leave the engine behind the editor. The published
            // answers: the records change on the message thread.
            midi->GetPublishedCCAssignment(controller, channel, assigned, ccMin, ccMax, relative, takeover);
            helper = static_cast<int32_t>(p - firstHelper);
            if (slot < mHostHelperValues.size())
                heldBefore = mHostHelperValues[slot][static_cast<std::size_t>(helper)];
            // A helper written at the value the host holds for it moves no controller (a host
            // hands every parameter its value at its first block); a relative one steps anyway,
            // and a picking-up one only takes the parameter once the position meets it. A
            // learning turn met before is the position the helper holds, and a move.
            const bool moved = helperTurn != HelperTurn::kHost || IsNewHelperPosition(slot, p - firstHelper, *queue);
            // A browse encoder's message is a step whatever the helper held: a "+1" after a "+1"
            // is the same position, yet another step. Each point is counted for the message
            // thread, which the host may tell of many of them as one value, or of none.
            const int32_t encoder = mEncoderSteps.EncoderOf(assigned);
            if (encoder >= 0 && helperTurn == HelperTurn::kHost && !midi->LearnsAwayFrom(assigned))
                for (int32_t i = 0; i < queue->getPointCount(); ++i)
                {
                    Steinberg::int32 offset = 0;
                    Steinberg::Vst::ParamValue raw = 0.0;
                    if (queue->getPoint(i, offset, raw) == Steinberg::kResultOk)
                        mEncoderSteps.Count(encoder, static_cast<float>(raw));
                }
            if (assigned < 0 || (!moved && !relative && takeover != JuceKorvaneLib::kTakeoverHook))
                return;
            // While a MIDI learn waits for a controller, the controller's side learns the one
            // that comes: the parameter it drove until then does not take the turn. The turn is
            // the learnt parameter's first (its learning turn, taken here once the learn is
            // published), whether this block comes before the learn or after it.
            if (helperTurn == HelperTurn::kHost && midi->LearnsAwayFrom(assigned))
                return;
            if (block.mTransport.mOffline != 0 &&
                (takeover == JuceKorvaneLib::kTakeoverHook || takeover == JuceKorvaneLib::kTakeoverScale))
                takeover = JuceKorvaneLib::kTakeoverNone;
            p = static_cast<uint32_t>(assigned);
        }
        const bool assignedController = midi != nullptr;
        // The host's copy of an edit the controller performed, which the processor has from the
        // queue, is known by its value, the host's latest (the hand-over's last point), once per
        // block in the set-up of the parameter's own slot: none of its points is applied. Beside
        // the host's later edit of another parameter in this block (Morph, from which the
        // processor derives this one) it would otherwise come as a new edit, and it is no
        // hand-over of an edit of the host's. Any other value is the host's word.
        bool pairsHandOver = true;
        Steinberg::int32 lastOffset = 0;
        Steinberg::Vst::ParamValue last = 0.0;
        // The pairing's round before the hand-over is judged: a controller's edit of the
        // parameter made meanwhile (the host's told edit sent through the queue) leaves this
        // hand-over paired with none of the host's later edits (see HostHandOverPairing).
        const uint32_t handOverRound =
            mManager != nullptr ? mManager->GetEditStamps().HostHandOverRound(p) : HostHandOverPairing::kRoundNow;
        if (!assignedController && slot == SlotOfParam(p) && mManager != nullptr &&
            queue->getPoint(queue->getPointCount() - 1, lastOffset, last) == Steinberg::kResultOk)
        {
            const PerformedCopies::HandOver turn =
                mManager->GetEditStamps().TakePerformedCopy(p, static_cast<float>(last));
            if (turn == PerformedCopies::HandOver::kCopy)
            {
                // Not applied (the controller's queue carries the edit), yet it is the
                // parameter's value: the mirror, from which an assigned controller's pick-up
                // and relative steps start, follows it as it follows the host's own edits.
                MirrorLastPoint(p, *queue);
                return;
            }
            pairsHandOver = turn == PerformedCopies::HandOver::kHostsWord;
        }
        const ParamDescriptor* found = nullptr;
        if (assignedController)
            found = FindDescriptor(p, nullptr);
        else if (p < descriptors->mVstParamDescriptors.size())
            found = &descriptors->GetDescriptor(p);
        if (found == nullptr)
        {
            CountMiss(AudioSideCounts::kUnknownParam);
            return;
        }
        const ParamDescriptor& d = *found;
        const bool handledByController = d.mProcessorTarget == kNotSentToEngine || mHost->IsParamHandledByController(p);
        if (handledByController)
        {
            if (slot != 0 && d.mProcessorInstance < 0)
                return;
        }
        else if (mManager != nullptr && slot >= mManager->GetSlotCount())
        {
            CountMiss(AudioSideCounts::kBadSlot);
            if (d.mProcessorInstance != -1)
                return;
        }
        else if (mManager != nullptr &&
                 mManager->GetSlot(PlugInsManager::SlotList::kMain, slot).mProcessorId != d.mProcessorInstance)
        {
            return; // the parameter belongs to the processor of another slot
        }
        if (!handledByController && static_cast<int32_t>(d.mProcessorParamId) < 0)
        {
            CountMiss(AudioSideCounts::kUnboundParam);
            return;
        }
        // The host's hand-over of a value the processor holds, or held before it derived one of
        // its own since its last edit (a current value from Morph), that the host was not given
        // anew: what the host holds, handed on whether or not it changed, no edit. Applied, the
        // older current value would be an edit at the new Morph, which the morph writes into the
        // layers (see SupersededHostValues). It still counts as the host's hand-over of the
        // parameter, which a telling of the value may be paired with.
        // A mapped parameter's targets are derived again from every hand-over (the mapping may
        // have changed): its hand-overs are always applied.
        const bool mappedSource = mMapping != nullptr && (d.mMappingFlags & kMappable) != 0;
        if (!assignedController && !mappedSource && slot == 0 && SlotOfParam(p) == 0 && !handledByController &&
            d.mProcessorTarget == kToProcessor && mManager != nullptr)
        {
            PlugInHandler* handler = mManager->GetHandler(0);
            Steinberg::int32 lastAt = 0;
            Steinberg::Vst::ParamValue held = 0.0;
            ParameterPacket packet;
            if (handler != nullptr && OnePointValue(*queue, lastAt, held) &&
                handler->CreateParameterPacket(MakeProcessorParamView(d, descriptors), packet, static_cast<float>(held)))
            {
                // What the processor holds when nothing the audio side saw says it (a rebufferizer
                // holding changes for it has not applied them yet: its value is older then).
                float holds = 0.0f;
                if (!handler->GetRebufferizer().HasPendingChanges() &&
                    handler->GetParameterValue(static_cast<uint32_t>(packet.mId), &holds))
                    mSuperseded.NoteHolds(p, holds);
                // Beside the controller's queued edit of the parameter in this set-up (a host that
                // ran no block since its edit and the Morph moves after it), only the controller
                // tells the copy apart: a value it gave the parameter on its own, or the one that
                // replaced, which the host read or was handed and hands on.
                if (mSuperseded.IsHeldCopy(p, packet.mValue)
                    || mHost->IsHostCopyOfOwnValue(p, static_cast<float>(held)))
                {
                    if (pairsHandOver)
                        HoldAck(data, PendingAck {p, handOverRound, true});
                    return;
                }
            }
        }
        if (assignedController)
        {
            // The learning turn of the controller (see MidiConfigManager::LearningTurnScope) is
            // taken once, by the slot that drives the parameter, as the controller's side takes
            // it: met before the assignment existed, it comes before this change; met now, it
            // is this change (or came before the audio side saw it: the helper held it). It is
            // no edit: it only gives the pick-up the controller's position, and moves nothing.
            int32_t learnt = -1;
            float position = 0.0f;
            const bool waits = midi->PeekLearningTurn(helper, learnt, position) && learnt == static_cast<int32_t>(p);
            const auto noteLearningTurn = [&] {
                midi->NoteControllerPosition(JuceKorvaneLib::IMidiAssignmentManager::kAudioProcessingTable, controller,
                                             channel, ccMin + (ccMax - ccMin) * position);
            };
            if (helperTurn == HelperTurn::kLearningTurn)
            {
                if (waits && midi->ClaimLearningTurn(helper))
                    noteLearningTurn();
                return;
            }
            if (waits && midi->ClaimLearningTurn(helper))
            {
                noteLearningTurn();
                if (heldBefore != position)
                    return; // this change is the learning turn itself
            }
        }
        // A relative step or a pick-up starts from the parameter's value, which the processor
        // may have derived anew (from Morph) from an edit not yet reported.
        if (assignedController && (relative || takeover != JuceKorvaneLib::kTakeoverNone))
            TakeDerivedValuesBeforeControllerValue(block, slot, p);
        const int32_t points = queue->getPointCount();
        const bool mapped = mMapping != nullptr && (d.mMappingFlags & kMappable) != 0 &&
                            ((d.mMappingFlags & kIsMappingParam) != 0 || assignedController);
        bool reserved = false;
        bool mappedOverflow = false;
        uint32_t reservedTargets = 0;
        bool handedOver = !pairsHandOver;
        for (int32_t i = 0; i < points; ++i)
        {
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue raw = 0.0;
            if (queue->getPoint(i, offset, raw) != Steinberg::kResultOk)
            {
                CountMiss(AudioSideCounts::kUnreadableEvent);
                continue;
            }
            float v = static_cast<float>(raw);
            // Every point is the host's word on the parameter, whatever its value (the host's
            // copy of an edit the controller performed left above). One hand-over of the
            // parameter per block, in the set-up of its own slot: the edit it carries is
            // acknowledged once the processor has it.
            if (!assignedController && !handedOver && slot == SlotOfParam(p))
                HoldAck(data, PendingAck {p, handOverRound, true});
            handedOver = true;
            if (assignedController && !ResolveControllerValue(*midi, p, controller, channel, ccMin, ccMax, relative,
                                                             takeover, v))
                continue;
            if (assignedController && slot == 0 && mManager != nullptr)
            {
                mManager->GetEditStamps().NoteHostControllerValue(p, v);
                mControllerValueTaken[slot] = true;
            }
            if (slot == 0 && ((mAllNotesOffId && p == *mAllNotesOffId) || (!mAllNotesOffId && mAllSoundsOffId && p == *mAllSoundsOffId)))
            {
                AddParameterPacketOnAudioEngineQueue(block, p, offset, slot, 1.0f);
                v = 0.0f;
            }
            AddParameterPacketOnAudioEngineQueue(block, p, offset, slot, v);
            PropagateParamValue(p, v);
            uint32_t redirectedId = 0;
            float redirectedValue = 0.0f;
            if (handledByController && mMapping != nullptr && mMapping->AcceptsPropagation() &&
                mHost->RedirectParamChange(p, v, redirectedId, redirectedValue))
            {
                AddParameterPacketOnAudioEngineQueue(block, redirectedId, offset, slot, redirectedValue);
                PropagateParamValue(redirectedId, redirectedValue);
            }

            // Macro propagation: the targets of every point go into one region reserved at the
            // change's first point, point i of target j at reserved base + i + j * points.
            if (!mapped || mappedOverflow)
                continue;
            ComputeSlotTargets(p, v, slot);
            if (!reserved)
            {
                reserved = true;
                const std::size_t needed = mMacros.MappedTargets().size() * static_cast<std::size_t>(points);
                if (SlotProcessData::kParamInputListSize - block.mChangeCount < needed)
                {
                    CountMiss(AudioSideCounts::kInputListFull);
                    mappedOverflow = true;
                    continue;
                }
                mMacros.mReservedBase = block.mChangeCount;
                reservedTargets = static_cast<uint32_t>(mMacros.MappedTargets().size());
                for (std::size_t n = 0; n < needed; ++n)
                    block.mChanges[block.mChangeCount++] = ParameterPacket {-1, offset, 0.0f};
            }
            WriteMappedPackets(block, slot, static_cast<uint32_t>(i), static_cast<uint32_t>(points), reservedTargets,
                               offset);
        }
    }
}

void ProcessDataManager::MirrorLastPoint(uint32_t paramId, Steinberg::Vst::IParamValueQueue& queue)
{
    Steinberg::int32 offset = 0;
    Steinberg::Vst::ParamValue raw = 0.0;
    if (queue.getPoint(queue.getPointCount() - 1, offset, raw) == Steinberg::kResultOk)
        SetMirror(paramId, static_cast<float>(raw));
}

void ProcessDataManager::TakeDerivedValuesBeforeControllerValue(ProcessBlock& block, uint32_t slot, uint32_t paramId)
{
    // The processor derives values from the edits it is handed (the current values from Morph and
    // the layers) as it takes them, and reports them after its next block: a controller's value
    // decided from the mirror before that starts from the value before those edits. Two roads
    // leave such a report due as a block begins: the block's own earlier changes, and the edits
    // the message thread handed to the processor while no block ran (whose output waits for the
    // next block). The block's changes so far are handed over first, as an idle processor is
    // handed its queued edits (at the block's start, not at their sample offsets), and the
    // processor's output is taken now, as a block's is: the mirrors follow it. Where the changes
    // could not keep their order (a rebufferizer still holds changes of an earlier block for the
    // processor, a pre-processor takes its own, data edits of the block come before them), the
    // block keeps them and the value is decided from the mirror as it stands (counted).
    //
    // The mirror is newer than the processor's value while the controller has not answered the
    // last value the processor took for the parameter from the host's controller: the edits the
    // controller queued until then may be the layers its morph link writes for an earlier
    // read-back (a knob turned fast: the second turn's block brings the layers of the first),
    // and the processor's value after them is that earlier value: stepped from it, a fast turn
    // would lose its steps. So is it when an answer came after this block took the queued
    // edits (its edits wait for the next block), or when some queued edits did not fit in the
    // block. The block then keeps its changes, and the value is decided from the mirror, the
    // audio side's own last word on the parameter, as before.
    PlugInHandler* handler = mManager != nullptr && slot < mManager->GetSlotCount() ? mManager->GetHandler(slot) : nullptr;
    Processor::IProcessor* processor = handler != nullptr ? handler->GetProcessor() : nullptr;
    if (processor == nullptr || !handler->IsInitialised() || slot >= mAnswersAtSetUp.size())
        return;
    const ParamEditStamps& stamps = mManager->GetEditStamps();
    // The note first: an answer that used it up is counted before it.
    if (stamps.IsHostControllerValueNoted(paramId) || stamps.HostControllerAnswers() != mAnswersAtSetUp[slot] ||
        mEditsLeftBehind[slot])
        return;
    const bool held = handler->GetRebufferizer().HasPendingChanges();
    if (held || handler->HasPreProcessor() || block.mDataCount != 0)
    {
        if (held || block.mChangeCount != 0)
            CountMiss(AudioSideCounts::kControllerBaseBeforeChanges);
        return;
    }
    for (uint32_t i = 0; i < block.mChangeCount; ++i)
        if (block.mChanges[i].mId >= 0)
            handler->SetParameterFromPacket(block.mChanges[i]);
    block.mChangeCount = 0;
    ParameterPacket* events = nullptr;
    uint32_t count = 0;
    if (!processor->GetOutputParamEvents(&events, &count) || events == nullptr || count == 0)
        return;
    const int32_t offset = static_cast<int32_t>(handler->GetIdOffset());
    for (uint32_t i = 0; i < count; ++i)
        events[i].mId += offset;
    if (mManager != nullptr)
        mManager->GetEditStamps().AdvanceOutputCount();
    QueueProcessorOutput(slot, *handler, events, count, false);
}

bool ProcessDataManager::IsNewHelperPosition(uint32_t slot, uint32_t helper, Steinberg::Vst::IParamValueQueue& queue)
{
    if (slot >= mHostHelperValues.size() || helper >= kMidiHelperCount)
        return true;
    float& held = mHostHelperValues[slot][helper];
    bool moved = false;
    for (int32_t i = 0; i < queue.getPointCount(); ++i)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue raw = 0.0;
        if (queue.getPoint(i, offset, raw) != Steinberg::kResultOk)
            continue;
        const float value = static_cast<float>(raw);
        moved = moved || value != held;
        held = value;
    }
    return moved;
}

bool ProcessDataManager::ResolveControllerValue(JuceKorvaneLib::IMidiAssignmentManager& midi, uint32_t paramId,
                                                int32_t controller, int32_t channel, float min, float max,
                                                bool relative, int32_t takeover, float& value)
{
    using JuceKorvaneLib::IMidiAssignmentManager;
    const float raw = value;
    value = min + (max - min) * raw;
    if (takeover == JuceKorvaneLib::kTakeoverLegacyRelative)
    {
        float converted = value;
        midi.ApplyTakeover(IMidiAssignmentManager::kAudioProcessingTable, controller, channel, takeover, converted,
                           value);
        value = converted;
    }
    const float current = GetMirror(paramId);
    if (relative)
    {
        // 64 is the controller's centre: values above it step up, values below step down.
        const float stepped = current + (raw - 0.503937f) * (max - min);
        value = stepped < min ? min : std::min(stepped, max);
        return true;
    }
    if (takeover == JuceKorvaneLib::kTakeoverLegacyRelative)
        return true;
    float taken = current;
    if (!midi.ApplyTakeover(IMidiAssignmentManager::kAudioProcessingTable, controller, channel, takeover, taken, value))
        return false;
    value = taken;
    return true;
}

void ProcessDataManager::WriteMappedPackets(ProcessBlock& block, uint32_t slot, uint32_t point, uint32_t points,
                                            uint32_t reservedTargets, int32_t sampleOffset)
{
    PlugInHandler* handler = mManager != nullptr && slot < mManager->GetSlotCount() ? mManager->GetHandler(slot) : nullptr;
    const uint32_t count = std::min<uint32_t>(reservedTargets, static_cast<uint32_t>(mMacros.MappedTargets().size()));
    for (uint32_t j = 0; j < count; ++j)
    {
        uint32_t target = mMacros.MappedTargets()[j].mParamId;
        float value = mMacros.MappedTargets()[j].mValue;
        const ParameterDescriptors* owner = nullptr;
        const ParamDescriptor* d = FindDescriptor(target, &owner);
        if (d != nullptr && d->mProcessorTarget == kNotSentToEngine)
        {
            target = SlotOfParam(target) * kSlotIdStride + static_cast<uint32_t>(d->mLinkedParamId);
            value = 1.0f - value;
            d = FindDescriptor(target, &owner);
        }
        if (d == nullptr)
            continue;
        SetMirror(target, value);
        ParameterPacket packet {-1, 0, 0.0f};
        if (handler == nullptr || static_cast<int32_t>(d->mProcessorParamId) < 0 ||
            !handler->CreateParameterPacket(MakeProcessorParamView(*d, owner), packet, value))
            continue;
        block.mChanges[mMacros.mReservedBase + point + j * points] =
            ParameterPacket {static_cast<int32_t>(d->mProcessorParamId), sampleOffset, packet.mValue};
        mSuperseded.NoteHanded(target, packet.mValue);
    }
}

bool ProcessDataManager::AddParameterPacketOnAudioEngineQueue(ProcessBlock& block, uint32_t paramId,
                                                              int32_t sampleOffset, uint32_t currentSlot, float value)
{
    if (!IsSetUp())
        return false;
    const ParameterDescriptors* owner = nullptr;
    const ParamDescriptor* d = FindDescriptor(paramId, &owner);
    for (int chain = 0; d != nullptr && d->mProcessorTarget == kNotSentToEngine && chain < 8; ++chain)
    {
        if (d->mLinkedParamId < 0)
            return false;
        paramId = SlotOfParam(paramId) * kSlotIdStride + static_cast<uint32_t>(d->mLinkedParamId);
        value = 1.0f - value;
        d = FindDescriptor(paramId, &owner);
    }
    if (d == nullptr)
        return false;
    if (block.mChangeCount >= SlotProcessData::kParamInputListSize)
    {
        CountMiss(AudioSideCounts::kInputListFull);
        return false;
    }
    const uint32_t slot = SlotOfParam(paramId);
    if (slot >= mHost->GetSlotCount() || mManager == nullptr || slot >= mManager->GetSlotCount())
    {
        CountMiss(AudioSideCounts::kBadSlot);
        return false;
    }
    PlugInHandler* handler = mManager->GetHandler(slot);
    ParameterPacket packet;
    if (handler == nullptr || !handler->CreateParameterPacket(MakeProcessorParamView(*d, owner), packet, value))
    {
        CountMiss(AudioSideCounts::kUnboundParam);
        return false;
    }
    const ParameterPacket routed {d->mProcessorParamId == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(d->mProcessorParamId),
                                  sampleOffset, packet.mValue};
    mSuperseded.NoteHanded(paramId, packet.mValue);
    auto route = [&](const ParameterPacket& p) {
        if (slot == currentSlot)
        {
            if (block.mChangeCount < SlotProcessData::kParamInputListSize)
                block.mChanges[block.mChangeCount++] = p;
        }
        else
        {
            mStore->mSlots[slot].mCrossSlotParamQueue.Push(p);
        }
    };
    route(routed);
    if (d->mPreProcessorParamId)
    {
        ParameterPacket second = routed;
        second.mId = static_cast<int32_t>(*d->mPreProcessorParamId);
        route(second);
    }
    return true;
}

void ProcessDataManager::PropagateParamValue(uint32_t paramId, float value)
{
    mMacros.PropagateParamValue(paramId, value);
}

bool ProcessDataManager::ProcessMidiEventInSlots(uint32_t slot, ProcessBlock& block, const EngineMidiEvent& event,
                                                 int midiState)
{
    SlotProcessData& data = mStore->mSlots[slot];
    const uint8_t status = event.Status() & 0xF0;
    const bool noteOn = status == 0x90 && event.Data2() > 0;
    const bool noteOff = status == 0x80 || (status == 0x90 && event.Data2() == 0);
    if (noteOn || noteOff)
    {
        const uint8_t note = event.Data1() & 0x7F;
        uint64_t& word = mHeldNotes[slot][note / 64];
        const uint64_t bit = uint64_t {1} << (note % 64);
        if (noteOn && (word & bit) == 0)
            ++mHeldNoteCounts[slot];
        else if (noteOff && (word & bit) != 0)
            --mHeldNoteCounts[slot];
        word = noteOn ? (word | bit) : (word & ~bit);
    }
    else
    {
        const uint32_t instrument = mHost != nullptr && slot < 3 ? mHost->GetPlayingSlotInstrument(slot) : 0;
        const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrument);
        if (descriptors == nullptr)
            return false;
        int32_t controller = -1;
        float value = 0.0f;
        if (status == 0xE0)
        {
            controller = 129;
            value = static_cast<float>(event.Data2() * 128 + event.Data1()) / 16383.0f;
        }
        else if (status == 0xD0)
        {
            controller = 128;
            value = static_cast<float>(event.Data1()) / 127.0f;
        }
        else if (status == 0xB0)
        {
            controller = event.Data1();
            value = static_cast<float>(event.Data2()) / 127.0f;
        }
        if (controller >= 0)
        {
            auto bound = descriptors->mVst3ControllerParams.find(controller);
            if (bound != descriptors->mVst3ControllerParams.end())
            {
                const uint32_t id = slot * kSlotIdStride + bound->second;
                AddParameterPacketOnAudioEngineQueue(block, id, 0, slot, value);
                PropagateParamValue(id, value);
            }
        }
    }
    // A slot with no instrument plays nothing: its events go (said by nobody: a log line on the
    // audio side allocates and locks).
    if (slot != 0 && (mHost == nullptr || slot >= 3 || mHost->GetPlayingSlotInstrument(slot) == 0) &&
        (mManager == nullptr || !mManager->IsLoaded()))
        return false;
    const bool held = (midiState == 4 && !noteOff) || ((midiState == 1 || midiState == 4) && noteOn);
    if (!held && block.mMidiCount < SlotProcessData::kMidiInputListSize)
        data.mMidiInputList[block.mMidiCount++] = event;
    return noteOn;
}

QNX_AUDIO_BLOCK_CODE
void ProcessDataManager::SetUpMidi(Steinberg::Vst::IEventList* events, ProcessBlock& block, uint32_t slot,
                                   int& midiState, SlotRunState* runState, bool secondInstance)
{
    SlotProcessData& data = mStore->mSlots[slot];
    const int entryState = midiState;
    if (!secondInstance)
    {
        if (midiState != 2 &&
            (data.mMidiPending.load(std::memory_order_acquire) || !data.mDeferredMidiQueue.IsEmpty()))
            TakeQueuedMidi(block, slot, midiState);
        if (events != nullptr)
        {
            const int32_t count = events->getEventCount();
            if (count > 0)
                TakeHostMidi(*events, count, block, slot, midiState);
        }
    }
    // Without a switch-over mode the block's MIDI changes nothing of the switch-over.
    if (runState == nullptr || slot >= 3 || runState->mSwitchMode == 0)
        return;
    FollowSwitchOverMidi(slot, entryState, midiState, *runState);
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::FollowSwitchOverMidi(uint32_t slot, int entryState, int midiState, SlotRunState& run)
{
    if (entryState == 1 && midiState == 2)
    {
        if (run.mSwitchMode == 2)
            run.mPromote = true;
        else if (run.mSwitchMode == 1 && (slot == 0 || run.mRunState[slot] != 0))
        {
            const uint32_t t = run.mRunState[0] != 0 ? 0 : slot;
            if (run.mFadeState[t] == 0)
            {
                run.mFadeGain[t] = 1.0f;
                run.mFadeState[t] = 1;
            }
            else if (run.mFadeState[t] == 2)
                run.mFadeState[t] = 1;
        }
        return;
    }
    if (run.mSwitchMode != 2 || (entryState != 3 && entryState != 4) || mHeldNoteCounts[slot] != 0)
        return;
    if ((slot == 0 && run.mFadeState[0] == 0) || (slot != 0 && run.mRunState[0] != 2 && run.mFadeState[slot] == 0))
    {
        run.mFadeGain[slot] = 1.0f;
        run.mFadeState[slot] = 2;
    }
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::TakeQueuedMidi(ProcessBlock& block, uint32_t slot, int& midiState)
{
    SlotProcessData& data = mStore->mSlots[slot];
    EngineMidiEvent event;
    if (data.mMidiPending.load(std::memory_order_acquire) &&
        data.mMidiPending.exchange(false, std::memory_order_acq_rel))
    {
        while (midiState != 2 && data.mMidiInputQueue.Pop(event))
            if (ProcessMidiEventInSlots(slot, block, event, midiState) && midiState == 1)
            {
                data.mDeferredMidiQueue.Push(event);
                midiState = 2;
            }
        if (!data.mMidiInputQueue.IsEmpty()) // left for a later block
            data.mMidiPending.store(true, std::memory_order_release);
    }
    // Events deferred by an earlier block; a note-on met in state 1 goes back.
    for (std::size_t n = data.mDeferredMidiQueue.Size(); midiState != 2 && n > 0; --n)
    {
        if (!data.mDeferredMidiQueue.Pop(event))
            break;
        if (ProcessMidiEventInSlots(slot, block, event, midiState) && midiState == 1)
        {
            data.mDeferredMidiQueue.Push(event);
            midiState = 2;
        }
    }
}

void ProcessDataManager::TakeHostMidi(Steinberg::Vst::IEventList& events, int32_t count, ProcessBlock& block,
                                      uint32_t slot, int& midiState)
{
    SlotProcessData& data = mStore->mSlots[slot];
    const int32_t room = static_cast<int32_t>(SlotProcessData::kMidiInputListSize - block.mMidiCount);
    if (count > room)
    {
        CountMiss(AudioSideCounts::kInputListFull, static_cast<uint64_t>(count - std::max(room, 0)));
        count = room;
    }
    // The setting handed over by the message thread, never the controller's parameter.
    const int selected = mMidiChannelId ? mMidiInputChannel.load(std::memory_order_acquire) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Steinberg::Vst::Event e {};
        if (events.getEvent(i, e) != Steinberg::kResultOk)
        {
            CountMiss(AudioSideCounts::kUnreadableEvent);
            continue;
        }
        EngineMidiEvent out;
        out.mSampleOffset = e.sampleOffset;
        int channel = 0;
        auto scaled = [](float v) { return static_cast<uint8_t>(static_cast<int>(v * 127.0f) & 0x7F); };
        if (e.type == Steinberg::Vst::Event::kNoteOnEvent)
        {
            channel = e.noteOn.channel;
            out.mMidiWord = EngineMidiEvent::MakeWord(static_cast<uint8_t>(0x90 | (channel & 0x0F)),
                                                      static_cast<uint8_t>(e.noteOn.pitch & 0x7F),
                                                      scaled(e.noteOn.velocity));
        }
        else if (e.type == Steinberg::Vst::Event::kNoteOffEvent)
        {
            channel = e.noteOff.channel;
            out.mMidiWord = EngineMidiEvent::MakeWord(static_cast<uint8_t>(0x80 | (channel & 0x0F)),
                                                      static_cast<uint8_t>(e.noteOff.pitch & 0x7F),
                                                      scaled(e.noteOff.velocity));
        }
        else if (e.type == Steinberg::Vst::Event::kPolyPressureEvent)
        {
            channel = e.polyPressure.channel;
            out.mMidiWord = EngineMidiEvent::MakeWord(static_cast<uint8_t>(0xA0 | (channel & 0x0F)),
                                                      static_cast<uint8_t>(e.polyPressure.pitch & 0x7F),
                                                      scaled(e.polyPressure.pressure));
        }
        else
        {
            continue; // data and other events are not passed on
        }
        if (selected != 0 && selected != channel + 1)
            continue;
        if (midiState == 2)
            data.mDeferredMidiQueue.Push(out);
        else if (ProcessMidiEventInSlots(slot, block, out, midiState) && midiState == 1)
        {
            data.mDeferredMidiQueue.Push(out);
            midiState = 2;
        }
    }
}

void ProcessDataManager::UpdateNoteTable(uint32_t instrumentId, uint32_t slot, const EngineMidiEvent* events,
                                         uint32_t count)
{
    if (!mNoteOutputReady)
        if (const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrumentId))
        {
            auto pressure = descriptors->mVst3ControllerParams.find(131);
            if (pressure != descriptors->mVst3ControllerParams.end())
            {
                mKeyPressureId = slot * kSlotIdStride + pressure->second;
                mNoteOutputReady = true;
            }
        }
    const bool hasBase = slot < mSlotNoteBases.size() && mSlotNoteBases[slot].has_value();
    const uint32_t base = hasBase ? *mSlotNoteBases[slot] : 0;
    for (uint32_t i = 0; i < count && events != nullptr; ++i)
    {
        const EngineMidiEvent& e = events[i];
        const uint8_t status = e.Status() & 0xF0;
        const uint8_t channel = e.Status() & 0x0F;
        if ((status == 0x90 || status == 0x80) && hasBase)
        {
            const uint8_t note = e.Data1() & 0x7F;
            const float value = status == 0x90 ? static_cast<float>(e.Data2()) / 127.0f : 0.0f;
            mNoteTable[note] = NoteEntry {ParameterPacket {static_cast<int32_t>(base + note), 0, value}, channel};
            if (mMidiOutput != nullptr && mMidiOutput->IsForwardingActive())
            {
                mMidiOutput->AddParameterPacketOnAudioMidiOutputQueue(
                    OutputParameterEntry {mNoteTable[note].mPacket, channel, {0, 0, 0}});
                if (mMidiOutput->GetMidiForwardMode() == 1)
                    mMidiOutput->SendNote(note, e.Data2(), status == 0x90 && e.Data2() > 0, slot, channel);
            }
        }
        else if (status == 0xA0 && mNoteOutputReady && mMidiOutput != nullptr && mMidiOutput->IsForwardingActive())
        {
            mMidiOutput->AddParameterPacketOnAudioMidiOutputQueue(OutputParameterEntry {
                ParameterPacket {static_cast<int32_t>(mKeyPressureId), 0, static_cast<float>(e.Data2()) / 127.0f},
                static_cast<uint8_t>(e.Data1() & 0x7F), {0, 0, 0}});
        }
    }
}

// A block of the first list that hands nothing out (no output messages, events, data messages,
// feedback or MIDI, no acknowledgements pending) only counts its output and empties its counts;
// every other block takes the whole tear-down, which lies apart with the block's other branches.
QNX_AUDIO_BLOCK_CODE
void ProcessDataManager::TearDownKorvaneProcessData(ProcessBlock& block, uint32_t slot, bool fromSecondList,
                                                   Steinberg::Vst::IEventList* hostOutput)
{
    if (fromSecondList || slot > 3 || (block.mOutputData != nullptr && block.mOutputDataCount != 0) ||
        block.mOutputEvents != nullptr || block.mDataCount != 0 ||
        (block.mFeedbackCount != 0 && block.mFeedback != nullptr) ||
        (block.mOutputMidi != nullptr && block.mOutputMidiCount != 0) ||
        (block.mMidiEvents != nullptr && block.mMidiCount != 0) || mStore->mSlots[slot].mPendingAckCount != 0)
    {
        TearDownBlock(block, slot, fromSecondList, hostOutput);
        return;
    }
    if (mManager != nullptr)
        mManager->GetEditStamps().AdvanceOutputCount();
    block.mOutputDataCount = 0;
    block.mOutputEventCount = 0;
    const bool notesAsParameters = mGlobalNoteBase && slot < mSlotNoteBases.size() && mSlotNoteBases[slot];
    if (notesAsParameters && mMidiOutput != nullptr && mMidiOutput->HasQueuedAudioOutput())
        mMidiOutput->NotifySendThreadFromAudio();
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::TearDownBlock(ProcessBlock& block, uint32_t slot, bool fromSecondList,
                                       Steinberg::Vst::IEventList* hostOutput)
{
    if (slot > 3)
    {
        CountMiss(AudioSideCounts::kBadSlot);
        return;
    }
    SlotProcessData& data = mStore->mSlots[slot];
    PlugInHandler* handler = (mManager != nullptr && slot < mManager->GetSlotCount()) ? mManager->GetHandler(slot) : nullptr;
    // What this block hands out counts after every earlier output and engine value read.
    if (mManager != nullptr)
        mManager->GetEditStamps().AdvanceOutputCount();
    if (fromSecondList)
    {
        block.mOutputDataCount = 0;
        block.mOutputEventCount = 0;
    }
    else
    {
        if (block.mOutputData != nullptr && block.mOutputDataCount != 0)
            QueueOutputMessages(block, slot);
        block.mOutputDataCount = 0;

        if (handler != nullptr && block.mOutputEvents != nullptr)
            QueueProcessorOutput(slot, *handler, block.mOutputEvents, block.mOutputEventCount, false);
        block.mOutputEventCount = 0;
    }
    if (block.mDataCount != 0)
        ReturnBlockData(block, data);

    if (!fromSecondList && block.mFeedbackCount != 0 && block.mFeedback != nullptr)
        PushFeedback(block, slot);

    // Notes as note parameters: a block without MIDI has none, and leaves the note table alone.
    const bool notesAsParameters =
        (!fromSecondList || slot == 0) && mGlobalNoteBase && slot < mSlotNoteBases.size() && mSlotNoteBases[slot];
    // A block without MIDI in or out has none for the host's output events either.
    const uint32_t outputMidi = block.mOutputMidi != nullptr ? block.mOutputMidiCount : 0;
    const uint32_t inputMidi = block.mMidiEvents != nullptr ? block.mMidiCount : 0;
    if (outputMidi + inputMidi != 0)
        TearDownMidi(block, slot, outputMidi, inputMidi, notesAsParameters, hostOutput);
    if (notesAsParameters && mMidiOutput != nullptr && mMidiOutput->HasQueuedAudioOutput())
        mMidiOutput->NotifySendThreadFromAudio();
    // After this block's output went out with the numbers from before: what the block took is
    // acknowledged once the processor has it (a rebufferizer may still hold it for a later call).
    if (data.mPendingAckCount != 0 && !fromSecondList && slot < ProcessDataStore::kSlotCount
        && (handler == nullptr || !handler->GetRebufferizer().HasPendingChanges()))
        ReleaseAcks(data);
}

QNX_AUDIO_BLOCK_REST
void ProcessDataManager::ReturnBlockData(ProcessBlock& block, SlotProcessData& data)
{
    for (uint32_t i = 0; i < block.mDataCount; ++i)
        if (!data.mFreeQueue.Push(block.mData[i]))
            std::free(block.mData[i].mData); // never reached: set-up takes no more than fits
    block.mDataCount = 0;
}

// The MIDI of a block that had some: to the host's output events, as the output mode says, and
// its notes to the note parameters.
QNX_AUDIO_BLOCK_REST
void ProcessDataManager::TearDownMidi(const ProcessBlock& block, uint32_t slot, uint32_t outputMidi,
                                      uint32_t inputMidi, bool notesAsParameters,
                                      Steinberg::Vst::IEventList* hostOutput)
{
    if (hostOutput != nullptr && mHostMidiOutputEnabled && mHostMidiOutputMode != 0 && mHostMidiOutputMode != 3 &&
        (slot == 0 || mHostMidiOutputMode != 1) && mSlotHostOutput[slot].mState != 2)
        SendHostMidi(block, slot, *hostOutput);
    if (notesAsParameters)
        QueueNoteParameters(block, slot, outputMidi, inputMidi);
}

// Feedback channels to their streams: what does not fit in a ring is dropped.
QNX_AUDIO_BLOCK_REST
void ProcessDataManager::PushFeedback(const ProcessBlock& block, uint32_t slot)
{
    SlotProcessData& data = mStore->mSlots[slot];
    if (block.mFeedbackCount > data.mFeedbackStreams.size())
        CountMiss(AudioSideCounts::kFeedbackMismatch);
    else
        for (uint32_t i = 0; i < block.mFeedbackCount; ++i)
            if (block.mFeedback[i] != nullptr && data.mFeedbackStreams[i] != nullptr)
                data.mFeedbackStreams[i]->Push(block.mFeedback[i], block.mFrameCount);
}

void ProcessDataManager::QueueOutputMessages(const ProcessBlock& block, uint32_t slot)
{
    SlotProcessData& data = mStore->mSlots[slot];
    uint32_t messages = block.mOutputDataCount;
    const std::size_t free = data.mMessageOutputQueue.FreeSpace();
    if (messages > free)
    {
        CountMiss(AudioSideCounts::kOutputQueueFull, messages - free);
        messages = static_cast<uint32_t>(free);
    }
    const ParameterDescriptors* descriptors =
        InstrumentParamDescArray::FindDescriptors(mHost != nullptr ? mHost->GetPlayingSlotInstrument(slot) : 0);
    for (uint32_t i = 0; i < messages && descriptors != nullptr; ++i)
    {
        const DataMessage& in = block.mOutputData[i];
        auto bound = descriptors->mProcessorParamBindings.find(in.mId);
        if (bound == descriptors->mProcessorParamBindings.end())
        {
            CountMiss(AudioSideCounts::kUnboundParam);
            continue;
        }
        const ParamDescriptor& d = descriptors->GetDescriptor(bound->second);
        DataMessage out;
        out.mId = slot * kSlotIdStride + bound->second;
        out.mSize = in.mSize;
        uint8_t* place = data.mMessageOutputQueue.Allocate(in.mSize);
        if (place != nullptr)
            out.mArena = 1;
        else if (d.mCanLoseMessageFromProcessor)
            continue;
        else
            place = static_cast<uint8_t*>(std::malloc(in.mSize != 0 ? in.mSize : 1));
        if (place == nullptr)
            continue;
        std::memcpy(place, in.mData, in.mSize);
        out.mData = place;
        if (!data.mMessageOutputQueue.Push(out, ReadBackStamp(out.mId)) && out.mArena == 0)
            std::free(place);
    }
}

void ProcessDataManager::SendHostMidi(const ProcessBlock& block, uint32_t slot, Steinberg::Vst::IEventList& hostOutput)
{
    const bool useOutput = mHostMidiOutputMode != 1 && mSlotHostOutput[slot].mState != 0;
    const EngineMidiEvent* list = useOutput ? block.mOutputMidi : block.mMidiEvents;
    const uint32_t count = list == nullptr ? 0 : (useOutput ? block.mOutputMidiCount : block.mMidiCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        const EngineMidiEvent& e = list[i];
        const uint8_t status = e.Status() & 0xF0;
        uint8_t channel = e.Status() & 0x0F;
        if (slot != 0 && mSlotHostOutput[slot].mChannel)
            channel = *mSlotHostOutput[slot].mChannel;
        else if (mHostMidiChannel)
            channel = *mHostMidiChannel;
        Steinberg::Vst::Event out {};
        out.sampleOffset = e.mSampleOffset;
        if (status == 0x90 && e.Data2() > 0)
        {
            out.type = Steinberg::Vst::Event::kNoteOnEvent;
            out.noteOn.channel = channel;
            out.noteOn.pitch = e.Data1();
            out.noteOn.velocity = static_cast<float>(e.Data2()) / 127.0f;
        }
        else if (status == 0x80 || status == 0x90)
        {
            out.type = Steinberg::Vst::Event::kNoteOffEvent;
            out.noteOff.channel = channel;
            out.noteOff.pitch = e.Data1();
            out.noteOff.velocity = static_cast<float>(e.Data2()) / 127.0f;
        }
        else if (status == 0xA0 || status == 0xB0 || status == 0xD0 || status == 0xE0)
        {
            out.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
            out.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
            out.midiCCOut.controlNumber =
                status == 0xB0 ? e.Data1() : (status == 0xA0 ? 131 : (status == 0xD0 ? 128 : 129));
            out.midiCCOut.value = static_cast<Steinberg::int8>(status == 0xB0 ? e.Data2() : e.Data1());
            out.midiCCOut.value2 = static_cast<Steinberg::int8>((status == 0xA0 || status == 0xE0) ? e.Data2() : 0);
        }
        else
        {
            continue; // program changes and system messages are not sent
        }
        hostOutput.addEvent(out);
    }
}

void ProcessDataManager::QueueNoteParameters(const ProcessBlock& block, uint32_t slot, uint32_t outputMidi,
                                             uint32_t inputMidi)
{
    SlotProcessData& data = mStore->mSlots[slot];
    for (NoteEntry& entry : mNoteTable)
        entry.mPacket.mId = -1;
    const uint32_t instrument = mHost != nullptr && slot < 3 ? mHost->GetPlayingSlotInstrument(slot) : 0;
    UpdateNoteTable(instrument, slot, block.mOutputMidi, outputMidi);
    UpdateNoteTable(instrument, slot, block.mMidiEvents, inputMidi);
    for (uint32_t note = 0; note < kNoteCount; ++note)
    {
        const NoteEntry& entry = mNoteTable[note];
        if (entry.mPacket.mId < 0)
            continue;
        const uint32_t id = static_cast<uint32_t>(entry.mPacket.mId);
        if (!data.mParamOutputQueue.Push(
                StampedPacket {ParameterPacket {entry.mPacket.mId, 0, entry.mPacket.mValue}, ReadBackStamp(id)}))
            CountMiss(AudioSideCounts::kOutputQueueFull);
        const uint32_t globalId = slot != 0 ? *mGlobalNoteBase + note : 0;
        if (slot != 0 &&
            !data.mParamOutputQueue.Push(StampedPacket {
                ParameterPacket {static_cast<int32_t>(globalId), 0, entry.mPacket.mValue}, ReadBackStamp(globalId)}))
            CountMiss(AudioSideCounts::kOutputQueueFull);
    }
}

void ProcessDataManager::HoldAck(SlotProcessData& data, const PendingAck& ack)
{
    if (ProcessDataEditAcks::TryHoldAck(data, ack))
        return;
    // No room to wait: acknowledged now rather than never (the read-back may then come early).
    CountMiss(AudioSideCounts::kEarlyAcknowledgement);
    const PendingAck one[] = {ack};
    mAcks.AcknowledgeAll(one, 1);
}

} // namespace Korvane::WrapperLib
