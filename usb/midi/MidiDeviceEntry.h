#pragma once
// One MIDI device that the plug-in expects, with the ports the registry found for it.

#include "midi/MidiPort.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane
{
struct MidiDeviceEntry
{
    // Registration fields.
    std::string name;  ///< port name, key of the entry; never empty
    int32_t tag = 0;
    uint16_t vendorId = 0;
    std::vector<uint16_t> productIds;
    std::vector<uint16_t> alternateProductIds;
    // Run-time fields.
    uint16_t attachedProductId = 0;  ///< matched id on arrival, 1 after removal
    std::string note;
    bool present = false;
    bool alternate = false;
    std::array<uint8_t, 4> expectedIdentity {};  ///< identity reply bytes 8..11
    uint8_t expectedDeviceId = 0;                ///< accepted besides 0x7F
    std::shared_ptr<MidiOutputPort> output;
    std::shared_ptr<MidiInputPort> input;
    std::vector<MidiPortCallback*> subscribers;
};
} // namespace Korvane
