// The remote console's commands on a controller of the product's parameters: help, MIDI to the
// standalone host, parameters by name, presets and banks, GUI clicks and the mapping tree, and
// the rules that keep a command from waiting inside the message loop.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include <GUI/JucedViewComp.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <actions/EngineCache.h>
#include <Macros/ParamMappingMgr.h>
#include <Params/InternalParamIds.h>
#include <Preset/manager/IPresetManager.h>
#include <Preset/PresetManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <Remote/RemoteController.h>
#include <UserPresets/PlaylistController.h>
#include <widgets/buttons/Button.h>
#include <widgets/text/TextBox.h>

#include <DeclarativeUI/Builder/SShared.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::PresetBrowserController;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
std::string CommandsEndpoint()
{
    static int counter = 0;
    return "qnx-console-commands-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

/// The standalone host's receiver: the MIDI messages the console handed over, in hex.
class MidiRecorder : public IStandaloneHostReceiver
{
public:
    void ReceiveMessage(int32_t id, const void* data) override
    {
        if (id != StandaloneHostNotifier::kMidiMessage)
            return;
        const auto* block = static_cast<const StandaloneHostNotifier::MidiBlock*>(data);
        std::string text;
        char byte[4];
        for (int64_t i = 0; i < block->length; ++i)
        {
            std::snprintf(byte, sizeof(byte), i == 0 ? "%02X" : " %02X", block->bytes[i]);
            text += byte;
        }
        mMessages.push_back(text);
    }
    std::vector<std::string> mMessages;
};

/// Mappings in a ring (each listed parameter maps to the next one and back to itself) and one
/// parameter that maps to itself.
class RingMappings : public ParamMappingMgr
{
public:
    bool GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const override
    {
        const auto it = mTargets.find(paramId);
        if (it == mTargets.end() || index >= it->second.size())
            return false;
        target = it->second[index];
        return true;
    }
    /// The macro parameters of slots 0 and 1.
    void SetMacros(std::vector<uint32_t> main, std::vector<uint32_t> part)
    {
        mSlotConfigs[0].macroParamIds = std::move(main);
        mSlotConfigs[1].macroParamIds = std::move(part);
    }
    std::map<uint32_t, std::vector<uint32_t>> mTargets;
};

class RemoteConsoleCommandsTest : public ControllerFixture
{
protected:
    std::string Run(RemoteController& console, const std::string& line)
    {
        std::string reply;
        OnMessageThread([&] { reply = console.ExecuteCommand(line); });
        return reply;
    }
    std::unique_ptr<RemoteController> MakeConsole(TestController* c)
    {
        return std::make_unique<RemoteController>(c, CommandsEndpoint());
    }
};

Korvane::JuceKorvaneLib::PresetResultRow Row(const std::string& name, const std::string& path, int32_t instrument)
{
    Korvane::JuceKorvaneLib::PresetResultRow row;
    row.mId.mName = name;
    row.mId.mInstrumentId = instrument;
    row.mFilePath = path;
    return row;
}
} // namespace

