#include "midi/MidiDevices.h"

#include "midi/MidiPorts.h"

#include <CLog.h>

#include <algorithm>
#include <cctype>

namespace Korvane
{
namespace
{
std::mutex gSettingsLock;
DetectionSettings gSettings;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
} // namespace

DetectionSettings MidiDevices::GetDetectionSettings()
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    return gSettings;
}

void MidiDevices::SetDetectionSettings(const DetectionSettings& settings)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gSettings = settings;
}

bool MidiDevices::IsPlausiblePort(const MidiPortInfo& port, const MidiDeviceEntry& entry)
{
    if (port.usbVendorId >= 0)
    {
        if (port.usbVendorId != entry.vendorId)
            return false;
        auto matches = [&](const std::vector<uint16_t>& ids) {
            return std::find(ids.begin(), ids.end(), static_cast<uint16_t>(port.usbProductId)) != ids.end();
        };
        return matches(entry.productIds) || matches(entry.alternateProductIds);
    }
    const std::string name = Lower(port.name);
    if (Contains(name, "through"))
        return false;
    const std::string entryName = Lower(entry.name);
    if (!entryName.empty() && Contains(name, entryName))
        return true;
    const std::string stem = entryName.substr(0, entryName.find(' '));
    if (!stem.empty() && Contains(name, stem))
        return true;
    return Contains(name, "usb midi") || Contains(name, "generic");
}

// ---------------------------------------------------------------------------------------------
// Probe

void MidiDevices::MidiCallback::handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    std::lock_guard<std::mutex> lock(mLock);
    if (mReplied || size < 16 || data[0] != 0xF0 || data[4] != 0x02)
        return;
    KLOG("midi", kLogNotice, "Device info : ", int(data[8]), " ", int(data[9]), " ", int(data[10]), " ",
         int(data[11]));
    const bool maker = data[5] == 0x00 && data[6] == 0x20 && data[7] == 0x6B;
    const bool identity = std::equal(mEntry.expectedIdentity.begin(), mEntry.expectedIdentity.end(), data + 8);
    if (maker && identity)
    {
        mResult = data[2];
        mReplyInput = source != nullptr ? source->GetName() : std::string();
        KLOG("midi", kLogNotice, "Good detection for device ", mReplyInput);
    }
    else
        mResult = 0xFF;
    mReplied = true;
    mSignal.notify_all();
}

void MidiDevices::MidiCallback::Reset()
{
    std::lock_guard<std::mutex> lock(mLock);
    mReplied = false;
    mResult = 0xFF;
    mReplyInput.clear();
}

bool MidiDevices::MidiCallback::Wait(int timeoutMs, uint8_t& result, std::string& replyInput)
{
    std::unique_lock<std::mutex> lock(mLock);
    if (!mSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mReplied; }))
        return false;
    result = mResult;
    replyInput = mReplyInput;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registry

MidiDevices::MidiDevices()
{
    mUsb = UsbMidiDeviceManager::GetShared();
    mWorker = std::thread([this] { WorkerLoop(); });
    mUsb->AddListener(this);
}

MidiDevices::~MidiDevices()
{
    mUsb->RemoveListener(this);
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        mStopping = true;
    }
    mQueueSignal.notify_all();
    if (mWorker.joinable())
        mWorker.join();
    for (auto& entry : mEntries)
        Disconnect(entry);
}

bool MidiDevices::RegisterExpectedDevice(const MidiDeviceEntry& registration, bool synchronous)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (registration.name.empty())
            return false;
        for (const auto& entry : mEntries)
            if (entry.name == registration.name)
                return false;
        MidiDeviceEntry entry = registration;
        entry.present = false;
        entry.alternate = false;
        entry.output.reset();
        entry.input.reset();
        entry.subscribers.clear();
        mEntries.push_back(std::move(entry));
    }
    for (auto id : registration.productIds)
        mUsb->RegisterDevice(registration.vendorId, id, synchronous);
    return true;
}

