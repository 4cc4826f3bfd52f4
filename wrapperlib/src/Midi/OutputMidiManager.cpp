#include "Midi/OutputMidiManager.h"

#include "Midi/MidiActionHandlers.h"
#include "Midi/MidiAssignmentLinks.h"
#include "Midi/MidiControllerConstants.h"
#include "Midi/MidiControllerFileReader.h"
#include "Params/ParamInterface.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <midi/MidiPorts.h>
#include <xml/xml_tools.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Korvane::WrapperLib
{
namespace ControllerXml = MidiControllerXml;
using Node = rapidxml::xml_node<char>;

namespace
{
bool NameMatches(const std::string& device, const std::string& configured, bool substring)
{
    if (device == configured)
        return true;
    return substring && device.find(configured) != std::string::npos;
}

std::string AttributeText(const Node* element, const char* name)
{
    const auto* attribute = element->first_attribute(name);
    return attribute == nullptr ? std::string() : std::string(attribute->value(), attribute->value_size());
}

std::vector<std::string> SplitNames(const std::string& text)
{
    if (text.empty())
        return {};
    return SplitString(text, ",", true);
}

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

/// The manager whose queues this thread drains now (its send thread's whole run, or Close's
/// drain): the entries are values meant for the device, never the echo of a host edit.
thread_local const OutputMidiManager* tDrainingManager = nullptr;
/// The manager whose send thread this is.
thread_local const OutputMidiManager* tSendThreadOf = nullptr;

/// Marks the calling thread as draining `manager`'s queues for its life.
class DrainingScope
{
public:
    explicit DrainingScope(const OutputMidiManager* manager) : mPrevious(tDrainingManager)
    {
        tDrainingManager = manager;
    }
    ~DrainingScope() { tDrainingManager = mPrevious; }
    DrainingScope(const DrainingScope&) = delete;
    DrainingScope& operator=(const DrainingScope&) = delete;

private:
    const OutputMidiManager* mPrevious;
};
} // namespace

bool SendMIDIMessage(const MidiOutputRef& port, const juce::MidiMessage& message)
{
    if (CLog::GetInstance()->IsEnabled("midi", 4, kLogDebug))
        KLOG("midi", kLogDebug, message.getDescription().toStdString());
    if (const std::shared_ptr<MidiOutputPort> output = port.lock())
        return output->Send(message);
    KLOG("midi", kLogError, "SendMIDIMessage failed. Midi Output port is closed.");
    return false;
}

OutputMidiManager::OutputMidiManager(IOutputMidiOwner* owner, int32_t rpnValueConversion)
    : mOwner(owner), mRpnValueConversion(rpnValueConversion)
{
}

OutputMidiManager::~OutputMidiManager()
{
    Close();
    DropOutputPort();
}

void OutputMidiManager::StartSendThread()
{
    std::lock_guard<std::mutex> threadLock(mThreadLock);
    if (mClosed || mSendThread.joinable())
        return;
    // A wake that came before the start left its flag set: the thread sees it at once. Values
    // queued without a wake wait for one, or for Close, as they would with the thread running.
    mSendThread = std::thread([this] { WaitAndSendQueueDataToOutput(); });
}

void OutputMidiManager::Close()
{
    StopAndSendQueued(true);
}

void OutputMidiManager::StopSendThread()
{
    StopAndSendQueued(false);
}

void OutputMidiManager::StopAndSendQueued(bool close)
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> threadLock(mThreadLock);
        if (mClosed)
            return;
        mClosed = close;
        thread = std::move(mSendThread);
    }
    {
        std::lock_guard<std::mutex> lock(mSendMutex);
        mStop.store(true);
        mDataReady.store(true);
    }
    mSendCondition.notify_one();
    if (thread.joinable())
        thread.join();
    if (!close)
    {
        // A later send thread runs until the next stop (the wake flag stays set: it looks at the
        // queues at once).
        std::lock_guard<std::mutex> threadLock(mThreadLock);
        mStop.store(false);
    }
    // The thread is gone: the queues have one consumer left, this thread.
    const std::size_t queued = mGuiQueue.read_available() + mAudioQueue.read_available() + mNotesQueue.read_available();
    if (queued == 0)
        return;
    if (!CanSendAtClose())
    {
        const auto drop = [](const auto&) {};
        mGuiQueue.consume_all(drop);
        mAudioQueue.consume_all(drop);
        mNotesQueue.consume_all(drop);
        KLOG("midi", kLogWarning, "The MIDI output closes with ", queued,
             " queued value(s) it cannot send (no output or no connected instance): dropped");
        return;
    }
    const DrainingScope draining(this);
    try
    {
        ProcessGUIOutputQueue();
        ProcessAudioOutputQueue();
        ProcessNotesOutputQueue();
    }
    catch (const std::exception& e)
    {
        KLOG("midi", kLogError, "The MIDI output could not send what it had queued when it closed: ", e.what());
    }
}

