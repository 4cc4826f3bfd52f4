// Parameter groups and units, queries by name and id, host texts, slot actions and the defaults
// of the controller's extension points.

#include "controller/ControllerTestSupport.h"

#include <Params/ParamDescriptor.h>
#include <VST3/collaborators/ParameterGroups.h>

#include "pluginterfaces/base/ustring.h"

#include <testing/FullFileSystem.h>

#include <cstring>
#include <fstream>
#include <map>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
std::string Text(const Vst::String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

ParamDescriptor Describe(const std::string& group, const std::string& subgroup, const std::string& display,
                         uint64_t flags = kDefaultParamFlags, uint32_t vstFlags = kVstCanAutomate)
{
    ParamDescriptor d;
    d.mParentGroupName = group;
    d.mGroupName = subgroup;
    d.mDisplayName = display;
    d.mFlags = flags;
    d.mVstFlags = vstFlags;
    return d;
}

std::vector<SParamGroup> Groups(const std::vector<ParamDescriptor>& descriptors)
{
    return BuildParameterGroups(descriptors.size(), [&](uint32_t i) -> const ParamDescriptor& { return descriptors[i]; });
}

/// "group/subgroup: index=short, ..." lines of a tree, for whole-tree comparisons.
std::vector<std::string> Lines(const std::vector<SParamGroup>& groups)
{
    std::vector<std::string> lines;
    for (const SParamGroup& group : groups)
        for (const SParamSubgroup& subgroup : group.mSubgroups)
        {
            std::string line = group.mName + "/" + subgroup.mName + ":";
            for (const SParamGroupEntry& entry : subgroup.mEntries)
                line += " " + std::to_string(entry.mIndex) + "=" + entry.mShortName;
            lines.push_back(line);
        }
    return lines;
}
} // namespace

