#include "controller/SynthDirectMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::QuartonyxEditor::SynthDirectMessages
{
namespace
{
float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

/// The channel number after `prefix` in `name` (0..15), or -1.
int ChannelAfter(const std::string& name, const std::string& prefix)
{
    const std::size_t at = name.find(prefix);
    if (at == std::string::npos)
        return -1;
    const std::string digits = name.substr(at + prefix.size());
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int channel = std::atoi(digits.c_str());
    return channel <= 15 ? channel : -1;
}

std::vector<uint8_t> Bend(uint8_t status, float value)
{
    const uint16_t bend = To14Bit(value);
    return {status, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>((bend >> 7) & 0x7F)};
}
} // namespace

uint8_t To7Bit(float value)
{
    return static_cast<uint8_t>(Clamp01(value) * 127.0f);
}

uint16_t To14Bit(float value)
{
    const long scaled = std::lround(static_cast<double>(Clamp01(value)) * 16384.0);
    return static_cast<uint16_t>(std::min<long>(scaled, 16383));
}

std::vector<uint8_t> Build(const std::string& name, float value, uint8_t lastNote)
{
    if (name == "Aft_Para")
        return {0xD0, To7Bit(value)};
    if (name == "PitchBend")
        return Bend(0xE0, value);
    if (name == "Modwheel")
        return {0xB0, 0x01, To7Bit(value)};
    if (name == "Exp_Pedal_1")
        return {0xB0, 0x0B, To7Bit(value)};
    if (name == "Exp_Pedal_2")
        return {0xB0, 0x04, To7Bit(value)};
    if (name == "PolyphonicAfterTouch")
        return {0xA0, static_cast<uint8_t>(lastNote & 0x7F), To7Bit(value)};
    if (const int channel = ChannelAfter(name, "MPE_Aftertouch_"); channel >= 0)
        return {static_cast<uint8_t>(0xD0 + channel), To7Bit(value)};
    if (const int channel = ChannelAfter(name, "MPE_PitchBend_"); channel >= 0)
        return Bend(static_cast<uint8_t>(0xE0 + channel), value);
    if (const int channel = ChannelAfter(name, "MPE_Brightness_"); channel >= 0)
        return {static_cast<uint8_t>(0xB0 + channel), 0x4A, To7Bit(value)};
    return {};
}

bool IsPerformanceControl(const std::string& name)
{
    return name == "Aft_Para" || name == "PitchBend" || name == "Modwheel" || name == "Exp_Pedal_1" || name == "Exp_Pedal_2";
}

} // namespace Korvane::QuartonyxEditor::SynthDirectMessages
