// Assigning targets to macros and mapped controls: the undoable assignment, the assign mode's
// clicks, the neutral entry, envelope points and the envelope fitted to a target's value, and the
// names under which mappings show a parameter.

#include "mapping/MappingTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <Macros/MacroContentPanel.h>
#include <Macros/ParamMappingMgr.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace ControllerTest;

namespace
{
constexpr int kMacros = 2;
constexpr int kEntries = 3;
constexpr int kEnvelopePoints = 4;

class MappingAssignTest : public ControllerFixture
{
protected:
    /// The product's instrument with two macros of three entries each, every entry with its
    /// amount, base, total, min and max parameters and a four-point envelope; a plain mappable
    /// knob; the internal parameters of the assign mode; and a mapping file declaring the knob's
    /// family with a prefix for slot 0.
    TestController* OpenWithMacroEntries(const std::function<void(TestController&)>& prepare = {})
    {
        MappingTest::ProductXml xml(mFolder);
        xml.InsertBefore(MappingTest::ProductXml::kItemLists, R"(<item_list name="MacroList"><item text="M1"/><item text="M2"/></item_list>
<item_list name="EnvPoints"><item text="1"/><item text="2"/><item text="3"/><item text="4"/></item_list>
)");
        std::ostringstream vst;
        std::ostringstream internal;
        for (int m = 1; m <= kMacros; ++m)
        {
            const std::string macro = "Macro" + std::to_string(m);
            vst << "<param name=\"" << macro << "\" mappable=\"1\" mapping_param=\"" << macro << "_Mapped\" nb_mapping=\""
                << kEntries << "\" defaultvalnorm=\"0\"/>\n";
            for (int j = 0; j < kEntries; ++j)
                internal << "<param name=\"" << macro << "_Mapped" << j << "\" is_mapping_param=\"1\" mappable_param=\""
                         << macro << "\"/>\n";
            for (int j = 0; j < kEntries; ++j)
            {
                auto role = [&](const std::string& name, const char* flag, const std::string& extra = {}) {
                    internal << "<param name=\"" << macro << '_' << name << "\" " << flag << "=\"1\" mappable_param=\""
                             << macro << "\" mapping_index=\"" << j << "\" defaultvalnorm=\"0\"" << extra << "/>\n";
                };
                const std::string e = std::to_string(j);
                role("Amount" + e, "is_mapping_amount_param");
                role("Base" + e, "is_mapping_basevalue_param");
                role("Total" + e, "is_mapping_totalvalue_param");
                role("Min" + e, "is_mapping_minvalue_param");
                role("Max" + e, "is_mapping_maxvalue_param");
                internal << "<param name=\"" << macro << "_Steps" << e
                         << "\" is_mapping_amount_env_param=\"1\" mappable_param=\"" << macro << "\" mapping_index=\"" << j
                         << "\" default_item=\"0\"><item_list name=\"EnvPoints\"/></param>\n";
                for (const char* axis : {"X", "Y"})
                    for (int p = 0; p < kEnvelopePoints; ++p)
                        role(std::string("Env") + axis + e + "_" + std::to_string(p), "is_mapping_amount_env_param");
            }
            internal << "<param name=\"" << macro << "_Name\" is_macro_name_param=\"1\" datasize=\"16\"/>\n";
        }
        vst << R"(<param name="Knob" mappable="1" mapping_param="Knob_Target" defaultvalnorm="0"/>
<param name="Knob2" mappable="1" mapping_param="Knob2_Target" defaultvalnorm="0"/>
)";
        internal << R"(<param name="Knob_Target" is_mapping_param="1" mappable_param="Knob"/>
<param name="Knob2_Target" is_mapping_param="1" mappable_param="Knob2"/>
<param name="PwLabel" datasize="16"/>
<param name="Macro Edited" defaultvalnorm="0"><item_list name="MacroList"/></param>
<param name="MapAssignModeOn" defaultvalnorm="0"/>
<param name="MapControllerTab" defaultvalnorm="0"/>
<param name="CurrentMapAssignTargetParamId" defaultvalnorm="0"/>
)";
        xml.InsertBefore(MappingTest::ProductXml::kVstParams, vst.str());
        xml.InsertBefore(MappingTest::ProductXml::kInternalParams, internal.str());
        xml.Save();
        std::ofstream(mFolder / "mapping.pref.xml")
            << R"(<rootnode><param name="Knob_Target" dest_slot="current" prefix_slot0="Main "><dest name=""/></param>)"
            << R"(<param name="Knob2_Target" dest_slot="current"><dest name=""/></param></rootnode>)";
        return Open(prepare);
    }

    /// A macro entry as the manager resolves it (role parameters and envelope).
    MappingEntry Entry(ParamMappingMgr& mapping, const std::string& macro, uint64_t index)
    {
        int32_t mappingParam = -1;
        MappingEntry entry;
        MappingEntryLocation location;
        EXPECT_TRUE(mapping.GetMappingEntry(Id(macro), index, mappingParam, entry, location)) << macro << index;
        return entry;
    }
    std::vector<float> Points(TestController* c, const std::array<uint32_t, MappingEnvelope::kMaxPoints>& ids)
    {
        std::vector<float> values;
        for (int p = 0; p < kEnvelopePoints; ++p)
            values.push_back(c->GetParamFloatValue(ids[static_cast<std::size_t>(p)]));
        return values;
    }
    /// Writes an envelope: its steps value and its points.
    void SetEnvelope(TestController* c, const MappingEnvelope& envelope, float steps, const std::vector<float>& xs,
                     const std::vector<float>& ys)
    {
        c->SetParamValue(kOriginRefresh, static_cast<uint32_t>(envelope.stepsParamId), steps);
        for (std::size_t p = 0; p < xs.size(); ++p)
            c->SetParamValue(kOriginRefresh, envelope.xParamIds[p], xs[p]);
        for (std::size_t p = 0; p < ys.size(); ++p)
            c->SetParamValue(kOriginRefresh, envelope.yParamIds[p], ys[p]);
    }
    int32_t Target(ParamMappingMgr& mapping, const std::string& source, uint64_t index)
    {
        int32_t target = -1;
        mapping.GetMappedParam(Id(source), target, index);
        return target;
    }
    void Click(TestController* c, const std::string& name) { c->SetLastSelectedParameterId(Id(name), false, false); }
    /// Closes the undo system's current step, so that the next change opens its own.
    static void CloseUndoStep(TestController* c) { c->GetUndoSystem()->EndTransaction(false); }
    /// Writes a mapping parameter's stored target.
    void SetStored(TestController* c, const std::string& mappingParam, int32_t target)
    {
        MappingTest::StoreInt(*c, Id(mappingParam), target, kOriginRefresh);
    }
    void SetText(TestController* c, const std::string& name, const std::string& text)
    {
        std::string bytes = text;
        bytes.resize(16, '\0');
        MappingTest::StoreText(*c, Id(name), bytes);
    }
};