TEST(ControllerParameterGroups, StripNamePrefixTakesOnlyAWholePrefix)
{
    struct Case
    {
        const char* text;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        {"Filter Cutoff", "Filter", "Cutoff"},   {"Filter   Cutoff  ", "Filter", "Cutoff"},
        {"Filter", "Filter Cutoff", "Filter"},   {"Filt Cutoff", "Filter", "Filt Cutoff"},
        {"Cutoff", "", "Cutoff"},                {"Filter", "Filter", ""},
        {"filter Cutoff", "Filter", "filter Cutoff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripNamePrefix(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
}

TEST(ControllerParameterGroups, MasterAndMainComeFirstAndOthersKeepTheirFirstAppearance)
{
    const std::vector<ParamDescriptor> descriptors = {
        Describe("Osc", "Shape", "Osc Shape Wave"),   // 0
        Describe("", "", "Volume"),                   // 1 -> Master/Main
        Describe("Osc", "Main", "Osc Tune"),          // 2 -> Osc/Main first in Osc
        Describe("Env", "Env Attack", "Env Attack Time"), // 3: subgroup loses the group's prefix
        Describe("Master", "Fx", "Reverb"),           // 4
        Describe("", "", "Pan"),                      // 5
    };
    EXPECT_EQ(Lines(Groups(descriptors)),
              (std::vector<std::string> {"Master/Main: 1=Volume 5=Pan", "Master/Fx: 4=Reverb", "Osc/Main: 2=Tune",
                                         "Osc/Shape: 0=Wave", "Env/Attack: 3=Time"}));
}

TEST(ControllerParameterGroups, HelpersAndParametersSavedNowhereAreLeftOut)
{
    const std::vector<ParamDescriptor> descriptors = {
        Describe("", "", "Helper", kDefaultParamFlags, kVstMidiCcHelper),
        Describe("", "", "Nowhere", kMidiAssignable),
        Describe("", "", "StateOnly", kSavedInState),
        Describe("", "", "PresetOnly", kSavedInPreset),
        Describe("", "", "Automatable helper bits", kSavedInState, kVstMidiCcHelper | kVstCanAutomate),
    };
    EXPECT_EQ(Lines(Groups(descriptors)),
              (std::vector<std::string> {"Master/Main: 2=StateOnly 3=PresetOnly 4=Automatable helper bits"}));
}

namespace
{
class ControllerQueryTest : public ControllerFixture
{
protected:
    /// The unit of a host parameter and that unit's record.
    Vst::UnitInfo UnitOf(TestController& controller, uint32_t id)
    {
        Vst::ParameterInfo info {};
        EXPECT_EQ(controller.getParameterInfo(static_cast<int32>(id), info), kResultOk);
        Vst::UnitInfo unit {};
        unit.id = -2;
        for (int32 i = 0; i < controller.getUnitCount(); ++i)
        {
            Vst::UnitInfo candidate {};
            controller.getUnitInfo(i, candidate);
            if (candidate.id == info.unitId)
                unit = candidate;
        }
        return unit;
    }
    Vst::UnitInfo UnitById(TestController& controller, Vst::UnitID id)
    {
        Vst::UnitInfo unit {};
        unit.id = -2;
        for (int32 i = 0; i < controller.getUnitCount(); ++i)
        {
            Vst::UnitInfo candidate {};
            controller.getUnitInfo(i, candidate);
            if (candidate.id == id)
                unit = candidate;
        }
        return unit;
    }
    void WriteActions(const std::string& body)
    {
        std::ofstream(mFolder / "Quartonyx Connect_actions.xml") << body;
    }
};
} // namespace

TEST_F(ControllerQueryTest, UnitsFollowTheParameterGroupsAndTheProgramChannels)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    OnMessageThread([&] {
        EXPECT_EQ(Text(UnitById(*controller, 0).name), "Root");
        EXPECT_EQ(UnitById(*controller, 0).parentUnitId, Vst::kNoParentUnitId);
        const bool programs = controller->FindParamId("VST_ProgramChange_0").has_value();
        EXPECT_EQ(controller->getProgramListCount(), programs ? 16 : 0);
        if (programs)
        {
            EXPECT_EQ(Text(UnitById(*controller, 3).name), "Program Ch3");
            EXPECT_EQ(UnitById(*controller, 3).programListId, 2);
            Vst::ProgramListInfo list {};
            ASSERT_EQ(controller->getProgramListInfo(2, list), kResultOk);
            EXPECT_EQ(Text(list.name), "ProgramList Ch3");
            EXPECT_EQ(list.programCount, 128);
            Vst::String128 name {};
            ASSERT_EQ(controller->getProgramName(2, 127, name), kResultOk);
            EXPECT_EQ(Text(name), "ProgramChange 128");
            // Each channel's program-change parameter is the list of its unit's programs.
            const uint32_t first = *controller->FindParamId("VST_ProgramChange_0");
            for (uint32_t channel = 0; channel < 16; ++channel)
            {
                Vst::ParameterInfo info {};
                ASSERT_EQ(controller->getParameterInfo(static_cast<int32>(first + channel), info), kResultOk);
                EXPECT_NE(info.flags & Vst::ParameterInfo::kIsProgramChange, 0) << channel;
                EXPECT_NE(info.flags & Vst::ParameterInfo::kIsList, 0) << channel;
                EXPECT_EQ(info.stepCount + 1, list.programCount) << channel;
                EXPECT_EQ(info.unitId, static_cast<Vst::UnitID>(channel + 1)) << channel;
            }
        }
        // Each parameter sits in its subgroup's unit when its group has two or more subgroups,
        // else in its group's unit; group units hang below the root.
        for (const SParamGroup& group : BuildParameterGroups(*controller))
            for (const SParamSubgroup& subgroup : group.mSubgroups)
                for (const SParamGroupEntry& entry : subgroup.mEntries)
                {
                    const Vst::UnitInfo unit = UnitOf(*controller, entry.mIndex);
                    ASSERT_GE(unit.id, 17);
                    if (group.mSubgroups.size() >= 2)
                    {
                        EXPECT_EQ(Text(unit.name), subgroup.mName);
                        EXPECT_EQ(Text(UnitById(*controller, unit.parentUnitId).name), group.mName);
                    }
                    else
                    {
                        EXPECT_EQ(Text(unit.name), group.mName);
                        EXPECT_EQ(unit.parentUnitId, 0);
                    }
                }
        const Vst::UnitInfo vco = UnitOf(*controller, Id("Vco1_Coarse"));
        EXPECT_NE(Text(vco.name).find("VCO 1"), std::string::npos);
        EXPECT_EQ(UnitOf(*controller, Id("Vco1_Pw")).id, vco.id);
    });
    controller->terminate();
    EXPECT_EQ(controller->getUnitCount(), 0);
    EXPECT_EQ(controller->getProgramListCount(), 0);
}

TEST_F(ControllerQueryTest, EventChannelsOfTheFirstInputAreUnitsOneToSixteen)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    struct Case
    {
        Vst::MediaType type;
        Vst::BusDirection direction;
        int32 bus;
        int32 channel;
        tresult result;
        Vst::UnitID unit;
    };
    const Case cases[] = {
        {Vst::kEvent, Vst::kInput, 0, 0, kResultOk, 1},     {Vst::kEvent, Vst::kInput, 0, 15, kResultOk, 16},
        {Vst::kEvent, Vst::kInput, 0, 16, kResultFalse, -7}, {Vst::kEvent, Vst::kInput, 1, 0, kResultFalse, -7},
        {Vst::kEvent, Vst::kOutput, 0, 0, kResultFalse, -7}, {Vst::kAudio, Vst::kInput, 0, 0, kResultFalse, -7},
        {Vst::kEvent, Vst::kInput, 0, -1, kResultFalse, -7},
    };
    for (const Case& c : cases)
    {
        Vst::UnitID unit = -7;
        EXPECT_EQ(controller->getUnitByBus(c.type, c.direction, c.bus, c.channel, unit), c.result) << c.channel;
        EXPECT_EQ(unit, c.unit);
    }
}

