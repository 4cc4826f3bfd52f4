#pragma once
// One framed, sequence-numbered exchange of a data block with the synthesizer: a chunked send
// (32-byte packets, each acknowledged) or a request whose answer arrives in chunks.

#include "midi/MidiPort.h"
#include "sysex/TransferStop.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane
{
class SysexTransfer
{
public:
    /// A block of `size` bytes (to fill before SendChunked). Listed as live until destroyed.
    explicit SysexTransfer(size_t size = 0);
    ~SysexTransfer();
    SysexTransfer(const SysexTransfer&) = delete;
    SysexTransfer& operator=(const SysexTransfer&) = delete;

    std::vector<uint8_t>& GetBlock() { return mBlock; }

    /// Sends the optional command frame (command + prefix), the start frame and the block in
    /// packets under one hold of the transfer lock. True only when every packet was accepted.
    /// The wait for the lock ends at the settings' bound or on `stop`: false, nothing sent.
    /// Blocks the calling thread; refuses (false) while this transfer already runs. Once `stop`
    /// is requested no packet more is sent and the wait for an acknowledgement ends at once:
    /// false, GetError saying where it stopped.
    bool SendChunked(std::shared_ptr<MidiOutputPort> port, uint8_t command, const uint8_t* prefix, int prefixLength,
                     const TransferStop* stop = nullptr);

    /// Sends one request frame and collects the chunked answer into the block (from its start),
    /// at most `capacity` bytes. True only for a complete, in-sequence answer ended by an end
    /// frame; the caller checks the received size against what it expects. An answer that breaks
    /// off (a chunk lost that refusals do not bring back, or chunks that stop coming to the
    /// wait's bound) is abandoned and the request asked again, at most the settings' maxResends
    /// times. A chunk that comes late, but within the wait's bound, is taken: silence before the
    /// bound only has the last acknowledgement (or the request) go again. Once `stop` is
    /// requested the wait for the next chunk ends at once and the synthesizer is told the read
    /// is abandoned: false, GetError saying where it stopped.
    bool SendRequest(std::shared_ptr<MidiOutputPort> port, uint8_t command, const uint8_t* payload,
                     int payloadLength, size_t capacity, const TransferStop* stop = nullptr);

    /// Takes one incoming SysEx for this transfer (MIDI input thread); ignored while idle.
    void OnCommandReceived(const juce::MidiMessage& message);

    /// Why the last exchange failed (empty after success).
    std::string GetError() const;
    /// Packets sent again (or chunks refused) during the last exchange.
    int GetResendCount() const { return mResends; }
    /// Packets sent or chunks received by the last exchange.
    int GetPacketCount() const { return mPackets; }

    /// Hands a message to every live transfer. MIDI input thread.
    static void DispatchToLiveTransfers(const juce::MidiMessage& message);
    static size_t GetLiveCount();

private:
    enum class Waited
    {
        kMessage,
        kTimedOut,
        kStopped
    };
    bool Begin();
    bool Finish(bool success, const std::string& error);
    /// The exchange did not begin (the transfer lock was not had): GetError tells why; false.
    bool NotBegun(const std::string& error);
    /// Ends the exchange on its stop's request (false).
    bool Stopped(const std::string& where);
    /// The next message of the inbox, waited for until `deadline` or until `stop` is requested.
    Waited WaitForMessage(std::vector<uint8_t>& message, std::chrono::steady_clock::time_point deadline,
                          const TransferStop* stop);
    /// Wakes the inbox's wait (a stop was requested).
    void WakeInbox();
    bool Send(const std::vector<uint8_t>& frame);
    void SendAck(uint8_t sequence, uint8_t status);

    std::vector<uint8_t> mBlock;
    std::shared_ptr<MidiOutputPort> mPort;

    mutable std::mutex mInboxLock;
    std::condition_variable mInboxSignal;
    std::deque<std::vector<uint8_t>> mInbox;
    bool mActive = false;  // guarded by mInboxLock
    std::string mError;    // guarded by mInboxLock
    int mResends = 0;
    int mPackets = 0;
};
} // namespace Korvane
