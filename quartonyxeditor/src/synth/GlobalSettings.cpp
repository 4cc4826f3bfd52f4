#include "synth/GlobalSettings.h"
#include "synth/SynthParamActions.h"

#include "controller/GlobalSettingsProtocol.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Utils/XMLUtils.h"

#include <juce_events/juce_events.h>

#include <CException.h>
#include <CLog.h>
#include <midi/MidiDevices.h>
#include <sysex/HWHandler.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace Korvane::QuartonyxEditor
{
namespace
{
using Node = rapidxml::xml_node<char>;
using WrapperLib::ParamValue;

constexpr const char* kSynthPortName = "Quartonyx VST";
constexpr const char* kSettingElement = "setting";
constexpr const char* kParamAttribute = "param";
constexpr const char* kSysexIdAttribute = "sysex-id";

/// The synthesizer's entry in the device registry, reached through a counted reference.
GlobalSettings::SynthPort RegistryPort()
{
    auto devices = std::make_shared<CRefCountedSingleton<MidiDevices>::Ref>();
    GlobalSettings::SynthPort port;
    port.output = [devices]() -> std::shared_ptr<MidiOutputPort> {
        MidiDevices* registry = devices->Get();
        MidiDeviceEntry* entry = registry->FindDevice(kSynthPortName);
        return entry != nullptr ? registry->GetOutput(entry) : nullptr;
    };
    port.usable = [devices]() {
        MidiDevices* registry = devices->Get();
        MidiDeviceEntry* entry = registry->FindDevice(kSynthPortName);
        return entry != nullptr && entry->present && registry->GetInput(entry) != nullptr &&
               registry->GetOutput(entry) != nullptr;
    };
    return port;
}
} // namespace

GlobalSettings::GlobalSettings(WrapperLib::IParamActionHost& host, SynthPort port) : mHost(host), mPort(std::move(port))
{
    if (!mPort.output || !mPort.usable)
        mPort = RegistryPort();
}

void GlobalSettings::Register(SynthParamActionRegistry& registry)
{
    registry.Register("global_settings_link", [](const SynthParamActionArgs& a) {
        std::unique_ptr<GlobalSettings> settings = Create(a.node, a.nameToId, a.host, a.constants, a.context.port);
        // The controller keeps the settings it asks the synthesizer for (not owned).
        if (a.context.globalSettings != nullptr)
            *a.context.globalSettings = settings.get();
        return settings;
    });
}

std::unique_ptr<GlobalSettings> GlobalSettings::Create(const Node& node,
                                                       const WrapperLib::ParamNameToIdFunction& nameToId,
                                                       WrapperLib::IParamActionHost& host,
                                                       const std::map<std::string, std::string>& constants,
                                                       SynthPort port)
{
    std::unique_ptr<GlobalSettings> settings(new GlobalSettings(host, std::move(port)));
    settings->SetAttributes(node, nameToId, constants);
    return settings;
}

GlobalSettings::~GlobalSettings()
{
    // The sending thread uses the port and the host: it ends first (a request's wait ends now).
    std::thread sender;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
        sender = std::move(mSender);
    }
    // A wait of the sender for the transfer lock ends too.
    mStop.Request();
    mWake.notify_all();
    mReplied.notify_all();
    if (sender.joinable())
        sender.join();
    mIdle.notify_all();
    mAlive->store(false);
    if (mInputSubscribed)
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->UnsubscribeMidiCallback(this, kSynthPortName);
    }
    for (const auto& [id, setting] : mSettings)
        StopListeningToParam(id);
}