TEST_F(MappingAssignTest, AMidPointSplitsAOneSegmentRampUnlessItLiesOnTheCurve)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const MappingEnvelope envelope = Entry(mapping, "Macro1", 0).envelope;
        ASSERT_EQ(envelope.CountX(), 4u);
        struct Case
        {
            const char* what;
            float steps;
            std::vector<float> xs, ys;
            float x, y;
            bool changed;
            float stepsAfter;
            std::vector<float> xsAfter, ysAfter;
        };
        const Case cases[] = {
            {"off the ramp", 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}, 0.5f, 0.8f, true, 0.5f, {0, 0.5f, 1, 0}, {0, 0.8f, 1, 0}},
            {"on the ramp", 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}, 0.5f, 0.5f, false, 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}},
            {"on a flat segment", 0.25f, {0, 1, 0, 0}, {0.4f, 0.4f, 0, 0}, 0.3f, 0.4f, false, 0.25f, {0, 1, 0, 0},
             {0.4f, 0.4f, 0, 0}},
            {"at the end point", 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.7f, true, 0.25f, {0, 1, 0, 0}, {0, 0.7f, 0, 0}},
            {"on the second of two segments", 0.5f, {0, 0.5f, 1, 0}, {0, 0.8f, 1, 0}, 0.75f, 0.9f, false, 0.5f,
             {0, 0.5f, 1, 0}, {0, 0.8f, 1, 0}},
            {"off two segments: point 1 moves", 0.5f, {0, 0.5f, 1, 0}, {0, 0.8f, 1, 0}, 0.25f, 0.1f, true, 0.5f,
             {0, 0.25f, 1, 0}, {0, 0.1f, 1, 0}},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            SetEnvelope(c, envelope, k.steps, k.xs, k.ys);
            EXPECT_EQ(mapping.InsertEnvelopeMidPoint(envelope, k.x, k.y), k.changed);
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(static_cast<uint32_t>(envelope.stepsParamId)), k.stepsAfter);
            EXPECT_EQ(Points(c, envelope.xParamIds), k.xsAfter);
            EXPECT_EQ(Points(c, envelope.yParamIds), k.ysAfter);
        }
    });
}

