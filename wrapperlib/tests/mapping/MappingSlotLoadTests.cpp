// Slot loading of the mapping manager on an instrument with two macros, a plain, a hardware and
// a named-family source: the targets a load stores and listens to, the defaults of the mapping
// pages and their condition entries, the default macros, the repairs of old presets, what a
// preset brings for a slot, and the slot update after a preset load.

#include "mapping/MappingTestSupport.h"

#include <Macros/ParamMappingMgr.h>
#include <testing/LogCapture.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::PresetData;
using Korvane::JuceKorvaneLib::PresetDataId;

namespace
{
constexpr uint32_t kOwnInstrument = 48;

/// A mapping view that keeps the last text and decorations it was given.
class TextView : public IMappingView
{
public:
    int32_t GetMappingIndex() const override { return 0; }
    bool ShowsPrefix() const override { return false; }
    void ShowMappingText(const std::string& text) override { mTexts.push_back(text); }
    void SetParamDefined(bool) override {}
    void SetAssociatedMacroDefined(bool) override {}
    void SetNbDiscretizationSteps(int32_t) override {}
    void SetBipolar(bool) override {}
    void ShowMappingIndicator(bool) override {}
    std::vector<std::string> mTexts;
};

/// The manager with its families and default macros reachable, and, when asked, slot loads
/// and macro generations recorded instead of run.
class SlotMgr : public ParamMappingMgr
{
public:
    explicit SlotMgr(BaseController* controller) : ParamMappingMgr(controller) {}

    MappingFamily& Family(const std::string& name)
    {
        const auto found = std::find_if(mMappingFamilies.begin(), mMappingFamilies.end(),
                                        [&](const MappingFamily& family) { return family.name == name; });
        EXPECT_NE(found, mMappingFamilies.end()) << name;
        return *found;
    }
    std::vector<DefaultMappingEntry>& Defaults(uint32_t instrument) { return mDefaultMappings.at(instrument); }

    struct Load
    {
        int32_t origin;
        bool withMappings;
        bool withMacros;
        uint32_t slot;
        bool operator==(const Load& o) const
        {
            return origin == o.origin && withMappings == o.withMappings && withMacros == o.withMacros && slot == o.slot;
        }
    };
    void LoadCurrentSlot(int32_t origin, bool withMappings, bool withMacros, uint32_t slot,
                         std::optional<uint64_t> familyFilter = std::nullopt) override
    {
        mLoads.push_back({origin, withMappings, withMacros, slot});
        if (!mRecordOnly)
            ParamMappingMgr::LoadCurrentSlot(origin, withMappings, withMacros, slot, familyFilter);
    }
    bool GenerateMacros(int32_t changedSlot, uint64_t, bool) override
    {
        mGenerated.push_back(changedSlot);
        return true;
    }
    bool AreSlotUpdatesRunning() const { return mUpdatingSlot || mInUpdateCurrentSlot; }
    /// Records the targets whose values are applied; with `mHoldTargetValues` nothing is applied.
    void SetTargetValue(int32_t origin, int32_t targetId, const ParamValue& value) override
    {
        mAppliedTargets.push_back(targetId);
        if (!mHoldTargetValues)
            ParamMappingMgr::SetTargetValue(origin, targetId, value);
    }
    bool mHoldTargetValues = false;
    std::vector<int32_t> mAppliedTargets;

