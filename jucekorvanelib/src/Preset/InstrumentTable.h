#pragma once
// The instrument table: one row per instrument id (0 to 101) that presets, the preset database and
// the browser name instruments by. A process-wide constant, readable from any thread.

#include <array>
#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Number of rows of the instrument table; ids of this value and above have no row.
constexpr uint32_t kInstrumentCount = 102;
/// This synthesizer's own editor.
constexpr uint32_t kOwnInstrumentId = 48;
/// The current preset-player product.
constexpr uint32_t kPresetPlayerInstrumentId = 60;
/// The category of audio effects (they use the effect vocabulary).
constexpr int32_t kInstrumentCategoryEffect = 5;

/// One row of the instrument table.
struct InstrumentInfo
{
    std::string mName;       ///< display name of the family, without version
    int32_t mVersion = 0;    ///< major version, 1 and above (0 for the empty row)
    std::string mIdentifier; ///< lower case, no blanks
    int32_t mCategory = 0;   ///< 0 to 6; 5 marks an audio effect
    std::string mSuffix;     ///< appended to the name: " V", a single blank, or empty
    std::string mFolder;     ///< folder key, lower case with hyphens
};

using InstrumentTable = std::array<InstrumentInfo, kInstrumentCount>;

/// The table, built once. Row 0 is the empty row ("no instrument").
const InstrumentTable& GetInstrumentTable();

/// The row of an id; the empty row for ids of kInstrumentCount and above.
const InstrumentInfo& GetInstrumentInfo(uint32_t instrumentId);

/// The first id from 0 up whose full display name with version (GetInstrumentName(id, true))
/// equals `name` exactly (case included); 0 when none does, so also for an empty name.
uint32_t GetInstrumentIdByName(const std::string& name);

} // namespace Korvane::JuceKorvaneLib