TEST_F(MappingAssignTest, ResettingAMacroEntryGivesTheNeutralRampAndLeavesMirrorsAlone)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const MappingEntry entry = Entry(mapping, "Macro2", 1);
        for (const char* role : {"Amount1", "Base1", "Total1", "Min1", "Max1"})
            c->SetParamValue(kOriginRefresh, Id(std::string("Macro2_") + role), 0.3f);
        SetEnvelope(c, entry.envelope, 0.75f, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f});

        mapping.ResetMappingEntryParams(entry);
        const std::pair<const char*, float> roles[] = {
            {"Amount1", 1.0f}, {"Base1", 0.0f}, {"Total1", 0.0f}, {"Min1", 0.0f}, {"Max1", 1.0f}};
        for (const auto& [role, value] : roles)
            EXPECT_EQ(c->GetParamFloatValue(Id(std::string("Macro2_") + role)), value) << role;
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(static_cast<uint32_t>(entry.envelope.stepsParamId)), 0.25f);
        EXPECT_EQ(Points(c, entry.envelope.xParamIds), (std::vector<float> {0, 1, 0.3f, 0.4f}));
        EXPECT_EQ(Points(c, entry.envelope.yParamIds), (std::vector<float> {0, 1, 0.7f, 0.8f}));

        // A mirror entry has no roles to reset: the other entries' parameters stay.
        MappingEntry mirror = Entry(mapping, "Knob", 0);
        EXPECT_EQ(mirror.amountParamId, -1);
        c->SetParamValue(kOriginRefresh, Id("Macro2_Amount1"), 0.3f);
        mirror.baseValueParamId = static_cast<int32_t>(Id("Macro2_Amount1"));
        mapping.ResetMappingEntryParams(mirror);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("Macro2_Amount1")), 0.3f);
    });
}

