#pragma once
// The vocabulary of the mapping files (mapping.pref.xml and the instruments' own): elements,
// attributes, values and texts that the readers compare or write.

namespace Korvane::WrapperLib::MappingFileNames
{
constexpr const char* kFileName = "mapping.pref.xml";
/// The instruments' own files live in "<resources>/<instrument folder>/resources/".
constexpr const char* kInstrumentResources = "resources";

// Families, blocks and default macros.
constexpr const char* kRoot = "rootnode";
constexpr const char* kBlock = "block";
constexpr const char* kNbBlock = "nbblock";
constexpr const char* kParam = "param";
constexpr const char* kInstrument = "instrument";
constexpr const char* kSlot = "slot";
constexpr const char* kDefaultMappingMacro = "defaultmappingmacro";
constexpr const char* kMacro = "macro";
constexpr const char* kDestSlot = "dest_slot";
constexpr const char* kPrefixSlot = "prefix_slot";
constexpr const char* kCurrent = "current";
constexpr const char* kAny = "any";
constexpr const char* kDefaultMapping = "default_mapping";
constexpr const char* kId = "id";
constexpr const char* kDest = "dest";
constexpr const char* kName = "name";

// Mapping nodes.
constexpr const char* kSelectable = "selectable";
constexpr const char* kDisplayName = "display_name";
constexpr const char* kDisplayParamName = "display_param_name";
constexpr const char* kCondition = "condition";
constexpr const char* kFor = "for";
constexpr const char* kFrom = "from";
constexpr const char* kTo = "to";
constexpr const char* kIdx2 = "idx2";
constexpr const char* kLayout = "layout";
constexpr const char* kLink = "link";
constexpr const char* kLinkedParam = "linked_param";
constexpr const char* kLinkedValue = "linked_value";
constexpr const char* kLinkedIfValue = "linked_if_value";
constexpr const char* kLinkedParam2 = "linked_param2";
constexpr const char* kLinkedValue2 = "linked_value2";
constexpr const char* kLinkedIfValue2 = "linked_if_value2";
constexpr const char* kNames = "names";
constexpr const char* kDisplay = "display";
constexpr const char* kCondParam = "cond_param";
constexpr const char* kCondDiscreteValue = "cond_discrete_value";
constexpr const char* kBipolar = "bipolar";

// Condition entries.
constexpr const char* kIf = "if";
constexpr const char* kDiscreteValue = "discrete_value";
constexpr const char* kNotDiscreteValue = "not_discrete_value";
constexpr const char* kValue = "value";
constexpr const char* kGreaterThan = "greater_than";
constexpr const char* kLessThan = "less_than";
constexpr const char* kSampleActive = "sample_active";
constexpr const char* kAndIf = "and_if";
constexpr const char* kAndDiscreteValue = "and_discrete_value";
constexpr const char* kAndNotDiscreteValue = "and_not_discrete_value";
constexpr const char* kAndValue = "and_value";
constexpr const char* kAndNotValue = "and_not_value";
constexpr const char* kAndGreaterThan = "and_greater_than";
constexpr const char* kAndLessThan = "and_less_than";
constexpr const char* kAnd2If = "and2_if";
constexpr const char* kAnd2DiscreteValue = "and2_discrete_value";
constexpr const char* kAnd2NotDiscreteValue = "and2_not_discrete_value";
constexpr const char* kAnd2Value = "and2_value";
constexpr const char* kAnd2NotValue = "and2_not_value";
constexpr const char* kElseParam = "else_param";
constexpr const char* kElseDisplayName = "else_display_name";
/// The "if" of an entry that holds whatever the parameters say.
constexpr const char* kAlways = "1";

// Envelopes.
constexpr const char* kMin = "min";
constexpr const char* kMax = "max";
constexpr const char* kEnvYMin = "env_ymin";
constexpr const char* kEnvXMid = "env_xmid";
constexpr const char* kEnvYMid = "env_ymid";
constexpr const char* kEnvYMax = "env_ymax";
constexpr const char* kEnvStep = "env_step";

// Placeholders of parameter names inside loops.
constexpr const char* kIndexPlaceholder = "IDX";
constexpr const char* kSecondIndexPlaceholder = "IDX2";
} // namespace Korvane::WrapperLib::MappingFileNames