bool OutputMidiManager::IsSendThreadStopping() const { return tSendThreadOf == this && mStop.load(); }

bool OutputMidiManager::IsApplyingHostEdit(uint32_t id) const
{
    return tDrainingManager != this && mOwner != nullptr && mOwner->IsApplyingHostEdit(id);
}

void OutputMidiManager::WaitAndSendQueueDataToOutput()
{
    tSendThreadOf = this;
    const DrainingScope draining(this);
    // The mutex is held only to test the flag and to wait, never while sending: a producer's
    // wake (NotifySendThread) and Close wait for nothing but that.
    std::unique_lock<std::mutex> lock(mSendMutex);
    while (!mStop.load())
    {
        if (!mDataReady.exchange(false))
        {
            BeforeSendThreadWaits();
            mSendCondition.wait_for(lock, std::chrono::milliseconds(mIdleRecheckMs.load()));
            continue;
        }
        lock.unlock();
        DrainQueues();
        lock.lock();
    }
}

void OutputMidiManager::DrainQueues()
{
    try
    {
        ProcessGUIOutputQueue();
        ProcessAudioOutputQueue();
        ProcessNotesOutputQueue();
    }
    catch (const std::exception& e)
    {
        KLOG("message", kLogError, "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly: ",
             e.what());
    }
    catch (...)
    {
        KLOG("message", kLogError, "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly");
    }
}

// Ports ---------------------------------------------------------------------------------------

MidiOutputRef OutputMidiManager::GetOutputPort() const
{
    std::lock_guard<std::mutex> lock(mPortRefMutex);
    return mOutputPort;
}

void OutputMidiManager::SetOutputPort(const std::shared_ptr<MidiOutputPort>& port)
{
    {
        std::lock_guard<std::mutex> lock(mPortRefMutex);
        mOutputPort = port;
    }
    if (port)
        StartSendThread();
}

void OutputMidiManager::DropOutputPort()
{
    std::shared_ptr<MidiOutputPort> owned;
    {
        std::lock_guard<std::mutex> lock(mPortRefMutex);
        mOutputPort.reset();
        owned = std::move(mOwnedOutput);
    }
}

