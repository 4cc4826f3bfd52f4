#include "sysex/SysexTransfer.h"

#include "sysex/HWHandler.h"
#include "sysex/SysexFrames.h"
#include "sysex/SysexSettings.h"

#include <CLog.h>

#include <algorithm>
#include <chrono>

namespace Korvane
{
namespace
{
constexpr size_t kInboxLimit = 512;
constexpr size_t kLongestAccepted = 256;

std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<SysexTransfer*>& Live()
{
    static std::vector<SysexTransfer*> live;
    return live;
}

std::chrono::steady_clock::time_point After(int ms)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}
} // namespace

SysexTransfer::SysexTransfer(size_t size) : mBlock(size, 0)
{
    std::lock_guard<std::mutex> lock(LiveLock());
    Live().push_back(this);
}

SysexTransfer::~SysexTransfer()
{
    std::lock_guard<std::mutex> lock(LiveLock());
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void SysexTransfer::DispatchToLiveTransfers(const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock(LiveLock());
    for (auto* transfer : Live())
        transfer->OnCommandReceived(message);
}

size_t SysexTransfer::GetLiveCount()
{
    std::lock_guard<std::mutex> lock(LiveLock());
    return Live().size();
}

std::string SysexTransfer::GetError() const
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    return mError;
}

void SysexTransfer::OnCommandReceived(const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const auto size = static_cast<size_t>(message.getRawDataSize());
    uint8_t command = 0;
    uint8_t sequence = 0;
    if (!Sysex::PeekFrame(data, size, command, sequence))
        return;
    std::lock_guard<std::mutex> lock(mInboxLock);
    if (!mActive)
        return;
    if (size > kLongestAccepted)
    {
        KLOG("midi", kLogWarning, "Sysex command of ", size, " bytes ignored");
        return;
    }
    if (command < Sysex::kCommandStart || command > Sysex::kCommandAck)
        return;
    KLOG("midi", kLogInfo, "Sysex command received : ", static_cast<int>(command), "\n");
    if (mInbox.size() >= kInboxLimit)
        mInbox.pop_front();
    mInbox.emplace_back(data, data + size);
    mInboxSignal.notify_one();
}

bool SysexTransfer::Begin()
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    if (mActive)
        return false;
    mActive = true;
    mInbox.clear();
    mError.clear();
    mResends = 0;
    mPackets = 0;
    return true;
}

bool SysexTransfer::Finish(bool success, const std::string& error)
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    mActive = false;
    mInbox.clear();
    mError = success ? std::string() : error;
    if (!success)
        KLOG("midi", kLogWarning, "[SysexTransfer] ", error);
    mPort.reset();
    return success;
}

bool SysexTransfer::NotBegun(const std::string& error)
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    mError = error;
    return false;
}

bool SysexTransfer::Stopped(const std::string& where)
{
    return Finish(false, "stopped " + where);
}

SysexTransfer::Waited SysexTransfer::WaitForMessage(std::vector<uint8_t>& message,
                                                    std::chrono::steady_clock::time_point deadline,
                                                    const TransferStop* stop)
{
    // A stop between packets lets the answer to what was sent come (the caller stops after it).
    const auto stopped = [stop] { return stop != nullptr && stop->EndsWaits(); };
    std::unique_lock<std::mutex> lock(mInboxLock);
    // The stop is tested under the inbox's lock, which its wake takes before it notifies.
    if (!mInboxSignal.wait_until(lock, deadline, [&] { return stopped() || !mInbox.empty(); }))
        return Waited::kTimedOut;
    if (stopped())
        return Waited::kStopped;
    message = std::move(mInbox.front());
    mInbox.pop_front();
    return Waited::kMessage;
}

void SysexTransfer::WakeInbox()
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    mInboxSignal.notify_all();
}

bool SysexTransfer::Send(const std::vector<uint8_t>& frame)
{
    return SysexLayer::SendThroughTransferHandler(mPort.get(), frame);
}

void SysexTransfer::SendAck(uint8_t sequence, uint8_t status)
{
    Send(Sysex::BuildPlainAck(Sysex::GetDeviceByte(), Sysex::GetVersionByte(), sequence, status));
}