    bool mRecordOnly = false;
    std::vector<Load> mLoads;
    std::vector<int32_t> mGenerated;
};

std::ostream& operator<<(std::ostream& out, const SlotMgr::Load& load)
{
    return out << "{" << load.origin << ", " << load.withMappings << ", " << load.withMacros << ", " << load.slot << "}";
}

/// A mapping definition naming `target`, with condition entries.
MappedParamDef Definition(const std::string& target, std::vector<SMappingCondition> conditions = {})
{
    MappedParamDef definition;
    definition.name = target;
    definition.conditions = std::move(conditions);
    return definition;
}

/// A condition entry on `ifParam` giving `target`; the caller sets the comparison.
SMappingCondition When(const std::string& ifParam, const std::string& target)
{
    SMappingCondition condition;
    condition.ifParam = ifParam;
    condition.param = target;
    return condition;
}

class SlotLoadTest : public ControllerFixture
{
protected:
    /// The product's instrument with the mapping sources, their mapping parameters and the
    /// parameters the conditions test; a mapping file declaring the three named families.
    /// `withRoles`: the entries of the first macro have amount, base, total, range and a
    /// two-point envelope.
    TestController* OpenWithSources(bool withRoles = false)
    {
        MappingTest::ProductXml xml(mFolder);
        xml.InsertBefore(MappingTest::ProductXml::kItemLists, R"(<item_list name="MacroList"><item text="M1"/><item text="M2"/></item_list>
<item_list name="ModeList"><item text="A"/><item text="B"/><item text="C"/></item_list>
<item_list name="TwoPoints"><item text="P1"/><item text="P2"/></item_list>
)");
        std::string roles;
        for (int k = 0; withRoles && k < 2; ++k)
        {
            const std::string n = std::to_string(k);
            const std::string tail = "\" mappable_param=\"Macro1\" mapping_index=\"" + n + "\"";
            for (const char* role : {"amount", "basevalue", "totalvalue", "minvalue", "maxvalue"})
                roles += "    <param name=\"M1_" + std::string(role) + n + "\" is_mapping_" + role + "_param=\"1" + tail
                         + " defaultvalnorm=\"1\"/>\n";
            roles += "    <param name=\"M1_Steps" + n + "\" is_mapping_amount_env_param=\"1" + tail
                     + " defaultvalnorm=\"1\"><item_list name=\"TwoPoints\"/></param>\n";
            for (const char* point : {"X0", "X1", "Y0", "Y1"})
                roles += "    <param name=\"M1_" + std::string(point) + "_" + n + "\" is_mapping_amount_env_param=\"1"
                         + tail + " defaultvalnorm=\"0\"/>\n";
        }
        xml.InsertBefore(MappingTest::ProductXml::kVstParams, R"(
    <param name="Macro1" mappable="1" mapping_param="Macro1_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Macro2" mappable="1" mapping_param="Macro2_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Plain" mappable="1" mapping_param="__Mapped__" defaultvalnorm="0"/>
    <param name="Hw" mappable="1" mapping_param="__HW_Mapped__" defaultvalnorm="0"/>
    <param name="Knob" mappable="1" mapping_param="Knob_Target" defaultvalnorm="0"/>
    <param name="Mode" default_item="0"><item_list name="ModeList"/></param>
    <param name="Level" defaultvalnorm="0"/>
)");
        xml.InsertBefore(MappingTest::ProductXml::kInternalParams, R"(
    <param name="Macro1_Mapped0" is_mapping_param="1" mappable_param="Macro1"/>
    <param name="Macro1_Mapped1" is_mapping_param="1" mappable_param="Macro1"/>
    <param name="Macro2_Mapped0" is_mapping_param="1" mappable_param="Macro2"/>
    <param name="Macro2_Mapped1" is_mapping_param="1" mappable_param="Macro2"/>
    <param name="__Mapped__" is_mapping_param="1" mappable_param="Plain"/>
    <param name="__HW_Mapped__" is_mapping_param="1" mappable_param="Hw"/>
    <param name="Knob_Target" is_mapping_param="1" mappable_param="Knob"/>
    <param name="Macro1_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Macro2_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Sample" datasize="16"/>
    <param name="Macro Edited" defaultvalnorm="0"><item_list name="MacroList"/></param>
    <param name="MapAssignModeOn" defaultvalnorm="0"/>
    <param name="MapControllerTab" defaultvalnorm="0"/>
    <param name="CurrentMapAssignTargetParamId" defaultvalnorm="0"/>
    <param name="SplitPointMode" defaultvalnorm="0"/>
)" + roles);
        xml.Save();
        std::ofstream(mFolder / "mapping.pref.xml") << R"(<rootnode>
<param name="Knob_Target" dest_slot="current"><dest name=""/></param>
<param name="__Mapped__" dest_slot="current"><dest name=""/></param>
<param name="__HW_Mapped__" dest_slot="current"><dest name=""/></param>
</rootnode>)";
        TestController* c = Open([this](TestController& controller) {
            auto owned = std::make_unique<SlotMgr>(&controller);
            mMgr = owned.get();
            controller.SetParamMappingMgr(std::move(owned));
        });
        return c;
    }

    int32_t Stored(TestController* c, const std::string& mappingParam)
    {
        return MappingTest::StoredInt(*c, Id(mappingParam));
    }
    void Store(TestController* c, const std::string& mappingParam, int32_t target)
    {
        MappingTest::StoreInt(*c, Id(mappingParam), target);
    }
    void SetText(TestController* c, const std::string& param, const std::string& text)
    {
        MappingTest::StoreText(*c, Id(param), text);
    }
    std::string Text(TestController* c, const std::string& param) { return MappingTest::StoredText(*c, Id(param)); }
    const MappingFamilyState& State(const std::string& family) { return mMgr->GetSlotConfig(0)->familyStates.at(family); }
    bool Listened(uint32_t id) { return mMgr->GetSlotConfig(0)->listenedIds.count(id) != 0; }
    PresetData& Preset(TestController* c) { return c->GetPresetManager()->GetCurrentPreset(); }

    SlotMgr* mMgr = nullptr;
};
} // namespace