TEST_F(ControllerQueryTest, ValueQueriesNeverFailOnUnknownIdsAndDataReadsAsZero)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    OnMessageThread([&] {
        const uint32_t morph = Id("Morph");
        ASSERT_TRUE(controller->SetParamValue(kOriginController, morph, 0.25f));
        EXPECT_FLOAT_EQ(controller->GetParamFloatValue(morph), 0.25f);
        EXPECT_FLOAT_EQ(controller->GetParamFloatValue(kNoParamId), -1.0f);
        EXPECT_FLOAT_EQ(controller->GetParamFloatValue(999999), -1.0f);
        EXPECT_FLOAT_EQ(controller->GetParamFloatValue(7 * kSlotIdStride), -1.0f);

        bool flag = true;
        EXPECT_FLOAT_EQ(controller->GetParamFloatValueAndFlag(kNoParamId, flag), -1.0f);
        EXPECT_TRUE(flag) << "left untouched for an unknown id";

        // A data parameter: 0 as a float, its bytes through the data query.
        const uint32_t record = Id("ParamIdMidiAssignmentChanged");
        EXPECT_FLOAT_EQ(controller->GetParamFloatValue(record), 0.0f);
        uint32_t size = 0;
        const void* data = nullptr;
        controller->GetParamValueDataOnly(record, size, data);
        EXPECT_EQ(size, 24u);
        EXPECT_NE(data, nullptr);
        controller->GetParamValueDataOnly(morph, size, data);
        ASSERT_EQ(size, 4u);
        float copy = 0.0f;
        std::memcpy(&copy, data, 4);
        EXPECT_FLOAT_EQ(copy, 0.25f);
        controller->GetParamValueDataOnly(InternalParamIds::kInternalFlag | 999999, size, data);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(controller->GetParamInterfaceForLoading(kNoParamId), nullptr);
        EXPECT_NE(controller->GetParamInterfaceForLoading(morph), nullptr);
    });
}