TEST_F(RemoteConsoleCommandsTest, HelpListsTheCommandsAndExplainsOne)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    const std::string all = Run(*console, "help");
    EXPECT_EQ(all.rfind("Available commands: (type 'help <command>' for more info)\n    cc channel number value "
                        "[number value ...] :\n        send one or more MIDI CCs on a channel.\n    click comp_name :",
                        0),
              0u)
        << all;
    EXPECT_NE(all.back(), '\n');
    EXPECT_EQ(Run(*console, "help cc"),
              "cc channel number value [number value ...] :\n    send one or more MIDI CCs on a channel.\n"
              "    channel: 0..15, number: 0..127, value: 0..127\n"
              "    This command accepts as many pairs number/value as you want.\n"
              "    Ex: cc 0 64 127 // activate Sustain\n"
              "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
              "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n");
    EXPECT_NE(Run(*console, "help set2").find("\n    Ex: set2 Cutoff 0.5n \"Master Volume\" -6\n"), std::string::npos);
    EXPECT_EQ(Run(*console, "help signal"),
              "signal slot_name comp_name :\n    Send a signal to the slot slot_name of component comp_name.\n"
              " Only works with for signals without arguments.");
    EXPECT_EQ(console->GetCommand("import").longHelp.back(), 't') << "the last line has no line end";
    // The usage, help and long help of the commands whose texts carry odd spacing.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"help midi", "midi message :\n    Send any kind of MIDI message.\n"
                      "    message : any list of hex digits. spaces are removed.\n"
                      "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
                      "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
                      "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
                      "    Ex: midi f0 ... f7 // sysex \n"},
        {"help note", "note on|off channel note velo [note velo ...] :\nnote off channel all :\n"
                      "    Press or release MIDI notes on a channel.\n"
                      "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
                      "    Ex: note on 0 C3 100\n    Ex: note on 0 60 100 // same as above\n"
                      "    Ex: note on 0 C3 127 E3 127 G3 127\n    Ex: note off 0 C3 0 E3 0 G3 0\n"
                      "    Ex: note off 0 all // All Notes Off\n"},
        {"help get1", "get1 param [param ...] :\n    get a parameter's value in Part 1.\n"
                      "    This command accepts as many parameter names as you want.\n"
                      "    Returns for each parameter on a separated line:\n"
                      "    name: mapped_value (normalized_value)\n    Ex: get1 Cutoff \n"
                      "    > Cutoff: 441.00 (0.4321)\n    Ex: get1 Cutoff \"Master Volume\"\n"
                      "    > Cutoff: 441.00 (0.4321)\n    > Master Volume: -6 (0.0000)\n"},
        {"help load2", "load2 preset [bank] [instrument] :\n    load a preset in Part 2.\n"
                       "    Usually you can give only the preset name,\n"
                       "    but for presets that have the same name,\n"
                       "    you will need to specify the instrument and/or bank.\n"
                       "    Ex: load2 \"Mystic Pluck\" // instrument and bank are deduced\n"
                       "    Ex: load2 Saw Factory \"Cobalt FM\" // Quillon Synth and Orvex Mono also have a Saw\n"
                       "    Ex: load2 Saw \"\" \"Cobalt FM\" // the bank is deduced\n"},
        {"help show_macro", "show_macro [param_name] [depth] :\n"
                            "    Display the mappings of a macro or mirrored param from the ParamMappingMgr.\n"
                            "    If param_name is not given, shows all the macro parameters.\n"
                            "    depth controls the number of nested levels of mappings displayed.\n"
                            "    Ex: show_macro __Macro1 \n     __Macro1 \n       |-> _Slot1___Macro1\n"
                            "       |-> _Slot2___Macro1\n    Ex: show_macro __Macro1 2\n     __Macro1 \n"
                            "       |-> _Slot1___Macro1\n       |     |-> _Slot1_Cutoff\n"
                            "       |-> _Slot2___Macro1\n             |-> _Slot2_Brightness\n"},
        {"help perf", "perf start [recording name]\n\tperf stop\n\tperf dump [filename] [no_named_dps] "
                      "[only_named_dps]\n\tperf clean_named_dps\n"
                      "    Controls the recording of performance statistics.\n"
                      "    dump no_named_dps: Do not dump named datapoints\n"
                      "    dump only_named_dps: Dump only the named datapoints\n"
                      "    clean_named_dps: Clean the named datapoints, in case you want to discard previous values.\n"
                      "    Example:\n        perf start \"Mucho Bello\"\n        #More commands?\n"
                      "        perf stop\n        perf dump \"Perf record - Mucho Bello.json\" no_named_dps\n"},
        {"help import", "import path_to_file :\n    Import a preset, bank or playlist.\n"
                        "    path_to_file must be an absolute path to an exported file on the disk.\n"
                        "    Ex: import /root/.config/MyBank.tsrx // Import TSV preset or bank\n"
                        "    Ex: import /root/MyPlaylist.tplst // Import playlist"},
        {"help is_loading_preset",
         "is_loading_preset:\n    Returns 'true' if we are currently loading a preset or its samples.\n"},
        {"help click", "click comp_name :\nclick playlist [0-9] :\nclick smartfilled sc_name index :\n"
                       "click smartfilledchild sc_name index :\nclick textbox textbox_name text :\n"
                       "    Simulate a mouse click on a component.\n"},
    };
    for (const auto& [line, reply] : texts)
        EXPECT_EQ(Run(*console, line), reply) << line;
    EXPECT_EQ(Run(*console, "help CC"), "Error: command 'CC' not found. Type 'help' for a list of commands.");
    EXPECT_EQ(Run(*console, "help --complete 1 se"), "set\nset1\nset2");
    // Every command has its executor now.
    const std::string names = console->CompleteCommandName("");
    std::size_t start = 0;
    while (start < names.size())
    {
        const std::size_t end = std::min(names.find('\n', start), names.size());
        const std::string name = names.substr(start, end - start);
        EXPECT_EQ(Run(*console, name).find("not implemented"), std::string::npos) << name;
        start = end + 1;
    }
}