void OutputMidiManager::LockPort()
{
    while (mPortLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void OutputMidiManager::UnlockPort() { mPortLock.clear(std::memory_order_release); }

std::vector<std::string> OutputMidiManager::ListOutputDeviceNames()
{
    std::vector<std::string> names;
    for (const MidiPortInfo& info : MidiPorts::Get().ListOutputs())
        names.push_back(info.name);
    return names;
}

// Parameter changes ---------------------------------------------------------------------------

bool OutputMidiManager::IgnoreChange(uint32_t id, int origin)
{
    if (origin == 0 || origin == 6)
        return true;
    return IsApplyingHostEdit(id);
}

bool OutputMidiManager::IsActionDue(const SMidiController&, const SMidiControllerAction& action, uint32_t, int)
{
    return MidiActionTime::NowNs() - action.mLastIncomingTime.GetNs() > 50'000'000;
}

void OutputMidiManager::HandleAction(const SMidiController& definition, SMidiControllerAction& action, uint32_t id,
                                     const ParamValue& value, int origin)
{
    if (action.mCcMode == kCcModeOnlyFromCc && origin != 5)
        return;
    if (action.mCcMode == kCcModeNormal && origin == 5)
    {
        action.mLastIncomingTime.SetNow();
        return;
    }
    if (!IsActionDue(definition, action, id, origin))
        return;
    PerformAction(action, value);
    if (definition.mSleepBetweenMessages)
        SleepOneMillisecond();
}

void OutputMidiManager::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    // The message thread and the send thread both report here.
    const auto definitions = LockDefinitions();
    if (IgnoreChange(id, origin))
        return;
    if (GetOutputPort().expired())
        return;
    SMidiController& definition = FindController(mCurrentControllerName);
    auto found = definition.mParamActions.find(id);
    if (found != definition.mParamActions.end())
        HandleAction(definition, found->second, id, value, origin);
    for (auto& entry : definition.mControlActions)
    {
        if (entry.second.mParamId == static_cast<int32_t>(id))
        {
            HandleAction(definition, entry.second, id, value, origin);
            break;
        }
    }
}

void OutputMidiManager::PerformAction(const SMidiControllerAction& action, const ParamValue& value)
{
    if (!MayDriveDevice())
        return;
    const MidiOutputRef port = GetOutputPort();
    if (port.expired())
        return;
    if (action.mProtocolVersion < 1 || action.mProtocolVersion > 3)
    {
        KLOG("midi", kLogError, "OutputMidiManager: Unknown protocol version '", action.mProtocolVersion, "'");
        return;
    }
    if (action.mKind >= kMidiActionKindCount)
    {
        KLOG("midi", kLogError, "OutputMidiManager: Unknown action");
        return;
    }
    if (action.mKind == kMidiActionSendCurrentValues)
    {
        SendCurrentValues();
        return;
    }
    const MidiActionHandler handler = GetMidiActionHandler(action.mKind, action.mProtocolVersion);
    if (handler == nullptr)
    {
        KLOG("midi", kLogError, "OutputMidiManager: No action ", ControllerXml::kActionTypeNames[action.mKind],
             " for protocol version ", action.mProtocolVersion);
        return;
    }
    if (!BeginDrive())
        return;
    LockPort();
    try
    {
        handler(port, action, value, *this);
    }
    catch (...)
    {
        UnlockPort();
        EndDrive();
        throw;
    }
    UnlockPort();
    EndDrive();
}

void OutputMidiManager::SendCurrentValues()
{
    if (mOwner == nullptr)
        return;
    const auto definitions = LockDefinitions();
    const SMidiController& definition = FindController(mCurrentControllerName);
    auto sendAll = [this](const auto& actions) {
        for (const auto& entry : actions)
        {
            const SMidiControllerAction& action = entry.second;
            if (action.mParamId == -1)
                continue;
            if (action.mKind != kMidiActionSetValue && action.mKind != kMidiActionSetLed &&
                action.mKind != kMidiActionSetValueWide)
                continue;
            ParamInterface* param = mOwner->GetParamInterface(static_cast<uint32_t>(action.mParamId));
            if (param == nullptr)
                continue;
            if (IsSendThreadStopping())
                return;
            PerformAction(action, param->GetValue());
            SleepOneMillisecond();
        }
    };
    sendAll(definition.mParamActions);
    sendAll(definition.mControlActions);
}

void OutputMidiManager::SendInitActions(const SMidiController& definition)
{
    for (const SMidiControllerAction& action : definition.mInitActions)
        PerformAction(action, ParamValue(1.0f));
}

void OutputMidiManager::SendOnCloseActions(const SMidiController& definition)
{
    for (const SMidiControllerAction& action : definition.mCloseActions)
        PerformAction(action, ParamValue(0.0f));
}

void OutputMidiManager::SetNrpnSendingAllowed(bool allowed)
{
    mNrpnSendingAllowed.store(allowed, std::memory_order_release);
    KLOG("midi", kLogNotice, allowed ? "Allow NRPN sending" : "Forbid NRPN sending");
}

void OutputMidiManager::RebuildParamLookup()
{
    if (mOwner == nullptr)
        return;
    std::set<uint32_t> wanted;
    for (const SMidiController& definition : mControllers)
    {
        for (const auto& entry : definition.mParamActions)
            wanted.insert(entry.first);
        for (const auto& entry : definition.mControlActions)
            if (entry.second.mParamId >= 0)
                wanted.insert(static_cast<uint32_t>(entry.second.mParamId));
    }
    for (uint32_t id : mListenedParamIds)
        if (wanted.count(id) == 0)
            StopListeningToParam(id);
    std::set<uint32_t> listened;
    for (uint32_t id : wanted)
    {
        if (mListenedParamIds.count(id) != 0)
        {
            listened.insert(id);
            continue;
        }
        try
        {
            mOwner->AddParamListener(id, this);
            listened.insert(id);
        }
        catch (const std::exception& e)
        {
            KLOG("midi", kLogError, "OutputMidiManager: cannot listen to parameter ", id, ": ", e.what());
        }
    }
    mListenedParamIds = std::move(listened);
}

void OutputMidiManager::MatchAssignmentConfig(JuceKorvaneLib::MidiConfigManager& assignment)
{
    MidiAssignmentLinks links(assignment);
    AddMidiAssignmentRpnActions(links);
}

void OutputMidiManager::CloseAndStopListening()
{
    SendOnCloseActions(FindController(mCurrentControllerName));
    for (uint32_t id : mListenedParamIds)
        StopListeningToParam(id);
    mListenedParamIds.clear();
}

void OutputMidiManager::UpdateMidiAssignmentLinks(IMidiAssignmentLinks& assignment, int32_t controlNumber)
{
    SMidiController& definition = FindController(mCurrentControllerName);
    if (&definition == &mEmptyController)
        return;
    for (auto& [number, action] : definition.mControlActions)
    {
        if (controlNumber != -1 && number != controlNumber)
            continue;
        int32_t paramId = -1;
        if (assignment.FindCCParam(false, number, paramId))
        {
            action.mParamId = paramId;
            assignment.SetCCState(number, 4);
            if (paramId != -1 && mListenedParamIds.insert(static_cast<uint32_t>(paramId)).second && mOwner != nullptr)
            {
                try
                {
                    mOwner->AddParamListener(static_cast<uint32_t>(paramId), this);
                }
                catch (const std::exception& e)
                {
                    KLOG("midi", kLogError, "OutputMidiManager: cannot listen to parameter ", paramId, ": ", e.what());
                }
            }
        }
        else
        {
            action.mParamId = -1;
            assignment.SetCCState(number, 0);
        }
    }
}

void OutputMidiManager::AddMidiAssignmentRpnActions(IMidiAssignmentLinks& assignment)
{
    const auto definitions = LockDefinitions();
    const std::string name = assignment.GetConfigName(true);
    SMidiController* target = nullptr;
    for (SMidiController& definition : mControllers)
        if (definition.mName == name)
            target = &definition;
    if (target == nullptr)
        return;
    for (const bool nrpn : {false, true})
    {
        for (const SRpnAssignmentEntry& entry : assignment.GetRpnEntries(true, nrpn))
        {
            if (entry.mParamId == -1 || target->mParamActions.count(static_cast<uint32_t>(entry.mParamId)) != 0)
                continue;
            SMidiControllerAction action;
            action.mKind = nrpn ? kMidiActionNrpn : kMidiActionRpn;
            action.mProtocolVersion = 1;
            action.mParamId = entry.mParamId;
            action.mItemId = static_cast<uint32_t>(entry.mKey);
            target->mParamActions.emplace(static_cast<uint32_t>(entry.mParamId), action);
        }
    }
}

// Queues ----------------------------------------------------------------------------------------

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const OutputParameterEntry& entry)
{
    if (mAudioQueue.push(entry))
        return true;
    KLOG("parameters", kLogError, "No more space available in the parameter outputqueue");
    return false;
}

