// The parameter mapping manager on an instrument with three macros, their name parameters and
// a plain mappable knob: the tables Init builds, the look-ups, the views and the hardware slot
// selection.

#include "mapping/MappingTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <Macros/ParamMappingMgr.h>
#include <PresetBrowser/controller/PresetBrowserController.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace ControllerTest;

namespace
{
/// A mapping view that records what the manager shows on it.
class RecordingView : public IMappingView
{
public:
    explicit RecordingView(int32_t index = -1) : mIndex(index) {}
    int32_t GetMappingIndex() const override { return mIndex; }
    bool ShowsPrefix() const override { return false; }
    void ShowMappingText(const std::string& text) override { mTexts.push_back(text); }
    void SetParamDefined(bool defined) override { mDefined = defined; }
    void SetAssociatedMacroDefined(bool defined) override { mMacroDefined = defined; }
    void SetNbDiscretizationSteps(int32_t) override {}
    void SetBipolar(bool) override {}
    void ShowMappingIndicator(bool on) override { mIndicator = on; }

    int32_t mIndex;
    std::vector<std::string> mTexts;
    bool mDefined = false;
    bool mMacroDefined = false;
    bool mIndicator = false;
};

class MappingManagerTest : public ControllerFixture
{
protected:
    /// The product's instrument with the macro parameters added, and a mapping file that
    /// declares the knob's family.
    TestController* OpenWithMacros()
    {
        MappingTest::ProductXml xml(mFolder);
        xml.InsertBefore(MappingTest::ProductXml::kItemLists, R"(<item_list name="MacroList"><item text="M1"/><item text="M2"/><item text="M3"/></item_list>
)");
        xml.InsertBefore(MappingTest::ProductXml::kVstParams, R"(
    <param name="Macro1" mappable="1" mapping_param="Macro1_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Macro2" mappable="1" mapping_param="Macro2_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Macro3" mappable="1" mapping_param="Macro3_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Knob" mappable="1" mapping_param="Knob_Target" defaultvalnorm="0"/>
)");
        xml.InsertBefore(MappingTest::ProductXml::kInternalParams, R"(
    <param name="Macro1_Mapped0" is_mapping_param="1" mappable_param="Macro1"/>
    <param name="Macro1_Mapped1" is_mapping_param="1" mappable_param="Macro1"/>
    <param name="Macro2_Mapped0" is_mapping_param="1" mappable_param="Macro2"/>
    <param name="Macro2_Mapped1" is_mapping_param="1" mappable_param="Macro2"/>
    <param name="Macro3_Mapped0" is_mapping_param="1" mappable_param="Macro3"/>
    <param name="Macro3_Mapped1" is_mapping_param="1" mappable_param="Macro3"/>
    <param name="Knob_Target" is_mapping_param="1" mappable_param="Knob"/>
    <param name="Macro1_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Macro2_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Macro3_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Macro Edited" defaultvalnorm="0"><item_list name="MacroList"/></param>
    <param name="MapAssignModeOn" defaultvalnorm="0"/>
    <param name="MapControllerTab" defaultvalnorm="0"/>
    <param name="CurrentMapAssignTargetParamId" defaultvalnorm="0"/>
    <param name="ControllerTabSelect1" defaultvalnorm="0"/>
    <param name="ControllerTabSelect2" defaultvalnorm="0"/>
    <param name="ControllerTabSelect3" defaultvalnorm="0"/>
    <param name="SplitPointMode" defaultvalnorm="0"/>
)");
        xml.Save();
        std::ofstream(mFolder / "mapping.pref.xml")
            << R"(<rootnode><param name="Knob_Target" dest_slot="current"><dest name=""/></param></rootnode>)";
        return Open();
    }