TEST_F(SlotLoadTest, TheFirstConditionEntryThatHoldsGivesTheTargetAndItsEnvelope)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        c->SetParamValue(kOriginController, Id("Mode"), 0.5f); // item B, step 1
        c->SetParamValue(kOriginController, Id("Level"), 0.25f);
        SetText(c, "Sample", "Pad");

        auto step = [](float discrete) {
            SMappingCondition condition = When("Mode", "T");
            condition.discreteValue = discrete;
            return condition;
        };
        auto level = [](float SMappingCondition::*field, float threshold) {
            SMappingCondition condition = When("Level", "T");
            condition.*field = threshold;
            return condition;
        };
        auto notStep = [](float discrete) {
            SMappingCondition condition = When("Mode", "T");
            condition.notDiscreteValue = discrete;
            return condition;
        };
        auto sample = [](const std::string& param) {
            SMappingCondition condition = When(param, "T");
            condition.sampleActive = true;
            return condition;
        };
        auto withClause = [](SMappingCondition condition, const std::string& param, float SMappingCondition::*field,
                             float threshold) {
            condition.andIf = param;
            condition.*field = threshold;
            return condition;
        };
        auto orElse = [](SMappingCondition condition) {
            condition.elseParam = "E";
            return condition;
        };
        SMappingCondition stepAndValue = step(1.0f);
        stepAndValue.value = 0.9f; // never read: the step is the first comparison set

        struct Case
        {
            const char* what;
            std::vector<SMappingCondition> conditions;
            const char* target;
        };
        const Case cases[] = {
            {"no entries", {}, "D"},
            {"unconditional", {When("1", "T")}, "T"},
            {"step equal", {step(1.0f)}, "T"},
            {"step differs", {step(2.0f)}, "D"},
            {"step not equal", {notStep(2.0f)}, "T"},
            {"value equal", {level(&SMappingCondition::value, 0.25f)}, "T"},
            {"at least, boundary", {level(&SMappingCondition::greaterThan, 0.25f)}, "T"},
            {"at least, above", {level(&SMappingCondition::greaterThan, 0.3f)}, "D"},
            {"at most, boundary", {level(&SMappingCondition::lessThan, 0.25f)}, "T"},
            {"text present", {sample("Sample")}, "T"},
            {"text test on a float", {sample("Level")}, "D"},
            {"first set comparison only", {stepAndValue}, "T"},
            {"clause fails", {withClause(step(1.0f), "Level", &SMappingCondition::andGreaterThan, 0.5f)}, "D"},
            {"clause holds", {withClause(step(1.0f), "Level", &SMappingCondition::andNotValue, 0.5f)}, "T"},
            {"second entry", {step(0.0f), level(&SMappingCondition::lessThan, 0.5f)}, "T"},
            {"else of the first failing entry", {orElse(step(0.0f)), When("1", "X")}, "E"},
            {"unknown parameter ends the search", {When("Nope", "X"), When("1", "T")}, "D"},
            {"unknown clause parameter is left out",
             {withClause(step(1.0f), "Nope", &SMappingCondition::andValue, 0.0f)}, "T"},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            QnxTest::LogCapture log({"parameters"});
            const auto choice = mMgr->ResolveDefaultMapping(Definition("D", k.conditions), kOwnInstrument, 0);
            EXPECT_EQ(choice.targetName, k.target);
            EXPECT_EQ(log.Count("ParamMappingMgr: Can't find parameter 'Nope' in slot 0"),
                      std::string(k.what).find("unknown") != std::string::npos ? 1 : 0);
        }

        // The chosen entry brings its own formulas and points.
        SMappingCondition shaped = When("1", "T");
        shaped.envelope.min = "_CUR_-0.2";
        shaped.envelope.yMid = "0.7";
        shaped.envelope.steps = {"0", "1"};
        MappedParamDef definition = Definition("D", {shaped});
        definition.envelope.max = "0.9";
        const auto choice = mMgr->ResolveDefaultMapping(definition, kOwnInstrument, 0);
        EXPECT_EQ(choice.minFormula, "_CUR_-0.2");
        EXPECT_EQ(choice.maxFormula, "");
        EXPECT_EQ(choice.middleYFormula, "0.7");
        EXPECT_EQ(choice.pointTexts, (std::vector<std::string> {"0", "1"}));
    });
}

