#pragma once
// One MIDI action of a controller definition: what a parameter change, a hardware control, the
// opening or the closing of a controller's port sends.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// Kinds of actions, in the order of the "type" names of the definition files.
enum EMidiActionKind : uint64_t
{
    kMidiActionSetValue = 0,
    kMidiActionSetLed = 1,
    kMidiActionSetLedColor = 2,
    kMidiActionLcd = 3,
    kMidiActionSendCurrentValues = 4,
    kMidiActionRpn = 5,
    kMidiActionNrpn = 6,
    kMidiActionSetValueWide = 7,
    kMidiActionSetLedColorString = 8,
    kMidiActionPing = 9,
    kMidiActionSetProperty = 10,
    kMidiActionKindCount = 11
};

/// Control-change echo modes of an action.
enum EMidiCcMode : int32_t
{
    kCcModeNormal = 0,           ///< changes that came from MIDI CC are not echoed
    kCcModeTransmitFromCc = 1,   ///< changes from MIDI CC are transmitted too
    kCcModeOnlyFromCc = 2        ///< only changes from MIDI CC are transmitted
};

/// A steady-clock time point in nanoseconds that can be written by one thread and read by
/// another while the action stays copyable.
class MidiActionTime
{
public:
    MidiActionTime() = default;
    MidiActionTime(const MidiActionTime& other) : mNs(other.mNs.load(std::memory_order_relaxed)) {}
    MidiActionTime& operator=(const MidiActionTime& other)
    {
        mNs.store(other.mNs.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    void SetNow() { mNs.store(NowNs(), std::memory_order_relaxed); }
    int64_t GetNs() const { return mNs.load(std::memory_order_relaxed); }
    void SetNs(int64_t ns) { mNs.store(ns, std::memory_order_relaxed); }
    static int64_t NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::atomic<int64_t> mNs {0};
};

struct SMidiControllerAction
{
    uint64_t mKind = kMidiActionSetValue;
    uint64_t mProtocolVersion = 1;       ///< 1, 2 or 3
    int32_t mParamId = -1;               ///< -1: none
    int32_t mControlNumber = -1;
    int32_t mSubCommandId = -1;          ///< -1: not given
    uint32_t mItemId = 0xFFFFFFFFu;      ///< -1: the action addresses mItemIds
    std::vector<int32_t> mItemIds;       ///< one item per discrete value; 0 = all other items off
    std::vector<std::string> mValueStrings;
    int32_t mOnValue = -1;               ///< 0..127, -1: not given
    int32_t mDiscreteValueCount = 0;
    int32_t mCcMode = kCcModeNormal;
    MidiActionTime mLastIncomingTime;    ///< last change that arrived by MIDI control change
    uint8_t mIndex = 0;
    bool mMultipleItems = false;

    bool HasItemList() const { return mItemId == 0xFFFFFFFFu; }
};
} // namespace Korvane::WrapperLib
