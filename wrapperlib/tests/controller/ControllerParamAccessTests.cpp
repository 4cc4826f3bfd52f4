// Parameter access by reserved name and by id on the message thread and on the preset loader's
// worker, the parameter exports, and the controller's small editor services.

#include "controller/ControllerTestSupport.h"
#include "params/ParamsLogCapture.h"
#include <VST3/collaborators/ControllerLookupTypes.h>
#include <VST3/collaborators/ParameterGroups.h>

#include <Preset/PresetManager.h>
#include <Preset/manager/PresetLoaderThread.h>
#include <VST3/keyboard/ReservedParamNames.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::WrapperLib::kNoParamId;
using Korvane::WrapperLib::InternalParamIds::MakeSlotId;

namespace
{
template <std::size_t N>
std::size_t IndexOf(const char* name, const std::array<const char*, N>& table)
{
    for (std::size_t i = 0; i < N; ++i)
        if (std::string(table[i]) == name)
            return i;
    return N;
}

std::string ExceptionText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no exception)";
}

class ControllerParamAccessTest : public ControllerFixture
{
protected:
    /// Adds internal parameters of the given names to the fixture's copy of the instrument.
    void AddInternalParams(const std::vector<std::string>& names)
    {
        const auto path = mFolder / "Quartonyx Connect.xml";
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::string xml = text.str();
        std::string params;
        for (const std::string& name : names)
            params += "<param name=\"" + name + "\" display_name=\"" + name
                + "\" transmittedtoprocessor=\"0\" savedinstate=\"0\" savedinpreset=\"0\"><item_list name=\"OffOn\"/></param>\n";
        xml.insert(xml.find("</internal>"), params);
        std::ofstream(path, std::ios::trunc) << xml;
    }
    static Korvane::WrapperLib::PresetManager* Manager(TestController* c)
    {
        return dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    }
};

const std::size_t kMidiAssign = IndexOf("MIDI Assign", ReservedInternalParamNames);
const std::size_t kTapTempo = IndexOf("Tap Tempo", ReservedVstParamNames);
const std::size_t kMono = IndexOf("Mono", ProductParamNames);
} // namespace

TEST(ReservedParamNames, TablesHoldDistinctNamesAndTheNamedIndexesPointAtTheirNames)
{
    std::set<std::string> all;
    for (const char* name : ProductParamNames)
        all.insert(name);
    for (const char* name : ReservedVstParamNames)
        all.insert(name);
    for (const char* name : ReservedInternalParamNames)
        all.insert(name);
    EXPECT_EQ(all.size(), 67u + 34u + 22u) << "a name in two places would resolve twice";
    EXPECT_STREQ(ProductParamNames[kProductKeyboardNote1], "KeyboardNote1");
    EXPECT_STREQ(ProductParamNames[kProductMono], "Mono");
    EXPECT_STREQ(ProductParamNames[kProductMonoInput], "MonoInput");
    EXPECT_STREQ(ProductParamNames[kProductMonoOutput], "MonoOutput");
    EXPECT_STREQ(ProductParamNames[kProductMacroEdited], "Macro Edited");
    EXPECT_STREQ(ReservedInternalParamNames[kReservedInternalMidiAssign], "MIDI Assign");
    EXPECT_STREQ(ReservedInternalParamNames[kReservedInternalMidiChannel], "MIDI Channel");
    EXPECT_STREQ(ReservedInternalParamNames[kReservedInternalMidiController], "MIDI Controller");
    EXPECT_STREQ(ReservedInternalParamNames[kReservedInternalGuiVisible], "GUI Visible");
}

