#pragma once
// Messages from the plug-in to the maker's standalone host program, kept until it connects.

#include "vst3/IStandaloneHostLink.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
/// The standalone host's message receiver (owned by the host program).
using IStandaloneHostReceiver = StandaloneHost::IStandaloneHostReceiver;

/// The plug-in's side of the standalone host's events (kind, data or null).
class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;
    virtual void OnStandaloneHostEvent(int32_t kind, const void* data) = 0;
};

/// Sends numbered messages to the standalone host; without a connected receiver, the last
/// message of each id waits (with the batch of records) until `SetListener` delivers it.
/// Message thread only.
class StandaloneHostNotifier
{
public:
    /// Message: open the audio settings (no data).
    static constexpr int32_t kOpenAudioSettings = 0;
    /// Message: one raw MIDI message for the host, data is a `MidiBlock`.
    static constexpr int32_t kMidiMessage = StandaloneHost::kMidiMessage;
    using MidiBlock = StandaloneHost::MidiBlock;
    /// Message: the batch, data is a `Batch`.
    static constexpr int32_t kBatch = 12;
    static constexpr std::size_t kRecordSize = 512;
    using Record = std::vector<uint8_t>;
    struct Batch
    {
        int64_t count;
        const uint8_t* first;
    };

    virtual ~StandaloneHostNotifier() = default;

    /// Stores the receiver and delivers what waits; with a null receiver nothing is delivered
    /// and the messages keep waiting.
    virtual void SetListener(IStandaloneHostReceiver* receiver);
    void ClearListener() { mListener.store(nullptr); }
    /// Any thread: the host takes its receiver back (it frees it next). Nothing is delivered to
    /// it after this, even while the message thread does not answer; a delivery the message
    /// thread has under way is the one thing left to wait for, on that thread.
    void WithdrawListener() { mListener.store(nullptr); }
    /// Sends at once when connected, else keeps a copy of the data in place of the id's pending one.
    void Notify(int32_t messageId, const void* data, std::size_t size);
    /// Adds one 512-byte record to the batch (shorter data is padded with zeros).
    void AddBatchRecord(const void* data, std::size_t size);

    bool HasListener() const { return mListener.load() != nullptr; }
    std::size_t GetPendingCount() const { return mPending.size(); }

private:
    std::unordered_map<int32_t, std::vector<uint8_t>> mPending;
    std::vector<uint8_t> mBatch; // consecutive records
    /// Set and used on the message thread, withdrawn from any thread.
    std::atomic<IStandaloneHostReceiver*> mListener {nullptr};
};
} // namespace Korvane::WrapperLib