TEST_F(SlotLoadTest, ThePresetDecidesWhetherASlotTakesItsDefaultMappingsAndMacros)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    const int32_t five = 5;
    const int32_t none = -1;
    const std::string target(reinterpret_cast<const char*>(&five), sizeof(five));
    const std::string unset(reinterpret_cast<const char*>(&none), sizeof(none));
    struct Case
    {
        const char* what;
        std::function<void(PresetData&)> prepare;
        int32_t requested;
        uint32_t slot;
        bool mappings, macros, hasMacros;
    };
    const Case cases[] = {
        {"a plain single", [](PresetData&) {}, 0, 0, true, true, false},
        {"a single with a macro turned up", [](PresetData& p) { p.mValues["__Macro2"] = 0.5f; }, 0, 0, true, false, true},
        {"a single with a macro target", [&](PresetData& p) { p.mTextValues["Macro3_Mapped7"] = target; }, 0, 0, true,
         false, true},
        {"unset macro targets", [&](PresetData& p) { p.mTextValues["Macro1_Mapped1"] = unset; }, 0, 0, true, true, false},
        {"a part with its own hardware mappings",
         [&](PresetData& p) {
             p.mId.mMode = 1;
             p.mTextValues["_Slot1___HW_Mapped__3"] = target;
         },
         1, 1, false, true, false},
        {"a factory part takes the hardware defaults",
         [&](PresetData& p) {
             p.mId.mMode = 1;
             p.mId.mIsFactory = true;
             p.mTextValues["_Slot1___HW_Mapped__3"] = target;
         },
         1, 1, true, true, false},
        {"a playlist preset whose mapping was initialised keeps it",
         [&](PresetData& p) {
             p.mId.mMode = 1;
             p.mId.mPlaylistPreset = 3;
             p.mId.mPlaylistMappingInitialized = true;
             p.mTextValues["_Slot2_Macro1_Mapped1"] = target;
         },
         2, 2, false, false, true},
        {"the other part of a multi is left alone", [](PresetData& p) { p.mId.mMode = 1; }, 2, 1, false, false, false},
        {"the main slot of an unfilled multi is left alone", [](PresetData& p) { p.mId.mMode = 1; }, 1, 0, false, false,
         false},
        {"the main slot of a filled multi",
         [](PresetData& p) {
             p.mId.mMode = 1;
             p.mId.mInstrumentPart1 = 5;
             p.mId.mInstrumentPart2 = 6;
         },
         1, 0, true, true, false},
        {"a single part with hardware mappings keeps its macros too",
         [&](PresetData& p) { p.mTextValues["_Slot1___HW_Mapped__0"] = target; }, 1, 1, false, false, false},
        {"... unless it carries the version it was first saved with", [&](PresetData& p) {
             p.mTextValues["_Slot1___HW_Mapped__0"] = target;
             p.mId.mTSVersionFirst = "5.0.0";
         },
         1, 1, false, true, false},
    };
    OnMessageThread([&] {
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            PresetData preset;
            k.prepare(preset);
            bool mappings = !k.mappings;
            bool macros = !k.macros;
            bool hasMacros = false;
            mMgr->GetSlotReloadNeeds(preset, k.requested, k.slot, mappings, macros, hasMacros);
            EXPECT_EQ(mappings, k.mappings);
            EXPECT_EQ(macros, k.macros);
            EXPECT_EQ(hasMacros, k.hasMacros);
            hasMacros = true;
            mMgr->GetSlotReloadNeeds(PresetData(), 0, 0, mappings, macros, hasMacros);
            EXPECT_TRUE(hasMacros) << "the flag gathers over the slots of one update";
        }
    });
}