bool OutputMidiManager::AddParameterPacketOnGUIMidiOutputQueue(uint32_t paramId, float value)
{
    if (mGuiQueue.push(GuiParameterPacket {paramId, 0, value}))
        return true;
    KLOG("parameters", kLogError, "No more space available in the parameter output ueue");
    return false;
}

bool OutputMidiManager::AddMidiNoteOnAudioMidiOutputQueue(uint8_t note, uint8_t velocity, uint8_t typeNibble,
                                                         uint32_t part, uint8_t channel)
{
    if (IsForwardingActive() && GetMidiForwardMode() == 2)
        channel = static_cast<uint8_t>(part - 1);
    const uint32_t status = (0x80u | (static_cast<uint32_t>(typeNibble) << 4) | (channel & 0x0Fu)) & 0xFFu;
    const uint32_t word = status | (static_cast<uint32_t>(note & 0x7F) << 8) | (static_cast<uint32_t>(velocity & 0x7F) << 16);
    if (mNotesQueue.push(word))
        return true;
    KLOG("parameters", kLogError, "No more space available in the midi notes outputqueue");
    return false;
}

bool OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue(uint32_t part)
{
    if (part == 0 || !IsForwardingActive() || GetMidiForwardMode() != 2)
        return false;
    const uint32_t word = (0xB0u | ((part - 1) & 0x0Fu)) | (0x7Bu << 8);
    const bool pushed = mNotesQueue.push(word);
    if (!pushed)
        KLOG("parameters", kLogError, "No more space available in the midi notes outputqueue");
    NotifySendThreadFromAudio();
    return pushed;
}