    /// Writes a mapping parameter's stored target index.
    void SetTarget(TestController* c, const std::string& mappingParam, int32_t target)
    {
        MappingTest::StoreInt(*c, Id(mappingParam), target);
    }
    void SetName(TestController* c, const std::string& nameParam, const std::string& name)
    {
        MappingTest::StoreText(*c, Id(nameParam), name);
    }
};

/// A preset browser that answers slot switches as told and records them.
class SwitchingBrowser : public Korvane::JuceKorvaneLib::PresetBrowserController
{
public:
    explicit SwitchingBrowser(bool accept) : mAccept(accept) {}
    bool AcceptSlotSwitch(int32_t from, int32_t to) override
    {
        mAsked.emplace_back(from, to);
        return mAccept;
    }
    bool mAccept;
    std::vector<std::pair<int32_t, int32_t>> mAsked;
};

/// A hand-built descriptor table: `macros` macros and `names` macro-name parameters.
uint32_t MakeInstrument(uint32_t instrumentId, int macros, int names)
{
    InstrumentParamDescArray::CreateDescriptors(instrumentId);
    ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(instrumentId);
    uint32_t id = 0;
    for (int i = 0; i < macros; ++i)
    {
        ParamDescriptor d;
        d.mName = "Macro" + std::to_string(i + 1);
        d.mMappingFlags = kMappable;
        d.mMappingParamName = d.mName + "_Mapped";
        d.mNbMapping = 4;
        table.AddDescriptor(ParameterDescriptors::Target::kVst, d, id++);
    }
    for (int i = 0; i < names; ++i)
    {
        ParamDescriptor d;
        d.mName = "Name" + std::to_string(i + 1);
        d.mMappingFlags = kIsMacroNameParam;
        table.AddDescriptor(ParameterDescriptors::Target::kVst, d, id++);
    }
    return instrumentId;
}
} // namespace

TEST_F(MappingManagerTest, TheMacroListsFollowTheDescriptorsAndCountMismatchesAreLoggedAndRepaired)
{
    struct Case
    {
        int macros;
        int names;
        std::size_t expected;
        bool result;
        std::vector<int32_t> nameIds; // in slot 1
        const char* log;
    };
    const Case cases[] = {
        {3, 3, 3, true, {1000003, 1000004, 1000005}, nullptr},
        {2, 0, 2, true, {-1, -1}, nullptr},
        {3, 2, 3, false, {1000003, 1000004, -1},
         "There is 3 macro parameters, but there is 2 parameters to give the name of these macros. These numbers "
         "should be equal."},
        {2, 3, 2, false, {1000002, 1000003}, "There is 2 macro parameters, but there is 3 parameters"},
        {3, 3, 0, false, {1000003, 1000004, 1000005},
         "The parameter Macro Edited has 0 macros, but there are actually 3 macro parameters defined in the XML.\n"
         "[LOG] ## (A macro is a param with mappable=\"1\" and nb_mapping=\"X\", X > 1)"},
    };
    uint32_t instrument = 7000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.macros) + " macros, " + std::to_string(c.names) + " names");
        MakeInstrument(++instrument, c.macros, c.names);
        ParamMappingMgr manager;
        ParamMappingConfig config;
        ParamsLogCapture log;
        EXPECT_EQ(manager.InitMacroParameters(config, 1, instrument, c.expected), c.result);
        std::vector<uint32_t> macros;
        for (int i = 0; i < c.macros; ++i)
            macros.push_back(1000000u + static_cast<uint32_t>(i));
        EXPECT_EQ(config.macroParamIds, macros);
        EXPECT_EQ(config.macroNameParamIds, c.nameIds);
        EXPECT_EQ(config.macroNames, std::vector<std::string>(static_cast<std::size_t>(c.macros)));
        if (c.log != nullptr)
            EXPECT_EQ(log.Count(c.log), 1) << log.All();
        else
            EXPECT_EQ(log.Count("macro"), 0) << log.All();
    }
}

TEST_F(MappingManagerTest, AnInstrumentWithoutMappableParametersIsAnErrorOnlyWhenItHasMappingFamilies)
{
    const uint32_t instrument = MakeInstrument(7100, 0, 0);
    MappingFamily family;
    family.name = "Knob_Target";
    struct Case
    {
        std::vector<MappingFamily> families;
        int errors;
    };
    const Case cases[] = {{{}, 0}, {{family}, 1}};
    for (const Case& k : cases)
    {
        ParamMappingMgr manager;
        ParamMappingConfig config;
        ParamsLogCapture log;
        manager.InitMappableParameters(config, 0, instrument, k.families);
        EXPECT_TRUE(config.mappableParams.empty());
        EXPECT_EQ(log.Count("| error   | InitMappableParameters : Couldn't find any mappable parameters."), k.errors)
            << log.All();
    }
}