TEST_F(RemoteConsoleCommandsTest, MidiCommandsSendWholeSoundMessagesToTheStandaloneHostOnly)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    EXPECT_EQ(Run(*console, "cc 0 64 127"), "Error: midi commands only available in standalone.");
    EXPECT_EQ(Run(*console, "midi zz"), "Error: midi commands only available in standalone.");
    MidiRecorder host;
    OnMessageThread([&] { c->SetListener(&host); });
    struct Case
    {
        const char* line;
        std::string reply;
        std::vector<std::string> sent;
    };
    const std::string ccUsage = "Error: incorrect number of arguments in command 'cc'.\nusage:\ncc channel number value "
                                "[number value ...] :";
    const std::string noteUsage = "Error: incorrect number of arguments in command 'note'.\nusage:\nnote on|off "
                                  "channel note velo [note velo ...] :\nnote off channel all :";
    const std::vector<Case> cases = {
        {"cc 0 64 127", "", {"B0 40 7F"}},
        {"cc 1 74 64 71 0", "", {"B1 4A 40", "B1 47 00"}},
        {"cc 0 64", ccUsage, {}},
        {"cc 16 1 1", "Error: bad channel: must be between 0 and 15.", {}},
        {"cc -1 1 1", "Error: bad channel: must be between 0 and 15.", {}},
        {"cc 0 74 64 71 200", "Error: bad cc/value: must be between 0 and 127.", {}},
        {"note on 0 C3 100", "", {"90 3C 64"}},
        {"note on 0 60 100", "", {"90 3C 64"}},
        {"note off 0 C3 0 E3 0", "", {"80 3C 00", "80 40 00"}},
        {"note off 0 all", "", {"B0 7B 00"}},
        {"note on 0 all", "Error: can't use 'all' for note on. Only note off.", {}},
        {"note off 0 all 1", noteUsage, {}},
        {"note on 0 C3", noteUsage, {}},
        {"note up 0 C3 1", "Error: expected 'on' or 'off' after 'note'", {}},
        {"note on 0 c3 100", "Error: bad note/velo : stoi", {}},
        {"midi 90 3C 40", "", {"90 3C 40"}},
        {"midi 903c40", "", {"90 3C 40"}},
        {"midi f0 7e 01 f7 c0 05", "", {"F0 7E 01 F7", "C0 05"}},
        {"midi", "Error: empty midi message.", {}},
        {"midi 90 3", "Error: bad midi message size (should be even): 903", {}},
        {"midi zz", "Error: bad midi message: zz", {}},
        {"midi 3c 40", "Error: bad midi message : should start with a status byte", {}},
        // Nothing half sent: a faulty message anywhere keeps the sound ones before it back.
        {"midi 90 3c", "Error: bad midi message: length does not match status byte.", {}},
        {"midi 90 3c 40 80 3c", "Error: bad midi message: length does not match status byte.", {}},
        {"midi f0 01 02", "Error: Unfinished SysEx: missing F7.", {}},
        {"midi 90 3c 40 90 3c 90", "Error: bad midi message: data bytes must be below 0x80.", {}},
        {"midi f0 01 82 f7", "Error: bad midi message: data bytes must be below 0x80.", {}},
    };
    for (const Case& test : cases)
    {
        host.mMessages.clear();
        EXPECT_EQ(Run(*console, test.line), test.reply) << test.line;
        EXPECT_EQ(host.mMessages, test.sent) << test.line;
    }
    EXPECT_EQ(Run(*console, "cc --complete 1 1"), "1\n10\n11\n12\n13\n14\n15");
    EXPECT_EQ(Run(*console, "note --complete 1 x"), "on\noff");
    OnMessageThread([&] { c->ClearListener(); });
}

TEST(RemoteConsoleMidiValues, NumbersAreBoundedByTheirLimit)
{
    EXPECT_EQ(RemoteController::ParseMidiValue("15", 15), 15);
    EXPECT_EQ(RemoteController::ParseMidiValue("127", 200), 127) << "a limit above 127 is 127";
    for (const auto& [text, max] : std::vector<std::pair<std::string, unsigned char>> {{"16", 15}, {"128", 200}, {"-1", 127}})
        EXPECT_THROW(RemoteController::ParseMidiValue(text, max), std::out_of_range) << text;
    EXPECT_THROW(RemoteController::ParseMidiValue("x", 127), std::invalid_argument);
    RemoteController console(nullptr, CommandsEndpoint());
    EXPECT_EQ(console.SendMidiBytes({}), "");
    EXPECT_EQ(console.SendMidiBytes({0x90, 0x3C}), "Error: bad midi message: length does not match status byte.")
        << "without a host the bytes are still checked";
}