void OutputMidiManager::SendNote(uint8_t note, uint8_t velocity, bool on, uint32_t part, uint8_t channel)
{
    AddMidiNoteOnAudioMidiOutputQueue(note, on ? velocity : 0, on ? 1 : 0, part, channel);
}

void OutputMidiManager::NotifySendThread()
{
    StartSendThread();
    {
        std::lock_guard<std::mutex> lock(mSendMutex);
        mDataReady.store(true);
    }
    mSendCondition.notify_one();
}

void OutputMidiManager::NotifySendThreadFromAudio()
{
    mDataReady.store(true);
    // Taken, the mutex shows that the thread is not between its test of the flag and its wait:
    // it waits, and the notify reaches it, or it has yet to test. Held, the thread may be in that
    // instant: it sees the flag at its next look (kAudioWakeRecheck).
    if (mSendMutex.try_lock())
        mSendMutex.unlock();
    mSendCondition.notify_one();
}

void OutputMidiManager::ProcessGUIOutputQueue()
{
    GuiParameterPacket packet;
    while (!IsSendThreadStopping() && mGuiQueue.pop(packet))
        onParamChanged(packet.mParamId, ParamValue(packet.mValue), 6);
}

void OutputMidiManager::ProcessAudioOutputQueue()
{
    OutputParameterEntry entry;
    while (PopAudioEntry(entry))
        onParamChanged(static_cast<uint32_t>(entry.mPacket.mId), ParamValue(entry.mPacket.mValue), 6);
}

void OutputMidiManager::ProcessNotesOutputQueue()
{
    uint32_t word = 0;
    while (!IsSendThreadStopping() && mNotesQueue.pop(word))
    {
        LockPort();
        const MidiOutputRef port = GetOutputPort();
        if (!port.expired())
        {
            const juce::MidiMessage message(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                                            static_cast<int>((word >> 16) & 0xFF));
            if (CLog::GetInstance()->IsEnabled("midi", 4, kLogDebug))
                KLOG("midi", kLogDebug, "[MIDIForward] Send ", message.getDescription().toStdString());
            SendMIDIMessage(port, message);
        }
        else
        {
            KLOG("midi", kLogError, "Cannot send midi message. Output port seems closed.");
        }
        UnlockPort();
    }
}

// Selection -----------------------------------------------------------------------------------

const SMidiController& OutputMidiManager::FindController(const std::string& name) const
{
    for (const SMidiController& definition : mControllers)
        if (definition.mName == name)
            return definition;
    return mEmptyController;
}

SMidiController& OutputMidiManager::FindController(const std::string& name)
{
    for (SMidiController& definition : mControllers)
        if (definition.mName == name)
            return definition;
    return mEmptyController;
}

void OutputMidiManager::SelectController(const std::string& name)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || !messageManager->isThisTheMessageThread())
        return;
    const SMidiController& definition = FindController(name);
    std::string input;
    std::string output;
    SetCurrentController(definition, ListOutputDeviceNames(), input, output);
}

