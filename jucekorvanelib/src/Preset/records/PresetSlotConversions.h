#pragma once
// The preset player's two-part presets ("multis") and the plug-in's single presets: a single put
// into a slot of a multi, a slot taken out as a single, a slot replaced or cleared, and the values
// of one child of a voice-, patch- or program-based preset moved to another child position.
//
// All of them change the given record in memory and read or write no file. A refusal is logged
// (category "preset") and answered with false before anything is changed. An export of a
// preset-player single (instrument 60, mode 0) carries the single of its slot 1.

#include "Preset/records/PresetData.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
/// Text parameters of the mapping manager whose 4-byte value (a little-endian int32, -1 for
/// none) is numbered 20 higher in slot 2 of a multi than in slot 1.
inline constexpr const char* kHardwareMappedPrefix = "__HW_Mapped__";
/// How much higher the hardware mapping numbers of slot 2 are.
inline constexpr int32_t kHardwareMappingSlotOffset = 20;
/// The multi's two effect selectors (an effect index divided by 12).
inline constexpr const char* kFx1SelectorName = "FX1_SELECTOR";
inline constexpr const char* kFx2SelectorName = "FX2_SELECTOR";

/// Makes the single `preset` slot `slot` (1 or 2) of a multi of the preset player (instrument 60,
/// the player's version, mode `mode`): its id becomes that slot's child, its children that
/// slot's child group, every parameter takes the slot's prefix ("_Slot<n>_"); slot 2 numbers its
/// hardware mappings 20 higher. The multi has exactly two children afterwards.
bool ConvertPresetToTesserineSlot(PresetData& preset, uint32_t slot, int32_t mode);

/// Replaces the multi `preset` (instrument 1, 50 or 60) by the single of slot `slot`: the slot's
/// child id, its child group as children, and only the slot's parameters without their prefix
/// (slot 2's hardware mappings numbered 20 lower). With `keepName` the single takes the multi's
/// name, unless the multi is a complete two-part multi (mode 1, instrument 1 or 60, both part
/// instruments set). A multi in single mode gives only slot 1.
bool ConvertTesserineSlotToPluginSingle(PresetData& preset, uint32_t slot, bool keepName);

/// Puts the single `source` into slot `slot` of the multi `preset` (instrument 60, mode 1): the
/// slot's parameters, child, child group, part instrument and part variation are replaced; the
/// other slot and the mode stay. Hardware mapping numbers are copied as they are.
bool ReplaceTesserineSlotWithPluginSingle(PresetData& preset, const PresetData& source, uint32_t slot);

/// Empties slot `slot` of the multi `preset` (instrument 1, 50 or 60): its parameters go, its
/// child becomes a default id, its child group empties, its part instrument 0 and part variation
/// -1. The number of children stays.
bool RemoveSlot(PresetData& preset, uint32_t slot);

/// Moves the parameters of child position `from` to position `to` of a patch (4), program (7) or
/// voice (13, 26) preset: position p is the child prefix of index p + 1; every other parameter is
/// dropped.
bool ConvertPresetChildXToChildY(PresetData& preset, int32_t from, int32_t to);

/// For a multi of the preset player (instrument 60) with children: sets "FX1_SELECTOR" and
/// "FX2_SELECTOR" to the default effects of its first part's instrument (index / 12). False,
/// changing nothing, otherwise.
bool SetFxSelectorsFromChildren(PresetData& preset);
/// The instrument of slot `slot`: the preset's own for 0, child slot-1's for a slot it has, else 0
/// (logged).
int32_t GetSlotInstrumentId(const PresetData& preset, uint32_t slot);
/// For the two-part instruments (1, 50, 60): the part instruments and part variations of the id
/// from the first two children (a missing child gives 0 and -1, a negative variation 0). False,
/// changing nothing, for any other instrument.
bool UpdateInstrumentPartsFromChildren(PresetData& preset);

/// The default effect indices of a multi whose first part is `instrumentId`: (0, 0) for no
/// instrument, the instrument's entry of the default-effect table, else (5, 7).
std::pair<int32_t, int32_t> GetDefaultFxSelection(int32_t instrumentId);

/// The hardware mapping number held by a mapping text, or false when the text is no 4-byte
/// number.
bool ReadHardwareMappingNumber(const std::string& text, int32_t& number);
/// The 4-byte text of a hardware mapping number.
std::string WriteHardwareMappingNumber(int32_t number);
} // namespace Korvane::JuceKorvaneLib