TEST_F(RemoteConsoleCommandsTest, SetAndGetWorkByNameAndEachValueIsOneHostEdit)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    const uint32_t cutoff = Id("Steiner_Cutoff");
    const ParamDescriptor& descriptor = c->GetParamDescriptor(cutoff);
    const std::string min = std::to_string(descriptor.mMapping.mMin);
    const std::string max = std::to_string(descriptor.mMapping.mMax);

    EXPECT_EQ(Run(*console, "set Steiner_Cutoff 0.5n"), "\"Steiner_Cutoff\" -> 0.500000n");
    const std::string id = std::to_string(cutoff);
    EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + id, "perform " + id, "end " + id}));
    EXPECT_NEAR(handler.mLastValue, 0.5, 1e-6);
    EXPECT_EQ(Run(*console, "get Steiner_Cutoff"),
              "Steiner_Cutoff: " + std::to_string(descriptor.mMapping.MapPosition(0.5f)) + "(0.500000)\n");

    // A mapped value, a bad one, and pairs that fail alone.
    handler.mCalls.clear();
    const float shown = descriptor.mMapping.MapPosition(0.25f);
    EXPECT_EQ(Run(*console, "set Steiner_Cutoff " + std::to_string(shown)),
              "\"Steiner_Cutoff\" -> " + std::to_string(shown) + " ("
                  + std::to_string(descriptor.mMapping.UnmapValue(shown)) + "n)\n");
    EXPECT_EQ(handler.mCalls.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"set Steiner_Cutoff 1.5n", "Error: bad normalized value for param Steiner_Cutoff: 1.5n\n"},
        {"set Steiner_Cutoff -0.1n", "Error: bad normalized value for param Steiner_Cutoff: -0.1n\n"},
        {"set Steiner_Cutoff nan", "Error: bad normalized value for param Steiner_Cutoff: nan\n"},
        {"set Steiner_Cutoff abc", "Error: incorrect value for param Steiner_Cutoff: abc\n"},
        {"set Steiner_Cutoff 1e30",
         "Error: bad mapped value for param Steiner_Cutoff: 1e30.\nShould be between " + min + " and " + max + ".\n"},
        {"set Steiner_Cutoff", "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param "
                               "value ...] :"},
        {"set \"\" 1", "Error: empty argument.\n"},
        {"get", "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :"},
        {"get NoSuch \"\"", "Error: invalid parameter name: NoSuch\nError: empty argument.\n"},
        {"set NoSuch 1 Steiner_Cutoff 0.25n",
         "Error: invalid parameter name: NoSuch\n\"Steiner_Cutoff\" -> 0.250000n"},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(Run(*console, line), reply) << line;
    EXPECT_NEAR(c->getParamNormalized(cutoff), 0.25, 1e-6) << "only the sound pair was set";

    // A discrete parameter takes its item index.
    std::string discrete;
    std::size_t items = 0;
    for (const ParamDescriptor& d : InstrumentParamDescArray::FindDescriptors(c->GetSlotInstrument(0))->mVstParamDescriptors)
        if (d.mIsDiscrete && d.GetItems().size() >= 3 && d.mDefaultValue.IsFloat() && d.mName.find(' ') == std::string::npos)
        {
            discrete = d.mName;
            items = d.GetItems().size();
            break;
        }
    ASSERT_FALSE(discrete.empty());
    EXPECT_EQ(Run(*console, "set " + discrete + " 1"),
              "\"" + discrete + "\" -> 1.000000 (" + std::to_string(1.0f / static_cast<float>(items - 1)) + "n)\n");
    EXPECT_EQ(Run(*console, "get " + discrete), discrete + ": 1.000000(" + std::to_string(1.0f / static_cast<float>(items - 1)) + ")\n");
    EXPECT_EQ(Run(*console, "set " + discrete + " " + std::to_string(items)),
              "Error: bad discrete value for param " + discrete + ": " + std::to_string(items) + ".\nParam has "
                  + std::to_string(items) + " values.\n");
    EXPECT_EQ(Run(*console, "set " + discrete + " --complete 2"),
              "Range:0..." + std::to_string(items - 1) + "\nCurrent:1");

    // Completion of names and values; a part without instrument knows no name.
    EXPECT_EQ(Run(*console, "set Steiner_Cutoff --complete 2"),
              "Range:" + min + "..." + max + "\nCurrent:" + std::to_string(descriptor.mMapping.MapPosition(0.25f)));
    EXPECT_EQ(Run(*console, "set a b --complete 4"), "Error: internal autocompletion error");
    EXPECT_NE(Run(*console, "get --complete 1 steiner_cut").find("Steiner_Cutoff"), std::string::npos);
    EXPECT_EQ(Run(*console, "get1 Steiner_Cutoff"), "Error: invalid parameter name: Steiner_Cutoff\n");
    OnMessageThread([&] { ASSERT_TRUE(c->SetSlotInstrument(1, c->GetSlotInstrument(0))); });
    EXPECT_EQ(Run(*console, "set1 Steiner_Cutoff 0.75n"), "\"Steiner_Cutoff\" -> 0.750000n");
    EXPECT_NEAR(c->GetParamFloatValue(cutoff + 1000000), 0.75f, 1e-6);
    EXPECT_NEAR(c->GetParamFloatValue(cutoff), 0.25f, 1e-6);
    handlerSet.Reset();
}