MidiDeviceEntry* MidiDevices::FindDevice(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (auto& entry : mEntries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::vector<std::pair<std::string, int32_t>> MidiDevices::GetPresentDevices()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<std::pair<std::string, int32_t>> present;
    for (const auto& entry : mEntries)
        if (entry.present)
            present.emplace_back(entry.name, entry.tag);
    return present;
}

MidiDeviceEntry* MidiDevices::SubscribeMidiCallback(MidiPortCallback* callback, const std::string& portName)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (auto& entry : mEntries)
    {
        if (!Contains(portName, entry.name))
        {
            KLOG("midi", kLogWarning, "Trying to subscribe a midi callback from unknown device ", portName);
            continue;
        }
        if (callback == static_cast<MidiPortCallback*>(this) || callback == nullptr)
            return &entry;
        if (std::find(entry.subscribers.begin(), entry.subscribers.end(), callback) != entry.subscribers.end())
            KLOG("midi", kLogWarning, "Trying to re-subscribe to a midi callback for device ", portName);
        else
            entry.subscribers.push_back(callback);
        return &entry;
    }
    return nullptr;
}

MidiDeviceEntry* MidiDevices::UnsubscribeMidiCallback(MidiPortCallback* callback, const std::string& portName)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (auto& entry : mEntries)
    {
        if (!Contains(portName, entry.name))
        {
            KLOG("midi", kLogWarning, "Trying to unsubscribe a midi callback from unknown device ", portName);
            continue;
        }
        auto it = std::find(entry.subscribers.begin(), entry.subscribers.end(), callback);
        if (it == entry.subscribers.end())
            KLOG("midi", kLogWarning, "Trying to unsubscribe an unknown midi callback for device ", portName);
        else
            entry.subscribers.erase(it);
        return &entry;
    }
    return nullptr;
}

std::shared_ptr<MidiOutputPort> MidiDevices::GetOutput(const MidiDeviceEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return entry != nullptr ? entry->output : nullptr;
}

std::shared_ptr<MidiInputPort> MidiDevices::GetInput(const MidiDeviceEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return entry != nullptr ? entry->input : nullptr;
}

bool MidiDevices::IsConnected(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (const auto& entry : mEntries)
        if (entry.name == name)
            return entry.present && entry.output != nullptr;
    return false;
}

std::string MidiDevices::GetChangedName()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mChangedName;
}

void MidiDevices::handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (auto& entry : mEntries)
    {
        if (entry.input.get() != source)
            continue;
        // A subscriber may unsubscribe itself (or another) from inside its call: walk a copy and
        // call only those still subscribed, so that nobody misses a message or is called after
        // leaving.
        const auto subscribers = entry.subscribers;
        for (auto* subscriber : subscribers)
            if (std::find(entry.subscribers.begin(), entry.subscribers.end(), subscriber) != entry.subscribers.end())
                subscriber->handleIncomingMidiMessage(source, message);
    }
}

void MidiDevices::OnDeviceArrived(uint16_t vendorId, uint16_t productId, bool synchronous)
{
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        for (auto& entry : mEntries)
        {
            if (entry.vendorId != vendorId)
                continue;
            const bool normal =
                std::find(entry.productIds.begin(), entry.productIds.end(), productId) != entry.productIds.end();
            const bool alternate = !normal && std::find(entry.alternateProductIds.begin(),
                                                        entry.alternateProductIds.end(),
                                                        productId) != entry.alternateProductIds.end();
            if (!normal && !alternate)
                continue;
            if (entry.present)
                return;
            entry.present = true;
            entry.alternate = alternate;
            entry.attachedProductId = productId;
            mChangedName = entry.name;
            name = entry.name;
            break;
        }
    }
    if (!name.empty())
    {
        // Detection always runs on the registry's worker, also for a synchronous report: the
        // caller (often the message thread) is never held for the seconds it may take.
        (void)synchronous;
        RequestDetection(name);
    }
}

void MidiDevices::OnDeviceRemoved(uint16_t vendorId, uint16_t productId)
{
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        for (auto& entry : mEntries)
        {
            if (entry.vendorId != vendorId)
                continue;
            auto has = [&](const std::vector<uint16_t>& ids) {
                return std::find(ids.begin(), ids.end(), productId) != ids.end();
            };
            if (!has(entry.productIds) && !has(entry.alternateProductIds))
                continue;
            entry.present = false;
            entry.alternate = false;
            entry.attachedProductId = 1;
            mChangedName = entry.name;
            name = entry.name;
            break;
        }
    }
    if (!name.empty())
        RequestDetection(name);
}

void MidiDevices::RequestDetection(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        if (std::find(mRequests.begin(), mRequests.end(), name) == mRequests.end())
            mRequests.push_back(name);
        if (mRetryName == name)
            mRetryAt.reset();
    }
    mQueueSignal.notify_all();
}

bool MidiDevices::PauseFor(int ms)
{
    std::unique_lock<std::mutex> lock(mQueueLock);
    mQueueSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mStopping.load(); });
    return !Interrupted();
}

