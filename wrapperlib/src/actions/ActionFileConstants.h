#pragma once
// Element and attribute names of the parameter-actions files.

namespace Korvane::WrapperLib::ActionFileConstants
{
constexpr const char* kRootNode = "rootnode";
constexpr const char* kConstants = "constants";
constexpr const char* kDouble = "double";
constexpr const char* kString = "string";
constexpr const char* kName = "name";
constexpr const char* kValue = "value";
constexpr const char* kIgnoreIfExists = "ignore-if-exists";
constexpr const char* kXmlFileActions = "xmlfile_actions";
constexpr const char* kFileName = "filename";
constexpr const char* kFileSuffix = "_actions.xml";

// Element names of the framework's own actions.
constexpr const char* kParamInfoModifier = "param_info_modifier";
constexpr const char* kParamReseter = "param_reseter";
constexpr const char* kLocalPresetReseter = "local_preset_reseter";
constexpr const char* kParamLinked = "param_linked";
constexpr const char* kPresetParametersLock = "preset_parameters_lock";
constexpr const char* kSamplesManager = "samplesmanager";
constexpr const char* kModMatrixManager = "modmatrixmanager";
constexpr const char* kXmlDataLoader = "xml_data_loader";
constexpr const char* kProxyParam = "proxy_param";
constexpr const char* kParamForcer = "param_forcer";
constexpr const char* kPolyLimiter = "poly_limiter";
constexpr const char* kEngineCache = "engine_cache";
constexpr const char* kParamSplitter = "param_splitter";
constexpr const char* kCustomablePresetParam = "customablepresetparam";
constexpr const char* kDiscreteParamSwapper = "discrete_param_swapper";
constexpr const char* kZoneConstraint = "zone_constraint";

// The zone constraint's attributes: the parameters of its roles.
constexpr const char* kZoneFirst = "first";
constexpr const char* kZoneLast = "last";
constexpr const char* kZoneLowFading = "low_fading";
constexpr const char* kZoneHighFading = "high_fading";
constexpr const char* kZoneSplitFirst = "split_first";
constexpr const char* kZoneSplitLast = "split_last";

// The samples manager's node.
constexpr const char* kSampleExtension = "extension";
constexpr const char* kIgnoreExportExt = "ignore-export-ext";
constexpr const char* kIgnoreExportFolders = "ignore-export-folders";
constexpr const char* kFullInAppExport = "full-inapp-export";
constexpr const char* kSample = "sample";
constexpr const char* kSampleParam = "param";
constexpr const char* kProcessorParam = "processor_param";
constexpr const char* kExportSubfolder = "export-subfolder";
} // namespace Korvane::WrapperLib::ActionFileConstants