bool OutputMidiManager::SetCurrentController(const SMidiController& definitionIn,
                                             const std::vector<std::string>& deviceNames, std::string& inputName,
                                             std::string& outputName)
{
    // The definition may be one of ours: copy what is needed before the state changes.
    const SMidiController definition = definitionIn;
    KLOG("midi", kLogNotice, "OutputMidiManager::SetCurrentController ", definition.mName);
    if (HasOpenOutput() && definition.mName == mCurrentControllerName && inputName.empty() && outputName.empty())
    {
        if (std::find(deviceNames.begin(), deviceNames.end(), mCurrentOutputName) != deviceNames.end())
        {
            inputName = mCurrentInputName;
            outputName = mCurrentOutputName;
        }
    }
    SendOnCloseActions(FindController(mCurrentControllerName));
    if (mOwner != nullptr)
        mOwner->MidiControllerChanged(definition.mName);
    {
        const auto definitions = LockDefinitions();
        mCurrentControllerName = definition.mName;
    }
    mMidiForwardMode.store(definition.mMidiForwardMode);
    mCurrentInputName.clear();
    mCurrentOutputName.clear();
    DropOutputPort();
    mPatchIdSetValues = definition.mPatchIdSetValues;
    mPatchIdGlobal = definition.mPatchIdGlobal;

    if (!definition.mOpenOutput || definition.mOutputNames.empty())
        return false;
    int index = -1;
    if (!outputName.empty())
    {
        const auto found = std::find(deviceNames.begin(), deviceNames.end(), outputName);
        index = found == deviceNames.end() ? -1 : static_cast<int>(found - deviceNames.begin());
    }
    else if (!deviceNames.empty())
    {
        for (const std::string& device : deviceNames)
        {
            KLOG("midi", kLogNotice, "OutputMidiManager::SetCurrentController Device found: ", device);
            for (std::size_t i = 0; i < definition.mOutputNames.size(); ++i)
            {
                if (!NameMatches(device, definition.mOutputNames[i], definition.mSubstringMatch))
                    continue;
                outputName = device;
                index = static_cast<int>(std::find(deviceNames.begin(), deviceNames.end(), device) - deviceNames.begin());
                if (i < definition.mInputNames.size() &&
                    NameMatches(device, definition.mInputNames[i], definition.mSubstringMatch))
                    inputName = device;
            }
        }
    }
    return SetMidiOutput(definition, inputName, outputName, index);
}

bool OutputMidiManager::SetMidiOutput(const SMidiController& definition, const std::string& inputName,
                                      const std::string& outputName, int deviceIndex)
{
    if (deviceIndex < 0)
        return false;
    mCurrentInputName = inputName;
    mCurrentOutputName = outputName;
    const std::vector<MidiPortInfo> outputs = MidiPorts::Get().ListOutputs();
    std::shared_ptr<MidiOutputPort> port;
    if (deviceIndex < static_cast<int>(outputs.size()))
        port = MidiPorts::Get().OpenOutput(outputs[static_cast<std::size_t>(deviceIndex)]);
    {
        std::lock_guard<std::mutex> lock(mPortRefMutex);
        mOwnedOutput = port;
        mOutputPort = port;
    }
    if (port)
    {
        StartSendThread();
        KLOG("midi", kLogNotice, "OutputMidiManager::SetMidiOutput ", outputName, " open device");
    }
    else
        KLOG("midi", kLogError, "OutputMidiManager::SetMidiOutput ", outputName, " Failed to open device");
    SendInitActions(definition);
    return true;
}

bool OutputMidiManager::SelectControllerByInputName(const std::string& inputDevice)
{
    for (const SMidiController& definition : mControllers)
    {
        for (std::size_t i = 0; i < definition.mInputNames.size(); ++i)
        {
            if (!NameMatches(inputDevice, definition.mInputNames[i], definition.mSubstringMatch))
                continue;
            const std::vector<std::string> devices = ListOutputDeviceNames();
            std::string output = i < definition.mOutputNames.size() ? definition.mOutputNames[i] : std::string();
            if (definition.mSubstringMatch)
            {
                const std::string configured = output;
                output.clear();
                for (const std::string& device : devices)
                    if (device.find(configured) != std::string::npos)
                    {
                        output = device;
                        break;
                    }
            }
            std::string input = inputDevice;
            const SMidiController chosen = definition;
            SetCurrentController(chosen, devices, input, output);
            return true;
        }
    }
    return false;
}

