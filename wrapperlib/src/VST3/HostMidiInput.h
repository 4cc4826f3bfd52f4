#pragma once
// What of the host's MIDI input the controller listens to: the input channel, the MPE zone and
// the RPN/NRPN messages being assembled.

#include "Midi/MidiRPN.h"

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
};

/// The channel filter, the MPE zone and the RPN parser of the host's MIDI input.
///
/// Invariant: without MPE a message reaches parameters only from the channel listened to (every
/// channel for setting 0); with MPE the channels of the zone do (the master channel, 0 or 15,
/// and the note channels beside it), and their pressure, pitch bend and slide controller go to
/// the per-channel key parameters. Channels are 0 to 15. Message thread.
class HostMidiInput
{
public:
    const MpeSettings& Mpe() const { return mMpe; }
    MpeSettings& Mpe() { return mMpe; }
    /// 0: every MIDI channel; n: only channel n - 1.
    int32_t InputChannel() const { return mInputChannel; }
    void SetInputChannel(int32_t setting) { mInputChannel = setting; }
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
    /// One controller of the RPN/NRPN protocol (6, 38, 98 to 101): the message once complete.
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
    /// belong to a message, whatever their values.
    bool AwaitsRpnData(int32_t channel) const { return channel >= 0 && channel < 16 && (mNumbered >> channel & 1u) != 0; }

private:
    MpeSettings mMpe;
    int32_t mInputChannel = 0;
    MidiRPN mRpn;
    /// Per channel (bit n for channel n): a number came since the channel's last message.
    uint16_t mNumbered = 0;
};
} // namespace Korvane::WrapperLib
