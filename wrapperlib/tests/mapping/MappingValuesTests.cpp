// Mapped values: base values, macro entries moving their targets through amount, range and
// envelope, mirrors, role parameters, links, the audio side's evaluation and macro generation.

#include "mapping/MappingTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <Macros/ParamMappingMgr.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace ControllerTest;

namespace
{
/// The controller's mapping manager with the per-instrument lists open to the tests.
class OpenMapping : public ParamMappingMgr
{
public:
    using ParamMappingMgr::ParamMappingMgr;
    SInstrumentMappingInfo& InstrumentData(uint32_t instrument) { return mInstrumentData.at(instrument); }
    void SetCurrentSlotOnly(uint32_t slot) { mCurrentSlot = slot; }
};

/// Two macros (the first with amount, base, total, min, max and a two-point envelope per entry,
/// the second without roles), a plain knob, plain targets and a two-state switch.
class MappingValuesTest : public ControllerFixture
{
protected:
    TestController* OpenWithMacros()
    {
        MappingTest::ProductXml xml(mFolder);
        xml.InsertBefore(MappingTest::ProductXml::kItemLists, R"(<item_list name="MacroList"><item text="M1"/><item text="M2"/></item_list>
<item_list name="TwoPoints"><item text="P1"/><item text="P2"/></item_list>
<item_list name="OnOff"><item text="Off"/><item text="On"/></item_list>
)");
        xml.InsertBefore(MappingTest::ProductXml::kVstParams, R"(
    <param name="Macro1" mappable="1" mapping_param="Macro1_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Macro2" mappable="1" mapping_param="Macro2_Mapped" nb_mapping="2" defaultvalnorm="0"/>
    <param name="Knob" mappable="1" mapping_param="Knob_Target" defaultvalnorm="0"/>
    <param name="TargetA" defaultvalnorm="0"/>
    <param name="TargetB" defaultvalnorm="0"/>
    <param name="Linked1" defaultvalnorm="0"/>
    <param name="Linked2" defaultvalnorm="0"/>
    <param name="Switch" defaultvalnorm="0"><item_list name="OnOff"/></param>
    <param name="HwCtl" mappable="1" mapping_param="Hw_Target" mapped_slot="0" defaultvalnorm="0"/>
    <param name="Ctl" mappable="1" mapping_param="Ctl_Target" mapped_slot="0" defaultvalnorm="0"/>
    <param name="HwCtlTwo" mappable="1" mapping_param="HwTwo_Target" mapped_slot="0" defaultvalnorm="0"/>
    <param name="CtlTwo" mappable="1" mapping_param="CtlTwo_Target" mapped_slot="0" defaultvalnorm="0"/>
)");
        std::string roles;
        for (int k = 0; k < 2; ++k)
        {
            const std::string tail = "\" mappable_param=\"Macro1\" mapping_index=\"" + std::to_string(k) + "\"";
            const std::string n = std::to_string(k);
            roles += "    <param name=\"M1_Amount" + n + "\" is_mapping_amount_param=\"1" + tail + " defaultvalnorm=\"1\"/>\n";
            roles += "    <param name=\"M1_Base" + n + "\" is_mapping_basevalue_param=\"1" + tail + " defaultvalnorm=\"0\"/>\n";
            roles += "    <param name=\"M1_Total" + n + "\" is_mapping_totalvalue_param=\"1" + tail + " defaultvalnorm=\"0\"/>\n";
            roles += "    <param name=\"M1_Min" + n + "\" is_mapping_minvalue_param=\"1" + tail + " defaultvalnorm=\"0\"/>\n";
            roles += "    <param name=\"M1_Max" + n + "\" is_mapping_maxvalue_param=\"1" + tail + " defaultvalnorm=\"1\"/>\n";
            roles += "    <param name=\"M1_Steps" + n + "\" is_mapping_amount_env_param=\"1" + tail
                     + " defaultvalnorm=\"1\"><item_list name=\"TwoPoints\"/></param>\n";
            for (const char* point : {"X0", "X1", "Y0", "Y1"})
                roles += "    <param name=\"M1_" + std::string(point) + "_" + n + "\" is_mapping_amount_env_param=\"1"
                         + tail + " defaultvalnorm=\"0\"/>\n";
        }
        xml.InsertBefore(MappingTest::ProductXml::kInternalParams, R"(
    <param name="Macro1_Mapped0" is_mapping_param="1" mappable_param="Macro1"/>
    <param name="Macro1_Mapped1" is_mapping_param="1" mappable_param="Macro1"/>
    <param name="Macro2_Mapped0" is_mapping_param="1" mappable_param="Macro2"/>
    <param name="Macro2_Mapped1" is_mapping_param="1" mappable_param="Macro2"/>
    <param name="Knob_Target" is_mapping_param="1" mappable_param="Knob"/>
    <param name="Macro1_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Macro2_Name" is_macro_name_param="1" datasize="16"/>
    <param name="Macro Edited" defaultvalnorm="0"><item_list name="MacroList"/></param>
    <param name="Hw_Target" is_mapping_param="1" mappable_param="HwCtl"/>
    <param name="Ctl_Target" is_mapping_param="1" mappable_param="Ctl"/>
    <param name="HwTwo_Target" is_mapping_param="1" mappable_param="HwCtlTwo"/>
    <param name="CtlTwo_Target" is_mapping_param="1" mappable_param="CtlTwo"/>
    <param name="HwSelection" datasize="4"/>
)" + roles);
        xml.Save();
        std::ofstream(mFolder / "mapping.pref.xml")
            << R"(<rootnode><param name="Knob_Target" dest_slot="current"><dest name=""/></param>)"
               R"(<param name="Hw_Target" dest_slot="any"><dest name=""/></param>)"
               R"(<param name="Ctl_Target" dest_slot="any"><dest name=""/></param>)"
               R"(<param name="HwTwo_Target" dest_slot="any"><dest name=""/></param>)"
               R"(<param name="CtlTwo_Target" dest_slot="any"><dest name=""/></param></rootnode>)";
        return Open([this](TestController& controller) {
            auto owned = std::make_unique<OpenMapping>(&controller);
            mMapping = owned.get();
            controller.SetParamMappingMgr(std::move(owned));
        });
    }