TEST_F(SlotLoadTest, TheSlotUpdateReloadsTheSlotsOfTheLoadedLayoutAndMakesOneCurrent)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        using Load = SlotMgr::Load;
        mMgr->mRecordOnly = true;
        struct Case
        {
            const char* what;
            int32_t instrument, mode, part1, part2;
            std::vector<int32_t> children;
            uint32_t requested;
            std::vector<uint32_t> slots; // loaded with origin 4, in order (slot 0 again after a generation)
            uint32_t current;
            bool regenerated;
        };
        const Case cases[] = {
            {"a preset of our own instrument", 48, 0, 0, 0, {}, 1, {0}, 0, true},
            {"a two-part multi", 60, 1, 5, 7, {5, 7}, 0, {1, 2, 0}, 0, false},
            {"part 2 loaded empty", 60, 1, 5, 0, {5, 0}, 2, {1}, 1, false},
            {"part 1 loaded empty", 1, 1, 0, 7, {0, 7}, 1, {2}, 2, false},
            {"part 1 of a filled multi changed", 60, 1, 5, 7, {5, 7}, 1, {1, 2, 0, 0}, 0, true},
            {"a player single without part 1", 60, 0, 0, 7, {}, 0, {2}, 2, false},
            {"a player single", 1, 0, 3, 0, {}, 0, {1}, 1, false},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            PresetData& preset = Preset(c);
            preset = PresetData();
            preset.mId.mInstrumentId = k.instrument;
            preset.mId.mMode = k.mode;
            preset.mId.mInstrumentPart1 = k.part1;
            preset.mId.mInstrumentPart2 = k.part2;
            for (int32_t child : k.children)
            {
                preset.mChildren.emplace_back();
                preset.mChildren.back().mInstrumentId = child;
            }
            mMgr->mLoads.clear();
            mMgr->mGenerated.clear();
            int completions = 0;
            mMgr->UpdateCurrentSlot(k.requested, [&] { ++completions; });

            std::vector<uint32_t> loaded;
            for (const Load& load : mMgr->mLoads)
            {
                loaded.push_back(load.slot);
                EXPECT_EQ(load.origin, kOriginSilentInternal);
            }
            EXPECT_EQ(loaded, k.slots);
            const bool again = k.regenerated && k.slots.size() > 1;
            if (again)
            {
                EXPECT_EQ(mMgr->mLoads.back(), (Load {kOriginSilentInternal, false, false, 0}))
                    << "slot 0 again, as it is, once the macros are generated";
            }
            EXPECT_EQ(completions, static_cast<int>(k.slots.size() - (again ? 1 : 0)));
            EXPECT_EQ(mMgr->mGenerated, k.regenerated ? std::vector<int32_t> {static_cast<int32_t>(k.requested)}
                                                       : std::vector<int32_t> {});
            EXPECT_EQ(mMgr->GetCurrentSlot(), k.current);
            EXPECT_EQ(mMgr->GetMappingSlot(), k.current);
            EXPECT_NEAR(c->GetParamFloatValue(Id("MapControllerTab")) * 3.0f, static_cast<float>(k.current), 1e-5f);
            EXPECT_FALSE(mMgr->AreSlotUpdatesRunning());
        }

        // Without a preset browser the update still ends (it runs inside parameter changes).
        {
            QnxTest::LogCapture log({"preset"});
            mMgr->UpdateCurrentSlot(0, {});
            EXPECT_EQ(log.Count("The preset Browser Controller hasn't been created yet"), 1);
            EXPECT_FALSE(mMgr->AreSlotUpdatesRunning());
        }

        // Macros in the preset mark them dirty, for the next save.
        Preset(c) = PresetData();
        Preset(c).mValues["__Macro1"] = 1.0f;
        mMgr->UpdateCurrentSlot(0, {});
        EXPECT_TRUE(mMgr->AreMacrosDirty());
        EXPECT_EQ(mMgr->mLoads.back(), (Load {kOriginSilentInternal, true, false, 0}));

        // Suspended, or not yet enabled, an update changes nothing.
        mMgr->mLoads.clear();
        mMgr->SetSlotUpdatesSuspended(true);
        mMgr->UpdateCurrentSlot(0, {});
        mMgr->SetSlotUpdatesSuspended(false);
        mMgr->SetSlotUpdatesEnabled(false);
        mMgr->UpdateCurrentSlot(0, {});
        mMgr->SetSlotUpdatesEnabled(true);
        EXPECT_TRUE(mMgr->mLoads.empty());

        // The controller tab selects a slot and loads it as it is; a silent change does not.
        c->SetParamValue(kOriginController, Id("MapControllerTab"), 0.5f);
        c->SetParamValue(kOriginSilentInternal, Id("MapControllerTab"), 1.0f);
        EXPECT_EQ(mMgr->mLoads, (std::vector<Load> {{kOriginController, false, false, 1}}));
        EXPECT_EQ(mMgr->GetCurrentSlot(), 1u);
    });
}

TEST_F(SlotLoadTest, StoredTargetsAreResolvedThroughTheirFamilysSlotAndListenedTo)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const auto pw = static_cast<int32_t>(Id("Vco1_Pw"));
        struct Case
        {
            int32_t destSlot;
            int32_t stored;
            int32_t target; // -1: cleared
            const char* log; // empty: nothing logged
        };
        const Case cases[] = {
            {-1, pw, pw, ""},
            {-2, pw, pw, ""},
            {0, pw, pw, ""},
            {1, 5, -1, "Mapped Param Id not found 1000005"},
            {-2, 3000007, -1, "Incorrect mapped id 3000007 on slot 0 mapping_family Knob_Target idx 0"},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::to_string(k.destSlot) + " " + std::to_string(k.stored));
            mMgr->Family("Knob_Target").destSlot = k.destSlot;
            Store(c, "Knob_Target", k.stored);
            QnxTest::LogCapture log({"common"});
            mMgr->LoadCurrentSlot(kOriginController, false, false, 0);
            EXPECT_EQ(State("Knob_Target").targetIds, std::vector<int32_t> {k.target});
            EXPECT_EQ(Stored(c, "Knob_Target"), k.target == -1 ? -1 : k.stored);
            EXPECT_TRUE(k.target == -1 || Listened(static_cast<uint32_t>(k.target)));
            const bool logged = *k.log != '\0';
            EXPECT_EQ(log.Count(logged ? k.log : "Mapped Param Id not found"), logged ? 1 : 0);
        }
    });
}