TEST_F(ControllerParamAccessTest, ReservedAccessorsFindPresentNamesAndRefuseAbsentNamesSlotsAndIndexes)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    ParamsLogCapture log;
    OnMessageThread([&] {
        const uint32_t midiAssign = Id("MIDI Assign");
        // Present in slot 0.
        EXPECT_TRUE(c->HasReservedInternalParam(kMidiAssign, 0));
        EXPECT_EQ(c->GetReservedInternalParamInterface(kMidiAssign, 0)->GetId(), midiAssign);
        const BaseController& constView = *c;
        EXPECT_EQ(constView.GetReservedInternalParamInterface(kMidiAssign, 0)->GetId(), midiAssign);
        EXPECT_EQ(c->GetReservedInternalParamId(kMidiAssign, 0), midiAssign);

        // Absent: a name the instrument lacks, an empty slot, a slot past the last, an index past
        // the table.
        struct Case
        {
            std::size_t mIndex;
            uint32_t mSlot;
            const char* mMessage;
        };
        for (const Case& k : {Case {kMidiAssign, 1, "ParamInterface for reserved internal MIDI Assign not found"},
                              Case {kMidiAssign, 3, "ParamInterface for reserved internal MIDI Assign not found"},
                              Case {22, 0, "ParamInterface for reserved internal (index out of range) not found"}})
        {
            SCOPED_TRACE(std::to_string(k.mIndex) + " in slot " + std::to_string(k.mSlot));
            RecordingListener listener;
            EXPECT_FALSE(c->HasReservedInternalParam(k.mIndex, k.mSlot));
            EXPECT_FALSE(c->AddReservedInternalParamListener(k.mIndex, k.mSlot, &listener));
            EXPECT_FALSE(c->RemoveReservedInternalParamListener(k.mIndex, k.mSlot, &listener));
            EXPECT_EQ(ExceptionText([&] { c->GetReservedInternalParamInterface(k.mIndex, k.mSlot); }), k.mMessage);
        }
        EXPECT_TRUE(c->HasReservedVstParam(IndexOf("Browse Preset", ReservedVstParamNames), 0));
        EXPECT_FALSE(c->HasReservedVstParam(kTapTempo, 0)) << "the product has no tap tempo";
        EXPECT_EQ(ExceptionText([&] { c->GetReservedVstParamInterface(kTapTempo, 0); }),
                  "ParamInterface for reserved vst Tap Tempo not found");
        EXPECT_EQ(c->GetProductParamInterface(kMono, 0), nullptr);
        EXPECT_EQ(c->GetProductParamInterface(67, 0), nullptr);
        RecordingListener listener;
        EXPECT_FALSE(c->AddProductParamListener(kMono, 0, &listener));

        // The no-parameter id logs three lines' worth and throws with its number.
        EXPECT_EQ(ExceptionText([&] { constView.GetParamInterface(kNoParamId); }),
                  "ParamInterface 4294967295 not found");
        EXPECT_GE(log.Count("paraminterface is null \n[LOG] ## inParamId = 4294967295\n[LOG] ## "
                            "InternalParamIds::IsInternalParam(inParamId) = 1"),
                  1);
    });
}

TEST_F(ControllerParamAccessTest, AReservedListenerHearsChangesUntilRemovedAndRemovingTwiceIsHarmless)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t midiAssign = Id("MIDI Assign");
        RecordingListener listener;
        EXPECT_TRUE(c->RemoveReservedInternalParamListener(kMidiAssign, 0, &listener)) << "never added";
        ASSERT_TRUE(c->AddReservedInternalParamListener(kMidiAssign, 0, &listener));
        c->SetParamValue(kOriginController, midiAssign, 1.0f);
        ASSERT_EQ(listener.mSeen.size(), 1u);
        EXPECT_EQ(listener.mSeen[0].id, midiAssign);
        EXPECT_TRUE(c->RemoveReservedInternalParamListener(kMidiAssign, 0, &listener));
        EXPECT_TRUE(c->RemoveReservedInternalParamListener(kMidiAssign, 0, &listener));
        c->SetParamValue(kOriginController, midiAssign, 0.0f);
        EXPECT_EQ(listener.mSeen.size(), 1u);
    });
}

