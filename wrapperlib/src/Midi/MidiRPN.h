#pragma once
// Assembles incoming RPN and NRPN messages from the control changes that carry them.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// A completed RPN or NRPN message.
struct SRpnMessage
{
    uint16_t mParameterNumber = 0; ///< MSB * 128 + LSB
    uint16_t mValue = 0;           ///< data MSB * 128 + data LSB
    bool mIsNrpn = false;
    int32_t mChannel = -1;
    bool mValid = false;
};

/// Feeds on control changes 99/98 (NRPN), 101/100 (RPN), 6 and 38 (data). Each completed
/// message clears the parameter number, so every value needs its number again. One thread.
class MidiRPN
{
public:
    virtual ~MidiRPN() = default;

    /// One control change; a valid result when it completed a message.
    SRpnMessage ProcessControlChange(int number, int value, int channel);

private:
    SRpnMessage TryComplete();

    uint8_t mParameterMsb = 0;
    uint8_t mParameterLsb = 0;
    uint8_t mDataMsb = 0;
    uint8_t mDataLsb = 0;
    int32_t mChannel = -1;
    bool mIsNrpn = false;
};

/// The low seven bits of a value as binary digits ("0010110"), as the MIDI log shows data bytes.
std::string Bits7(unsigned value);
} // namespace Korvane::WrapperLib