TEST_F(SlotLoadTest, PlainEntriesTakeTheDefaultOfTheirPageWhenMappingsAreLoaded)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const auto pw1 = static_cast<int32_t>(Id("Vco1_Pw"));
        const auto pw2 = static_cast<int32_t>(Id("Vco2_Pw"));
        MappingFamily& plain = mMgr->Family("__Mapped__");
        SMappingCondition onB = When("Mode", "Vco2_Pw");
        onB.discreteValue = 1.0f;
        plain.pages = {{Definition("Vco1_Pw", {onB})}};
        TextView view;
        ASSERT_TRUE(mMgr->RecordParamSelector("Plain", &view));

        // The page's definition, through its condition entry.
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), pw1);
        c->SetParamValue(kOriginController, Id("Mode"), 0.5f);
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), pw2);
        EXPECT_TRUE(Listened(static_cast<uint32_t>(pw1)) && Listened(static_cast<uint32_t>(pw2)));
        int32_t target = -1;
        EXPECT_TRUE(mMgr->GetSingleMappedParam(Id("Plain"), target));
        EXPECT_EQ(target, pw2);

        // Without loading mappings the stored target stays, and a target the page does not
        // offer becomes a choice of its own.
        Store(c, "__Mapped__", static_cast<int32_t>(Id("Vco2_Sub")));
        mMgr->LoadCurrentSlot(kOriginController, false, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), static_cast<int32_t>(Id("Vco2_Sub")));
        EXPECT_EQ(State("__Mapped__").unresolvedNames, std::set<std::string> {"Vco2_Sub"});

        // An empty default clears the entry; a family without defaults shows "-" and keeps it.
        plain.pages = {{Definition("")}};
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), -1);
        Store(c, "__Mapped__", pw1);
        plain.defaultMapping = false;
        view.mTexts.clear();
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), pw1);
        EXPECT_EQ(view.mTexts, (std::vector<std::string> {"", "-"}));

        // Pages by slot and by instrument follow the processed slot and its instrument.
        plain.defaultMapping = true;
        plain.kind = 2;
        plain.pages = {{Definition("Vco2_Sub")}, {Definition("Vco1_Pw")}};
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), static_cast<int32_t>(Id("Vco2_Sub")));
        plain.kind = 1;
        plain.pages.assign(kOwnInstrument + 1, {Definition("Vco1_Pw")});
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(Stored(c, "__Mapped__"), pw1);
        plain.pages.resize(kOwnInstrument);
        QnxTest::LogCapture log({"parameters"});
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(log.Count("No mapping for param __Mapped__ in instrument "), 1);
        EXPECT_EQ(Stored(c, "__Mapped__"), pw1) << "a family without a page is left as it is";

        // A family of an unknown kind is logged and left out; the others still load.
        plain.kind = 7;
        mMgr->Family("__HW_Mapped__").pages = {{Definition("Vco2_Pw")}};
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(log.Count("unknown param mapping type7"), 2) << "the page look-up, then the family";
        EXPECT_EQ(Stored(c, "__Mapped__"), pw1);
        EXPECT_EQ(Stored(c, "__HW_Mapped__"), pw2);
        mMgr->ForgetParamSelector("Plain", &view);
    });
}

TEST_F(SlotLoadTest, HardwareEntriesFollowTheSelectedMidiControllerAndEchoTheirTarget)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const auto pw1 = static_cast<int32_t>(Id("Vco1_Pw"));
        const auto pw2 = static_cast<int32_t>(Id("Vco2_Pw"));
        const auto sub = static_cast<int32_t>(Id("Vco2_Sub"));
        // The controller the reserved "MIDI Controller" selects now.
        const uint32_t controller = c->GetReservedParamId(0, "MIDI Controller").value();
        const std::vector<std::string>& names = c->GetParamDescriptor(controller).GetItems();
        ASSERT_FALSE(names.empty());
        const auto at = std::min(static_cast<std::size_t>(c->GetParamFloatValue(controller) * names.size()), names.size() - 1);
        const std::string selected = names[at];
        c->SetParamValue(kOriginController, Id("Vco2_Pw"), 0.75f);

        using Layouts = std::vector<std::pair<std::string, std::string>>;
        struct Case
        {
            const char* what;
            Layouts layouts;
            bool withMappings;
            int32_t stored; // before the load
            int32_t target;
        };
        const Case cases[] = {
            {"no binding for the selected controller", {{selected + " 2", "Vco2_Pw"}}, true, -1, pw1},
            {"the selected controller's binding", {{selected, "Vco2_Pw"}}, true, -1, pw2},
            {"the later of two bindings", {{selected, "Vco2_Sub"}, {selected, "Vco2_Pw"}}, true, sub, pw2},
            {"defaults not asked for", {{selected, "Vco2_Sub"}}, false, pw2, pw2},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            MappedParamDef definition = Definition("Vco1_Pw");
            definition.layouts = k.layouts;
            mMgr->Family("__HW_Mapped__").pages = {{definition}};
            Store(c, "__HW_Mapped__", k.stored);
            mMgr->LoadCurrentSlot(kOriginController, k.withMappings, false, 0);
            EXPECT_EQ(Stored(c, "__HW_Mapped__"), k.target);
            EXPECT_EQ(c->GetParamFloatValue(Id("Hw")), c->GetParamFloatValue(static_cast<uint32_t>(k.target)))
                << "the control shows the value of what it drives";
        }

        // A name the instrument lacks is logged and the stored target stays.
        mMgr->Family("__HW_Mapped__").pages = {{Definition("Nope")}};
        QnxTest::LogCapture log({"parameters"});
        mMgr->LoadCurrentSlot(kOriginController, true, false, 0);
        EXPECT_EQ(log.Count("ParamMappingMgr: Can't find parameter 'Nope' in slot 0"), 1);
        EXPECT_EQ(Stored(c, "__HW_Mapped__"), pw2);
    });
}

