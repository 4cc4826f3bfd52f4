#include "Midi/MidiRPN.h"

#include <CLog.h>

#include <bitset>
#include <string>

namespace Korvane::WrapperLib
{
namespace
{
constexpr uint8_t kNotReceived = 0xFF;
} // namespace

std::string Bits7(unsigned value) { return std::bitset<7>(value & 0x7F).to_string(); }

SRpnMessage MidiRPN::ProcessControlChange(int number, int value, int channel)
{
    if (channel != mChannel)
    {
        mDataMsb = kNotReceived;
        mDataLsb = kNotReceived;
        mChannel = channel;
    }
    const uint8_t byte = static_cast<uint8_t>(value);
    switch (number)
    {
        case 99:
        case 101:
            mParameterMsb = byte;
            mIsNrpn = number == 99;
            mDataMsb = mDataLsb = kNotReceived;
            return {};
        case 98:
        case 100:
            mParameterLsb = byte;
            mIsNrpn = number == 98;
            mDataMsb = mDataLsb = kNotReceived;
            return {};
        case 6:
            mDataMsb = byte;
            return TryComplete();
        case 38:
            mDataLsb = byte;
            return TryComplete();
        default:
            return {};
    }
}

SRpnMessage MidiRPN::TryComplete()
{
    if (mParameterMsb > 127 || mParameterLsb > 127 || mDataMsb > 127 || mDataLsb > 127)
        return {};
    SRpnMessage result;
    result.mParameterNumber = static_cast<uint16_t>(mParameterMsb * 128 + mParameterLsb);
    result.mValue = static_cast<uint16_t>(mDataMsb * 128 + mDataLsb);
    result.mIsNrpn = mIsNrpn;
    result.mChannel = mChannel;
    result.mValid = true;
    if (CLog::GetInstance()->IsEnabled("midi", 4, kLogNotice))
    {
        KLOG("midi", kLogNotice, "<== ", mIsNrpn ? "NPRN" : "RPN", " Param MSB : ", Bits7(mParameterMsb),
             " LSB : ", Bits7(mParameterLsb), " => ", result.mParameterNumber);
        KLOG("midi", kLogNotice, "<== ", mIsNrpn ? "NPRN" : "RPN", " Data  MSB : ", Bits7(mDataMsb),
             " LSB : ", Bits7(mDataLsb), " => ", result.mValue);
    }
    mParameterMsb = mParameterLsb = mDataMsb = mDataLsb = kNotReceived;
    mIsNrpn = false;
    return result;
}
} // namespace Korvane::WrapperLib