    void SetTarget(const std::string& mappingParam, const std::string& target)
    {
        MappingTest::StoreInt(*mControllers.back(), Id(mappingParam), static_cast<int32_t>(Id(target)));
    }
    /// Writes a value the way the manager's own writes go: not handed back to it.
    void Quiet(const std::string& name, float value)
    {
        mControllers.back()->SetParamValue(kOriginRefresh, Id(name), value);
    }
    void User(const std::string& name, float value) { mControllers.back()->SetParamValue(kOriginUser, Id(name), value); }
    float Value(const std::string& name) { return mControllers.back()->GetParamFloatValue(Id(name)); }
    /// Entry k of Macro1: amount, steps and the two envelope points.
    void ShapeEntry(int k, float amount, float steps, float x0, float y0, float x1, float y1)
    {
        const std::string n = std::to_string(k);
        Quiet("M1_Amount" + n, amount);
        Quiet("M1_Steps" + n, steps);
        Quiet("M1_X0_" + n, x0);
        Quiet("M1_Y0_" + n, y0);
        Quiet("M1_X1_" + n, x1);
        Quiet("M1_Y1_" + n, y1);
    }
    std::string Text(const std::string& name) { return MappingTest::StoredText(*mControllers.back(), Id(name)); }

    OpenMapping* mMapping = nullptr;
};
} // namespace

TEST(MappingValues, BaseValuesAreKeptOncePerIdAndCopiedInOrder)
{
    ParamMappingMgr mapping;
    EXPECT_EQ(mapping.GetOrAddBaseValue(7, 0.3f), 0.3f) << "the fallback becomes the base value";
    mapping.SetBaseValue(7, 0.6f);
    EXPECT_EQ(mapping.GetOrAddBaseValue(7, 0.9f), 0.6f) << "the same pair was updated";
    mapping.SetBaseValue(3000001u, 0.25f);

    std::vector<ParamMappingMgr::TargetValue> copy {{99u, 1.0f}};
    EXPECT_EQ(mapping.CopyBaseValues(copy), 2u);
    ASSERT_EQ(copy.size(), 3u) << "appended after what the caller had";
    EXPECT_EQ(copy[1].mParamId, 7u);
    EXPECT_EQ(copy[1].mValue, 0.6f);
    EXPECT_EQ(copy[2].mParamId, 3000001u);

    std::vector<uint32_t> ids;
    EXPECT_FALSE(ParamMappingMgr::AddUniqueId(ids, 5));
    EXPECT_TRUE(ParamMappingMgr::AddUniqueId(ids, 5));
    EXPECT_EQ(ids, std::vector<uint32_t> {5});
}

