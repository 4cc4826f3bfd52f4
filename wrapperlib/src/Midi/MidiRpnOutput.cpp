#include "Midi/MidiRpnOutput.h"

#include "Midi/MidiRPN.h"
#include "Params/ParamDescriptor.h"

#include <CLog.h>

#include <algorithm>
#include <bitset>
#include <cmath>

namespace Korvane::WrapperLib
{
namespace
{
bool IsLfoPolarityName(const std::string& name)
{
    static const char* const kNames[] = {"Lfo1_Polarity_A", "Lfo1_Polarity_B", "Lfo2_Polarity_A",
                                         "Lfo2_Polarity_B", "Lfo3_Polarity_A", "Lfo3_Polarity_B"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

bool UsesRawPolarity(const std::string& version)
{
    if (version.empty())
        return false;
    return version.rfind("1.0.5", 0) == 0 || version.rfind("1.0.6", 0) == 0;
}
} // namespace

uint16_t NormalisedTo14Bit(float value)
{
    // Steps of 1/16384, the nearest one, the top step cut to 16383: 0.5 is the synthesizer's
    // centre 8192 and 1.0 its top 16383. A step is exact in single precision, so that the value
    // of data read back goes out as the same data.
    const double x = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    return static_cast<uint16_t>(std::min(16383L, std::lround(x * 16384.0)));
}

float NormalisedFrom14Bit(uint16_t data)
{
    const unsigned step = data & 0x3FFFu;
    return step == 0x3FFFu ? 1.0f : static_cast<float>(step) / 16384.0f;
}

bool ConvertParamValueToRpn(const ParamDescriptor& descriptor, uint16_t& data, const std::string& firmwareVersion,
                            uint32_t range, float value)
{
    const auto& holder = descriptor.mMapping;
    const float minimum = holder.mMin;
    const float maximum = holder.mMax;
    // The value is normalised (0 .. 1) whatever the parameter's units; only the raw polarity of
    // old firmware comes in the parameter's own units.
    const bool rawPolarity = IsLfoPolarityName(descriptor.mName) && UsesRawPolarity(firmwareVersion);
    const float low = rawPolarity ? std::min(minimum, maximum) : 0.0f;
    const float high = rawPolarity ? std::max(minimum, maximum) : 1.0f;
    if (!(value >= low && value <= high))
    {
        KLOG("parameters", kLogWarning, "Converting param to RPN or NRPN failed due to out of mapping range. Value : ",
             value, " / Mapping Min : ", minimum, " / Mapping Max : ", maximum);
        return false;
    }
    float u = holder.mFlipped ? 1.0f - value : value;
    u = std::clamp(u, 0.0f, 1.0f);
    float m = holder.GetMapping()->Map(u);
    if (!holder.HasOwnRange())
        m = minimum + (maximum - minimum) * m;
    if (rawPolarity)
        m = value;

    const float scale = descriptor.mRpnScaleFactor == 0.0f ? 1.0f : descriptor.mRpnScaleFactor;
    const float halfRange = static_cast<float>(range) * 0.5f;
    const float scaled = std::isnan(m) ? 0.0f : std::trunc((scale * std::fabs(m)) * halfRange);
    uint32_t t = scaled >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    if (m < 0.0f || std::isnan(m))
    {
        t = range - t;
    }
    else
    {
        if (t == range / 2)
            t -= 1;
        if (t == range / 4)
            t -= 1;
    }
    if (t == range)
        t -= 1;
    if (t >= range)
        return false;
    data = static_cast<uint16_t>(t & 0xFFFF);
    return true;
}

void SendRPNOrNRPN(bool nrpn, const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                   OutputMidiManager& manager)
{
    if (port.expired())
        return;
    if (!manager.IsNrpnSendingAllowed())
        return;
    const float x = value.GetFloat();
    uint16_t data = 0;
    switch (manager.RpnValueConversionFor(action))
    {
        case 1:
            data = NormalisedTo14Bit(x);
            break;
        case 0:
        {
            IOutputMidiOwner* owner = manager.GetOwner();
            if (owner == nullptr)
                return;
            const ParamDescriptor& descriptor = owner->GetParamDescriptor(static_cast<uint32_t>(action.mParamId));
            if (!ConvertParamValueToRpn(descriptor, data, std::string(), 16384, x))
                return;
            break;
        }
        default:
            data = 0;
            break;
    }
    const unsigned item = action.mItemId & 0x3FFF;
    if (CLog::GetInstance()->IsEnabled("midi", 4, kLogNotice))
        KLOG("midi", kLogNotice, "==> MSB : ", Bits7(data >> 7), " LSB : ", Bits7(data), " / Param : ", action.mItemId,
             " / ValueNorm : ", x, " / Data Sent : ", data);
    const uint8_t numberLsb = nrpn ? 0x62 : 0x64;
    const uint8_t numberMsb = nrpn ? 0x63 : 0x65;
    const juce::MidiMessage messages[4] = {
        juce::MidiMessage(0xB0, numberLsb, static_cast<int>(item & 0x7F)),
        juce::MidiMessage(0xB0, numberMsb, static_cast<int>((item >> 7) & 0x7F)),
        juce::MidiMessage(0xB0, 0x26, static_cast<int>(data & 0x7F)),
        juce::MidiMessage(0xB0, 0x06, static_cast<int>((data >> 7) & 0x7F)),
    };
    const std::shared_ptr<MidiOutputPort> output = port.lock();
    if (!output)
    {
        KLOG("midi", kLogError, "SendRPNOrNRPN failed because midi output port is closed.");
        return;
    }
    for (const auto& message : messages)
        output->Send(message);
}
} // namespace Korvane::WrapperLib