TEST_F(RemoteConsoleCommandsTest, PresetCommandsStepLoadAndRefuseWhatIsUnsafe)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    OnMessageThread([&] { c->CreatePresetBrowserController((mFolder / "library" / "db.db3").string(), {}); });
    PresetBrowserController* browser = c->GetPresetManager()->FindPresetBrowserController();
    ASSERT_NE(browser, nullptr);
    std::vector<std::string> loads;
    OnMessageThread([&] {
        browser->GetHooks().mRequestPresetLoad = [&](const Korvane::JuceKorvaneLib::BrowserLoadRequest& request) {
            loads.push_back(request.mFilePath);
        };
    });
    EXPECT_EQ(Run(*console, "next"), "Error: no preset in the list") << "no remainder by zero";
    OnMessageThread([&] {
        browser->GetModel().ShowResults({Row("A", "/lib/a.tsr", 48), Row("B", "/lib/b.tsr", 48),
                                         Row("C", "/lib/c.tsr", 48), Row("Lost", "/lib/x.tsr", 0)});
    });
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"next", "Loaded preset: A"}, {"next", "Loaded preset: B"}, {"prev", "Loaded preset: A"},
        {"prev", "Error: failed to load preset"}, // the last row has no instrument
    };
    for (const auto& [line, reply] : steps)
        EXPECT_EQ(Run(*console, line), reply) << line;
    EXPECT_EQ(loads, (std::vector<std::string> {"/lib/a.tsr", "/lib/b.tsr", "/lib/a.tsr"}));

    const std::string syx = (mFolder / "bank.SYX").string();
    const std::string junk = (mFolder / "junk.tsrx").string();
    std::ofstream(syx) << "\xF0\xF7";
    std::ofstream(junk) << "not a bundle";
    const std::string pathError = "Error: path_to_file must be an absolute path to an exported file on the disk: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"is_loading_preset", "false"},
        {"smooth_preset_transition On", "Error: invalid parameter, please use 'on' or 'off'"},
        {"load", "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] [instrument]"},
        {"load1 \"\"", ""},
        {"load Saw \"\" NoSuchInstrument", "Error: unknown instrument NoSuchInstrument"},
        {"load Saw NoSuchBank", "Error: unknown bank NoSuchBank"},
        {"load Saw \"\" \"Cobalt FM\"", "Error: preset not found."},
        {"import", "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :"},
        {"import rel.tsrx", pathError + "rel.tsrx"},
        {"import \"\"", pathError},
        {"import /no/such/file.tsrx", pathError + "/no/such/file.tsrx"},
        {"import " + mFolder.string(), pathError + mFolder.string()},
        {"import " + syx, "Error: The Sysex file could not be converted."}, // recorded in the statistics
        {"import " + junk, "Error: An error occured while importing " + junk},
        {"deletebank", "Error: incorrect number of arguments in command 'deletebank'.\n"},
        {"deletebank ..", "Error: no user bank .."},
        {"deletebank Factory", "Error: no user bank Factory"},
        {"deletebank a/b", "Error: no user bank a/b"},
        {"list", ""},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(Run(*console, line), reply) << line;
    auto* manager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    ASSERT_NE(manager, nullptr);
    const std::string stats = manager->GetStats().dump();
    EXPECT_NE(stats.find("\"Event\":\"Import Sysex\""), std::string::npos) << stats;

    // The processor manager's transition follows the main slot's engine cache, "auto" without one.
    PlugInsManager* processors = c->GetProcessors().Manager();
    ASSERT_NE(processors, nullptr);
    EXPECT_EQ(Run(*console, "smooth_preset_transition on"), "Successfully enabled smooth preset transition");
    EXPECT_EQ(processors->mPresetTransitionKind, c->GetMainEngineCache() != nullptr
                                                     && c->GetMainEngineCache()->GetTransitionKind()
                                                         != EngineCache::TransitionKind::None
                                                 ? static_cast<int32_t>(c->GetMainEngineCache()->GetTransitionKind())
                                                 : 3);
    EXPECT_EQ(Run(*console, "smooth_preset_transition off"), "Successfully disabled smooth preset transition");
    EXPECT_EQ(processors->mPresetTransitionKind, 0);

    // Without a browser controller the commands say so.
    OnMessageThread([&] { c->GetPresetManager()->SetPresetBrowserController(nullptr); });
    EXPECT_EQ(Run(*console, "next"), "Error: The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(Run(*console, "load --complete 1 x"), "Error: The preset Browser Controller hasn't been created yet");
}