void MidiDevices::WorkerLoop()
{
    SetCurrentThreadName("MidiDetection", 13);
    std::unique_lock<std::mutex> lock(mQueueLock);
    while (!mStopping)
    {
        if (!mRequests.empty())
        {
            const std::string name = mRequests.front();
            mRequests.pop_front();
            mBusy = true;
            lock.unlock();
            RunDetection(name);
            lock.lock();
            mBusy = false;
            mStateSignal.notify_all();
            continue;
        }
        if (mRetryAt && std::chrono::steady_clock::now() >= *mRetryAt)
        {
            mRetryAt.reset();
            const std::string name = mRetryName;
            // Still searching while the retry is decided (IsSearching).
            mBusy = true;
            lock.unlock();
            bool again = false;
            {
                std::lock_guard<std::recursive_mutex> entries(mLock);
                const int n = mRetryCount++;
                if (n >= GetDetectionSettings().maxRetries)
                {
                    KLOG("midi", kLogInfo, "Stopping Midi detection as we reached the maximum numbers of retries.");
                    mRetryCount = 0;
                }
                else
                {
                    KLOG("midi", kLogInfo, "Retrying Midi Detection");
                    again = true;
                }
            }
            // The search ends unmet: told, as a search that finds the ports is, so that an
            // instance connected while it ran learns that no synthesizer was found.
            if (!again)
            {
                mConnection.connected = false;
                mConnection.sendChangeMessage();
            }
            lock.lock();
            mBusy = false;
            if (again && std::find(mRequests.begin(), mRequests.end(), name) == mRequests.end())
                mRequests.push_back(name);
            mStateSignal.notify_all();
            continue;
        }
        if (mRetryAt)
            mQueueSignal.wait_until(lock, *mRetryAt);
        else
            mQueueSignal.wait(lock);
    }
}

void MidiDevices::Disconnect(MidiDeviceEntry& entry)
{
    std::shared_ptr<MidiInputPort> input;
    std::shared_ptr<MidiOutputPort> output;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        input = std::move(entry.input);
        output = std::move(entry.output);
        entry.input.reset();
        entry.output.reset();
    }
    // Stopped outside the lock: the input's thread may be waiting for it in a dispatch.
    if (input)
    {
        KLOG("midi", kLogNotice, "Close device ", input->GetName());
        input->Stop();
    }
}

void MidiDevices::Broadcast()
{
    mConnection.sendChangeMessage();
    std::lock_guard<std::mutex> lock(mQueueLock);
    mStateSignal.notify_all();
}