TEST_F(MappingAssignTest, AFittedEnvelopeKeepsTheTargetsTotalValue)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        struct Case
        {
            const char* what;
            std::vector<const char*> targets; // entries 0.. of Macro1
            float targetValue;                // of every target
            uint32_t fitted;                  // the entry fitted
            float macroBefore;
            float total, low, high;
            float macroAfter;
            float amountAfter;
            float stepsAfter;
            std::vector<float> xsAfter, ysAfter;
        };
        const Case cases[] = {
            {"first entry: the macro moves to where the ramp gives the total", {"Vco1_Pw"}, 0.3f, 0, 0.9f, 0.3f, 0.0f, 1.0f,
             0.3f, 1.0f, 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}},
            {"first entry within a range", {"Vco1_Pw"}, 0.3f, 0, 0.9f, 0.4f, 0.2f, 0.6f, 0.5f, 0.7f, 0.25f, {0, 1, 0, 0},
             {0, 1, 0, 0}},
            {"later entry: its curve passes through the total where the macro is", {"Vco1_Pw", "Vco2_Pw"}, 0.3f, 1,
             0.3f, 0.7f, 0.0f, 1.0f, 0.3f, 1.0f, 0.5f, {0, 0.3f, 1, 0}, {0, 0.7f, 1, 0}},
            {"later entry with the macro at its end", {"Vco1_Pw", "Vco2_Pw"}, 0.3f, 1, 1.0f, 0.6f, 0.0f, 1.0f, 1.0f,
             1.0f, 0.25f, {0, 1, 0, 0}, {0, 0.6f, 0, 0}},
            {"a switch that is on: the macro goes to its end and the curve ends on", {"AudioMods_Sync"}, 1.0f, 0,
             0.4f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}},
            {"a switch that is off: the macro goes to the start of the span where the curve is off",
             {"AudioMods_Sync"}, 0.0f, 0, 0.4f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0}},
        };
        const uint32_t macro = Id("Macro1");
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            for (int j = 0; j < kEntries; ++j)
            {
                const MappingEntry entry = Entry(mapping, "Macro1", static_cast<uint64_t>(j));
                mapping.ResetMappingEntryParams(entry);
                SetEnvelope(c, entry.envelope, 0.25f, {0, 1, 0, 0}, {0, 1, 0, 0});
                const int32_t target = j < static_cast<int>(k.targets.size()) ? static_cast<int32_t>(Id(k.targets[j])) : -1;
                ParamValue stored(&target, sizeof(target));
                c->SetParamValue(kOriginRefresh, Id("Macro1_Mapped" + std::to_string(j)), stored);
                if (target != -1)
                    c->SetParamValue(kOriginRefresh, static_cast<uint32_t>(target), k.targetValue);
            }
            const std::string e = std::to_string(k.fitted);
            c->SetParamValue(kOriginRefresh, Id("Macro1_Total" + e), k.total);
            c->SetParamValue(kOriginRefresh, Id("Macro1_Min" + e), k.low);
            c->SetParamValue(kOriginRefresh, Id("Macro1_Max" + e), k.high);
            c->SetParamValue(kOriginRefresh, macro, k.macroBefore);

            mapping.FitMacroEnvelope(0, k.fitted);
            const MappingEnvelope envelope = Entry(mapping, "Macro1", k.fitted).envelope;
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(macro), k.macroAfter);
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("Macro1_Amount" + e)), k.amountAfter);
            EXPECT_FLOAT_EQ(c->GetParamFloatValue(static_cast<uint32_t>(envelope.stepsParamId)), k.stepsAfter);
            EXPECT_EQ(Points(c, envelope.xParamIds), k.xsAfter);
            EXPECT_EQ(Points(c, envelope.yParamIds), k.ysAfter);
        }
    });
}