TEST(MappingValues, FormulasOfTheMappingFileEvaluateOverTheirConstants)
{
    struct Case
    {
        const char* text;
        std::map<std::string, double> constants;
        float expected;
        bool logged;
    };
    const Case cases[] = {
        {"", {{"_CUR_", 0.2}}, 0.5f, false},
        {"0.25", {}, 0.25f, false},
        {"_CUR_ * 2", {{"_CUR_", 0.3}}, 0.6f, false},
        {"(_CUR_ + 1) M 0.1", {{"_CUR_", -0.4}}, 0.6f, false},
        {"_CUR_ + _MISSING_", {{"_CUR_", 0.3}}, -1.0f, true},
        {"half", {}, -1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ParamsLogCapture log;
        EXPECT_FLOAT_EQ(ParamMappingMgr::EvaluateMappingFormula(c.text, c.constants, 0.5f), c.expected);
        EXPECT_EQ(log.Count("Invalid formula " + std::string(c.text)), c.logged ? 1 : 0) << log.All();
    }
}

TEST(MappingValues, GeneratedMacrosHaveTheDefaultNames)
{
    const std::vector<std::string> expected {"Brightness", "Timbre", "Time", "Movement", "Macro 5", "Macro 6"};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ParamMappingMgr::DefaultMacroName(i), expected[i]);
    EXPECT_EQ(MacroFamilyName(0), "Macro1_Mapped");
    EXPECT_EQ(MacroFamilyName(998), "Macro999_Mapped");
    EXPECT_EQ(MacroFamilyName(999), "Macro1000_Mappe") << "the key holds 15 characters";

    ParamMappingMgr empty;
    EXPECT_TRUE(empty.GenerateMacros(0, 0, false)) << "no macros: nothing to do";
}

TEST_F(MappingValuesTest, AMacroMovesItsTargetByAmountRangeAndEnvelope)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        const char* what;
        float amount, steps, x0, y0, x1, y1;
        float base, macro, expected;
    };
    const Case cases[] = {
        {"full amount, straight ramp", 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.6f, 0.6f},
        {"amount 0.5 adds nothing", 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.3f, 0.9f, 0.3f},
        {"amount 0 subtracts the curve", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.8f, 0.5f, 0.3f},
        {"inside a segment the curve interpolates", 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.25f, 0.5f},
        {"outside every segment the curve is the identity", 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.75f, 0.75f},
        {"the value 1 takes the last point", 1.0f, 1.0f, 0.0f, 0.2f, 1.0f, 0.8f, 0.0f, 1.0f, 0.8f},
        {"no step in use: identity", 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.7f, 0.7f},
        {"clamped above", 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.8f, 0.5f, 1.0f},
        {"clamped below", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 0.4f, 0.0f},
    };
    OnMessageThread([&] {
        SetTarget("Macro1_Mapped0", "TargetA");
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            ShapeEntry(0, k.amount, k.steps, k.x0, k.y0, k.x1, k.y1);
            mMapping->SetBaseValue(Id("TargetA"), k.base);
            Quiet("Macro1", k.macro == 0.0f ? 1.0f : 0.0f);
            User("Macro1", k.macro);
            EXPECT_NEAR(Value("TargetA"), k.expected, 1e-6);
            // The entry's role parameters show the result.
            EXPECT_NEAR(Value("M1_Total0"), k.expected, 1e-6);
            EXPECT_NEAR(Value("M1_Base0"), k.base, 1e-6);
            EXPECT_NEAR(Value("M1_Min0"), k.base, 1e-6);
            const float max = 2.0f * k.amount - 1.0f + k.base;
            if (max >= 0.0f && max <= 1.0f)
            {
                EXPECT_NEAR(Value("M1_Max0"), max, 1e-6);
            }
        }
        EXPECT_TRUE(mMapping->AreMacrosDirty());

        // A two-state target takes the segment's first point, never an interpolation.
        SetTarget("Macro1_Mapped1", "Switch");
        ShapeEntry(1, 1.0f, 1.0f, 0.0f, 0.2f, 1.0f, 0.9f);
        Quiet("Macro1", 0.5f);
        MappingEntryList entries;
        mMapping->GetMappingsOfParam(static_cast<int32_t>(Id("Switch")), entries);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_FLOAT_EQ(mMapping->GetMappingContribution(entries[0], Id("Switch")), 0.2f);
        entries[0].sourceValueOverride = 0.999f;
        EXPECT_FLOAT_EQ(mMapping->GetMappingContribution(entries[0], Id("Switch")), 0.2f);
    });
}

