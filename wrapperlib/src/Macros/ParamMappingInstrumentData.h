#pragma once
// The records of the mapping files: a mapping node's destinations with their condition entries
// and envelopes, the per-instrument lists (links, display names, bipolar parameters) and the
// default macros, and the readers that fill them from the XML.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rapidxml
{
template <class Ch>
class xml_node;
}

namespace Korvane::WrapperLib
{
/// The envelope texts of a destination or condition entry, stored as written (formulas).
struct SMappingEnvelope
{
    /// Steps of a stepped (discrete) response; at most 31.
    static constexpr std::size_t kMaxSteps = 31;
    std::string min;
    std::string max;
    std::string yMin;
    std::string xMid;
    std::string yMid;
    std::string yMax;
    std::vector<std::string> steps;
};

/// One condition entry of a destination. Float fields hold -1 when their attribute was absent.
struct SMappingCondition
{
    std::string ifParam;
    float value = -1.0f;
    float greaterThan = -1.0f;
    float lessThan = -1.0f;
    float discreteValue = -1.0f;
    float notDiscreteValue = -1.0f;
    bool sampleActive = false;
    std::string param;
    std::string displayName;
    std::string andIf;
    float andDiscreteValue = -1.0f;
    float andNotDiscreteValue = -1.0f;
    float andValue = -1.0f;
    float andNotValue = -1.0f;
    float andGreaterThan = -1.0f;
    float andLessThan = -1.0f;
    std::string and2If;
    float and2Value = -1.0f;
    float and2NotValue = -1.0f;
    float and2DiscreteValue = -1.0f;
    float and2NotDiscreteValue = -1.0f;
    std::string elseParam;
    std::string elseDisplayName;
    SMappingEnvelope envelope;
};

/// One "dest" element: a destination of a mapping node.
struct SMappingDestination
{
    std::string name;
    std::string displayName;
    std::string displayParamName;
    bool selectable = true;
    SMappingEnvelope envelope;
    std::vector<SMappingCondition> conditions;
    /// ("name", "param") of the "layout" children; the name is a MIDI controller definition's.
    std::vector<std::pair<std::string, std::string>> layouts;

    /// Discrete: the envelope has steps; continuous: no steps and a name.
    bool IsDiscrete() const { return !envelope.steps.empty(); }
    bool IsContinuous() const { return envelope.steps.empty() && !name.empty(); }
};

/// One "link" element: setting the source sets the linked parameters.
struct SMappingLink
{
    std::string name;
    std::string linkedParam;
    float linkedValue = 1.0f;
    float linkedIfValue = -1.0f;
    std::string linkedParam2;
    float linkedValue2 = 1.0f;
    float linkedIfValue2 = -1.0f;
};

/// One "display" element: a fixed display text, optionally while a discrete index matches.
struct SMappingDisplayName
{
    std::string param;
    std::string displayName;
    std::string condParam;
    int32_t condDiscreteValue = 0;
};

/// The lists of a mapping node that concern a whole instrument.
struct SInstrumentMappingInfo
{
    std::vector<SMappingLink> links;
    /// (parameter name, name of the data parameter whose value is shown for it)
    std::vector<std::pair<std::string, std::string>> displayParamNames;
    std::vector<SMappingDisplayName> displayNames;
    std::vector<std::string> bipolarParams;
};

/// One "macro" element of a "defaultmappingmacro" element.
struct SDefaultMappingMacro
{
    std::vector<SMappingDestination> destinations;
    std::string name;
    std::string displayParamName;
};

/// Instrument ids are the rows 0 to 101 of the instrument table.
constexpr std::size_t kMappingInstrumentCount = 102;
using DefaultMappingMacroLists = std::array<std::vector<SDefaultMappingMacro>, kMappingInstrumentCount>;
using InstrumentMappingInfos = std::array<SInstrumentMappingInfo, kMappingInstrumentCount>;

/// Reads the destinations and instrument lists of one mapping node; true when it read at least
/// one destination. Errors throw (CException, or the standard conversion exceptions).
bool LoadMappingNode(const rapidxml::xml_node<char>* node, std::vector<SMappingDestination>& destinations,
                     SInstrumentMappingInfo& info);
/// Reads one condition entry from an element's attributes; false when the element forms none.
bool LoadMappingCondition(const rapidxml::xml_node<char>* element, SMappingCondition& entry, int32_t index,
                          int32_t secondIndex);
/// Reads the envelope attributes present on an element; answers the number of steps.
std::size_t LoadMappingEnvelope(const rapidxml::xml_node<char>* element, SMappingEnvelope& envelope);
/// Fills the 102 instrument pages of a family from the "instrument" children of `param`.
bool LoadInstrumentMappings(const rapidxml::xml_node<char>* param,
                            std::vector<std::vector<SMappingDestination>>& destinationsByPage,
                            DefaultMappingMacroLists& defaultMacros, InstrumentMappingInfos& infos);
/// Replaces the default macros of `instrumentId` from `element` (may be null: only empties them).
void LoadDefaultMappingMacros(const rapidxml::xml_node<char>* element, DefaultMappingMacroLists& defaultMacros,
                              InstrumentMappingInfos& infos, uint32_t instrumentId);
} // namespace Korvane::WrapperLib