void GlobalSettings::SetAttributes(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                   const std::map<std::string, std::string>& constants)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name(child->name(), child->name_size());
        if (name != kSettingElement)
            throw CException("[GlobalSettings] Unknown node " + std::string(name), "SetAttributes", 161);
        const std::string param = XMLUtils::GetRequiredAttributeString(kParamAttribute, child, nullptr, constants);
        const uint32_t id = nameToId ? nameToId(param) : WrapperLib::kNoParamId;
        if (id == WrapperLib::kNoParamId)
            throw CException("[GlobalSettings] Unknown parameter " + param, "SetAttributes", __LINE__);
        const std::string sysexId =
            XMLUtils::GetRequiredAttributeString(kSysexIdAttribute, child, nullptr, constants);
        const auto setting = static_cast<uint8_t>(std::strtoul(sysexId.c_str(), nullptr, 16) & 0xFF);
        mHost.AddParamListener(id, this);
        mSettings.emplace(id, setting);
    }
}

uint32_t GlobalSettings::ItemCount(uint32_t id) const
{
    const WrapperLib::ParamDescriptor& descriptor = mHost.GetParamDescriptor(id);
    return descriptor.mItemList != nullptr ? static_cast<uint32_t>(descriptor.mItemList->size()) : 0u;
}

void GlobalSettings::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (origin < 11)
        return;
    const auto found = mSettings.find(id);
    if (found == mSettings.end())
        return;
    if (mPort.output() == nullptr)
        return;
    const uint8_t item = GlobalSettingsProtocol::ItemForValue(value.GetFloat(), ItemCount(id));
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mStopping)
            return;
        mPendingSets[found->second] = item;
        // The newest change of a setting takes the place of one the link held back.
        mHeldSets.erase(found->second);
        ++mSetGenerations[found->second];
        StartSenderLocked();
    }
    mWake.notify_one();
}

void GlobalSettings::InstanceStateChanged(Utils::InstanceState state)
{
    if (state != Utils::InstanceState::ActiveConnected)
    {
        mSynthConnected = false;
        // A pass still running ends at its next step.
        {
            std::lock_guard<std::mutex> lock(mLock);
            ++mPassGeneration;
            mPassWanted = false;
            // The next connection reads the synthesizer's settings: what the link held back
            // from this one is not sent over them later.
            if (!mHeldSets.empty())
                KLOG("preset", kLogWarning, "[Global Settings] ", mHeldSets.size(),
                     " changed setting(s) held back by the link are dropped: the synthesizer is no longer the "
                     "connected one");
            mHeldSets.clear();
            mToldHeldBack = false;
        }
        mReplied.notify_all();
        return;
    }
    const bool usable = mPort.usable();
    if (usable == mSynthConnected)
        return;
    mSynthConnected = usable;
    if (!usable)
        return;
    StartPass();
}

bool GlobalSettings::RequestAgain()
{
    if (!mSynthConnected || !mPort.usable())
        return false;
    StartPass();
    return true;
}

bool GlobalSettings::IsPassPending() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mPassWanted || mPassRunning;
}

void GlobalSettings::SetPassEndedListener(PassEnded listener)
{
    std::lock_guard<std::mutex> lock(mLock);
    mPassEnded = std::move(listener);
}

void GlobalSettings::SetHeldBackListener(HeldBackChanged listener)
{
    std::lock_guard<std::mutex> lock(mLock);
    mHeldBackChanged = std::move(listener);
}

bool GlobalSettings::SendHeldBack()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mStopping || !RequeueHeldSetsLocked())
            return false;
        StartSenderLocked();
    }
    mWake.notify_one();
    return true;
}

bool GlobalSettings::RequeueHeldSetsLocked()
{
    if (mHeldSets.empty())
        return false;
    for (const auto& [setting, item] : mHeldSets)
        mPendingSets.emplace(setting, item); // a newer change queued keeps its place
    mHeldSets.clear();
    return true;
}

void GlobalSettings::StartPass()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mStopping)
            return;
        ++mPassGeneration;
        mPassWanted = true;
        StartSenderLocked();
    }
    mReplied.notify_all();
    mWake.notify_one();
}

void GlobalSettings::StartSenderLocked()
{
    if (!mSender.joinable())
        mSender = std::thread([this] { RunSender(); });
}

