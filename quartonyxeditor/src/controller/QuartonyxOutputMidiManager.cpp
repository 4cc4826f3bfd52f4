#include "controller/QuartonyxOutputMidiManager.h"

#include "controller/PresetConverter.h"
#include "controller/SynthDirectMessages.h"

#include "Midi/MidiRpnOutput.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/host/ParamChangeOrigin.h"

#include <CLog.h>

namespace Korvane::QuartonyxEditor
{
using WrapperLib::ParamValue;
using WrapperLib::SMidiController;
using WrapperLib::SMidiControllerAction;

QuartonyxOutputMidiManager::QuartonyxOutputMidiManager(WrapperLib::IOutputMidiOwner* owner, IncomingSink sink,
                                                       BusyQuery busy, SentObserver sent, EditObserver edited)
    : OutputMidiManager(owner, 1), mSink(std::move(sink)), mBusy(std::move(busy)), mSent(std::move(sent)),
      mEdited(std::move(edited))
{
}

QuartonyxOutputMidiManager::~QuartonyxOutputMidiManager()
{
    // The send thread runs this class's overrides: it ends while the members they use live.
    Close();
    try
    {
        UnsubscribeInput();
    }
    catch (...)
    {
    }
}

bool QuartonyxOutputMidiManager::CanSendAtClose() const
{
    return IsInstanceConnected() && !GetOutputPort().expired() && !(mBusy && mBusy());
}

bool QuartonyxOutputMidiManager::LoadControllersFile(const std::string& path, const ParamNameResolver& resolver)
{
    bool loaded = false;
    try
    {
        loaded = OutputMidiManager::LoadControllersFile(path, resolver);
    }
    catch (...)
    {
        const auto definitions = LockDefinitions();
        FindController(mCurrentControllerName).mSleepBetweenMessages = false;
        throw;
    }
    const auto definitions = LockDefinitions();
    FindController(mCurrentControllerName).mSleepBetweenMessages = false;
    return loaded;
}

bool QuartonyxOutputMidiManager::SetMidiOutput(const SMidiController&, const std::string&, const std::string&, int)
{
    return false;
}

bool QuartonyxOutputMidiManager::SetCurrentController(const SMidiController& definition,
                                                      const std::vector<std::string>& deviceNames,
                                                      std::string& inputName, std::string& outputName)
{
    std::string input = inputName;
    std::string output = outputName;
    const bool result = OutputMidiManager::SetCurrentController(definition, deviceNames, input, output);
    if (definition.mSynth)
    {
        mPortName = definition.mName;
        if (mAutoSubscribe)
            SubscribeInput();
        BindOutput();
    }
    return result;
}

void QuartonyxOutputMidiManager::BindOutput()
{
    MidiDevices* devices = Devices();
    MidiDeviceEntry* entry = devices->FindDevice(FindController(mCurrentControllerName).mName);
    std::shared_ptr<MidiOutputPort> output = entry != nullptr ? devices->GetOutput(entry) : nullptr;
    if (output)
        SetOutputPort(output);
    else
        DropOutputPort();
}

bool QuartonyxOutputMidiManager::IgnoreChange(uint32_t id, int origin)
{
    if (IsApplyingHostEdit(id))
        return true;
    if (origin != 0 && origin != 6)
        return false;
    return !FindController(mCurrentControllerName).mSynth;
}

void QuartonyxOutputMidiManager::SetSignedFractionWords(std::map<uint32_t, uint32_t> words)
{
    std::lock_guard<std::mutex> lock(mWordsLock);
    mSignedFractionWords = std::move(words);
}

bool QuartonyxOutputMidiManager::IsSignedFractionWord(uint32_t nrpn, uint32_t id) const
{
    std::lock_guard<std::mutex> lock(mWordsLock);
    const auto found = mSignedFractionWords.find(nrpn);
    return found != mSignedFractionWords.end() && found->second == id;
}

float QuartonyxOutputMidiManager::IncomingNrpnValue(uint32_t nrpn, uint32_t id, uint16_t data) const
{
    if (mOwner != nullptr && IsSignedFractionWord(nrpn, id))
        return PresetConverter::WordValue(mOwner->GetParamDescriptor(id), static_cast<uint16_t>((data & 0x3FFF) << 2));
    return WrapperLib::NormalisedFrom14Bit(data);
}

int32_t QuartonyxOutputMidiManager::RpnValueConversionFor(const SMidiControllerAction& action) const
{
    // The synthesizer keeps a parameter word's NRPN in the top 14 bits of the word, and its
    // preset gives the word as it holds it: an NRPN in another form than the word's would read
    // back from the preset as another value (a switch's On as Off).
    if (action.mKind == WrapperLib::kMidiActionNrpn && action.mParamId != -1 &&
        IsSignedFractionWord(action.mItemId & 0x3FFF, static_cast<uint32_t>(action.mParamId)))
        return 0;
    return OutputMidiManager::RpnValueConversionFor(action);
}

bool QuartonyxOutputMidiManager::IsActionDue(const SMidiController& definition,
                                             const SMidiControllerAction& action, uint32_t id, int origin)
{
    // Only the active instance with the synthesizer connected talks to it.
    if (!IsInstanceConnected())
        return false;
    if (!definition.mSynth)
        return OutputMidiManager::IsActionDue(definition, action, id, origin);
    if (mBusy && mBusy())
    {
        // The load that runs writes its own values: what it overrides is not sent, and says so.
        KLOG("midi", kLogInfo, "Action ", action.mItemId, " of parameter ", id, " not sent: a preset loads");
        return false;
    }
    bool due = false;
    if (origin == 6)
        due = true;
    else if (origin >= 12 && !IsQueuedParam(id))
        due = mOwner == nullptr || (mOwner->GetParamDescriptor(id).mFlags & WrapperLib::kRealtimeMidi) == 0;
    else if (origin == 2 && mOwner != nullptr && (mSendingHeld || mOwner->IsApplyingUndoStep(id)))
    {
        // An undo or redo gives the user's edit back (the controller's origin): it goes out as
        // the edit did, once the navigation has ended. A layer too: the morph links queue only
        // the editor's own edits of it.
        due = (mOwner->GetParamDescriptor(id).mFlags & WrapperLib::kRealtimeMidi) == 0;
        if (due && !mSendingHeld && HoldForUndoNavigation(id))
            return false;
    }
    if (due && (action.mKind == WrapperLib::kMidiActionNrpn || action.mKind == WrapperLib::kMidiActionRpn) &&
        !IsNrpnSendingAllowed())
    {
        // Withheld while the start-up exchange decides the synthesizer's preset: say so.
        ++mWithheld;
        KLOG("midi", kLogNotice, "NRPN ", action.mItemId, " not sent: NRPN sending is forbidden until the start-up "
             "preset exchange ends");
        return false;
    }
    if (due && mSent)
        mSent(id);
    return due;
}

bool QuartonyxOutputMidiManager::HoldForUndoNavigation(uint32_t id)
{
    if (!mNavigating || !WrapperLib::BaseControllerMessageListener::IsMessageThread() || !mNavigating())
        return false;
    if (mHeldUndoSteps.insert(id).second && mOwner != nullptr)
        KLOG("midi", kLogDebug, "'", mOwner->GetParamDescriptor(id).mName, "' set by the undo history: sent once the "
             "step has ended");
    return true;
}

void QuartonyxOutputMidiManager::SendHeldUndoSteps(const std::function<float(uint32_t)>& value)
{
    if (mHeldUndoSteps.empty() || !WrapperLib::BaseControllerMessageListener::IsMessageThread())
        return;
    std::set<uint32_t> held;
    held.swap(mHeldUndoSteps);
    const struct Sending
    {
        bool& flag;
        explicit Sending(bool& f) : flag(f) { flag = true; }
        ~Sending() { flag = false; }
    } sending(mSendingHeld);
    for (const uint32_t id : held)
    {
        const float x = value(id);
        if (mOwner != nullptr)
            KLOG("midi", kLogDebug, "'", mOwner->GetParamDescriptor(id).mName, "' sent as the undo history's step "
                 "ended (", x, ")");
        OutputMidiManager::onParamChanged(id, ParamValue(x), WrapperLib::kOriginController);
    }
}

bool QuartonyxOutputMidiManager::IsUsersEdit(int origin)
{
    // The host's edits (its automation, a whole gesture) and the panel's (its first origin on);
    // the synthesizer's own values, a load's and the undo history's come with other origins.
    return origin == WrapperLib::kOriginHostAutomation || origin == WrapperLib::kOriginSingleHostEdit
        || origin >= kFirstPanelOrigin;
}

void QuartonyxOutputMidiManager::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (mEdited && mOwner != nullptr && value.IsFloat() && IsUsersEdit(origin) && !WrapperLib::InternalParamIds::IsInternalParam(id)
        && (mOwner->GetParamDescriptor(id).mFlags & WrapperLib::kSavedInPreset) != 0
        && WrapperLib::BaseControllerMessageListener::IsMessageThread())
        mEdited(id, value.GetFloat());
    OutputMidiManager::onParamChanged(id, value, origin);
    if (!IsInstanceConnected() || GetMidiForwardMode() == 0 || mOwner == nullptr)
        return;
    const std::shared_ptr<MidiOutputPort> output = GetOutputPort().lock();
    if (!output)
        return;
    const WrapperLib::ParamDescriptor& descriptor = mOwner->GetParamDescriptor(id);
    if (descriptor.mName.rfind("KeyboardNote", 0) == 0)
        return;
    float x = 0.0f;
    if (value.IsFloat())
        x = value.GetFloat();
    else
        KLOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
    const std::vector<uint8_t> bytes = SynthDirectMessages::Build(descriptor.mName, x, mLastNote.load(std::memory_order_relaxed));
    if (bytes.empty())
        return;
    output->Send(bytes.data(), bytes.size());
}