void MidiDevices::RunDetection(const std::string& name)
{
    MidiDeviceEntry copy;
    MidiDeviceEntry* entry = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        for (auto& e : mEntries)
            if (e.name == name)
                entry = &e;
        if (entry == nullptr)
            return;
        copy.name = entry->name;
        copy.vendorId = entry->vendorId;
        copy.productIds = entry->productIds;
        copy.alternateProductIds = entry->alternateProductIds;
        copy.expectedIdentity = entry->expectedIdentity;
        copy.expectedDeviceId = entry->expectedDeviceId;
        copy.present = entry->present;
        copy.attachedProductId = entry->attachedProductId;
    }
    if (!copy.present)
    {
        mConnection.connected = false;
        Disconnect(*entry);
        Broadcast();
        return;
    }

    if (const int32_t delay = mDetectionDelayMs.load(); delay > 0)
    {
        KLOG("midi", kLogInfo, "The search for ", copy.name, " waits ", delay, " ms");
        for (int32_t waited = 0; waited < delay && !mStopping; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        KLOG("midi", kLogInfo, "The search for ", copy.name, " starts");
    }

    const auto settings = GetDetectionSettings();
    auto& ports = MidiPorts::Get();
    std::optional<MidiPortInfo> inputInfo;
    std::optional<MidiPortInfo> outputInfo;

    // By name.
    for (int round = 0; round < settings.nameRounds && !Interrupted(); ++round)
    {
        if (!outputInfo)
            for (const auto& port : ports.ListOutputs())
                if (Contains(port.name, copy.name))
                {
                    outputInfo = port;
                    break;
                }
        if (!inputInfo)
            for (const auto& port : ports.ListInputs())
                if (Contains(port.name, copy.name))
                {
                    inputInfo = port;
                    break;
                }
        if (inputInfo && outputInfo)
            break;
        if (round + 1 < settings.nameRounds && !PauseFor(settings.roundPauseMs))
            break;
    }

    // By identity, on plausible ports only.
    if (!(inputInfo && outputInfo) && !Interrupted())
    {
        outputInfo.reset();
        MidiCallback probe(copy);
        std::vector<std::unique_ptr<MidiInputPort>> probeInputs;
        const auto inputs = ports.ListInputs();
        for (const auto& port : inputs)
        {
            if (!IsPlausiblePort(port, copy))
                continue;
            if (auto input = ports.OpenInput(port, &probe))
            {
                input->Start();
                KLOG("midi", kLogNotice, "[Detection] Open device : ", port.name);
                probeInputs.push_back(std::move(input));
            }
            else
                KLOG("midi", kLogNotice, "[Detection] Unable to open : ", port.name);
        }
        std::string replyInput;
        for (const auto& port : ports.ListOutputs())
        {
            if (Interrupted() || outputInfo)
                break;
            if (!IsPlausiblePort(port, copy))
                continue;
            auto output = ports.OpenOutput(port);
            if (!output)
                continue;
            {
                std::lock_guard<std::recursive_mutex> lock(mLock);
                mProbedOutputs.push_back(port.name);
            }
            for (int attempt = 0; attempt < settings.identityAttempts && !Interrupted(); ++attempt)
            {
                probe.Reset();
                output->Send(kIdentityRequest, sizeof(kIdentityRequest));
                uint8_t result = 0xFF;
                if (!probe.Wait(settings.identityWaitMs, result, replyInput))
                {
                    KLOG("midi", kLogNotice, "No product responded !");
                    continue;
                }
                if (result == 0xFF)
                {
                    KLOG("midi", kLogNotice, "Bad product responded !");
                    break;
                }
                if (result == 0x7F || result == copy.expectedDeviceId)
                {
                    outputInfo = port;
                    break;
                }
                KLOG("midi", kLogNotice, "Good Product - Bad id !");
            }
        }
        for (auto& input : probeInputs)
        {
            KLOG("midi", kLogNotice, "[Detection] Close device : ", input->GetName());
            input->Stop();
        }
        probeInputs.clear();
        // The input is the one named after the device, else the one that carried the reply.
        if (outputInfo && !inputInfo)
            for (const auto& port : inputs)
                if (port.name == replyInput)
                {
                    inputInfo = port;
                    break;
                }
    }

    std::shared_ptr<MidiInputPort> input;
    std::shared_ptr<MidiOutputPort> output;
    if (outputInfo && !Interrupted())
    {
        if (inputInfo)
        {
            input = ports.OpenInput(*inputInfo, this);
            if (input)
            {
                input->Start();
                KLOG("midi", kLogNotice, "[HWDetector] Open device : ", inputInfo->name);
            }
            else
                KLOG("midi", kLogNotice, "[HWDetector] Unable to open ", inputInfo->name);
        }
        else
            KLOG("midi", kLogNotice, "[HWDetector] Unable to open -1");
        output = ports.OpenOutput(*outputInfo);
    }

    bool success = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (output && entry->present)
        {
            std::swap(entry->input, input);
            std::swap(entry->output, output);
            mRetryCount = 0;
            mConnection.productId = entry->attachedProductId;
            mConnection.connected = true;
            success = true;
        }
    }
    if (input)
        input->Stop();  // a replaced or unused port
    if (success)
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        if (mRetryName == name)
            mRetryAt.reset();
    }
    if (success)
    {
        Broadcast();
        return;
    }
    Disconnect(*entry);
    if (mStopping)
        return;
    std::lock_guard<std::mutex> lock(mQueueLock);
    mRetryName = name;
    mRetryAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.retryPeriodMs);
    mStateSignal.notify_all();
}

bool MidiDevices::WaitForConnection(const std::string& name, bool connected, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mQueueLock);
    return mStateSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        if (mBusy || std::find(mRequests.begin(), mRequests.end(), name) != mRequests.end())
            return false;
        return IsConnected(name) == connected;
    });
}

bool MidiDevices::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mQueueLock);
    return mStateSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return !mBusy && mRequests.empty() && !mRetryAt; });
}

bool MidiDevices::IsSearching(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mBusy || std::find(mRequests.begin(), mRequests.end(), name) != mRequests.end() ||
           (mRetryAt && mRetryName == name);
}

int MidiDevices::GetRetryCount()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mRetryCount;
}

std::vector<std::string> MidiDevices::TakeProbedOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return std::exchange(mProbedOutputs, {});
}
} // namespace Korvane