TEST_F(ControllerParamAccessTest, ThePresetLoadersWorkerSeesAndRegistersInTheSetItFills)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto* manager = Manager(c);
    ASSERT_NE(manager, nullptr);
    const uint32_t instrument = c->GetSlotInstrument(0);
    OnMessageThread([&] { c->CreateBackgroundSlotParams(1, instrument); });
    const uint32_t morphOfPart = MakeSlotId(Id("Morph"), 1);

    RecordingListener listener;
    auto onWorker = [&](const std::function<void()>& call) {
        std::thread worker([&] {
            Korvane::JuceKorvaneLib::MarkPresetLoaderThread(true);
            call();
        });
        worker.join();
    };
    manager->SetFillingBackground(true);
    bool workerSees = false;
    int32_t workerState = -1;
    onWorker([&] {
        workerState = c->GetThreadPresetLoadingState();
        workerSees = c->HasReservedInternalParam(kMidiAssign, 1);
        c->AddParamListener(morphOfPart, &listener);
    });
    EXPECT_EQ(workerState, 1);
    EXPECT_TRUE(workerSees) << "the loading set holds slot 1's instrument";
    OnMessageThread([&] {
        EXPECT_EQ(c->GetThreadPresetLoadingState(), 0);
        EXPECT_FALSE(c->HasReservedInternalParam(kMidiAssign, 1)) << "the current set's slot 1 is empty";
    });
    manager->SetFillingBackground(false);

    OnMessageThread([&] {
        c->ExchangeBackgroundSlot(1, true);
        c->SetParamValue(kOriginController, morphOfPart, 0.5f);
        ASSERT_EQ(listener.mSeen.size(), 1u) << "the registration made while loading is live with its set";
        EXPECT_EQ(listener.mSeen[0].id, morphOfPart);
        EXPECT_TRUE(c->HasReservedInternalParam(kMidiAssign, 1));
    });
}

TEST_F(ControllerParamAccessTest, SetMonoWritesTheThreeSwitchesWithTheProcessorOrigin)
{
    AddInternalParams({"Mono", "MonoInput", "MonoOutput"});
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        RecordingListener listener;
        const uint32_t mono = Id("Mono"), input = Id("MonoInput"), output = Id("MonoOutput");
        for (uint32_t id : {mono, input, output})
            c->AddParamListener(id, &listener);
        struct Case
        {
            bool mIn, mOut;
            float mMono, mInput, mOutput;
        };
        for (const Case& k : {Case {true, false, 0.0f, 1.0f, 0.0f}, Case {true, true, 1.0f, 1.0f, 1.0f},
                              Case {false, true, 0.0f, 0.0f, 1.0f}})
        {
            listener.mSeen.clear();
            EXPECT_TRUE(c->SetMono(k.mIn, k.mOut));
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(mono), k.mMono);
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(input), k.mInput);
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(output), k.mOutput);
            for (const auto& change : listener.mSeen)
                EXPECT_EQ(change.origin, static_cast<int>(kOriginProcessor));
        }
    });
}

TEST_F(ControllerParamAccessTest, EditorServicesOnTheProductInstrument)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        EXPECT_FALSE(c->SetMono(true, true)) << "the product has none of the three switches";
        EXPECT_EQ(c->GetInstrumentName(c->GetSlotInstrument(0)), "Quartonyx Connect");
        EXPECT_EQ(c->GetInstrumentName(0), "");

        const uint32_t controller = Id("MIDI Controller");
        c->SetParamValue(kOriginController, controller, 1.0f);
        c->ResetMidiController();
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(controller), 0.0f);

        // Basic information of a parameter; an unknown id leaves the out values alone.
        bool discrete = false;
        std::size_t items = 99;
        std::string name = "unchanged";
        ASSERT_TRUE(c->GetParamBasicInfo(Id("MIDI Assign"), discrete, items, name));
        EXPECT_TRUE(discrete);
        EXPECT_EQ(items, 2u);
        EXPECT_EQ(name, "MIDI Assign");
        discrete = false;
        items = 99;
        name = "unchanged";
        EXPECT_FALSE(c->GetParamBasicInfo(MakeSlotId(0, 2), discrete, items, name));
        EXPECT_FALSE(c->GetParamBasicInfo(kNoParamId, discrete, items, name));
        EXPECT_FALSE(discrete);
        EXPECT_EQ(items, 99u);
        EXPECT_EQ(name, "unchanged");

        c->GetPresetManager()->GetCurrentPreset().mId.mName = "Current";
        EXPECT_EQ(c->GetCurrentPresetData().mId.mName, "Current");
        EXPECT_EQ(c->AnswerPresetManagerQuery(1, 2, 3, 4.0f, "x"), 0);
        EXPECT_FALSE(c->HasMacroTargetNotMinusOne());
        EXPECT_FALSE(c->HasMacroTargetBelowMinusOne());

        c->CreateOutputMidiManager();
        OutputMidiManager* first = c->GetKeyboardOutput().Own();
        EXPECT_NE(first, nullptr);
        c->CreateOutputMidiManager();
        EXPECT_NE(c->GetKeyboardOutput().Own(), nullptr);
    });
}

