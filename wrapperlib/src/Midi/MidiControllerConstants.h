#pragma once
// Element and attribute names of the MIDI controller definition files.

namespace Korvane::WrapperLib::MidiControllerXml
{
inline constexpr const char* kRootNode = "rootnode";
inline constexpr const char* kDefaultController = "defaultcontroller";
inline constexpr const char* kStandaloneOpenAllInputs = "standaloneopenallinputs";
inline constexpr const char* kStandalone = "standalone";
inline constexpr const char* kOpenAllPorts = "openallports";
inline constexpr const char* kEnableMidiOutput = "enablemidioutput";
inline constexpr const char* kExcludedMidiOutputs = "excludedmidioutputs";
inline constexpr const char* kExcludedMidiInputs = "excludedmidiinputs";
inline constexpr const char* kController = "controller";
inline constexpr const char* kInclude = "include";
inline constexpr const char* kControllers = "controllers";
inline constexpr const char* kName = "name";
inline constexpr const char* kMidiName = "midiname";
inline constexpr const char* kInputName = "inputname";
inline constexpr const char* kSubstr = "substr";
inline constexpr const char* kPatchIdSetValues = "patchid_setvalues";
inline constexpr const char* kPatchIdGlobal = "patchid_global";
inline constexpr const char* kOpenOutput = "openoutput";
inline constexpr const char* kSynth = "synth";
inline constexpr const char* kSleepBetweenMessages = "sleep_between_messages";
inline constexpr const char* kMidiForward = "midiforward";
inline constexpr const char* kAction = "action";
inline constexpr const char* kActions = "actions";
inline constexpr const char* kFlags = "flags";
inline constexpr const char* kType = "type";
inline constexpr const char* kSubCommandId = "subcommandid";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kIndex = "index";
inline constexpr const char* kInit = "init";
inline constexpr const char* kOnClose = "on_close";
inline constexpr const char* kParam = "param";
inline constexpr const char* kControl = "control";
inline constexpr const char* kOnValue = "onvalue";
inline constexpr const char* kSendDiscreteVal = "senddiscreteval";
inline constexpr const char* kTransmitFromCc = "transmitfromcc";
inline constexpr const char* kOnlyFromCc = "onlyfromcc";
inline constexpr const char* kItemId = "itemid";
inline constexpr const char* kItem = "item";
inline constexpr const char* kMultipleItem = "multiple_item";
inline constexpr const char* kAllItemsOff = "all_items_off";
inline constexpr const char* kValue = "value";
inline constexpr const char* kString = "string";

/// Flag attribute names by bit position.
inline constexpr const char* kFlagNames[] = {"display_values",
                                             "can_select_filtering_mode",
                                             "fix_browsing_params",
                                             "lock_in_category",
                                             "add_back_button_in_category",
                                             "select_first_preset_on_category_change",
                                             "send_third_line",
                                             "dont_display_like_animation",
                                             "include_all_type_subtype"};

/// Action type names by kind.
inline constexpr const char* kActionTypeNames[] = {"set_value", "set_led", "set_led_color", "lcd",
                                                   "send_current_values", "rpn", "nrpn", "set_value_wide",
                                                   "set_led_color_string", "ping", "set_property"};
} // namespace Korvane::WrapperLib::MidiControllerXml