TEST_F(ControllerQueryTest, QueriesByNameReadTheDescriptorFlags)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    const uint32_t instrument = controller->GetSlotInstrument(0);
    float value = 42.0f;
    EXPECT_FALSE(controller->ParamNameExists(instrument, "No Such Parameter"));
    EXPECT_FALSE(controller->IsParamSavedInStateByName(instrument, "No Such Parameter", value));
    EXPECT_FALSE(controller->IsParamSavedInPresetByName(instrument, "No Such Parameter", value));
    EXPECT_FALSE(controller->IsParamResetOnLoadByName(instrument, "No Such Parameter"));
    EXPECT_FLOAT_EQ(value, 42.0f);

    EXPECT_TRUE(controller->ParamNameExists(instrument, "Morph"));
    EXPECT_TRUE(controller->IsParamSavedInPresetByName(instrument, "Morph", value));
    EXPECT_FLOAT_EQ(value, 0.0f) << "the default comes out";
    value = 42.0f;
    // "PresetLoading" is saved nowhere.
    EXPECT_FALSE(controller->IsParamSavedInStateByName(instrument, "PresetLoading", value));
    EXPECT_FALSE(controller->IsParamSavedInPresetByName(instrument, "PresetLoading", value));
    EXPECT_FALSE(controller->IsParamOptimizeSaveByName(instrument, "Morph", value));
}

TEST_F(ControllerQueryTest, TitlesAskTheHostToRereadOnlyWhenTheyChange)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(controller, handler);
    OnMessageThread([&] {
        const uint32_t coarse = Id("Vco1_Coarse");
        controller->SetParamTitle(coarse, "");
        EXPECT_TRUE(handler.mRestarts.empty()) << "already the default title";
        controller->SetParamTitle(coarse, "Pitch");
        ASSERT_EQ(handler.mRestarts, std::vector<int32>({Vst::kParamTitlesChanged}));
        Vst::ParameterInfo info {};
        controller->getParameterInfo(static_cast<int32>(coarse), info);
        EXPECT_EQ(Text(info.title), "Pitch");
        controller->SetParamTitle(coarse, "Pitch");
        controller->SetParamTitle(kNoParamId, "X");
        controller->SetParamTitle(999999, "X");
        EXPECT_EQ(handler.mRestarts.size(), 1u);
        controller->SetParamTitle(coarse, "");
        controller->getParameterInfo(static_cast<int32>(coarse), info);
        EXPECT_EQ(Text(info.title), "VCO 1 Coarse");

        controller->SetParamUnitText(coarse, "semis");
        controller->getParameterInfo(static_cast<int32>(coarse), info);
        EXPECT_EQ(Text(info.units), "semis");
        EXPECT_EQ(controller->GetParamDescriptor(coarse).mUnit, "semis");
        EXPECT_FALSE(controller->GetParamTextForValue(coarse, 0.5f).empty());
    });
    handlerSet.Reset();
}

TEST_F(ControllerQueryTest, ExtensionPointDefaultsAndTheProcessFlagAnswersOncePerProcess)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    uint32_t target = 77;
    EXPECT_FALSE(controller->IsParamHandledByController(0));
    EXPECT_FALSE(controller->RedirectParamChange(0, target));
    EXPECT_EQ(target, 77u);
    EXPECT_FALSE(controller->HasPresetAudioPreview());
    EXPECT_TRUE(controller->IsControllerLearnable(20, 1));
    EXPECT_TRUE(controller->GetControllerFlag());
    EXPECT_NE(controller->GetContentLoader(), nullptr);
    EXPECT_FALSE(controller->IsAAXWrapper());
    EXPECT_FALSE(controller->IsBusy());
    EXPECT_EQ(controller->openAboutBox(true), kResultOk);
    EXPECT_EQ(controller->openAboutBox(false), kResultOk);

    EXPECT_FALSE(controller->TestAndClearProcessFlag());
    StereoBlock block(64);
    controller->process(block.mData);
    EXPECT_TRUE(controller->TestAndClearProcessFlag());
    EXPECT_FALSE(controller->TestAndClearProcessFlag());
    // The block reads the flag before it writes it: one after a clear still sets it again.
    controller->process(block.mData);
    EXPECT_TRUE(controller->TestAndClearProcessFlag());
}

