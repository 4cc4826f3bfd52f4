#pragma once
// The instrument table: one row per instrument id (0 to 101) that presets, the preset database and
// the browser name instruments by. A process-wide constant, readable from any thread.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
/// equals `name` exactly (case included); 0 when none does, so also for an empty name. The names
/// are composed once; any thread.
uint32_t GetInstrumentIdByName(const std::string& name);

/// Id of an instrument that has a newer version in the table -> id of that newer version.
const std::map<uint32_t, uint32_t>& SupersededInstruments();
/// Id -> the short name the preset database shows instead of the table name.
const std::map<uint32_t, std::string>& InstrumentShortNames();
/// A former display name of an instrument -> its current display name.
const std::map<std::string, std::string>& InstrumentRenames();
/// An instrument's table name -> the default selections of the preset player's two effect slots
/// for a preset of that instrument placed in a preset-player multi.
const std::map<std::string, std::pair<int32_t, int32_t>>& DefaultFxSlots();

/// The variations of one instrument.
struct VariationInfo
{
    std::string mParameterName;          ///< the parameter that selects the variation
    std::vector<std::string> mNames;     ///< the variations in order
    bool mCounted = false;               ///< each variation is an entry of its own in the enumeration
};

/// One entry of the variation enumeration: its position and the name shown for it.
struct InstrumentVariationEntry
{
    int32_t mIndex = 0;
    std::string mName;
};

/// The ids 0 to 101, ascending, whose category is the audio effects'.
std::vector<uint32_t> GetInstrumentIdsOfCategory();
/// The table name of the instrument whose short name is `name` (searched in ascending id order);
/// `name` itself when it is no short name.
std::string GetInstrumentNameForAlias(const std::string& name);
/// The number of entries of the variation enumeration over the ids written in decimal in `ids`
/// (with id 0 always present). A text that does not start with a number throws
/// std::invalid_argument, a number outside 32 bits std::out_of_range.
int32_t GetInstrumentVariationCount(const std::vector<std::string>& ids);
/// The position of `targetId` (and its variation) in that enumeration and the name to show;
/// index 0 and an empty name when the target is not among the ids. Same errors.
InstrumentVariationEntry GetInstrumentVariationEntry(const std::vector<std::string>& ids, uint32_t targetId,
                                                     int32_t variation);

} // namespace Korvane::JuceKorvaneLib