namespace
{
/// A browser with a playlist side of its own.
class BrowserWithPlaylists : public PresetBrowserController
{
public:
    BrowserWithPlaylists(Korvane::JuceKorvaneLib::IPresetManager* manager, const std::string& databasePath)
        : PresetBrowserController(databasePath, {}), mPlaylists(manager, this, false)
    {
    }
    Korvane::JuceKorvaneLib::IPlaylistController* GetPlaylistController() const override
    {
        return const_cast<Korvane::JuceKorvaneLib::PlaylistController*>(&mPlaylists);
    }

private:
    Korvane::JuceKorvaneLib::PlaylistController mPlaylists;
};
} // namespace

TEST_F(RemoteConsoleCommandsTest, APlaylistImportAnswersWhenItsResultIsBackWithoutTurningTheMessageLoop)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    OnMessageThread([&] {
        // The library (and so the playlists' folder) lies in the test's own folder.
        c->GetPresetManager()->SetPresetBrowserController(
            std::make_unique<BrowserWithPlaylists>(c->GetPresetManager(), (mFolder / "library" / "db.db3").string()));
    });
    const std::string bundle = (mFolder / "broken.tplst").string();
    std::ofstream(bundle) << "no zip";
    std::vector<std::string> replies;
    bool answeredInline = true;
    OnMessageThread([&] {
        console->RunCommand("import " + bundle, [&](const std::string& reply) { replies.push_back(reply); });
        answeredInline = !replies.empty();
        // The message thread is free meanwhile: another command runs at once.
        console->RunCommand("is_loading_preset", [&](const std::string& reply) { replies.push_back(reply); });
    });
    EXPECT_FALSE(answeredInline);
    ASSERT_TRUE(WaitFor([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies, (std::vector<std::string> {"false", "Error: Couldn't import playlist"}));

    // A console that goes while its import runs never answers, and nothing waits for it.
    std::vector<std::string> late;
    OnMessageThread([&] {
        console->RunCommand("import " + bundle, [&](const std::string& reply) { late.push_back(reply); });
        console.reset();
    });
    // The import's result comes back on the message thread once the import has ended.
    ASSERT_TRUE(WaitFor([&] {
        auto* playlists = dynamic_cast<Korvane::JuceKorvaneLib::PlaylistController*>(
            c->GetPresetManager()->GetPresetBrowserController().GetPlaylistController());
        return playlists != nullptr && !playlists->IsImportRunning();
    }));
    Drain();
    EXPECT_TRUE(late.empty());
}

TEST_F(RemoteConsoleCommandsTest, MacroTreesStopAtCyclesAndAtTheirDepthLimit)
{
    RingMappings* mappings = nullptr;
    TestController* c = Open([&](TestController& controller) {
        auto owned = std::make_unique<RingMappings>();
        mappings = owned.get();
        controller.SetParamMappingMgr(std::move(owned));
    });
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    const uint32_t a = Id("Steiner_Cutoff");
    const uint32_t b = Id("Steiner_Resonance");
    mappings->mTargets = {{a, {b, a}}, {b, {a}}};
    const std::string va = std::to_string(c->GetParamFloatValue(a));
    const std::string vb = std::to_string(c->GetParamFloatValue(b));
    EXPECT_EQ(Run(*console, "show_macro Steiner_Cutoff 0"), "Steiner_Cutoff (" + va + "n)\n");
    EXPECT_EQ(Run(*console, "show_macro Steiner_Resonance 5"),
              "Steiner_Resonance (" + vb + "n)\n  |-> Steiner_Cutoff (" + va + "n)\n"
              "        |-> Steiner_Resonance (" + vb + "n) [cycle]\n"
              "        |-> Steiner_Cutoff (" + va + "n) [cycle]\n");
    // A depth from the client far beyond the limit still gives a bounded tree.
    mappings->mTargets.clear();
    uint32_t previous = a;
    for (uint32_t id : {b, Id("Morph"), Id("Vco1_Pw")})
    {
        mappings->mTargets[previous] = {id};
        previous = id;
    }
    const std::string deep = Run(*console, "show_macro Steiner_Cutoff 2000000000");
    EXPECT_EQ(std::count(deep.begin(), deep.end(), '\n'), 4);
    EXPECT_NE(deep.find(" -> empty"), std::string::npos);
    EXPECT_EQ(Run(*console, "show_macro Steiner_Cutoff x"),
              "Error: bad 'depth' argument in command 'show_macro'. Integer expected.");
    EXPECT_EQ(Run(*console, "show_macro NoSuchParam"), "NoSuchParam [param not found]\n");
    EXPECT_EQ(Run(*console, "show_macro _Slot1_Steiner_Cutoff"), "_Slot1_Steiner_Cutoff [param not found]\n")
        << "part 1 has no instrument";

    // Without a name, every macro of every slot's table, a part's with its prefix.
    EXPECT_EQ(Run(*console, "show_macro"), "") << "no macros";
    OnMessageThread([&] { ASSERT_TRUE(c->SetSlotInstrument(1, c->GetSlotInstrument(0))); });
    mappings->SetMacros({a}, {b + 1000000});
    EXPECT_EQ(Run(*console, "show_macro --complete 1 _slot"), "_Slot1_Steiner_Resonance");
    EXPECT_EQ(Run(*console, "show_macro --complete 1 x"), "");
    const std::string all = Run(*console, "show_macro");
    EXPECT_NE(all.find("Steiner_Cutoff (" + va + "n)\n  |-> Steiner_Resonance"), std::string::npos) << all;
    EXPECT_NE(all.find("_Slot1_Steiner_Resonance ("), std::string::npos) << all;
}

namespace
{
constexpr const char* kConsoleLayout = R"(<rootnode><components x="0" y="0" w="400" h="200">
  <button title="Toggle" x="10" y="10" w="80" h="30" text="Toggle"/>
  <textbox title="Box" x="100" y="10" w="200" h="20" editable="1"/>
</components></rootnode>)";

/// A component that is gone as soon as it is pressed (as a GUI rebuilt by a handler would be).
class VanishingComponent : public SmartComponent
{
public:
    VanishingComponent(std::unique_ptr<VanishingComponent>& owner) : SmartComponent("Vanishing"), mOwner(owner) {}
    void mouseDown(const juce::MouseEvent&) override { mOwner.reset(); }
    void mouseUp(const juce::MouseEvent&) override { ++sUps; }
    static int sUps;

private:
    std::unique_ptr<VanishingComponent>& mOwner;
};
int VanishingComponent::sUps = 0;

/// A component whose press sends the standalone host's console event meanwhile.
class ReplacingComponent : public SmartComponent
{
public:
    explicit ReplacingComponent(BaseController& controller) : SmartComponent("Replace"), mController(controller) {}
    void mouseDown(const juce::MouseEvent&) override
    {
        mController.OnStandaloneHostEvent(1, nullptr);
        mConsoleDuringPress = mController.GetRemoteConsole().Get();
    }
    RemoteController* mConsoleDuringPress = nullptr;

private:
    BaseController& mController;
};

/// A component whose press asks the console for another command meanwhile.
class ReenteringComponent : public SmartComponent
{
public:
    ReenteringComponent(RemoteController& console, std::string& reply)
        : SmartComponent("Reenter"), mConsole(console), mReply(reply)
    {
    }
    void mouseDown(const juce::MouseEvent&) override
    {
        mConsole.RunCommand("help", [this](const std::string& reply) { mReply = reply; });
    }

private:
    RemoteController& mConsole;
    std::string& mReply;
};
} // namespace