TEST_F(MappingAssignTest, ClicksInAssignModeFillTheSelectedMacroOneUndoStepEach)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        const auto pw1 = static_cast<int32_t>(Id("Vco1_Pw"));
        const auto pw2 = static_cast<int32_t>(Id("Vco2_Pw"));
        const auto sub = static_cast<int32_t>(Id("Vco2_Sub"));
        c->SetParamValue(kOriginRefresh, static_cast<uint32_t>(pw1), 0.3f);
        c->SetParamValue(kOriginRefresh, static_cast<uint32_t>(pw2), 0.7f);
        mapping.SetEditedMacro(1);
        EXPECT_EQ(c->GetParamFloatValue(Id("Macro Edited")), 1.0f);
        mapping.SetMappingInProgress(true);
        CloseUndoStep(c);

        // The first target: the macro moves to where the neutral ramp gives the target's value.
        Click(c, "Vco1_Pw");
        EXPECT_EQ(Target(mapping, "Macro2", 0), pw1);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("Macro2")), 0.3f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(Id("Macro2_Total0")), 0.3f);
        EXPECT_EQ(c->GetParamFloatValue(Id("Macro2_Amount0")), 1.0f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(static_cast<uint32_t>(pw1)), 0.3f) << "the target keeps its value";
        EXPECT_EQ(c->GetParamFloatValue(Id("CurrentMapAssignTargetParamId")), static_cast<float>(pw1));
        EXPECT_TRUE(mapping.IsMappingInProgress()) << "without a macro panel the mode stays on";
        CloseUndoStep(c);

        // The second target: its own curve passes through its value at the macro's position.
        Click(c, "Vco2_Pw");
        EXPECT_EQ(Target(mapping, "Macro2", 1), pw2);
        const MappingEnvelope second = Entry(mapping, "Macro2", 1).envelope;
        EXPECT_EQ(Points(c, second.xParamIds), (std::vector<float> {0, 0.3f, 1, 0}));
        EXPECT_EQ(Points(c, second.yParamIds), (std::vector<float> {0, 0.7f, 1, 0}));
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(static_cast<uint32_t>(pw1)), 0.3f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(static_cast<uint32_t>(pw2)), 0.7f);
        CloseUndoStep(c);

        // A target the macro holds already takes no second entry; the third fills the macro and
        // a fourth finds it full.
        Click(c, "Vco1_Pw");
        EXPECT_EQ(Target(mapping, "Macro2", 2), -1);
        Click(c, "Vco2_Sub");
        EXPECT_EQ(Target(mapping, "Macro2", 2), sub);
        CloseUndoStep(c);
        Click(c, "Vco2_Fine");
        EXPECT_EQ(mapping.GetParamsMappedTo(Id("Vco2_Fine")), std::vector<uint32_t> {});

        // Undo and redo of the third assignment.
        const auto steps = c->GetUndoSystem()->GetTransactionCount();
        c->GetUndoSystem()->Undo();
        EXPECT_EQ(Target(mapping, "Macro2", 2), -1);
        EXPECT_EQ(Target(mapping, "Macro2", 1), pw2);
        c->GetUndoSystem()->Redo();
        EXPECT_EQ(Target(mapping, "Macro2", 2), sub);
        EXPECT_EQ(c->GetUndoSystem()->GetTransactionCount(), steps) << "undo and redo record nothing new";

        // The same target on the other macro leaves this one.
        mapping.SetEditedMacro(0);
        CloseUndoStep(c);
        Click(c, "Vco2_Pw");
        EXPECT_EQ(Target(mapping, "Macro1", 0), pw2);
        EXPECT_EQ(Target(mapping, "Macro2", 1), -1);
        c->GetUndoSystem()->Undo();
        EXPECT_EQ(Target(mapping, "Macro1", 0), -1);
        EXPECT_EQ(Target(mapping, "Macro2", 1), pw2) << "the cleared entry comes back with the undo";
    });
}

TEST_F(MappingAssignTest, WithTheMacroPanelOpenAnAssignmentToTheMacroEndsTheAssignMode)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        MacroContentPanel panel("Macro Panel", mapping);
        mapping.SetMappingInProgress(true);
        Click(c, "Vco1_Pw");
        EXPECT_EQ(Target(mapping, "Macro1", 0), static_cast<int32_t>(Id("Vco1_Pw")));
        EXPECT_FALSE(mapping.IsMappingInProgress());
        EXPECT_EQ(c->GetParamFloatValue(Id("CurrentMapAssignTargetParamId")), -1.0f);

        // The mode turned off from anywhere tells the panel, which ends it once.
        mapping.SetMappingInProgress(true);
        mapping.SetMappingInProgress(false);
        EXPECT_FALSE(mapping.IsMappingInProgress());
    });
}