void OutputMidiManager::GetConnectedControllerNames(std::vector<std::string>& names)
{
    const std::vector<std::string> devices = ListOutputDeviceNames();
    for (const std::string& device : devices)
        KLOG("midi", kLogNotice, "Device found : ", device);
    for (const SMidiController& definition : mControllers)
        for (const std::string& configured : definition.mOutputNames)
            for (const std::string& device : devices)
                if (NameMatches(device, configured, definition.mSubstringMatch))
                    names.push_back(definition.mName);
}

std::string OutputMidiManager::GetCurrentInputName() const
{
    if (!mCurrentInputName.empty())
        return mCurrentInputName;
    const SMidiController& definition = FindController(mCurrentControllerName);
    return definition.mInputNames.empty() ? std::string() : definition.mInputNames.front();
}

std::string OutputMidiManager::GetCurrentOutputName() const
{
    if (!mCurrentOutputName.empty())
        return mCurrentOutputName;
    const SMidiController& definition = FindController(mCurrentControllerName);
    return definition.mOutputNames.empty() ? std::string() : definition.mOutputNames.front();
}

// Loading ---------------------------------------------------------------------------------------

bool OutputMidiManager::LoadControllersFile(const std::string& path, const ParamNameResolver& resolver)
{
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    try
    {
        const Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
        // The text is forgotten however the reading ends: it dies with this call.
        const std::unique_ptr<std::string_view, void (*)(std::string_view*)> forget(
            &mLoadingText, [](std::string_view* text) { *text = {}; });
        mLoadingText = buffer;
        return LoadMIDIControllers(root, path, resolver);
    }
    catch (const CException& e)
    {
        KLOG("midi", kLogError, "Error when parsing xml file: ", e.what());
        LoadMIDIControllers(nullptr, path, resolver);
        throw;
    }
}

bool OutputMidiManager::LoadMIDIControllers(const Node* root, const std::string& path,
                                            const ParamNameResolver& resolver)
{
    {
        const auto definitions = LockDefinitions();
        mControllers.clear();
        mCurrentControllerName.clear();
    }
    DropOutputPort();
    if (root == nullptr)
    {
        KLOG("midi", kLogError, " Error on opening XML file : ", path);
        return false;
    }
    if (root->first_node(ControllerXml::kController) == nullptr)
    {
        KLOG("midi", kLogInfo, path, ": no output midi config.");
        return false;
    }
    const Node* defaultController = root->first_node(ControllerXml::kDefaultController);
    XmlTools::RequireNode(defaultController, KORVANE_FILE, __LINE__, ControllerXml::kDefaultController);
    RequireAttribute(defaultController->first_attribute(ControllerXml::kName), KORVANE_FILE, __LINE__, ControllerXml::kName,
                     ControllerXml::kDefaultController);
    const std::string defaultName = AttributeText(defaultController, ControllerXml::kName);
    mOpenAllPorts = false;
    mEnableMidiOutput = false;
    mExcludedMidiInputs.clear();
    mExcludedMidiOutputs.clear();
    if (const auto* openAll = defaultController->first_attribute(ControllerXml::kStandaloneOpenAllInputs))
        mOpenAllPorts = XmlTools::ParseBool(std::string(openAll->value(), openAll->value_size()),
                                            ControllerXml::kDefaultController, ControllerXml::kStandaloneOpenAllInputs);
    if (const Node* standalone = root->first_node(ControllerXml::kStandalone))
    {
        if (const auto* a = standalone->first_attribute(ControllerXml::kOpenAllPorts))
            mOpenAllPorts = XmlTools::ParseBool(std::string(a->value(), a->value_size()), ControllerXml::kStandalone, ControllerXml::kOpenAllPorts);
        if (const auto* a = standalone->first_attribute(ControllerXml::kEnableMidiOutput))
            mEnableMidiOutput =
                XmlTools::ParseBool(std::string(a->value(), a->value_size()), ControllerXml::kStandalone, ControllerXml::kEnableMidiOutput);
        mExcludedMidiOutputs = SplitNames(AttributeText(standalone, ControllerXml::kExcludedMidiOutputs));
        mExcludedMidiInputs = SplitNames(AttributeText(standalone, ControllerXml::kExcludedMidiInputs));
    }

    // Read aside, then handed over at once.
    std::vector<SMidiController> read;
    const MidiControllerFileReader reader(path, mLoadingText, resolver, mOwner);
    for (const Node* element = root->first_node(ControllerXml::kController); element != nullptr;
         element = element->next_sibling(ControllerXml::kController))
        reader.ReadController(element, read);

    const std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    for (const Node* include = root->first_node(ControllerXml::kInclude); include != nullptr;
         include = include->next_sibling(ControllerXml::kInclude))
    {
        RequireAttribute(include->first_attribute(ControllerXml::kControllers), KORVANE_FILE, __LINE__, ControllerXml::kControllers, ControllerXml::kInclude);
        const std::string includedPath = folder + "/" + AttributeText(include, ControllerXml::kControllers);
        std::unique_ptr<XmlTools::Document> includedDocument;
        std::string includedBuffer;
        const Node* includedRoot = XmlTools::LoadRootNode(includedPath, includedDocument, includedBuffer, false);
        if (includedRoot == nullptr)
        {
            KLOG("midi", kLogError, " Error on opening XML file : ", includedPath);
            continue;
        }
        const MidiControllerFileReader includedReader(includedPath, includedBuffer, resolver, mOwner);
        for (const Node* element = includedRoot->first_node(ControllerXml::kController); element != nullptr;
             element = element->next_sibling(ControllerXml::kController))
            includedReader.ReadController(element, read);
    }

    if (std::none_of(read.begin(), read.end(), [&](const SMidiController& c) { return c.mName == defaultName; }))
    {
        SMidiController empty;
        empty.mName = defaultName;
        read.push_back(std::move(empty));
    }
    {
        const auto definitions = LockDefinitions();
        mControllers = std::move(read);
    }
    std::string selected = defaultName;
    if (mOwner != nullptr)
    {
        const std::string preferred = mOwner->GetMidiControllerPreference();
        if (!preferred.empty())
            selected = preferred;
    }
    SelectController(selected);
    return true;
}