TEST_F(RemoteConsoleCommandsTest, GuiCommandsClickTypeAndFireSlotsOfNamedComponents)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    CopyProductGui();
    std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << kConsoleLayout;
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = MakeConsole(c);
    EXPECT_EQ(Run(*console, "click Toggle"), "Error: UIBuilder not ready yet");
    EXPECT_EQ(Run(*console, "signal CloseComponentVoid Toggle"), "Error: BaseController or UIBuilder not ready yet");
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    auto& shared = c->GetSlotUIBuilder(0).GetShared();
    auto* box = dynamic_cast<Korvane::JuceKorvaneLib::TextBox*>(shared.FindComponent("Box"));
    SmartComponent* toggle = shared.FindComponent("Toggle");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(toggle, nullptr);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"click Toggle", "MouseClick Toggle"},
        {"click Missing", "Error: Component doesn't exists "},
        {"click Toggle x", "Error: incorrect number of arguments in command 'click'.\n"},
        {"click textbox Box hello", "Box"},
        {"click textbox Toggle hello", "Error: Component Toggle doesn't exists"},
        {"click smartfilled Toggle 0", "Error: Component Toggle doesn't exists"},
        {"click playlist 12", "Error, should be a number between 0-9"},
        {"click playlist x", "Error: Wrong index"},
        {"click playlist 3", "Error: Couldn't get [Playlist Titles] (playlistsmenu) component "},
        {"mouse down x Toggle", "Simulated down"},
        {"mouse up x Toggle", "Simulated up"},
        {"mouse down Toggle", "Error: incorrect number of arguments in command 'mouse'.\n"},
        {"mouse drag x Toggle", "Error:  Action not found drag"},
        {"mouse down x Missing", "Error: Component doesn't exist Missing"},
        {"signal CloseComponentVoid", "Error: incorrect number of arguments in command 'signal'.\n"},
        {"signal Hide Missing", "Error while sending signal : Missing"},
        {"signal NoSuchSlot Toggle", "Error"},
        {"signal OpenComponent Toggle", "Error"}, // a slot that takes a text
        {"debug_repaint 1", ""},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(Run(*console, line), reply) << line;
    OnMessageThread([&] {
        EXPECT_EQ(box->GetEditor().getText().toStdString(), "hello");
        EXPECT_TRUE(c->GetViewComp()->GetRepaintFlash());
        EXPECT_TRUE(toggle->isVisible());
    });
    EXPECT_EQ(Run(*console, "mouse hover true Toggle"), "Simulated hover");
    OnMessageThread([&] { EXPECT_TRUE(toggle->mForcedHover); });
    EXPECT_EQ(Run(*console, "mouse hover yes Toggle"), "Simulated hover");
    EXPECT_EQ(Run(*console, "debug_repaint"), "");
    EXPECT_EQ(Run(*console, "signal CloseComponentVoid Toggle"), "CloseComponentVoidToggle");
    OnMessageThread([&] {
        EXPECT_FALSE(toggle->mForcedHover);
        EXPECT_FALSE(c->GetViewComp()->GetRepaintFlash());
        EXPECT_FALSE(toggle->isVisible()) << "the slot ran";
    });
    EXPECT_EQ(Run(*console, "signal OpenComponentVoid Toggle"), "OpenComponentVoidToggle");
    OnMessageThread([&] { EXPECT_TRUE(toggle->isVisible()) << "the first connection was undone"; });

    // A component that goes inside its own press is not touched afterwards.
    std::unique_ptr<VanishingComponent> vanishing;
    OnMessageThread([&] {
        vanishing = std::make_unique<VanishingComponent>(vanishing);
        EXPECT_EQ(console->ClickComponent(vanishing.get()), "MouseClick Vanishing");
    });
    EXPECT_EQ(vanishing, nullptr);
    EXPECT_EQ(VanishingComponent::sUps, 0);

    // A line that arrives while a command runs on the message thread is refused, not nested.
    std::string inner;
    std::string outer;
    ReenteringComponent reentering(*console, inner);
    OnMessageThread([&] {
        shared.mComponents["Reenter"] = &reentering;
        console->RunCommand("click Reenter", [&](const std::string& reply) { outer = reply; });
        shared.mComponents.erase("Reenter");
    });
    EXPECT_EQ(inner, RemoteController::kBusyReply);
    EXPECT_EQ(outer, "MouseClick Reenter");

    // The console event that comes while the console's own command runs replaces the console
    // only once that command has returned.
    c->mMakeConsole = [](BaseController& owner) { return std::make_unique<RemoteController>(&owner, CommandsEndpoint()); };
    RemoteController* first = nullptr;
    OnMessageThread([&] {
        c->OnStandaloneHostEvent(1, nullptr);
        first = c->GetRemoteConsole().Get();
    });
    ASSERT_NE(first, nullptr);
    ReplacingComponent replacing(*c);
    std::string replaced;
    OnMessageThread([&] {
        shared.mComponents["Replace"] = &replacing;
        first->RunCommand("click Replace", [&](const std::string& reply) { replaced = reply; });
        shared.mComponents.erase("Replace");
    });
    EXPECT_EQ(replaced, "MouseClick Replace");
    EXPECT_EQ(replacing.mConsoleDuringPress, first) << "not replaced under its own command";
    EXPECT_TRUE(WaitFor([&] { return c->GetRemoteConsole().Get() != first && c->GetRemoteConsole().Get() != nullptr; }));
}