TEST_F(MappingManagerTest, InitBuildsSlotZerosTablesFromTheInstrumentAndTheMappingFile)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const ParamMappingConfig& live = *mapping.GetSlotConfig(0);
        EXPECT_EQ(live.slot, 0);
        EXPECT_EQ(live.macroParamIds, (std::vector<uint32_t> {Id("Macro1"), Id("Macro2"), Id("Macro3")}));
        EXPECT_EQ(live.macroNameParamIds,
                  (std::vector<int32_t> {static_cast<int32_t>(Id("Macro1_Name")), static_cast<int32_t>(Id("Macro2_Name")),
                                         static_cast<int32_t>(Id("Macro3_Name"))}));
        // The file's family first, then one generated family per macro.
        std::vector<std::string> families;
        for (const MappingFamily& family : mapping.GetMappingFamilies())
            families.push_back(family.name);
        EXPECT_EQ(families,
                  (std::vector<std::string> {"Knob_Target", "Macro1_Mapped", "Macro2_Mapped", "Macro3_Mapped"}));
        EXPECT_EQ(mapping.GetMappingFamilies()[1].destSlot, -2);
        EXPECT_EQ(live.mappableParams.size(), 4u);
        EXPECT_EQ(live.mappingViews.size(), 4u);
        const MappingFamilyState& macro2 = live.familyStates.at("Macro2_Mapped");
        EXPECT_EQ(macro2.mappingParamIds, (std::vector<uint32_t> {Id("Macro2_Mapped0"), Id("Macro2_Mapped1")}));
        EXPECT_EQ(macro2.sourceIds, (std::vector<uint32_t> {Id("Macro2"), Id("Macro2")}));
        EXPECT_EQ(live.familyStates.at("Knob_Target").sourceIds, (std::vector<uint32_t> {Id("Knob")}));
        EXPECT_TRUE(mapping.Init(nullptr, 0)) << "a second Init changes nothing";
        EXPECT_EQ(mapping.GetMappingFamilies().size(), 4u);
    });
}

TEST_F(MappingManagerTest, TheLookUpsFollowTheStoredTargetsAndMacrosHaveNoSingleTarget)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const uint32_t pw = Id("Vco1_Pw");
        const uint32_t knob = Id("Knob");
        int32_t target = 0;

        // Nothing assigned: the knob's entry 0 counts as plain in slot 0 only.
        EXPECT_FALSE(mapping.GetSingleMappedParam(knob, target));
        EXPECT_EQ(target, -1);
        EXPECT_TRUE(mapping.IsMappedToPlainParam(knob));
        EXPECT_FALSE(mapping.IsMappedToMacro(knob));
        c->SetParamValue(kOriginController, Id("MapControllerTab"), 0.5f);
        EXPECT_FALSE(mapping.IsMappedToPlainParam(knob));
        c->SetParamValue(kOriginController, Id("MapControllerTab"), 0.0f);

        // The knob onto a plain parameter (its family's slot is the knob's own).
        SetTarget(c, "Knob_Target", static_cast<int32_t>(pw));
        EXPECT_TRUE(mapping.GetSingleMappedParam(knob, target));
        EXPECT_EQ(target, static_cast<int32_t>(pw));
        EXPECT_TRUE(mapping.IsMappedToPlainParam(knob));
        EXPECT_FALSE(mapping.IsMappedToMacro(knob));

        // A macro has two entries: no single target, but each entry resolves.
        SetTarget(c, "Macro1_Mapped1", static_cast<int32_t>(pw));
        EXPECT_FALSE(mapping.GetSingleMappedParam(Id("Macro1"), target));
        EXPECT_FALSE(mapping.GetMappedParam(Id("Macro1"), target, 0)) << "entry 0 is unassigned";
        EXPECT_EQ(target, -1);
        EXPECT_TRUE(mapping.GetMappedParam(Id("Macro1"), target, 1));
        EXPECT_EQ(target, static_cast<int32_t>(pw));
        target = 5;
        EXPECT_FALSE(mapping.GetMappedParam(Id("Macro1"), target, 2)) << "beyond nb_mapping";
        EXPECT_EQ(target, 5) << "nothing written";
        EXPECT_EQ(mapping.GetParamsMappedTo(pw), (std::vector<uint32_t> {Id("Macro1"), Id("Knob")}));

        // The knob onto the third macro: mapped to a macro, and it stands for macro 3.
        int32_t number = 0;
        EXPECT_TRUE(mapping.GetMacroNumber(Id("Macro2"), number));
        EXPECT_EQ(number, 2);
        SetTarget(c, "Knob_Target", static_cast<int32_t>(Id("Macro3")));
        EXPECT_TRUE(mapping.IsMappedToMacro(knob));
        EXPECT_FALSE(mapping.IsMappedToPlainParam(knob));
        EXPECT_TRUE(mapping.GetMacroIndex(knob, number));
        EXPECT_EQ(number, 3);
        EXPECT_FALSE(mapping.GetMacroNumber(pw, number));
        const auto mappings = mapping.GetMappingsOfParam(Id("Macro3"));
        ASSERT_EQ(mappings.size(), 1u);
        EXPECT_EQ(mappings[0].mSourceId, knob);

        // Ids beyond the three slots are logged and answer nothing.
        ParamsLogCapture log;
        EXPECT_TRUE(mapping.GetParamsMappedTo(3000005u).empty());
        EXPECT_EQ(log.Count("out of range slot id"), 1);
    });
}

