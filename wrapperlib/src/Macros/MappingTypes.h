#pragma once
// The mapping manager's tables: families read from the mapping file, the per-slot mapping
// configuration and what the editor's mapping widgets are given of it.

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

/// One mapping definition of the mapping file: the target's name, whether it is offered when a
/// target is chosen, and the MIDI controller bindings (each starts with a controller's name).
struct MappedParamDef
{
    std::string name;
    bool selectable = true;
    std::vector<std::vector<std::string>> controllerBindings;
};

/// One default macro mapping of an instrument.
struct DefaultMappingEntry
{
    std::vector<MappedParamDef> definitions;
    std::string name;
    std::string displayParamName;
};

/// A group of mappings defined together in the mapping file (or generated per macro).
struct MappingFamily
{
    std::string name;
    /// 0: the definition names its destination, 1: one page per instrument, 2: one page per slot.
    int32_t kind = 0;
    std::vector<std::vector<MappedParamDef>> pages;
    bool defaultMapping = true;
    std::array<std::string, 3> prefixes;
    /// Macro number minus one for a macro family, block repetition for a kind-0 family, else -1.
    int32_t index = -1;
    /// -1: the slot being built, -2: no slot offset, 0..2: that slot.
    int32_t destSlot = -1;
};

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

/// The name of the family of macro `macroIndex` (from 0): "Macro<index + 1>_Mapped".
std::string MacroFamilyName(int32_t macroIndex);
/// The name without its trailing decimal digits.
std::string StripTrailingDigits(const std::string& name);

} // namespace Korvane::WrapperLib