bool QuartonyxOutputMidiManager::SendPerformanceControl(uint32_t id, float value)
{
    if (!IsInstanceConnected() || mOwner == nullptr)
        return false;
    const std::string& name = mOwner->GetParamDescriptor(id).mName;
    if (!SynthDirectMessages::IsPerformanceControl(name))
        return false;
    const std::shared_ptr<MidiOutputPort> output = GetOutputPort().lock();
    if (!output)
        return false;
    const std::vector<uint8_t> bytes = SynthDirectMessages::Build(name, value, mLastNote.load(std::memory_order_relaxed));
    return !bytes.empty() && output->Send(bytes.data(), bytes.size());
}

void QuartonyxOutputMidiManager::ProcessAudioOutputQueue()
{
    WrapperLib::OutputParameterEntry entry;
    while (PopAudioEntry(entry))
    {
        mLastNote.store(entry.mChannelOrNote, std::memory_order_relaxed);
        onParamChanged(static_cast<uint32_t>(entry.mPacket.mId), ParamValue(entry.mPacket.mValue), 6);
    }
}

bool QuartonyxOutputMidiManager::QueueForSynth(uint32_t id, float value)
{
    if (!IsInstanceConnected())
        return false;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(mProducerLock);
        queued = AddParameterPacketOnGUIMidiOutputQueue(id, value);
    }
    NotifySendThread();
    return queued;
}

void QuartonyxOutputMidiManager::SubscribeInput()
{
    if (mSubscribed)
        return;
    MidiDevices* devices = Devices();
    if (!mListening)
    {
        devices->GetConnectionCallback().addChangeListener(this);
        mListening = true;
    }
    devices->SubscribeMidiCallback(this, mPortName);
    mSubscribed = true;
}

void QuartonyxOutputMidiManager::UnsubscribeInput()
{
    if (!mSubscribed)
        return;
    MidiDevices* devices = Devices();
    if (mListening)
    {
        devices->GetConnectionCallback().removeChangeListener(this);
        mListening = false;
    }
    devices->UnsubscribeMidiCallback(this, mPortName);
    mSubscribed = false;
}

void QuartonyxOutputMidiManager::changeListenerCallback(juce::ChangeBroadcaster*)
{
    MidiDevices* devices = Devices();
    MidiDeviceEntry* changed = devices->FindDevice(devices->GetChangedName());
    if (changed == nullptr)
        return;
    if (devices->IsConnected(changed->name))
        BindOutput();
    else
        DropOutputPort();
}

void QuartonyxOutputMidiManager::handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message)
{
    if (mSink)
        mSink(source, message);
}
} // namespace Korvane::QuartonyxEditor