TEST_F(MappingManagerTest, TheEntriesOfASourceAndOfATargetCarryTheirMappingParameterAndRoles)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const uint32_t pw = Id("Vco1_Pw");
        SetTarget(c, "Macro1_Mapped1", static_cast<int32_t>(pw));
        SetTarget(c, "Knob_Target", static_cast<int32_t>(pw));

        // Entry 1 of the macro: its own mapping parameter, and the fixture's family has no role
        // parameters.
        int32_t mappingParam = 0;
        MappingEntry entry;
        entry.minValueParamId = 77;
        MappingEntryLocation location;
        ASSERT_TRUE(mapping.GetMappingEntry(Id("Macro1"), 1, mappingParam, entry, location));
        EXPECT_EQ(mappingParam, static_cast<int32_t>(Id("Macro1_Mapped1")));
        EXPECT_EQ(entry.sourceId, static_cast<int32_t>(Id("Macro1")));
        EXPECT_EQ(entry.amountParamId, -1);
        EXPECT_EQ(entry.minValueParamId, -1);
        ASSERT_NE(location.state, nullptr);
        EXPECT_EQ(location.state->mappingParamIds[location.position], Id("Macro1_Mapped1"));
        EXPECT_FALSE(mapping.GetMappingEntry(Id("Macro1"), 2, mappingParam, entry, location)) << "beyond nb_mapping";
        EXPECT_FALSE(mapping.GetMappingEntry(pw, 0, mappingParam, entry, location)) << "not a source";

        // Both sources act on the target, each once, with neutral roles and envelopes.
        MappingEntryList entries;
        mapping.GetMappingsOfParam(static_cast<int32_t>(pw), entries);
        std::vector<int32_t> sources;
        for (const MappingEntry& e : entries)
        {
            sources.push_back(e.sourceId);
            EXPECT_EQ(e.amountParamId, -1);
            EXPECT_EQ(e.baseValueParamId, -1);
            EXPECT_EQ(e.sourceValueOverride, -1.0f);
            EXPECT_EQ(e.envelope.stepsParamId, -1);
        }
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(sources, (std::vector<int32_t> {static_cast<int32_t>(Id("Macro1")), static_cast<int32_t>(Id("Knob"))}));

        // Without a hardware page no macro is reached through it.
        EXPECT_EQ(mapping.GetHardwareMappedParam(0), -1);
        EXPECT_EQ(mapping.GetHardwareMappedParam(7), -1);
    });
}