TEST_F(ControllerParamAccessTest, TheNKS2ExportListsTheKnobPageThenTheGroupsAndNumbersMenuItemsInOrder)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t morph = Id("Morph");
        // No "Pellorn 3" configuration: an empty knob page.
        std::vector<NKS2MenuEntry> menu;
        std::string text = BuildNKS2Export(*c, menu);
        EXPECT_EQ(text.rfind("# PERFORMANCE\n# GROUPS\n", 0), 0u) << text.substr(0, 80);
        ASSERT_FALSE(menu.empty());
        EXPECT_EQ(menu[0].mName, "Performance");
        EXPECT_TRUE(menu[0].mChildren.empty());

        Korvane::JuceKorvaneLib::MidiAssignmentConfig config;
        config.SetName("Pellorn 3");
        config.AssignCC(71, 0, static_cast<int32_t>(morph), false);
        config.AssignCC(74, 0, static_cast<int32_t>(Id("Vco1_Coarse")), false);
        config.AssignCC(74, 1, static_cast<int32_t>(Id("Vco1_Pw")), false); // another channel: not a knob
        c->AddMIDIConfig({"Pellorn 3", true}, config, false);
        const auto knobs = GetControllerKnobParams(*c);
        ASSERT_EQ(knobs.size(), 2u);
        EXPECT_EQ(knobs[0].first, static_cast<int32_t>(Id("Vco1_Coarse"))) << "controller 74 comes first";
        EXPECT_EQ(knobs[0].second, "VCO 1 Coarse");
        EXPECT_EQ(knobs[1].first, static_cast<int32_t>(morph));

        menu.clear();
        text = BuildNKS2Export(*c, menu);
        const std::string head = "# PERFORMANCE\n--- " + std::to_string(knobs[0].first) + " VCO 1 Coarse\n--- "
            + std::to_string(morph) + " Morph\n# GROUPS\n";
        EXPECT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 120);

        // Items are numbered from 1 across the whole menu, one per parameter line; a group of one
        // section lists its items directly, a group of several nests one submenu per section.
        int32_t expected = 1;
        std::size_t itemLines = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("--- ", 0) == 0 || line.rfind("----- ", 0) == 0)
                ++itemLines;
        std::function<void(const NKS2MenuEntry&)> walk = [&](const NKS2MenuEntry& e) {
            if (e.mItemId != 0)
            {
                EXPECT_EQ(e.mItemId, expected++) << e.mName;
                return;
            }
            for (const auto& child : e.mChildren)
                walk(child);
        };
        for (const auto& entry : menu)
            walk(entry);
        EXPECT_EQ(static_cast<std::size_t>(expected - 1), itemLines);
        EXPECT_GT(menu.size(), 2u) << "Performance and the instrument's groups";

        // The file holds the same text; a folder that does not exist writes nothing.
        const auto path = mFolder / "export_NKS2.txt";
        EXPECT_TRUE(ExportNKS2(*c, path.string(), false));
        std::stringstream written;
        written << std::ifstream(path).rdbuf();
        EXPECT_EQ(written.str(), text);
        EXPECT_FALSE(ExportNKS2(*c, (mFolder / "missing" / "x.txt").string(), false));
    });
}