TEST_F(MappingAssignTest, AClickGivesThePendingSourceItsTargetAndEndsTheAssignMode)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        mapping.SetMappingInProgress(true);
        ASSERT_EQ(mapping.SelectAssignSource(static_cast<int32_t>(Id("Knob")), true), static_cast<int32_t>(Id("Knob")));
        CloseUndoStep(c);

        // Neither a macro nor an internal parameter is a target; the mode goes on.
        Click(c, "Macro2");
        Click(c, "MapControllerTab");
        EXPECT_EQ(Target(mapping, "Knob", 0), -1);
        EXPECT_TRUE(mapping.IsMappingInProgress());

        Click(c, "Vco1_Pw");
        EXPECT_EQ(Target(mapping, "Knob", 0), static_cast<int32_t>(Id("Vco1_Pw")));
        EXPECT_FALSE(mapping.IsMappingInProgress());
        EXPECT_EQ(c->GetParamFloatValue(Id("MapAssignModeOn")), 0.0f);
        EXPECT_EQ(c->GetParamFloatValue(Id("CurrentMapAssignTargetParamId")), static_cast<float>(Id("Vco1_Pw")));
        EXPECT_EQ(c->FindParamInterface(Id("Knob"))->GetName(), "Main VCO 1 Pulse Width")
            << "the host shows the mapped control under its target's name";

        // Outside the assign mode a click assigns nothing.
        Click(c, "Vco2_Pw");
        EXPECT_EQ(Target(mapping, "Knob", 0), static_cast<int32_t>(Id("Vco1_Pw")));

        c->GetUndoSystem()->Undo();
        EXPECT_EQ(Target(mapping, "Knob", 0), -1);
        EXPECT_EQ(mapping.GetAssignSourceId(), static_cast<int32_t>(Id("Knob"))) << "the source is pending again";
        EXPECT_EQ(c->FindParamInterface(Id("Knob"))->GetName(), "Knob");
    });
}

TEST_F(MappingAssignTest, DisplayNamesFollowTheInstrumentsRulesTextParametersAndMappings)
{
    TestController* c = OpenWithMacroEntries();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ParamMappingMgr& mapping = c->GetParamMappingMgr();
        SInstrumentMappingInfo& data = mapping.GetInstrumentMappingInfo(mapping.GetSlotConfig(0)->instrumentId);
        data.displayNames = {{"Vco1_Pw", "Width", "", 0},
                             {"Vcfs_MasterCutoff", "High Pass Cutoff", "Steiner_Slope", 2},
                             {"Vcfs_MasterCutoff", "Never", "Steiner_Slope", 3},
                             {"Vco2_Pw", "Ruled", "", 0},
                             {"Vco2_Sub", "Sub Ruled", "", 0}};
        data.displayParamNames = {{"Vco2_Pw", "PwLabel"}, {"Vco2_Sub", "NoSuchParam"}};
        const auto text = [&](const std::string& name, bool prefixed) {
            return mapping.GetMappingDisplayText(static_cast<int32_t>(Id(name)), prefixed);
        };
        struct Case
        {
            const char* what;
            std::function<void()> set;
            const char* name;
            bool prefixed;
            const char* shown;
        };
        const auto setFloat = [&](const char* name, float value) {
            return [&, name, value] { c->SetParamValue(kOriginRefresh, Id(name), value); };
        };
        const auto nothing = [] {};
        const auto target = [&](const char* targetName) {
            return [&, targetName] {
                const auto id = targetName != nullptr ? static_cast<int32_t>(Id(targetName)) : -1;
                ParamValue stored(&id, sizeof(id));
                c->SetParamValue(kOriginRefresh, Id("Knob_Target"), stored);
            };
        };
        const Case cases[] = {
            {"a rule without condition", nothing, "Vco1_Pw", false, "Width"},
            {"a rule on a mode switch at its index", setFloat("Steiner_Slope", 0.6f), "Vcfs_MasterCutoff", false,
             "High Pass Cutoff"},
            {"the mode switch elsewhere", setFloat("Steiner_Slope", 0.1f), "Vcfs_MasterCutoff", false, "Master Cutoff"},
            {"a text parameter wins over a rule", [&] { SetText(c, "PwLabel", "Shape"); }, "Vco2_Pw", false, "Shape"},
            {"an empty text leaves the descriptor's name", [&] { SetText(c, "PwLabel", ""); }, "Vco2_Pw", false,
             "VCO 2 Pulse Width"},
            {"a text parameter that does not exist skips the rules", nothing, "Vco2_Sub", false, "VCO 2 Sub Oscillator"},
            {"an unassigned control shows nothing", target(nullptr), "Knob", true, ""},
            {"a mapped control shows its target's name", target("Vco1_Pw"), "Knob", false, "Width"},
            {"with the family's prefix", nothing, "Knob", true, "Main Width"},
            {"a macro without a name shows its descriptor's", nothing, "Macro1", true, "Macro1"},
            {"a named macro", [&] { SetText(c, "Macro1_Name", "Bright"); }, "Macro1", false, "Bright"},
            {"a control mapped to a named macro", target("Macro1"), "Knob", true, "Main Bright"},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            k.set();
            EXPECT_EQ(text(k.name, k.prefixed), k.shown);
        }
        EXPECT_EQ(mapping.GetMappingDisplayText(-1, true), "");
    });
}