TEST_F(MappingManagerTest, MacroNamesWaitWhileTheEditorReloadsAndAreSentAgainAfterwards)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        RecordingView view;
        ASSERT_TRUE(mapping.RecordParamSelector("Macro1", &view));
        SetName(c, "Macro1_Name", "Bright");
        EXPECT_EQ(mapping.GetSlotConfig(0)->macroNames[0], "Bright");
        ASSERT_FALSE(view.mTexts.empty());
        EXPECT_EQ(view.mTexts.back(), "Bright") << "a macro's view shows the macro's name";

        mapping.SetGuiReloading(true);
        view.mTexts.clear();
        SetName(c, "Macro1_Name", "Dark");
        EXPECT_EQ(mapping.GetSlotConfig(0)->macroNames[0], "Bright") << "the stored name stays while reloading";
        EXPECT_EQ(std::count(view.mTexts.begin(), view.mTexts.end(), "Dark"), 0);

        mapping.SetGuiReloading(false);
        EXPECT_EQ(mapping.GetSlotConfig(0)->macroNames[0], "Dark");
        ASSERT_FALSE(view.mTexts.empty());
        EXPECT_EQ(view.mTexts.back(), "Dark");

        // A new build of the slot's tables keeps the registered views and the names.
        mapping.InitializeSlot(0);
        EXPECT_EQ(mapping.GetSlotConfig(0)->mappingViews.at(Id("Macro1")), std::vector<IMappingView*> {&view});
        EXPECT_TRUE(mapping.GetPendingSlotConfig(0).mappingViews.empty());
        EXPECT_EQ(mapping.GetSlotConfig(0)->macroNames[0], "Dark");
        EXPECT_EQ(mapping.GetSlotConfig(0)->familyStates.at("Macro1_Mapped").sourceIds,
                  (std::vector<uint32_t> {Id("Macro1"), Id("Macro1")}));

        EXPECT_TRUE(mapping.ForgetParamSelector("Macro1", &view));
        EXPECT_TRUE(mapping.GetSlotConfig(0)->mappingViews.at(Id("Macro1")).empty());
    });
}

TEST_F(MappingManagerTest, AHardwareSlotRequestMovesTheControllerTabOnlyWhenTheBrowserAgrees)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const uint32_t tab = Id("MapControllerTab");
        ParamsLogCapture log;
        mapping.SelectSlotFromHwEvent(0, 1, [](int32_t, int32_t) { return false; });
        EXPECT_EQ(c->GetParamFloatValue(tab), 0.0f);
        EXPECT_EQ(mapping.GetCurrentTab(), 0);
        EXPECT_FALSE(log.Contains("Process hw event to select slot"));

        mapping.SelectSlotFromHwEvent(0, 1, [](int32_t from, int32_t to) { return from == 0 && to == 1; });
        EXPECT_EQ(c->GetParamFloatValue(tab), 0.5f);
        EXPECT_EQ(mapping.GetCurrentTab(), 1);
        EXPECT_EQ(log.Count("Process hw event to select slot - idx = 1"), 1);
    });
}

TEST_F(MappingManagerTest, SlotButtonsSelectTheirSlotOnReleaseUnlessBothPartButtonsWereHeld)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto owned = std::make_unique<SwitchingBrowser>(true);
        SwitchingBrowser* browser = owned.get();
        c->GetPresetManager()->SetPresetBrowserController(std::move(owned));
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const uint32_t tab = Id("MapControllerTab");
        auto button = [&](int slot, float value) { c->SetParamValue(kOriginController, Id("ControllerTabSelect1") + slot, value); };

        // Both part buttons held together, then released: no slot is selected.
        button(1, 1.0f);
        EXPECT_EQ(c->GetParamFloatValue(Id("SplitPointMode")), 1.0f);
        button(2, 1.0f);
        button(1, 0.0f);
        button(2, 0.0f);
        EXPECT_TRUE(browser->mAsked.empty());
        EXPECT_EQ(c->GetParamFloatValue(Id("SplitPointMode")), 0.0f);
        EXPECT_EQ(c->GetParamFloatValue(tab), 0.0f);

        // One button pressed and released selects its slot through the browser.
        button(2, 1.0f);
        button(2, 0.0f);
        ASSERT_EQ(browser->mAsked.size(), 1u);
        EXPECT_EQ(browser->mAsked[0], std::make_pair(0, 2));
        EXPECT_EQ(c->GetParamFloatValue(tab), 1.0f);
        EXPECT_EQ(mapping.GetCurrentSlot(), 2u) << "the tab's change makes slot 2 current";

        // A release without a press, and any button during the assign mode, select nothing.
        button(1, 0.0f);
        mapping.SetMappingInProgress(true);
        ParamsLogCapture log;
        button(1, 1.0f);
        button(1, 0.0f);
        EXPECT_EQ(browser->mAsked.size(), 1u);
        EXPECT_EQ(log.Count("Cannot process hw event to select slot : mapping in progress"), 2);
    });
}