namespace
{
void ListNames(const std::string& path, std::vector<std::string>& names, std::vector<std::string>& visiting)
{
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
    if (root == nullptr)
    {
        KLOG("midi", kLogError, " Error on opening XML file : ", path);
        return;
    }
    if (root->first_node(ControllerXml::kController) == nullptr)
    {
        KLOG("midi", kLogInfo, path, ": no MIDI controller.");
        return;
    }
    const Node* defaultController = root->first_node(ControllerXml::kDefaultController);
    XmlTools::RequireNode(defaultController, KORVANE_FILE, __LINE__, ControllerXml::kDefaultController);
    RequireAttribute(defaultController->first_attribute(ControllerXml::kName), KORVANE_FILE, __LINE__, ControllerXml::kName,
                     ControllerXml::kDefaultController);
    std::vector<std::string> own {AttributeText(defaultController, ControllerXml::kName)};
    for (const Node* element = root->first_node(ControllerXml::kController); element != nullptr;
         element = element->next_sibling(ControllerXml::kController))
        own.push_back(AttributeText(element, ControllerXml::kName));
    const std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    visiting.push_back(path);
    for (const Node* include = root->first_node(ControllerXml::kInclude); include != nullptr;
         include = include->next_sibling(ControllerXml::kInclude))
    {
        const std::string includedPath = folder + "/" + AttributeText(include, ControllerXml::kControllers);
        if (std::find(visiting.begin(), visiting.end(), includedPath) != visiting.end())
            continue; // a cycle of includes ends here
        std::vector<std::string> included;
        ListNames(includedPath, included, visiting);
        for (const std::string& name : included)
            if (std::find(own.begin(), own.end(), name) == own.end())
                own.push_back(name);
    }
    visiting.pop_back();
    names = std::move(own);
}
} // namespace

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path)
{
    std::vector<std::string> names;
    std::vector<std::string> visiting;
    ListNames(path, names, visiting);
    return names;
}
} // namespace Korvane::WrapperLib