/// A manager whose mapping definitions a test writes.
class DefinitionsAccess : public ParamMappingMgr
{
public:
    using ParamMappingMgr::ParamMappingMgr;
    MappingFamily& Family(const std::string& name)
    {
        for (MappingFamily& family : mMappingFamilies)
            if (family.name == name)
                return family;
        throw std::out_of_range(name);
    }
};

TEST_F(MappingAssignTest, ASelectorIsOfferedTheSelectableTargetsButNeverAMacroNorWhatMapsToOne)
{
    TestController* c = OpenWithMacroEntries(
        [](TestController& controller) { controller.SetParamMappingMgr(std::make_unique<DefinitionsAccess>(&controller)); });
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto& mapping = static_cast<DefinitionsAccess&>(c->GetParamMappingMgr());
        auto definition = [](const char* name, bool selectable) {
            MappedParamDef d;
            d.name = name;
            d.selectable = selectable;
            return d;
        };
        mapping.Family("Knob_Target").pages = {{definition("Vco1_Pw", true), definition("Vco2_Pw", false),
                                                definition("-", true), definition("Macro1", true), definition("Knob2", true),
                                                definition("NoSuchParam", true)}};
        mapping.GetSlotConfig(0)->familyStates.at("Knob_Target").unresolvedNames = {"Vco2_Sub"};
        SetStored(c, "Knob2_Target", static_cast<int32_t>(Id("Macro1")));

        auto listed = [&](bool prefixed) {
            std::vector<std::string> lines;
            for (const MappingTargetChoice& choice : mapping.GetSelectableTargets("Knob", prefixed))
                lines.push_back(std::to_string(choice.mSection) + " " + choice.mName + " " + choice.mText);
            return lines;
        };
        EXPECT_EQ(listed(true), (std::vector<std::string> {"0 Vco1_Pw Main VCO 1 Pulse Width",
                                                           "0 Vco2_Sub Main VCO 2 Sub Oscillator"}));
        EXPECT_EQ(listed(false),
                  (std::vector<std::string> {"0 Vco1_Pw VCO 1 Pulse Width", "0 Vco2_Sub VCO 2 Sub Oscillator"}));
        EXPECT_TRUE(mapping.GetSelectableTargets("Vco1_Pw", true).empty()) << "not a source";
    });
}

TEST(MappingNames, TrailingDigitsAreStrippedUnlessTheNameIsOnlyDigits)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Macro12", "Macro"}, {"Slot2_Env3", "Slot2_Env"}, {"Knob_Target", "Knob_Target"}, {"2024", "2024"}, {"", ""}};
    for (const auto& [name, stripped] : cases)
        EXPECT_EQ(StripTrailingDigits(name), stripped) << name;
}
} // namespace