bool SysexTransfer::SendChunked(std::shared_ptr<MidiOutputPort> port, uint8_t command, const uint8_t* prefix,
                                int prefixLength, const TransferStop* stop)
{
    // The command frame and the start frame belong together: no other transfer may come between.
    const TransferLockHold transferLock(stop, "a block's send");
    if (!transferLock.IsHeld())
        return NotBegun(stop != nullptr && stop->IsRequested() ? "stopped waiting for the transfer lock"
                                                              : "the transfer lock was not free");
    if (!Begin())
        return false;
    const TransferStop::Wake wake(stop, [this] { WakeInbox(); });
    mPort = std::move(port);
    const auto settings = GetSysexSettings();
    if (!mPort)
        return Finish(false, "no output port");
    if (stop != nullptr && stop->IsRequested())
        return Stopped("before the block was sent");

    // Kept to go again with the start frame: a synthesizer that lost the start frame may have
    // lost the command frame before it too, and takes the start frame only after one.
    std::vector<uint8_t> commandFrame;
    if (prefixLength > 0)
    {
        if (prefix == nullptr || prefixLength > 127)
            return Finish(false, "bad command prefix");
        commandFrame = Sysex::BuildFrame(Sysex::TakeSequenceNumber(), command, prefix, static_cast<size_t>(prefixLength));
        if (!Send(commandFrame))
            return Finish(false, "the command frame could not be sent");
    }

    const auto startFrame = Sysex::BuildFrame(0, Sysex::kCommandStart, nullptr, 0);
    Sysex::SetSequenceCounter(1);
    if (!Send(startFrame))
        return Finish(false, "the start frame could not be sent");

    const size_t total = (mBlock.size() + Sysex::kChunkSize - 1) / Sysex::kChunkSize;
    size_t sent = 0;
    uint8_t awaited = 0;
    int resendsOfThisPacket = 0;
    std::vector<uint8_t> lastPacket = startFrame;
    auto deadline = After(settings.ackTimeoutMs);
    auto nextResend = After(settings.resendIntervalMs);
    std::vector<uint8_t> message;

    // The packet on its way goes again (same sequence number: the synthesizer keeps a repeated
    // packet once); the start frame with its command frame.
    auto sendLastPacket = [&] {
        nextResend = After(settings.resendIntervalMs);
        if (sent == 0 && !commandFrame.empty() && !Send(commandFrame))
            return false;
        return Send(lastPacket);
    };
    auto resend = [&](const std::string& why) {
        ++mResends;
        if (++resendsOfThisPacket > settings.maxResends)
            return false;
        KLOG("midi", kLogInfo, "[SysexTransfer] resending packet ", static_cast<int>(awaited), " (", why, ")");
        deadline = After(settings.ackTimeoutMs);
        return sendLastPacket();
    };

    for (;;)
    {
        const Waited waited = WaitForMessage(message, std::min(deadline, nextResend), stop);
        if (waited == Waited::kStopped)
            return Stopped("waiting for the acknowledgement of packet " + std::to_string(sent) + "/" +
                           std::to_string(total));
        if (waited == Waited::kTimedOut)
        {
            // Silence: the packet or its acknowledgement was lost. Sent again within the bound;
            // once the resends are spent the wait runs on to the bound.
            const bool inTime = std::chrono::steady_clock::now() < deadline;
            if (inTime && resendsOfThisPacket >= settings.maxResends)
            {
                nextResend = deadline;
                continue;
            }
            if (inTime)
            {
                ++mResends;
                ++resendsOfThisPacket;
                KLOG("midi", kLogInfo, "[SysexTransfer] no acknowledgement of packet ", sent, "/", total, " within ",
                     settings.resendIntervalMs, " ms: sent again (", resendsOfThisPacket, " of ", settings.maxResends,
                     ")");
                if (!sendLastPacket())
                    return Finish(false, "packet " + std::to_string(sent) + " could not be sent again (port gone)");
                continue;
            }
            if (stop != nullptr)
                stop->NoteUnanswered();
            return Finish(false, "no acknowledgement of packet " + std::to_string(sent) + "/" + std::to_string(total) +
                                     " within " + std::to_string(settings.ackTimeoutMs) + " ms (sent " +
                                     std::to_string(resendsOfThisPacket + 1) + " times)");
        }
        uint8_t frameCommand = 0;
        uint8_t frameSequence = 0;
        if (!Sysex::PeekFrame(message.data(), message.size(), frameCommand, frameSequence) ||
            frameCommand != Sysex::kCommandAck)
            continue;

        uint8_t sequence = 0;
        uint8_t status = 0;
        std::string reason;
        if (!Sysex::ParsePackedAck(message.data(), message.size(), sequence, status, reason))
        {
            KLOG("midi", kLogWarning, "[SysexTransfer] bad acknowledgement (", reason,
                 "): ", Sysex::ToHex(message.data(), message.size()));
            if (!resend(reason))
                return Finish(false, "bad acknowledgements of packet " + std::to_string(sent) + ": " + reason);
            continue;
        }
        if (sequence != awaited)
        {
            KLOG("midi", kLogInfo, "[SysexTransfer] acknowledgement ", static_cast<int>(sequence),
                 " ignored, awaiting ", static_cast<int>(awaited));
            continue;
        }
        deadline = After(settings.ackTimeoutMs);
        nextResend = After(settings.resendIntervalMs);

        switch (status)
        {
        case Sysex::kStatusAccepted:
        {
            if (sent == total)
                return Finish(true, {});
            if (stop != nullptr && stop->IsRequested())
                return Stopped("after packet " + std::to_string(sent) + "/" + std::to_string(total));
            const size_t offset = sent * Sysex::kChunkSize;
            const size_t length = std::min(Sysex::kChunkSize, mBlock.size() - offset);
            const uint8_t packetCommand = (sent + 1 < total) ? Sysex::kCommandChunk : Sysex::kCommandEnd;
            awaited = Sysex::TakeSequenceNumber();
            lastPacket = Sysex::BuildFrame(awaited, packetCommand, mBlock.data() + offset, length);
            resendsOfThisPacket = 0;
            ++sent;
            ++mPackets;
            KLOG("midi", kLogInfo, "[HWTemplate] Send Next Packet [", static_cast<int>(awaited), "/", total,
                 "] of size ", length);
            if (!Send(lastPacket))
                return Finish(false, "packet " + std::to_string(sent) + " could not be sent (port gone)");
            break;
        }
        case Sysex::kStatusResend:
        case Sysex::kStatusResendToo:
            if (!resend("device asked for it"))
                return Finish(false, "device refused packet " + std::to_string(sent) + " " +
                                         std::to_string(settings.maxResends + 1) + " times");
            break;
        case Sysex::kStatusBadMessage:
            return Finish(false, "device abandoned the transfer at packet " + std::to_string(sent) + " (status 0xFD)");
        default:
            return Finish(false, "unknown acknowledgement status " + std::to_string(status));
        }
    }
}

