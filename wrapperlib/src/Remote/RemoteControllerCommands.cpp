// The console's command table: every command's usage, help and long help, and the member
// functions that run and complete it.
#include "Remote/RemoteController.h"

#include <initializer_list>
#include <string>

namespace Korvane::WrapperLib
{
namespace
{
/// Long-help lines, each indented by four spaces and ended by a newline.
std::string HelpLines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append("    ").append(line).append("\n");
    return text;
}

std::string SetHelp(const std::string& word)
{
    return HelpLines({"By default, sets the mapped value.", "If the values ends with a 'n', set the normalized value instead.",
                      "This command accepts as many pairs name/value as you want.", "Ex: " + word + " Cutoff 1234.5",
                      "Ex: " + word + " Cutoff 0.5n", "Ex: " + word + " Cutoff 0.5n \"Master Volume\" -6"});
}

std::string GetHelp(const std::string& word)
{
    return HelpLines({"This command accepts as many parameter names as you want.",
                      "Returns for each parameter on a separated line:", "name: mapped_value (normalized_value)",
                      "Ex: " + word + " Cutoff ", "> Cutoff: 441.00 (0.4321)",
                      "Ex: " + word + " Cutoff \"Master Volume\"", "> Cutoff: 441.00 (0.4321)",
                      "> Master Volume: -6 (0.0000)"});
}

std::string LoadHelp(const std::string& word)
{
    // The example instruments are three of the instrument table.
    return HelpLines({"Usually you can give only the preset name,", "but for presets that have the same name,",
                      "you will need to specify the instrument and/or bank.",
                      "Ex: " + word + " \"Mystic Pluck\" // instrument and bank are deduced",
                      "Ex: " + word + " Saw Factory \"Cobalt FM\" // Quillon Synth and Orvex Mono also have a Saw",
                      "Ex: " + word + " Saw \"\" \"Cobalt FM\" // the bank is deduced"});
}
} // namespace