TEST_F(MappingManagerTest, TheAssignModeTurnsMidiLearnOffAndShowsTheIndicatorsOfMappedSources)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        RecordingView view(0);
        ASSERT_TRUE(mapping.RecordParamSelector("Macro2", &view));
        const uint32_t midiAssign = c->GetReservedParamId(0, "MIDI Assign").value();
        c->SetParamValue(kOriginController, midiAssign, 1.0f);

        mapping.SetMappingInProgress(true);
        EXPECT_TRUE(mapping.IsMappingInProgress());
        EXPECT_EQ(c->GetParamFloatValue(midiAssign), 0.0f);
        EXPECT_EQ(mapping.GetAssignSourceId(), -1);
        EXPECT_TRUE(view.mIndicator);

        // MIDI learn turned on again ends the assign mode.
        c->SetParamValue(kOriginController, midiAssign, 1.0f);
        EXPECT_FALSE(mapping.IsMappingInProgress());
        EXPECT_EQ(c->GetParamFloatValue(Id("MapAssignModeOn")), 0.0f);
        EXPECT_FALSE(view.mIndicator);
        mapping.ForgetParamSelector("Macro2", &view);
    });
}

TEST_F(MappingManagerTest, AssigningByNameMapsTheEntryAsOneUndoStepAndKeepsATargetOnOneMacroEntry)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const auto pw = static_cast<int32_t>(Id("Vco1_Pw"));
        RecordingView view;
        ASSERT_TRUE(mapping.RecordParamSelector("Knob", &view));
        int32_t target = -1;

        EXPECT_TRUE(mapping.AssignParamByName("Knob", "Vco1_Pw", 0, 0));
        EXPECT_TRUE(mapping.GetSingleMappedParam(Id("Knob"), target));
        EXPECT_EQ(target, pw);
        ASSERT_FALSE(view.mTexts.empty());
        EXPECT_EQ(view.mTexts.back(), "VCO 1 Pulse Width");
        EXPECT_TRUE(view.mDefined);
        EXPECT_EQ(mapping.GetMappingDisplayText(static_cast<int32_t>(Id("Knob")), false), "VCO 1 Pulse Width");

        c->GetUndoSystem()->Undo();
        EXPECT_FALSE(mapping.GetSingleMappedParam(Id("Knob"), target));
        EXPECT_EQ(view.mTexts.back(), "");
        c->GetUndoSystem()->Redo();
        EXPECT_TRUE(mapping.GetSingleMappedParam(Id("Knob"), target));

        EXPECT_FALSE(mapping.AssignParamByName("Knob", "-", 0, 0)) << "no parameter is called \"-\"";
        EXPECT_FALSE(mapping.GetSingleMappedParam(Id("Knob"), target));

        // A target taken by the second macro leaves the first one's entry.
        EXPECT_TRUE(mapping.AssignParamByName("Macro1", "Vco1_Pw", 0, 0));
        EXPECT_TRUE(mapping.GetMappedParam(Id("Macro1"), target, 0));
        EXPECT_TRUE(mapping.AssignParamByName("Macro2", "Vco1_Pw", 1, 0));
        EXPECT_FALSE(mapping.GetMappedParam(Id("Macro1"), target, 0));
        EXPECT_TRUE(mapping.GetMappedParam(Id("Macro2"), target, 1));
        EXPECT_EQ(target, pw);
        mapping.ForgetParamSelector("Knob", &view);
    });
}