TEST_F(MappingValuesTest, MirrorsFollowEachOtherAndAnEditedTargetKeepsItsMacroContribution)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        // The knob mirrors TargetB: each follows the other.
        SetTarget("Knob_Target", "TargetB");
        User("Knob", 0.35f);
        EXPECT_FLOAT_EQ(Value("TargetB"), 0.35f);
        mMapping->SetTargetValue(kOriginUser, static_cast<int32_t>(Id("TargetB")), ParamValue(0.6f));
        EXPECT_FLOAT_EQ(Value("Knob"), 0.6f);
        EXPECT_FLOAT_EQ(mMapping->GetOrAddBaseValue(static_cast<int32_t>(Id("TargetB")), -1.0f), 0.6f);

        // TargetA under Macro1 at 0.3 with a full straight entry: 0.8 set by the host leaves a
        // base of 0.5, and the macro moves the target from there.
        SetTarget("Macro1_Mapped0", "TargetA");
        ShapeEntry(0, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        Quiet("Macro1", 0.3f);
        mMapping->SetTargetValue(kOriginUser, static_cast<int32_t>(Id("TargetA")), ParamValue(0.8f));
        EXPECT_FLOAT_EQ(Value("TargetA"), 0.8f);
        EXPECT_NEAR(mMapping->GetOrAddBaseValue(static_cast<int32_t>(Id("TargetA")), -1.0f), 0.5f, 1e-6);
        EXPECT_NEAR(Value("M1_Base0"), 0.5f, 1e-6);
        User("Macro1", 0.1f);
        EXPECT_NEAR(Value("TargetA"), 0.6f, 1e-6);

        // A contribution above the value leaves a negative base, and the mirrors see 0.
        Quiet("Macro1", 0.9f);
        mMapping->SetTargetValue(kOriginUser, static_cast<int32_t>(Id("TargetA")), ParamValue(0.8f));
        EXPECT_NEAR(mMapping->GetOrAddBaseValue(static_cast<int32_t>(Id("TargetA")), -1.0f), -0.1f, 1e-6);
        EXPECT_FLOAT_EQ(Value("TargetA"), 0.8f);

        // A target nothing maps onto keeps the value as its base.
        mMapping->SetTargetValue(kOriginUser, static_cast<int32_t>(Id("Linked1")), ParamValue(0.45f));
        EXPECT_FLOAT_EQ(mMapping->GetOrAddBaseValue(static_cast<int32_t>(Id("Linked1")), -1.0f), 0.45f);
        EXPECT_FLOAT_EQ(Value("Linked1"), 0.45f);
    });
}

