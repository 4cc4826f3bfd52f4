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