TEST_F(ControllerQueryTest, NameFunctionsMapKnownNamesIntoTheirSlot)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    const auto slot0 = controller->GetFunParamNameToId(0);
    EXPECT_EQ(slot0("Morph"), Id("Morph"));
    EXPECT_EQ(slot0("No Such Parameter"), kNoParamId);
    // Slot 1 holds no instrument here: nothing resolves.
    EXPECT_EQ(controller->GetFunParamNameToId(1)("Morph"), kNoParamId);
    const uint32_t first = controller->TakeNextOriginId();
    EXPECT_GE(first, 12u);
    EXPECT_EQ(controller->TakeNextOriginId(), first + 1);
}

TEST_F(ControllerQueryTest, TheActionsFileBesideTheParameterXmlBuildsSlotZerosActions)
{
    WriteActions(R"(<rootnode><constants/><probe param="Morph"/><probe param="Vco1_Pw"/></rootnode>)");
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    const SlotParamActions& actions = controller->GetSlotParamActions(0);
    ASSERT_EQ(actions.mActions.size(), 2u);
    OnMessageThread([&] {
        controller->SetParamValue(kOriginController, Id("Morph"), 0.75f);
        auto* probe = static_cast<ProbeAction*>(actions.mActions[0].get());
        ASSERT_FALSE(probe->mSeen.empty());
        EXPECT_EQ(probe->mSeen.back(), std::make_pair(Id("Morph"), 0.75f));

        // Another slot with a name that has no file: its actions are gone, nothing is built.
        controller->CreateAndAddAllParamActions(2, "No Such Instrument");
        EXPECT_TRUE(controller->GetSlotParamActions(2).mActions.empty());
    });
}

TEST_F(ControllerQueryTest, AnActionsFileWithoutRootnodeFailsInitialise)
{
    WriteActions("<actions><probe param=\"Morph\"/></actions>");
    EXPECT_EQ(Open(), nullptr);
}

TEST_F(ControllerQueryTest, TheAccessibilityFlagIsWrittenAsOneCharacter)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    // By default the user's own file, made with its folder (the fixture's configuration folder).
    const std::string own = (mFolder / "home/Korvane/AccessibilityState.txt").string();
    EXPECT_EQ(controller->GetAccessibility().GetStateFile(), own);
    controller->StoreAccessibilityFlag(true);
    EXPECT_TRUE(std::filesystem::is_regular_file(own));
    const std::string path = (mFolder / "AccessibilityState.txt").string();
    std::ofstream(path) << "0 and more";
    controller->GetAccessibility().SetStateFile(path);
    auto content = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    controller->StoreAccessibilityFlag(true);
    EXPECT_TRUE(AccessibilityState::IsEnabled());
    EXPECT_EQ(content(), "1");
    controller->StoreAccessibilityFlag(false);
    EXPECT_FALSE(AccessibilityState::IsEnabled());
    EXPECT_EQ(content(), "0");

    // On a full disk the file keeps what it said (written in place, it was left empty).
    QnxTest::FullFileSystem disk(mFolder / "full", 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const std::string full = (disk.Folder() / "AccessibilityState.txt").string();
    std::ofstream(full) << "1";
    disk.Fill();
    controller->GetAccessibility().SetStateFile(full);
    controller->StoreAccessibilityFlag(false);
    std::ifstream in(full);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1");
}

TEST_F(ControllerQueryTest, SlotStateOfAnEmptySlotWritesNoFile)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    const std::string path = (mFolder / "slot2.pref.xml").string();
    controller->GetSlotPreferences(2).SetExactFilePath(path);
    OnMessageThread([&] { controller->StoreParamValuesInSlotState(2); });
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string path0 = (mFolder / "slot0.pref.xml").string();
    controller->GetSlotPreferences(0).SetExactFilePath(path0);
    OnMessageThread([&] { controller->StoreParamValuesInSlotState(0, Id("Morph")); });
    EXPECT_TRUE(std::filesystem::exists(path0));
    float stored = -1.0f;
    EXPECT_TRUE(controller->GetSlotPreferences(0).GetParamValue("Morph", stored));
}