TEST_F(MappingValuesTest, RangeAndAmountChangesReapplyTheTarget)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        SetTarget("Macro1_Mapped0", "TargetA");
        ShapeEntry(0, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        Quiet("Macro1", 0.5f);

        // The min is the base, and the amount holds (max - min) / 2 + 1/2.
        User("M1_Min0", 0.2f);
        EXPECT_NEAR(Value("M1_Amount0"), 0.9f, 1e-6);
        EXPECT_NEAR(Value("M1_Base0"), 0.2f, 1e-6);
        EXPECT_NEAR(Value("TargetA"), 0.2f + 0.5f * 0.8f, 1e-6);

        // A new max changes only the amount.
        User("M1_Max0", 0.6f);
        EXPECT_NEAR(Value("M1_Amount0"), 0.7f, 1e-6);
        EXPECT_NEAR(Value("M1_Base0"), 0.2f, 1e-6);
        EXPECT_NEAR(Value("TargetA"), 0.2f + 0.5f * 0.4f, 1e-6);

        // The amount itself, and a point of the envelope, re-apply the target.
        User("M1_Amount0", 0.75f);
        EXPECT_NEAR(Value("TargetA"), 0.2f + 0.5f * 0.5f, 1e-6);
        EXPECT_NEAR(Value("M1_Max0"), 0.7f, 1e-6);
        Quiet("M1_Y1_0", 0.5f);
        User("M1_X1_0", 1.0f);
        EXPECT_NEAR(Value("TargetA"), 0.2f + 0.25f * 0.5f, 1e-6);

        // The base-value parameter sets the base; the total-value parameter sets the target.
        User("M1_Base0", 0.1f);
        EXPECT_NEAR(Value("TargetA"), 0.1f + 0.25f * 0.5f, 1e-6);
        User("M1_Total0", 0.9f);
        EXPECT_NEAR(Value("TargetA"), 0.9f, 1e-6);
    });
}

TEST_F(MappingValuesTest, LinksSetTheirParametersWhileTheirConditionsHold)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        float linkedIf;
        float linked1Before;
        float linked2Before;
        float linked1After;
        float linked2After;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, 0.25f, 0.7f, 0.9f},  // no condition on the first, the second's holds
        {-1.0f, 0.0f, 0.5f, 0.7f, 0.5f},   // the second's condition fails
        {0.3f, 0.0f, 0.25f, 0.0f, 0.25f},  // the first's condition fails: the entry ends
    };
    OnMessageThread([&] {
        SetTarget("Knob_Target", "TargetA");
        const uint32_t instrument = mMapping->GetSlotConfig(0)->instrumentId;
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.linkedIf);
            SInstrumentMappingInfo& data = mMapping->InstrumentData(instrument);
            data.links.clear();
            data.links.push_back({"TargetB", "Linked2", 0.0f, -1.0f, "", 1.0f, -1.0f}); // another target's
            data.links.push_back({"TargetA", "Linked1", 0.7f, k.linkedIf, "Linked2", 0.9f, 0.25f});
            Quiet("Linked1", k.linked1Before);
            Quiet("Linked2", k.linked2Before);
            Quiet("Knob", 0.0f);
            User("Knob", 0.4f);
            EXPECT_FLOAT_EQ(Value("TargetA"), 0.4f);
            EXPECT_FLOAT_EQ(Value("Linked1"), k.linked1After);
            EXPECT_FLOAT_EQ(Value("Linked2"), k.linked2After);
        }
    });
}