void GlobalSettings::RunSender()
{
    std::unique_lock<std::mutex> lock(mLock);
    for (;;)
    {
        mWake.wait(lock, [this] { return mStopping || mPassWanted || !mPendingSets.empty(); });
        if (mStopping)
            return;
        SendPendingSets(lock);
        if (mPassWanted && !mStopping)
        {
            mPassWanted = false;
            mPassRunning = true;
            const std::optional<Heard> heard = RunRequestPass(lock, mPassGeneration);
            mPassRunning = false;
            if (heard && mPassEnded && !mStopping)
            {
                const PassEnded told = mPassEnded;
                lock.unlock();
                told(*heard);
                lock.lock();
            }
        }
        if (mPendingSets.empty() && !mPassWanted)
            mIdle.notify_all();
    }
}

void GlobalSettings::SendPendingSets(std::unique_lock<std::mutex>& lock)
{
    bool heldNow = false;
    while (!mPendingSets.empty() && !mStopping)
    {
        const auto [setting, item] = *mPendingSets.begin();
        mPendingSets.erase(mPendingSets.begin());
        // Out of the queue but not sent yet: nobody waiting for the settings to be idle may go on.
        ++mSetsSending;
        lock.unlock();
        bool linkBusy = false;
        try
        {
            if (const std::shared_ptr<MidiOutputPort> output = mPort.output())
            {
                const std::vector<uint8_t> message = GlobalSettingsProtocol::SetMessage(setting, item);
                const TransferLockHold transfer(&mStop, "global setting " + std::to_string(setting));
                if (transfer.IsHeld())
                    output->Send(message.data(), message.size());
                else if (!mStop.IsRequested())
                {
                    // Nothing went out: kept, and sent once the link is free (SendHeldBack).
                    linkBusy = true;
                    KLOG("preset", kLogWarning, "[Global Settings] setting ", static_cast<int>(setting),
                         " was not sent: the transfer lock was not had; it is held back until the link is free");
                }
            }
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "[Global Settings] setting ", static_cast<int>(setting), " was not sent: ",
                 e.what());
        }
        lock.lock();
        --mSetsSending;
        // A newer change of the setting, queued meanwhile, goes in its place.
        if (linkBusy && mPendingSets.count(setting) == 0)
        {
            mHeldSets[setting] = item;
            heldNow = true;
        }
    }
    // Each hold is told (it ends an ask of the held-back changes); so is the end of the holds.
    const bool allOut = mToldHeldBack && mHeldSets.empty() && mPendingSets.empty();
    if (mStopping || (!heldNow && !allOut))
        return;
    mToldHeldBack = heldNow;
    if (!mHeldBackChanged)
        return;
    const HeldBackChanged told = mHeldBackChanged;
    lock.unlock();
    told(heldNow);
    lock.lock();
}

