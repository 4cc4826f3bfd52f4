#pragma once
// The SysEx messages with which the synthesizer's global settings are read and written, and the
// conversion between a setting's item and its parameter value.

#include <cstdint>
#include <optional>
#include <vector>

namespace Korvane::QuartonyxEditor::GlobalSettingsProtocol
{

/// F0 00 20 6B 07 01 1B 02 43 n F7: asks for setting n.
std::vector<uint8_t> RequestMessage(uint8_t setting);
/// F0 00 20 6B 07 01 1B 02 42 n i F7: sets setting n to item i.
std::vector<uint8_t> SetMessage(uint8_t setting, uint8_t item);

struct Reply
{
    uint8_t setting = 0;
    uint8_t item = 0;
};
/// A reply F0 00 20 6B 07 7F xx 02 42 n v ... (at least 12 bytes); none for anything else.
std::optional<Reply> ParseReply(const uint8_t* data, std::size_t size);

/// Item of a parameter with `itemCount` items at normalised value x: truncate(x x count),
/// within 0..count-1; 0 without items.
uint8_t ItemForValue(float value, uint32_t itemCount);
/// Normalised value of item v of a parameter with `itemCount` items: v / (count - 1), never
/// above 1 (a reply beyond the last item reads as the last item); 0 with one item or none.
float ValueForItem(uint8_t item, uint32_t itemCount);

} // namespace Korvane::QuartonyxEditor::GlobalSettingsProtocol
