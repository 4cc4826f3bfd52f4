#pragma once
// Positions of the attribute names that a "param" element of the parameter XML may carry.

#include <string_view>
#include <unordered_map>

namespace Korvane::WrapperLib
{
/// The known "param" attributes, in the order of their names in kParamAttributeNames.
enum ParamAttribute : int
{
    kPA_name, kPA_display_name, kPA_short_display_name, kPA_group_name, kPA_parent_group_name, kPA_text_desc,
    kPA_processor_instance, kPA_processor_paramname, kPA_unit, kPA_resetable, kPA_resetvalnorm,
    kPA_defaultvalnorm, kPA_defaultvalnormeval, kPA_defaultvalmapped, kPA_default_item, kPA_midiassignable,
    kPA_midiprefixname, kPA_mappable, kPA_mapping_param, kPA_nb_mapping, kPA_mapped_slot, kPA_map_assignable,
    kPA_is_mapping_param, kPA_is_mapping_amount_param, kPA_is_mapping_amount_env_param,
    kPA_is_mapping_basevalue_param, kPA_is_mapping_totalvalue_param, kPA_is_mapping_minvalue_param,
    kPA_is_mapping_maxvalue_param, kPA_mappable_param, kPA_mapping_index, kPA_is_macro_name_param,
    kPA_ignoreonload, kPA_resetonload, kPA_notsetmodified, kPA_sendatendloading, kPA_singleid,
    kPA_enginelistener, kPA_can_lose_message_from_processor, kPA_stream, kPA_optimizesave, kPA_optimizeload,
    kPA_optimizesaveload, kPA_hide_on_mono, kPA_datasize, kPA_variablesize, kPA_datainitval, kPA_datainittype,
    kPA_vstnoflag, kPA_bypass, kPA_automatable, kPA_midicc, kPA_ismetervalue, kPA_isprogramchange,
    kPA_savedinstate, kPA_savedinpreset, kPA_savedinpreffile, kPA_savedinpresetifuserchangemacro,
    kPA_transmittedtoprocessor, kPA_updatepresetchangefromengine, kPA_historyignorefromUI,
    kPA_historyignorefromprocessor, kPA_is_file_indexer, kPA_indexer_max_paths_count, kPA_is_audio_sample_object,
    kPA_is_audio_sample_path, kPA_rpnscalefactor, kPA_realtimemidi, kPA_mapping, kPA_mapping_min, kPA_mapping_max,
    kPA_mapping_precision, kPA_mapping_precision_finetune, kPA_mapping_flipped, kPA_mapping_table,
    kPA_param_transfer_target, kPA_preprocessor, kPA_shared_by_pre_and_processor,
    kParamAttributeCount
};

/// The 78 attribute names, position = ParamAttribute.
extern const char* const kParamAttributeNames[kParamAttributeCount];

/// Fills the process-wide map from attribute name to position (a name met twice keeps its later
/// position). Called once per process by the "param" reader, under its one-time initialisation.
void BuildParamAttributeIndex();

/// The map filled by BuildParamAttributeIndex (empty before).
const std::unordered_map<std::string_view, int>& GetParamAttributeIndex();
} // namespace Korvane::WrapperLib