TEST_F(SlotLoadTest, DefaultMacrosGiveTheirTargetsAndNamesAndAMacroWithoutDefaultsRestsAtZero)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const auto pw1 = static_cast<int32_t>(Id("Vco1_Pw"));
        Preset(c).mId.mInstrumentId = static_cast<int32_t>(kOwnInstrument);
        mMgr->Family("Knob_Target").index = 5; // no default macro reaches the knob
        DefaultMappingEntry bright;
        bright.name = "Bright";
        bright.destinations = {Definition("Vco1_Pw")};
        mMgr->Defaults(kOwnInstrument) = {bright};
        Store(c, "Macro1_Mapped1", static_cast<int32_t>(Id("Vco2_Sub")));
        c->SetParamValue(kOriginController, Id("Macro2"), 0.7f);

        mMgr->LoadCurrentSlot(kOriginController, false, true, 0);
        EXPECT_EQ(Stored(c, "Macro1_Mapped0"), pw1);
        EXPECT_EQ(Stored(c, "Macro1_Mapped1"), -1) << "an entry beyond the default's destinations is cleared";
        EXPECT_EQ(Text(c, "Macro1_Name"), "Bright");
        EXPECT_EQ(mMgr->GetSlotConfig(0)->macroNames[0], "Bright");
        EXPECT_EQ(Stored(c, "Macro2_Mapped0"), -1);
        EXPECT_EQ(c->GetParamFloatValue(Id("Macro2")), 0.0f) << "a macro without a default rests at zero";
        EXPECT_TRUE(Listened(static_cast<uint32_t>(pw1)));

        // A naming parameter gives the name; a target taken by an earlier macro leaves it.
        bright.displayParamName = "Sample";
        SetText(c, "Sample", "Pad");
        mMgr->Defaults(kOwnInstrument) = {bright, bright};
        QnxTest::LogCapture log({"macro"});
        mMgr->LoadCurrentSlot(kOriginController, false, true, 0);
        EXPECT_EQ(Text(c, "Macro1_Name"), "Pad");
        EXPECT_EQ(log.Count("Safety handling of parameters shared between multiple macros - should never happen"), 1);
        EXPECT_EQ(Stored(c, "Macro1_Mapped0"), -1);
        EXPECT_EQ(Stored(c, "Macro2_Mapped0"), pw1);

        // With a family filter only the macro of that index takes its default, in the slot
        // asked for, and the processed slot is given back.
        Store(c, "Macro2_Mapped0", -1);
        Store(c, "Macro1_Mapped0", static_cast<int32_t>(Id("Vco2_Sub")));
        c->SetParamValue(kOriginController, Id("MapControllerTab"), 0.5f);
        ASSERT_EQ(mMgr->GetMappingSlot(), 1u);
        mMgr->LoadCurrentSlot(kOriginController, false, false, 0, 1);
        EXPECT_EQ(Stored(c, "Macro2_Mapped0"), pw1);
        EXPECT_EQ(Stored(c, "Macro1_Mapped0"), static_cast<int32_t>(Id("Vco2_Sub")));
        EXPECT_EQ(mMgr->GetMappingSlot(), 1u);
    });
}

