#pragma once
// The mapping manager's tables: families read from the mapping file, the per-slot mapping
// configuration and what the editor's mapping widgets are given of it.

#include "Macros/ParamMappingInstrumentData.h"

#include <boost/container/static_vector.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
class IMappingView;

/// A mapping definition (one destination of a mapping node) and one default macro.
using MappedParamDef = SMappingDestination;
using DefaultMappingEntry = SDefaultMappingMacro;

/// How a family gives its destinations: once, per instrument id, or per slot number.
enum class ParamMappingType : int32_t
{
    Dest = 0,
    Instrument = 1,
    Slot = 2,
};

/// A group of mappings defined together in the mapping file (or generated per macro).
struct MappingFamily
{
    std::string name;
    /// A `ParamMappingType`: 0 the definition names its destination, 1 one page per instrument
    /// id, 2 one page per slot.
    int32_t kind = 0;
    std::vector<std::vector<MappedParamDef>> pages;
    bool defaultMapping = true;
    std::array<std::string, 3> prefixes;
    /// Macro number minus one for a macro family, block repetition for a kind-0 family, else -1.
    int32_t index = -1;
    /// -1: the slot being built, -2: no slot offset, 0..2: that slot.
    int32_t destSlot = -1;
};
using SMappingFamily = MappingFamily;

/// The amount envelope of one mapping entry: a steps parameter, then x and y point parameters.
struct MappingEnvelope
{
    static constexpr std::size_t kMaxPoints = 32;
    int32_t stepsParamId = -1;
    std::array<uint32_t, kMaxPoints> xParamIds {};
    std::array<uint32_t, kMaxPoints> yParamIds {};
    /// Parameters counted into the envelope so far (steps, x points, y points).
    int32_t filled = 0;
    int64_t nbPoints = 0;

    /// How many x (and y) parameters are in place.
    std::size_t CountX() const;
    std::size_t CountY() const;
};

/// One mapping entry that acts on a target, with its role parameters (-1: the family has none).
struct MappingEntry
{
    int32_t sourceId = -1;
    /// -1: read the source's current value; any other value stands for the source value.
    float sourceValueOverride = -1.0f;
    int32_t baseValueParamId = -1;
    int32_t totalParamId = -1;
    int32_t minValueParamId = -1;
    int32_t maxValueParamId = -1;
    /// -1 for a mirror entry.
    int32_t amountParamId = -1;
    MappingEnvelope envelope;
};

/// The entries acting on one target: at most 36.
constexpr std::size_t kMaxMappingsPerTarget = 36;
using MappingEntryList = boost::container::static_vector<MappingEntry, kMaxMappingsPerTarget>;

/// The parameter ids of one mapping family in one slot. The first three lists run in parallel,
/// one element per mapping entry.
struct MappingFamilyState
{
    std::vector<uint32_t> mappingParamIds;
    std::vector<int32_t> targetIds;
    std::vector<uint32_t> sourceIds;
    std::vector<int32_t> amountParamIds;
    std::vector<int32_t> baseValueParamIds;
    std::vector<int32_t> totalParamIds;
    std::vector<int32_t> minValueParamIds;
    std::vector<int32_t> maxValueParamIds;
    std::vector<MappingEnvelope> envelopes;
    int32_t pointsPerEnvelope = 0;
    std::set<std::string> unresolvedNames;
    /// The family's kind in the low 32 bits, its destination slot in the high 32 bits.
    int64_t kindAndDestSlot = 0;
};

/// Where a mapping entry lives: a family state of a live slot table and the entry's position.
struct MappingEntryLocation
{
    MappingFamilyState* state = nullptr;
    std::size_t position = 0;
};

/// A mappable parameter (a mapping source) of a slot.
struct MappableParamInfo
{
    const MappingFamily* family = nullptr;
    std::string name;
    std::string mappingParamName;
    uint64_t nbMapping = 1;
    /// The slot the entry belongs to; negative: the slot being processed.
    int32_t slot = 0;
};

/// Where a mapping parameter's entry lives.
struct MappingParamRef
{
    std::string familyName;
    int32_t index = 0;
    uint32_t slot = 0;
    /// -2: the stored index is the target id; otherwise target = index + destSlot x 1000000.
    int32_t destSlot = -1;
};

/// The envelope parameters of one destination of a macro, as the macro panel binds them.
struct MappedEnvelopeParams
{
    static constexpr std::size_t kMaxPoints = MappingEnvelope::kMaxPoints;
    int32_t mFirstParam = -1;
    std::array<int32_t, kMaxPoints> mXParams {};
    uint32_t mXCount = 0;
    std::array<int32_t, kMaxPoints> mYParams {};
};

/// The parameters of one macro of a slot, one element per destination (family "Macro<n>_Mapped").
struct MappedParamGroup
{
    std::vector<int32_t> mappingParams;
    std::vector<int32_t> destinationParams;
    std::vector<int32_t> minValueParams;
    std::vector<int32_t> maxValueParams;
    std::vector<MappedEnvelopeParams> envelopes;
};

/// The mapping tables of one slot. Live and pending tables of a slot trade contents by moving.
struct ParamMappingConfig
{
    /// 3: not set yet.
    int32_t slot = 3;
    uint32_t instrumentId = 0;
    bool slotButtonHeld = false;
    std::map<std::string, MappingFamilyState> familyStates;
    std::vector<uint32_t> macroParamIds;
    std::vector<int32_t> macroNameParamIds;
    std::vector<std::string> macroNames;
    std::unordered_map<uint32_t, MappableParamInfo> mappableParams;
    /// The widgets showing the mapping of a source; every source of mappableParams has an entry.
    std::map<uint32_t, std::vector<IMappingView*>> mappingViews;
    std::set<uint32_t> listenedIds;
    std::unordered_map<uint32_t, MappingParamRef> mappingParams;

    /// The family state of macro `macroIndex` (from 0), named "Macro<index + 1>_Mapped"; null
    /// when the slot has none.
    const MappingFamilyState* FindMacroFamilyState(int32_t macroIndex) const;
    /// The widgets' view of macro `macroIndex`'s family state; false when there is none.
    bool FindMacroGroup(int32_t macroIndex, MappedParamGroup& group) const;
    /// The id of the first source named `name` whose slot (or `defaultSlot` when negative) is
    /// `slot`.
    bool FindMappableParam(const std::string& name, uint32_t& sourceId, int32_t slot, int32_t defaultSlot) const;
    /// Empties every table (slot and instrument stay).
    void Clear();
};

/// One line of a selector's target menu: the menu section (the target's mapped slot, 0 for a
/// plain target), the target's parameter name and the text shown.
struct SelectableTarget
{
    int32_t mSection = 0;
    std::string mName;
    std::string mText;
};

using MappingTargetChoice = SelectableTarget;

/// The name of the family of macro `macroIndex` (from 0): "Macro<index + 1>_Mapped".
std::string MacroFamilyName(int32_t macroIndex);
/// The name without its trailing decimal digits (Slot2_Env3 gives Slot2_Env); a text made only
/// of digits, or empty, comes back whole.
std::string StripTrailingDigits(const std::string& name);

} // namespace Korvane::WrapperLib
