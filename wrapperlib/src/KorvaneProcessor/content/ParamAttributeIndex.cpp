#include "KorvaneProcessor/content/ParamAttributeIndex.h"

namespace Korvane::WrapperLib
{
const char* const kParamAttributeNames[kParamAttributeCount] = {
    "name", "display_name", "short_display_name", "group_name", "parent_group_name", "text_desc",
    "processor_instance", "processor_paramname", "unit", "resetable", "resetvalnorm", "defaultvalnorm",
    "defaultvalnormeval", "defaultvalmapped", "default_item", "midiassignable", "midiprefixname", "mappable",
    "mapping_param", "nb_mapping", "mapped_slot", "map_assignable", "is_mapping_param", "is_mapping_amount_param",
    "is_mapping_amount_env_param", "is_mapping_basevalue_param", "is_mapping_totalvalue_param",
    "is_mapping_minvalue_param", "is_mapping_maxvalue_param", "mappable_param", "mapping_index",
    "is_macro_name_param", "ignoreonload", "resetonload", "notsetmodified", "sendatendloading", "singleid",
    "enginelistener", "can-lose-message-from-processor", "stream", "optimizesave", "optimizeload",
    "optimizesaveload", "hide-on-mono", "datasize", "variablesize", "datainitval", "datainittype", "vstnoflag",
    "bypass", "automatable", "midicc", "ismetervalue", "isprogramchange", "savedinstate", "savedinpreset",
    "savedinpreffile", "savedinpresetifuserchangemacro", "transmittedtoprocessor", "updatepresetchangefromengine",
    "historyignorefromUI", "historyignorefromprocessor", "is_file_indexer", "indexer_max_paths_count",
    "is_audio_sample_object", "is_audio_sample_path", "rpnscalefactor", "realtimemidi", "mapping", "mapping-min",
    "mapping-max", "mapping-precision", "mapping-precision-finetune", "mapping-flipped", "mapping-table",
    "param-transfer-target", "preprocessor", "shared_by_pre_and_processor"};

namespace
{
std::unordered_map<std::string_view, int>& IndexStorage()
{
    static std::unordered_map<std::string_view, int> index;
    return index;
}
} // namespace

void BuildParamAttributeIndex()
{
    auto& index = IndexStorage();
    index.max_load_factor(1.0f);
    index.reserve(kParamAttributeCount);
    for (int i = 0; i < kParamAttributeCount; ++i)
        index[kParamAttributeNames[i]] = i;
}

const std::unordered_map<std::string_view, int>& GetParamAttributeIndex()
{
    return IndexStorage();
}
} // namespace Korvane::WrapperLib
