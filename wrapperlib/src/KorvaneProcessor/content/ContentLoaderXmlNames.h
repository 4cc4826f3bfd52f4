#pragma once
// Element and attribute names of the instrument's parameter XML.

namespace Korvane::WrapperLib::ContentLoaderXml
{
// Elements
inline constexpr const char* kRootNode = "rootnode";
inline constexpr const char* kProcessor = "processor";
inline constexpr const char* kConstants = "constants";
inline constexpr const char* kDouble = "double";
inline constexpr const char* kString = "string";
inline constexpr const char* kItemList = "item_list";
inline constexpr const char* kItem = "item";
inline constexpr const char* kMappingTable = "mapping-table";
inline constexpr const char* kVst = "vst";
inline constexpr const char* kInternal = "internal";
inline constexpr const char* kParam = "param";
inline constexpr const char* kBlock = "block";
inline constexpr const char* kIf = "if";
inline constexpr const char* kXmlFileParameters = "xmlfile_parameters";
inline constexpr const char* kMapping = "mapping";

// Root attributes
inline constexpr const char* kInstrumentVersionGenerated = "instrument_version_generated";
inline constexpr const char* kTesserineParams = "tesserine_params";
inline constexpr const char* kAllowAssignableInternalParam = "allow-assignable-internal-param";
inline constexpr const char* kMidiAssignableByDefault = "midi-assignable-by-default";

// Processor attributes
inline constexpr const char* kInstance = "instance";
inline constexpr const char* kLibName = "libname";
inline constexpr const char* kLibPath = "libpath";
inline constexpr const char* kIsMain = "is_main";

// Shared attributes
inline constexpr const char* kName = "name";
inline constexpr const char* kValue = "value";
inline constexpr const char* kValues = "values";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kIgnoreIfExists = "ignore-if-exists";
inline constexpr const char* kText = "text";
inline constexpr const char* kProcessorValue = "processorvalue";
inline constexpr const char* kFilename = "filename";
inline constexpr const char* kConstant = "constant";

// Series attributes
inline constexpr const char* kFrom = "from";
inline constexpr const char* kTo = "to";
inline constexpr const char* kNb = "nb";
inline constexpr const char* kStep = "step";
inline constexpr const char* kFirstProcessorValue = "first-processor-value";

// Block attributes
inline constexpr const char* kDisplayName = "display_name";
inline constexpr const char* kGroupName = "group_name";
inline constexpr const char* kParentGroupName = "parent_group_name";
inline constexpr const char* kNbBlock = "nbblock";
inline constexpr const char* kFirstBlock = "firstblock";
inline constexpr const char* kUnderscore = "underscore";
inline constexpr const char* kBlockProcNameNoPrefix = "block_procname_no_prefix";
inline constexpr const char* kNameList = "name_list";
inline constexpr const char* kDisplayNameList = "display_name_list";
inline constexpr const char* kBlockProcName = "block_procname";
inline constexpr const char* kBlockPrefix = "block";
inline constexpr const char* kBlockNameSuffix = "_name";
inline constexpr const char* kBlockDisplayNameSuffix = "_displayname";

// Curve attributes of "param" and "mapping"
inline constexpr const char* kMappingAttr = "mapping";
inline constexpr const char* kMappingMin = "mapping-min";
inline constexpr const char* kMappingMax = "mapping-max";
inline constexpr const char* kMappingPrecision = "mapping-precision";
inline constexpr const char* kMappingPrecisionFinetune = "mapping-precision-finetune";
inline constexpr const char* kMappingFlipped = "mapping-flipped";
inline constexpr const char* kMappingTableAttr = "mapping-table";
inline constexpr const char* kDefaultItem = "default_item";
} // namespace Korvane::WrapperLib::ContentLoaderXml
