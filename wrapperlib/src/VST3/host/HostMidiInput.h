#pragma once
// What of the host's MIDI input the controller listens to: the input channel, the MPE zone and
// the RPN/NRPN messages being assembled.

#include "Midi/MidiRPN.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace Korvane::WrapperLib
{
/// The MPE settings of the host's MIDI input.
struct MpeSettings
{
    bool mEnabled = false;
    int32_t mMasterChannel = 0;
    int32_t mNoteChannels = 15;
    int32_t mSlideController = 74;

    bool operator==(const MpeSettings& other) const
    {
        return mEnabled == other.mEnabled && mMasterChannel == other.mMasterChannel
            && mNoteChannels == other.mNoteChannels && mSlideController == other.mSlideController;
    }
    bool operator!=(const MpeSettings& other) const { return !(*this == other); }
};

/// The channel setting and the MPE settings of the host's MIDI input, as one whole reading: the
/// answers below come from one state of all of them.
///
/// Invariant: without MPE a message reaches parameters only from the channel listened to (every
/// channel for setting 0); with MPE the channels of the zone do (the master channel, 0 or 15,
/// and the note channels beside it), and their pressure, pitch bend and slide controller go to
/// the per-channel key parameters. Channels are 0 to 15.
struct MidiInputSettings
{
    /// 0: every MIDI channel; n: only channel n - 1.
    int32_t mInputChannel = 0;
    MpeSettings mMpe;

    /// Whether the input channel setting lets messages of `channel` through.
    bool Listens(int32_t channel) const { return mInputChannel == 0 || mInputChannel - 1 == channel; }
    /// Under MPE: whether `channel` lies outside the zone.
    bool OutsideMpeZone(int32_t channel) const
    {
        return (mMpe.mMasterChannel == 15 && channel < 15 - mMpe.mNoteChannels)
            || (mMpe.mMasterChannel == 0 && channel > mMpe.mNoteChannels);
    }
    /// Under MPE: the key (channel, -1 for the master channel; controller, the slide as 74) of
    /// the per-channel parameter that pressure (128), pitch bend (129) or the slide controller
    /// of `channel` drives; none for other controllers.
    std::optional<std::pair<int32_t, int32_t>> MpeKey(int32_t channel, int32_t controller) const
    {
        if (controller != 128 && controller != 129 && controller != mMpe.mSlideController)
            return std::nullopt;
        return std::make_pair(channel == mMpe.mMasterChannel ? -1 : channel,
                              controller == mMpe.mSlideController ? 74 : controller);
    }
};

/// The channel filter, the MPE zone and the RPN parser of the host's MIDI input.
///
/// Threads: the settings are written on the message thread (the reserved parameters' reactions)
/// and read there and on the host's thread (the MIDI mapping the host asks for): they are kept
/// in one atomic word, so that any thread reads them whole, without a lock and without
/// allocating. The RPN parser is the message thread's alone.
class HostMidiInput
{
public:
    HostMidiInput() : mSettings(Pack(MidiInputSettings {})) {}
    HostMidiInput(const HostMidiInput&) = delete;
    HostMidiInput& operator=(const HostMidiInput&) = delete;

    /// Every setting of one moment. Any thread.
    MidiInputSettings Settings() const { return Unpack(mSettings.load(std::memory_order_acquire)); }
    MpeSettings Mpe() const { return Settings().mMpe; }
    /// Replaces the MPE settings (the channel setting stays). Each setting is kept within
    /// -16384 to 16383 (the settings' own ranges are far smaller). Message thread.
    void SetMpe(const MpeSettings& mpe)
    {
        MidiInputSettings settings = Settings();
        settings.mMpe = mpe;
        mSettings.store(Pack(settings), std::memory_order_release);
    }
    /// 0: every MIDI channel; n: only channel n - 1.
    int32_t InputChannel() const { return Settings().mInputChannel; }
    /// Message thread.
    void SetInputChannel(int32_t setting)
    {
        MidiInputSettings settings = Settings();
        settings.mInputChannel = setting;
        mSettings.store(Pack(settings), std::memory_order_release);
    }
    bool Listens(int32_t channel) const { return Settings().Listens(channel); }
    bool OutsideMpeZone(int32_t channel) const { return Settings().OutsideMpeZone(channel); }
    std::optional<std::pair<int32_t, int32_t>> MpeKey(int32_t channel, int32_t controller) const
    {
        return Settings().MpeKey(channel, controller);
    }
    /// One controller of the RPN/NRPN protocol (6, 38, 98 to 101): the message once complete.
    /// Message thread.
    SRpnMessage ParseRpn(int32_t number, int32_t value, int32_t channel)
    {
        const SRpnMessage message = mRpn.ProcessControlChange(number, value, channel);
        if (channel >= 0 && channel < 16)
        {
            const auto bit = static_cast<uint16_t>(1u << channel);
            if (number >= 98 && number <= 101)
                mNumbered = static_cast<uint16_t>(mNumbered | bit);
            else if (message.mValid)
                mNumbered = static_cast<uint16_t>(mNumbered & ~bit);
        }
        return message;
    }
    /// Whether a number came on the channel since its last complete message: its data bytes
    /// belong to a message, whatever their values. Message thread.
    bool AwaitsRpnData(int32_t channel) const { return channel >= 0 && channel < 16 && (mNumbered >> channel & 1u) != 0; }

private:
    // Four signed 15-bit fields (channel setting, master channel, note channels, slide
    // controller) and the MPE switch above them.
    static constexpr int kFieldBits = 15;
    static constexpr int32_t kFieldMin = -(1 << (kFieldBits - 1));
    static constexpr int32_t kFieldMax = (1 << (kFieldBits - 1)) - 1;
    static constexpr uint64_t kFieldMask = (uint64_t {1} << kFieldBits) - 1;
    static constexpr int kEnabledShift = 4 * kFieldBits;

    static uint64_t Field(int32_t value, int index)
    {
        const int32_t kept = value < kFieldMin ? kFieldMin : value > kFieldMax ? kFieldMax : value;
        return (static_cast<uint64_t>(static_cast<uint32_t>(kept)) & kFieldMask) << (index * kFieldBits);
    }
    static int32_t FieldOf(uint64_t word, int index)
    {
        const auto bits = static_cast<int32_t>((word >> (index * kFieldBits)) & kFieldMask);
        return bits > kFieldMax ? bits - (1 << kFieldBits) : bits;
    }
    static uint64_t Pack(const MidiInputSettings& s)
    {
        return Field(s.mInputChannel, 0) | Field(s.mMpe.mMasterChannel, 1) | Field(s.mMpe.mNoteChannels, 2)
            | Field(s.mMpe.mSlideController, 3) | (uint64_t {s.mMpe.mEnabled ? 1u : 0u} << kEnabledShift);
    }
    static MidiInputSettings Unpack(uint64_t word)
    {
        MidiInputSettings s;
        s.mInputChannel = FieldOf(word, 0);
        s.mMpe.mMasterChannel = FieldOf(word, 1);
        s.mMpe.mNoteChannels = FieldOf(word, 2);
        s.mMpe.mSlideController = FieldOf(word, 3);
        s.mMpe.mEnabled = ((word >> kEnabledShift) & 1u) != 0;
        return s;
    }

    std::atomic<uint64_t> mSettings;
    MidiRPN mRpn;
    /// Per channel (bit n for channel n): a number came since the channel's last message.
    uint16_t mNumbered = 0;
};
} // namespace Korvane::WrapperLib