TEST_F(MappingValuesTest, TheAudioSideComputesWhatTheMessageThreadApplies)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    const uint32_t macro = Id("Macro1");
    const uint32_t a = Id("TargetA");
    const uint32_t b = Id("TargetB");
    OnMessageThread([&] {
        SetTarget("Macro1_Mapped0", "TargetA");
        SetTarget("Macro1_Mapped1", "TargetB");
        ShapeEntry(0, 0.75f, 1.0f, 0.0f, 0.2f, 1.0f, 0.8f);
        ShapeEntry(1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        Quiet("TargetA", 0.1f);
        Quiet("TargetB", 0.9f);
        User("Macro1", 0.4f);
    });
    const float expectedA = 0.1f + (0.2f + 0.4f * 0.6f) * 0.5f;
    const float expectedB = 0.9f - 0.4f;
    OnMessageThread([&] {
        EXPECT_NEAR(Value("TargetA"), expectedA, 1e-6);
        EXPECT_NEAR(Value("TargetB"), expectedB, 1e-6);
    });
    EXPECT_TRUE(mMapping->TakeMappingChanged()) << "the targets were assigned";

    // The processing side: a copy of the base values, its own caches, no table values.
    std::vector<ParamMappingMgr::TargetValue> baseCopy;
    ParamMappingMgr::EntryListCache entryCache;
    ParamMappingMgr::MacroTargetCache targetCache;
    std::vector<ParamMappingMgr::TargetValue> results;
    const std::size_t copied = mMapping->CopyBaseValues(baseCopy);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(baseCopy.size(), copied);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "caches filled" : "caches reused");
        results.clear();
        mMapping->ComputeMappedTargets(macro, 0.4f, {}, results, baseCopy, entryCache, targetCache);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].mParamId, a);
        EXPECT_NEAR(results[0].mValue, expectedA, 1e-6);
        EXPECT_EQ(results[1].mParamId, b);
        EXPECT_NEAR(results[1].mValue, expectedB, 1e-6);
        EXPECT_EQ(targetCache.at(macro).size(), 2u);
        EXPECT_EQ(entryCache.size(), 2u);
    }

    // With the processing side's value tables the source's value comes from them.
    std::array<std::vector<float>, 3> vst;
    std::array<std::vector<float>, 3> internal;
    vst[0].assign(InternalParamIds::GetIndexInSlot(macro) + 1, 0.0f);
    vst[0][InternalParamIds::GetIndexInSlot(macro)] = 1.0f;
    results.clear();
    mMapping->ComputeMappedTargets(macro, 1.0f, {&vst, &internal}, results, baseCopy, entryCache, targetCache);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NEAR(results[0].mValue, 0.1f + 0.8f * 0.5f, 1e-6);
    EXPECT_NEAR(results[1].mValue, 0.0f, 1e-6);
    OnMessageThread([&] {
        User("Macro1", 1.0f);
        EXPECT_NEAR(Value("TargetA"), results[0].mValue, 1e-6);
        EXPECT_NEAR(Value("TargetB"), results[1].mValue, 1e-6);
    });

    // A plain source evaluates to its mirrored target and the source's own value.
    OnMessageThread([&] {
        SetTarget("Knob_Target", "Linked1");
        User("Knob", 0.3f);
    });
    results.clear();
    mMapping->ComputeMappedTargets(Id("Knob"), 0.3f, {}, results, baseCopy, entryCache, targetCache);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].mParamId, Id("Linked1"));
    EXPECT_FLOAT_EQ(results[0].mValue, 0.3f);
    EXPECT_EQ(results[1].mParamId, Id("Knob"));
    EXPECT_FLOAT_EQ(results[1].mValue, 0.3f);
}

TEST_F(MappingValuesTest, GeneratingMacrosNamesTheUnassignedOnesAndAnswersForTheirAssignments)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        QnxTest::LogCapture log({"common"});
        mMapping->SetCurrentSlotOnly(2);
        EXPECT_FALSE(mMapping->GenerateMacros(0, 5, true));
        EXPECT_EQ(log.Count("Trying to generate macro at 5"), 1) << log.All();
        EXPECT_EQ(mMapping->GetCurrentSlot(), 2u) << "the slots are restored";
        mMapping->SetCurrentSlotOnly(0);

        EXPECT_FALSE(mMapping->HasAssignedMacro());
        EXPECT_FALSE(c->HasMacroTargetNotMinusOne());
        EXPECT_TRUE(mMapping->GenerateMacros(0, 0, false));
        EXPECT_EQ(Text("Macro1_Name"), "Brightness");
        EXPECT_EQ(Text("Macro2_Name"), "Timbre");

        // An assigned macro keeps its name unless part 1 changed.
        SetTarget("Macro1_Mapped1", "TargetA");
        EXPECT_TRUE(mMapping->HasAssignedMacro());
        EXPECT_TRUE(c->HasMacroTargetNotMinusOne());
        EXPECT_FALSE(mMapping->HasMacroOnInternalTarget());
        const std::string mine = "Mine";
        ParamValue name(mine.data(), mine.size());
        c->SetParamValue(kOriginController, Id("Macro1_Name"), name);
        EXPECT_TRUE(mMapping->GenerateMacros(2, 0, false));
        EXPECT_EQ(Text("Macro1_Name"), "Mine");
        EXPECT_TRUE(c->GenerateMacros(1.0f, 0, true).first);
        EXPECT_EQ(Text("Macro1_Name"), "Brightness");

        // The selected macro's state, as the macro panel copies it.
        MappingFamilyState state;
        c->SetParamValue(kOriginController, Id("Macro Edited"), 1.0f);
        ASSERT_TRUE(mMapping->CopySelectedMacroState(state));
        EXPECT_EQ(state.mappingParamIds, (std::vector<uint32_t> {Id("Macro2_Mapped0"), Id("Macro2_Mapped1")}));
        ASSERT_TRUE(mMapping->CopySelectedMacroStateOfCurrentSlot(state));
        mMapping->SetCurrentSlotOnly(1);
        EXPECT_FALSE(mMapping->CopySelectedMacroStateOfCurrentSlot(state)) << "slot 1 holds no macro";
        EXPECT_FALSE(mMapping->HasAssignedMacro());
        mMapping->SetCurrentSlotOnly(0);

        // A stored target with bit 31 set is an internal one.
        SetTarget("Macro2_Mapped0", "Macro1_Mapped0");
        EXPECT_TRUE(mMapping->HasMacroOnInternalTarget());
        EXPECT_TRUE(c->HasMacroTargetBelowMinusOne());
    });
}