TEST_F(SlotLoadTest, TargetsOfOldMultiPresetsAreMovedToTheCurrentIdStride)
{
    TestController* c = OpenWithSources();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        mMgr->Family("Knob_Target").destSlot = 0;
        struct Case
        {
            const char* version;
            bool converted;
            int32_t stored;
            int32_t looked; // the target the load ends with looking for
        };
        const Case cases[] = {
            {"5.1.9", false, 60005, 1000005},
            {"", false, 120007, 2000007},
            {"5.1.9", false, 180000, 180000},
            {"5.2", false, 60005, 60005},
            {"5.2.0", false, 60005, 60005},
            {"5.1.9", true, 60005, 60005},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.version) + " " + std::to_string(k.stored));
            Preset(c) = PresetData();
            Preset(c).mId.mMode = 1;
            Preset(c).mId.mTSVersionLast = k.version;
            Preset(c).mId.mRuntimeFlag2 = k.converted;
            Store(c, "Knob_Target", k.stored);
            QnxTest::LogCapture log({"common"});
            mMgr->LoadCurrentSlot(kOriginController, false, false, 0);
            EXPECT_EQ(log.Count("Mapped Param Id not found " + std::to_string(k.looked)), 1) << log.All();
        }
    });
}

TEST_F(SlotLoadTest, ADefaultMacroRangeHoldsItsTargetsValueAndAPresetLoadStartsFromTheRange)
{
    TestController* c = OpenWithSources(true);
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t pw = Id("Vco1_Pw");
        Preset(c).mId.mInstrumentId = static_cast<int32_t>(kOwnInstrument);
        // The target's value is re-applied at the end of every load (recorded here, not applied,
        // so that what the load itself wrote stays visible).
        mMgr->mHoldTargetValues = true;
        mMgr->Family("Knob_Target").index = 5; // no default macro reaches the knob
        struct Case
        {
            const char* min;
            const char* max;
            float low, high; // the range written around the current value 0.5
        };
        const Case cases[] = {
            {"_CUR_-0.2", "_CUR_+0.2", 0.3f, 0.7f},
            {"0.6", "0.8", 0.5f, 0.8f},   // widened down to the current value
            {"", "", 0.0f, 1.0f},         // the defaults
            {"0.8", "0.2", 0.8f, 0.2f},   // inverted: narrowed towards the current value
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.min) + " .. " + k.max);
            c->SetParamValue(kOriginController, pw, 0.5f);
            MappedParamDef definition = Definition("Vco1_Pw");
            definition.envelope.min = k.min;
            definition.envelope.max = k.max;
            DefaultMappingEntry macro;
            macro.destinations = {definition};
            mMgr->Defaults(kOwnInstrument) = {macro};
            mMgr->mAppliedTargets.clear();
            mMgr->LoadCurrentSlot(kOriginController, false, true, 0);
            ASSERT_EQ(Stored(c, "Macro1_Mapped0"), static_cast<int32_t>(pw));
            EXPECT_EQ(mMgr->mAppliedTargets, std::vector<int32_t> {static_cast<int32_t>(pw)});
            EXPECT_NEAR(c->GetParamFloatValue(Id("M1_minvalue0")), k.low, 1e-6f);
            EXPECT_NEAR(c->GetParamFloatValue(Id("M1_maxvalue0")), k.high, 1e-6f);
        }
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("M1_totalvalue0")), c->GetParamFloatValue(pw));

        // A preset load makes the range start the target's base value and turns a full or half
        // amount into the range it stands for.
        // (Written as the manager writes, so that the role parameters do not follow each other.)
        c->SetParamValue(kOriginRefresh, Id("M1_minvalue0"), 0.25f);
        c->SetParamValue(kOriginRefresh, Id("M1_maxvalue0"), 0.75f);
        c->SetParamValue(kOriginRefresh, Id("M1_amount0"), 1.0f);
        mMgr->LoadCurrentSlot(kOriginSilentInternal, false, false, 0);
        EXPECT_FLOAT_EQ(mMgr->GetOrAddBaseValue(static_cast<int32_t>(pw), -5.0f), 0.25f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("M1_amount0")), 0.75f);
        c->SetParamValue(kOriginRefresh, Id("M1_amount0"), 0.8f);
        mMgr->LoadCurrentSlot(kOriginSilentInternal, false, false, 0);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("M1_amount0")), 0.8f) << "any other amount stays";

        // Evenly spaced envelope points: a text the evaluator rejects is logged once.
        MappedParamDef stepped = Definition("Vco1_Pw");
        stepped.envelope.steps = {"oops(", "_CUR_"};
        DefaultMappingEntry macro;
        macro.destinations = {stepped};
        mMgr->Defaults(kOwnInstrument) = {macro};
        {
            QnxTest::LogCapture log({"parameters"});
            mMgr->LoadCurrentSlot(kOriginController, false, true, 0);
            EXPECT_EQ(log.Count("Invalid formula oops("), 1);
            EXPECT_EQ(log.Count("Invalid formula"), 1);
        }
    });
}