bool SysexTransfer::SendRequest(std::shared_ptr<MidiOutputPort> port, uint8_t command, const uint8_t* payload,
                                int payloadLength, size_t capacity, const TransferStop* stop)
{
    const TransferLockHold transferLock(stop, "a block's request");
    if (!transferLock.IsHeld())
        return NotBegun(stop != nullptr && stop->IsRequested() ? "stopped waiting for the transfer lock"
                                                              : "the transfer lock was not free");
    if (!Begin())
        return false;
    const TransferStop::Wake wake(stop, [this] { WakeInbox(); });
    mPort = std::move(port);
    mBlock.clear();
    mBlock.reserve(capacity);
    const auto settings = GetSysexSettings();
    if (!mPort)
        return Finish(false, "no output port");
    if (payloadLength < 0 || payloadLength > 127 || (payloadLength > 0 && payload == nullptr))
        return Finish(false, "bad request payload");
    if (stop != nullptr && stop->IsRequested())
        return Stopped("before the request was sent");
    const auto sendRequest = [&] {
        return Send(Sysex::BuildFrame(Sysex::TakeSequenceNumber(), command, payload, static_cast<size_t>(payloadLength)));
    };
    if (!sendRequest())
        return Finish(false, "the request could not be sent (port gone)");

    bool started = false;
    uint8_t startSequence = 0;
    uint8_t expected = 0;
    int chunks = 0;
    int refusals = 0;
    auto deadline = After(settings.chunkTimeoutMs);
    auto nextResend = After(settings.resendIntervalMs);
    int silentResends = 0;
    // The last acknowledgement sent (of the start frame or of a chunk): the synthesizer that lost
    // it waits for it before it sends the next chunk.
    uint8_t lastAckSequence = 0;
    uint8_t lastAckStatus = Sysex::kStatusAccepted;
    auto acknowledge = [&](uint8_t sequence, uint8_t status) {
        lastAckSequence = sequence;
        lastAckStatus = status;
        SendAck(sequence, status);
        silentResends = 0;
        nextResend = After(settings.resendIntervalMs);
    };
    // An answer that lost a chunk cannot be mended chunk by chunk: the synthesizer has gone on
    // past it (it sends only its last chunk again) or waits no more. Then the answer under way is
    // abandoned and the request goes again, as often as a packet is sent again, and the block is
    // received anew. An ask on a refused chunk does not move the deadline: the silence stays
    // bounded by the last frame that came. False once the asks are spent (or the port went).
    int asksAgain = 0;
    auto askAgain = [&](uint8_t abandoned, const std::string& why) {
        if (asksAgain >= settings.maxResends)
            return false;
        ++asksAgain;
        KLOG("midi", kLogInfo, "[SysexTransfer] the answer broke off after ", mBlock.size(), " bytes (", why,
             "): the request sent again (", asksAgain, " of ", settings.maxResends, ")");
        SendAck(abandoned, Sysex::kStatusBadMessage);
        mBlock.clear();
        started = false;
        chunks = 0;
        refusals = 0;
        silentResends = 0;
        nextResend = After(settings.resendIntervalMs);
        return sendRequest();
    };
    std::vector<uint8_t> message;

    for (;;)
    {
        const Waited waited = WaitForMessage(message, std::min(deadline, nextResend), stop);
        if (waited == Waited::kStopped)
        {
            // The synthesizer waits for the acknowledgement of the chunk on its way: it is told
            // to abandon the read rather than left to its own time-out.
            if (started)
                SendAck(expected, Sysex::kStatusBadMessage);
            return Stopped("after " + std::to_string(mBlock.size()) + " bytes of the answer");
        }
        if (waited == Waited::kTimedOut)
        {
            // Silence: the request, a chunk or an acknowledgement was lost. Before the start frame
            // the request goes again (the synthesizer begins its answer anew); after it the last
            // acknowledgement goes again, within the bound.
            const bool inTime = std::chrono::steady_clock::now() < deadline;
            if (inTime && silentResends >= settings.maxResends)
            {
                nextResend = deadline;
                continue;
            }
            if (inTime)
            {
                ++mResends;
                ++silentResends;
                nextResend = After(settings.resendIntervalMs);
                KLOG("midi", kLogInfo, "[SysexTransfer] no answer within ", settings.resendIntervalMs, " ms after ",
                     mBlock.size(), " bytes: ", started ? "the last acknowledgement" : "the request", " sent again (",
                     silentResends, " of ", settings.maxResends, ")");
                const bool resent =
                    started ? Send(Sysex::BuildPlainAck(Sysex::GetDeviceByte(), Sysex::GetVersionByte(),
                                                        lastAckSequence, lastAckStatus))
                            : sendRequest();
                if (!resent)
                    return Finish(false, "the request could not be sent again (port gone)");
                continue;
            }
            // Silent to the wait's bound after chunks came: the chunk on its way was lost with
            // the answer's end, or the synthesizer took a resent acknowledgement for the end of
            // the block. Only the bound tells a lost chunk from a late one: before it, a slow link
            // would have its answer abandoned and asked again each time before it came. Asked
            // again with a bound of its own, and only after an answer that brought chunks since
            // the last ask: a synthesizer that stopped answering ends the read at the bound.
            if (started && chunks > 0 && askAgain(expected, "no chunk after the last acknowledgement"))
            {
                ++mResends;
                deadline = After(settings.chunkTimeoutMs);
                continue;
            }
            if (stop != nullptr)
                stop->NoteUnanswered();
            return Finish(false, "no data within " + std::to_string(settings.chunkTimeoutMs) + " ms after " +
                                     std::to_string(mBlock.size()) + " bytes" +
                                     (asksAgain > 0 ? " (the request asked again " + std::to_string(asksAgain) +
                                                          " times)"
                                                    : std::string()));
        }
        Sysex::Frame frame;
        if (!Sysex::ParseFrame(message.data(), message.size(), frame))
        {
            uint8_t peekCommand = 0;
            uint8_t peekSequence = 0;
            Sysex::PeekFrame(message.data(), message.size(), peekCommand, peekSequence);
            if (!started || (peekCommand != Sysex::kCommandChunk && peekCommand != Sysex::kCommandEnd))
                continue;
            KLOG("midi", kLogWarning, "[SysexTransfer] malformed chunk: ", Sysex::ToHex(message.data(), message.size()));
            ++mResends;
            if (++refusals > settings.maxResends)
            {
                SendAck(peekSequence, Sysex::kStatusBadMessage);
                return Finish(false, "malformed chunks after " + std::to_string(mBlock.size()) + " bytes");
            }
            acknowledge(peekSequence, Sysex::kStatusResend);
            deadline = After(settings.chunkTimeoutMs);
            continue;
        }

        if (frame.command == Sysex::kCommandStart)
        {
            if (chunks > 0)
                return Finish(false, "start frame in the middle of a block");
            started = true;
            startSequence = frame.sequence;
            expected = static_cast<uint8_t>((startSequence + 1) & 0x7F);
            Sysex::SetSequenceCounter(expected);
            acknowledge(startSequence, Sysex::kStatusAccepted);
            deadline = After(settings.chunkTimeoutMs);
            continue;
        }
        if (frame.command != Sysex::kCommandChunk && frame.command != Sysex::kCommandEnd)
            continue;
        if (!started)
            continue;  // a stale chunk of an earlier exchange

        const uint8_t previous = static_cast<uint8_t>((expected + 127) & 0x7F);
        if (chunks > 0 && frame.sequence == previous)
        {
            // The same chunk again (our acknowledgement was lost or the device repeats itself):
            // acknowledge once more, keep the data once.
            acknowledge(frame.sequence, Sysex::kStatusAccepted);
            deadline = After(settings.chunkTimeoutMs);
            continue;
        }
        if (frame.sequence != expected)
        {
            ++mResends;
            // Refused as often as allowed and still not the awaited chunk: it was lost and the
            // synthesizer has gone on.
            if (refusals >= settings.maxResends &&
                askAgain(frame.sequence, "chunk " + std::to_string(frame.sequence) + " where " +
                                             std::to_string(expected) + " was awaited"))
                continue;
            if (++refusals > settings.maxResends)
            {
                SendAck(frame.sequence, Sysex::kStatusBadMessage);
                return Finish(false, "chunk with sequence number " + std::to_string(frame.sequence) + " where " +
                                         std::to_string(expected) + " was expected");
            }
            acknowledge(frame.sequence, Sysex::kStatusResend);
            deadline = After(settings.chunkTimeoutMs);
            continue;
        }
        ++chunks;
        if (frame.length == 0)
        {
            KLOG("midi", kLogInfo, "[HWTemplate] Chunk ", chunks, " Received - BAD SYSEX");
            SendAck(frame.sequence, Sysex::kStatusBadMessage);
            return Finish(false, "empty chunk " + std::to_string(chunks));
        }
        if (frame.length > Sysex::kChunkSize || mBlock.size() + frame.length > capacity)
        {
            SendAck(frame.sequence, Sysex::kStatusBadMessage);
            return Finish(false, "block longer than " + std::to_string(capacity) + " bytes");
        }
        KLOG("midi", kLogInfo, "[HWTemplate] Chunk ", chunks, " Received of size  ", frame.length);
        mBlock.insert(mBlock.end(), frame.payload, frame.payload + frame.length);
        ++mPackets;
        refusals = 0;
        expected = static_cast<uint8_t>((frame.sequence + 1) & 0x7F);
        Sysex::SetSequenceCounter(expected);
        acknowledge(frame.sequence, Sysex::kStatusAccepted);
        deadline = After(settings.chunkTimeoutMs);
        if (frame.command == Sysex::kCommandEnd)
            return Finish(true, {});
    }
}
} // namespace Korvane