void RemoteController::BuildCommandTable()
{
    using C = RemoteController;
    auto run = [this](std::string (C::*member)(const Tokens&)) { return CommandHandler(this, member); };
    auto complete = [this](std::string (C::*member)(const Tokens&, unsigned long)) {
        return CommandHandler(this, member);
    };
    std::map<std::string, Command> table;
    table["help"] = {"help [command] :", "this help. Type 'help <command>' for more info on a specific commmand.", {},
                     run(&C::Help), complete(&C::CompleteHelp)};
    table["cc"] = {"cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel.",
                   HelpLines({"channel: 0..15, number: 0..127, value: 0..127",
                              "This command accepts as many pairs number/value as you want.",
                              "Ex: cc 0 64 127 // activate Sustain",
                              "Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.",
                              "Ex: cc 1 74 64 71 0 // same thing on channel 1"}),
                   run(&C::SendCc), complete(&C::CompleteCc)};
    table["note"] = {"note on|off channel note velo [note velo ...] :\nnote off channel all :",
                     "Press or release MIDI notes on a channel.",
                     HelpLines({"channel: 0..15, note: 0..127 or A0..C8, velo: 0..127", "Ex: note on 0 C3 100",
                                "Ex: note on 0 60 100 // same as above", "Ex: note on 0 C3 127 E3 127 G3 127",
                                "Ex: note off 0 C3 0 E3 0 G3 0", "Ex: note off 0 all // All Notes Off"}),
                     run(&C::SendNote), complete(&C::CompleteNote)};
    table["midi"] = {"midi message :", "Send any kind of MIDI message.",
                     HelpLines({"message : any list of hex digits. spaces are removed.",
                                "See also the 'note' and 'cc' commands for simpler midi messages.",
                                "Ex: midi 90 3c 40 // note on C3 velo 64", "Ex: midi b0007f // CC 0 (mod wheel) to 127",
                                "Ex: midi f0 ... f7 // sysex "}),
                     run(&C::SendMidi), {}};
    table["set"] = {"set param value [param value ...] :", "set a parameter's value in the main slot.", SetHelp("set"),
                    run(&C::SetParams), complete(&C::CompleteSetParams)};
    table["set1"] = {"set1 param value [param value ...] :", "set a parameter's value in Part 1.", SetHelp("set1"),
                     run(&C::SetParams), complete(&C::CompleteSetParams)};
    table["set2"] = {"set2 param value [param value ...] :", "set a parameter's value in Part 2.", SetHelp("set2"),
                     run(&C::SetParams), complete(&C::CompleteSetParams)};
    table["get"] = {"get param [param ...] :", "get a parameter's value in the main slot.", GetHelp("get"),
                    run(&C::GetParams), complete(&C::CompleteGetParams)};
    table["get1"] = {"get1 param [param ...] :", "get a parameter's value in Part 1.", GetHelp("get1"),
                     run(&C::GetParams), complete(&C::CompleteGetParams)};
    table["get2"] = {"get2 param [param ...] :", "get a parameter's value in Part 2.", GetHelp("get2"),
                     run(&C::GetParams), complete(&C::CompleteGetParams)};
    table["next"] = {"next :", "load the next preset in the main slot.", {}, run(&C::StepPreset), {}};
    table["prev"] = {"prev :", "load the previous preset in the main slot.", {}, run(&C::StepPreset), {}};
    table["load"] = {"load preset [bank] [instrument] :", "load a preset in the main slot.", LoadHelp("load"),
                     run(&C::LoadPreset), complete(&C::CompleteLoadPreset)};
    table["load1"] = {"load1 preset [bank] [instrument] :", "load a preset in Part 1.", LoadHelp("load1"),
                      run(&C::LoadPreset), complete(&C::CompleteLoadPreset)};
    table["load2"] = {"load2 preset [bank] [instrument] :", "load a preset in Part 2.", LoadHelp("load2"),
                      run(&C::LoadPreset), complete(&C::CompleteLoadPreset)};
    table["is_loading_preset"] = {"is_loading_preset:",
                                  "Returns 'true' if we are currently loading a preset or its samples.", {},
                                  run(&C::IsLoadingPreset), {}};
    table["smooth_preset_transition"] = {"smooth_preset_transition on|off:",
                                         "Enabled or disables smooth preset transitions.", {},
                                         run(&C::SetSmoothPresetTransition), {}};
    table["list"] = {"list [factory_only]:", "List all presets, with their bank and instrument.", {},
                     run(&C::ListPresets), {}};
    std::string importHelp =
        HelpLines({"path_to_file must be an absolute path to an exported file on the disk.",
                   "Ex: import /root/.config/MyBank.tsrx // Import TSV preset or bank",
                   "Ex: import /root/MyPlaylist.tplst // Import playlist"});
    importHelp.pop_back(); // the last line has no line end
    table["import"] = {"import path_to_file :", "Import a preset, bank or playlist.", importHelp, run(&C::ImportFile),
                       {}};
    table["show_macro"] = {"show_macro [param_name] [depth] :",
                           "Display the mappings of a macro or mirrored param from the ParamMappingMgr.",
                           HelpLines({"If param_name is not given, shows all the macro parameters.",
                                      "depth controls the number of nested levels of mappings displayed.",
                                      "Ex: show_macro __Macro1 ", " __Macro1 ", "   |-> _Slot1___Macro1",
                                      "   |-> _Slot2___Macro1", "Ex: show_macro __Macro1 2", " __Macro1 ",
                                      "   |-> _Slot1___Macro1", "   |     |-> _Slot1_Cutoff", "   |-> _Slot2___Macro1",
                                      "         |-> _Slot2_Brightness"}),
                           run(&C::ShowMacro), complete(&C::CompleteShowMacro)};
    table["perf"] = {"perf start [recording name]\n\tperf stop\n\tperf dump [filename] [no_named_dps] "
                     "[only_named_dps]\n\tperf clean_named_dps",
                     "Controls the recording of performance statistics.",
                     HelpLines({"dump no_named_dps: Do not dump named datapoints",
                                "dump only_named_dps: Dump only the named datapoints",
                                "clean_named_dps: Clean the named datapoints, in case you want to discard previous "
                                "values.",
                                "Example:", "    perf start \"Mucho Bello\"", "    #More commands?", "    perf stop",
                                "    perf dump \"Perf record - Mucho Bello.json\" no_named_dps"}),
                     run(&C::Perf), {}};
    table["debug_repaint"] = {"debug_repaint [0|1] :", "Enable or disable showing repaint zones.", {},
                              run(&C::DebugRepaint), complete(&C::CompleteDebugRepaint)};
    table["deletebank"] = {"deletebank bank :", "Delete a bank in the Preset Browser.", {}, run(&C::DeleteBank), {}};
    table["mouse"] = {"mouse up|down component :\nmouse hover true|false component :",
                      "Simulate a mouse event on a component.", {}, run(&C::SimulateMouse), {}};
    table["click"] = {"click comp_name :\nclick playlist [0-9] :\nclick smartfilled sc_name index :\nclick "
                      "smartfilledchild sc_name index :\nclick textbox textbox_name text :",
                      "Simulate a mouse click on a component.", {}, run(&C::SimulateClick), {}};
    table["signal"] = {"signal slot_name comp_name :", "Send a signal to the slot slot_name of component comp_name.",
                       " Only works with for signals without arguments.", run(&C::SendSignal), {}};
    mCommands = std::move(table);
}

} // namespace Korvane::WrapperLib