std::optional<GlobalSettings::Heard> GlobalSettings::RunRequestPass(std::unique_lock<std::mutex>& lock, uint64_t generation)
{
    const auto current = [this, generation] { return !mStopping && mPassGeneration == generation; };
    lock.unlock();
    const std::shared_ptr<MidiOutputPort> output = mPort.output();
    lock.lock();
    if (output == nullptr)
        return Heard::Unanswered;
    // The changes the link held back go before the requests, as the user's changes do: the
    // replies then tell their values.
    RequeueHeldSetsLocked();
    for (const auto& [id, setting] : mSettings)
    {
        // The user's changes go before the next request: its reply then tells their value.
        SendPendingSets(lock);
        if (!current())
            return std::nullopt;
        mWaitingForReply = true;
        mAwaitedSetting = setting;
        mAwaitedSetGeneration = mSetGenerations[setting];
        lock.unlock();
        bool answered = false;
        {
            // No other exchange with the synthesizer interleaves with the request and its wait.
            TransferLockHold transfer(&mStop, "the request of global setting " + std::to_string(setting));
            if (!transfer.IsHeld())
            {
                lock.lock();
                mWaitingForReply = false;
                if (!current())
                    return std::nullopt;
                // Nothing went out: the synthesizer had nothing to answer.
                KLOG("preset", kLogWarning, "[Global Settings] the request of setting ", static_cast<int>(setting),
                     " did not go out: another exchange held the link to the synthesizer");
                return Heard::LinkBusy;
            }
            const std::vector<uint8_t> request = GlobalSettingsProtocol::RequestMessage(setting);
            try
            {
                output->Send(request.data(), request.size());
            }
            catch (const std::exception& e)
            {
                KLOG("preset", kLogError, "[Global Settings] the request of setting ", static_cast<int>(setting),
                     " was not sent: ", e.what());
            }
            lock.lock();
            answered = mReplied.wait_for(lock, std::chrono::milliseconds(kReplyTimeoutMs),
                                         [&] { return !mWaitingForReply || !current(); });
            answered = answered && !mWaitingForReply;
            mWaitingForReply = false;
            // The transfer lock goes with mLock still held: re-taken in order below.
            lock.unlock();
        }
        lock.lock();
        if (!current())
            return std::nullopt;
        if (!answered)
        {
            KLOG("preset", kLogError, "[Global Settings] Hardware never responded when requesting setting '",
                 mHost.GetParamDescriptor(id).mName, "' sysex number ", static_cast<int>(setting));
            return Heard::Unanswered;
        }
    }
    return Heard::Answered;
}

bool GlobalSettings::WaitUntilIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(mLock);
    if (mIdle.wait_for(lock, bound, [this] { return mStopping || (mPendingSets.empty() && mSetsSending == 0 && !mPassWanted && !mPassRunning); }))
        return true;
    KLOG("preset", kLogWarning, "[Global Settings] the messages to the synthesizer had not left after ", bound.count(),
         " ms");
    return false;
}

void GlobalSettings::handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage& message)
{
    const auto reply = GlobalSettingsProtocol::ParseReply(message.getRawData(),
                                                          static_cast<std::size_t>(message.getRawDataSize()));
    if (!reply)
        return;
    const bool matched = std::any_of(mSettings.begin(), mSettings.end(),
                                     [&](const auto& entry) { return entry.second == reply->setting; });
    if (!matched)
        return;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The reply to the awaited request tells the value as it was when it was requested.
        if (mWaitingForReply && mAwaitedSetting == reply->setting)
        {
            generation = mAwaitedSetGeneration;
            mWaitingForReply = false;
        }
        else
            generation = mSetGenerations[reply->setting];
    }
    mReplied.notify_all();
    const uint8_t setting = reply->setting;
    const uint8_t item = reply->item;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        ApplyReply(setting, item, generation);
        return;
    }
    // The parameters, their listeners and the host's edit gestures belong to the message thread.
    juce::MessageManager::callAsync([this, alive = mAlive, setting, item, generation] {
        if (alive->load())
            ApplyReply(setting, item, generation);
    });
}

void GlobalSettings::ApplyReply(uint8_t setting, uint8_t item, uint64_t setGeneration)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mSetGenerations[setting] != setGeneration)
        {
            KLOG("preset", kLogInfo, "[Global Settings] the synthesizer's answer for setting ",
                 static_cast<int>(setting), " is older than the last change made here: not applied");
            return;
        }
    }
    KLOG("preset", kLogInfo, "[Global Settings] the synthesizer's setting ", static_cast<int>(setting), " is ",
         static_cast<int>(item));
    for (const auto& [id, number] : mSettings)
    {
        if (number != setting)
            continue;
        ParamValue value(GlobalSettingsProtocol::ValueForItem(item, ItemCount(id)));
        mHost.BeginParamEdit(2, id);
        mHost.PostParamValue(2, id, value); // the MIDI input's thread
        mHost.EndParamEdit(2, id);
    }
}
} // namespace Korvane::QuartonyxEditor