TEST_F(MappingValuesTest, GeneratedMacrosTakeTheTargetsOfTheirHardwareControlsInBothParts)
{
    TestController* c = OpenWithMacros();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        // The hardware page: macro 1 sits on the first hardware control, which reaches TargetA
        // through part 1's controls and TargetB through part 2's.
        const int32_t macro = static_cast<int32_t>(Id("Macro1"));
        ParamValue selection(&macro, sizeof(macro));
        c->SetParamValue(kOriginController, Id("HwSelection"), selection);
        mMapping->GetSlotConfig(0)->familyStates["__HW_Mapped__"].mappingParamIds = {Id("HwSelection")};
        mMapping->GetSlotConfig(1)->familyStates["__HW_Mapped__"].sourceIds = {Id("HwCtl")};
        mMapping->GetSlotConfig(2)->familyStates["__HW_Mapped__"].sourceIds = {Id("HwCtlTwo")};
        SetTarget("Hw_Target", "Ctl");
        SetTarget("Ctl_Target", "TargetA");
        SetTarget("HwTwo_Target", "CtlTwo");
        SetTarget("CtlTwo_Target", "TargetB");

        EXPECT_TRUE(mMapping->GenerateMacros(0, 0, false));
        int32_t target = -1;
        EXPECT_TRUE(mMapping->GetMappedParam(Id("Macro1"), target, 0));
        EXPECT_EQ(target, static_cast<int32_t>(Id("TargetA")));
        EXPECT_TRUE(mMapping->GetMappedParam(Id("Macro1"), target, 1));
        EXPECT_EQ(target, static_cast<int32_t>(Id("TargetB")));
        EXPECT_FALSE(mMapping->GetMappedParam(Id("Macro2"), target, 0)) << "no hardware control for macro 2";
        EXPECT_EQ(Text("Macro1_Name"), "Brightness");
        EXPECT_EQ(Text("Macro2_Name"), "Timbre");
        EXPECT_EQ(mMapping->GetMappingSlot(), 0u);

        // An assigned macro takes only the part-2 target when part 2 changed, and keeps its name.
        const int32_t none = -1;
        ParamValue cleared(&none, sizeof(none));
        c->SetParamValue(kOriginController, Id("Macro1_Mapped1"), cleared);
        const std::string mine = "Mine";
        ParamValue name(mine.data(), mine.size());
        c->SetParamValue(kOriginController, Id("Macro1_Name"), name);
        SetTarget("Ctl_Target", "Linked2");
        EXPECT_TRUE(mMapping->GenerateMacros(2, 0, true));
        EXPECT_TRUE(mMapping->GetMappedParam(Id("Macro1"), target, 0));
        EXPECT_EQ(target, static_cast<int32_t>(Id("TargetA"))) << "part 1's new target was not taken";
        EXPECT_TRUE(mMapping->GetMappedParam(Id("Macro1"), target, 1));
        EXPECT_EQ(target, static_cast<int32_t>(Id("TargetB")));
        EXPECT_EQ(Text("Macro1_Name"), "Mine");
    });
}
