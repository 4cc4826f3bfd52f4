#include "sysex/HWHandler.h"

#include "sysex/SysexSettings.h"
#include "sysex/SysexTransfer.h"

#include <CLog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace Korvane
{
namespace
{
std::mutex gSysexSettingsLock;
SysexSettings gSysexSettings;

// Handler slots: the activation order of live handlers; the last one serves.
std::mutex gSlotLock;
std::vector<HWHandler*> gActivated;

HWHandler* CurrentHandlerLocked() { return gActivated.empty() ? nullptr : gActivated.back(); }

struct AwaitedReply
{
    std::mutex lock;
    std::condition_variable arrived;
    bool awaiting = false;
    uint8_t command = 0;
    std::vector<uint8_t> reply;
};
AwaitedReply& Awaited()
{
    static AwaitedReply awaited;
    return awaited;
}

bool SendThroughCurrent(MidiOutputPort* port, const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(gSlotLock);
    HWHandler* handler = CurrentHandlerLocked();
    if (handler == nullptr)
    {
        KLOG("midi", kLogError, "No HW Handler");
        return false;
    }
    return handler->SendSysex(port, MakeMidiMessage(bytes.data(), bytes.size()));
}
} // namespace

SysexSettings GetSysexSettings()
{
    std::lock_guard<std::mutex> lock(gSysexSettingsLock);
    return gSysexSettings;
}

void SetSysexSettings(const SysexSettings& settings)
{
    std::lock_guard<std::mutex> lock(gSysexSettingsLock);
    gSysexSettings = settings;
}

HWHandler::~HWHandler()
{
    std::lock_guard<std::mutex> lock(gSlotLock);
    gActivated.erase(std::remove(gActivated.begin(), gActivated.end(), this), gActivated.end());
}

void HWHandler::Activate()
{
    {
        std::lock_guard<std::mutex> lock(gSlotLock);
        gActivated.erase(std::remove(gActivated.begin(), gActivated.end(), this), gActivated.end());
        gActivated.push_back(this);
    }
    auto& awaited = Awaited();
    std::lock_guard<std::mutex> lock(awaited.lock);
    awaited.awaiting = false;
    awaited.command = 0;
}

bool HWHandler::IsActive() const
{
    std::lock_guard<std::mutex> lock(gSlotLock);
    return CurrentHandlerLocked() == this;
}

void HWHandler::SetListening(bool listening)
{
    std::lock_guard<std::mutex> lock(gSlotLock);
    mListening = listening;
}

bool HWHandler::IsReceiver() const
{
    std::lock_guard<std::mutex> lock(gSlotLock);
    const auto listening =
        std::find_if(gActivated.rbegin(), gActivated.rend(), [](const HWHandler* handler) { return handler->mListening; });
    return (listening != gActivated.rend() ? *listening : CurrentHandlerLocked()) == this;
}

void HWHandler::HandleMessage(const juce::MidiMessage& message)
{
    if (!IsReceiver())
        return;
    const auto* data = message.getRawData();
    const auto size = static_cast<size_t>(message.getRawDataSize());
    const bool isSysex = size > 0 && data[0] == 0xF0;
    if (!isSysex)
        return;
    {
        auto& awaited = Awaited();
        std::lock_guard<std::mutex> lock(awaited.lock);
        if (awaited.awaiting && size > 8 && data[8] == awaited.command)
        {
            awaited.reply.assign(data, data + size);
            awaited.awaiting = false;
            awaited.arrived.notify_all();
        }
    }
    SysexTransfer::DispatchToLiveTransfers(message);
}

bool HWHandler::SendSysex(MidiOutputPort* port, const juce::MidiMessage& message)
{
    if (port == nullptr)
    {
        KLOG("midi", kLogInfo, "No midi output");
        return false;
    }
    return port->Send(message);
}

namespace SysexLayer
{
TransferLock& GetTransferLock()
{
    static TransferLock lock;
    return lock;
}

PriorityInheritanceMutex& GetExchangeLock()
{
    static PriorityInheritanceMutex lock;
    return lock;
}

bool SendThroughTransferHandler(MidiOutputPort* port, const std::vector<uint8_t>& bytes)
{
    return SendThroughCurrent(port, bytes);
}

bool SendThroughExchangeHandler(MidiOutputPort* port, const std::vector<uint8_t>& bytes)
{
    return SendThroughCurrent(port, bytes);
}

bool HasHandler()
{
    std::lock_guard<std::mutex> lock(gSlotLock);
    return CurrentHandlerLocked() != nullptr;
}

bool SendAndAwaitReply(MidiOutputPort* port, const std::vector<uint8_t>& message, uint8_t awaitedCommand,
                       std::vector<uint8_t>& reply)
{
    auto& awaited = Awaited();
    {
        std::lock_guard<std::mutex> lock(awaited.lock);
        awaited.command = awaitedCommand;
        awaited.awaiting = true;
        awaited.reply.clear();
    }
    bool sent = false;
    {
        std::lock_guard<PriorityInheritanceMutex> exchange(GetExchangeLock());
        sent = SendThroughExchangeHandler(port, message);
    }
    std::unique_lock<std::mutex> lock(awaited.lock);
    if (sent)
        awaited.arrived.wait_for(lock, std::chrono::milliseconds(GetSysexSettings().replyTimeoutMs),
                                 [&] { return !awaited.awaiting; });
    if (awaited.awaiting)
    {
        awaited.awaiting = false;
        return false;
    }
    reply = awaited.reply;
    return true;
}
} // namespace SysexLayer
} // namespace Korvane
