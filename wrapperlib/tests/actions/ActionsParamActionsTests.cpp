// The framework's parameter actions built from actions files over a test double of the
// controller: forcer, proxy, swapper, linked parameters, resetter, lock, customable preset
// parameter and the voice limiter's tables.

#include "actions/ActionsTestSupport.h"
#include "params/ParamsLogCapture.h"

#include "actions/CustomablePresetParam.h"
#include "actions/EngineCache.h"
#include "actions/FrameworkParamActions.h"
#include "actions/LocalPresetReseter.h"
#include "actions/ModMatrixManager.h"
#include "actions/ParamActionBuilder.h"
#include "actions/ParamActionRegistry.h"
#include "actions/ParamLinked.h"
#include "actions/ParamSplitter.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"
#include "actions/ZoneConstraint.h"

#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Params/ParamItemList.h"
#include "Preset/manager/IPresetManager.h"

#include "CException.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::WrapperLib;
using namespace Korvane::WrapperLib::InternalParamIds;

namespace
{
/// A preset manager whose loading state the test sets.
class LoadingPresetManager : public JuceKorvaneLib::IPresetManager
{
public:
    bool IsAnyLoading() const override { return mLoading; }
    bool mLoading = false;
};

/// The fake controller with the services the actions ask beyond the framework's.
class ServiceHost : public ActionsFakeHost
{
public:
    bool IsLoading() const override { return mLoading || mPresets.mLoading; }
    bool IsApplyingHistory() const override { return mReplaying; }
    bool AddPresetListener(JuceKorvaneLib::IPresetManager::IListener* listener) override
    {
        mPresets.AddListener(listener);
        return true;
    }
    void RemovePresetListener(JuceKorvaneLib::IPresetManager::IListener* listener) override
    {
        mPresets.RemoveListener(listener);
    }
    void SetPresetEdited(uint32_t id) override { mEdited.push_back(id); }
    void SetParamDisplayName(uint32_t id, const std::string& name) override { mShown[id].mName = name; }
    void SetParamMapping(uint32_t id, const MappingTools::PotardMappingHolder& mapping) override
    {
        mShown[id].mMappingMax = mapping.MapPosition(1.0f);
    }
    void SetParamUnit(uint32_t id, const std::string& unit) override { mShown[id].mUnit = unit; }
    void SetParamDefaultValue(uint32_t id, float value) override { mShown[id].mDefault = value; }

    /// How a parameter presents itself after the info modifier's writes.
    struct Shown
    {
        std::string mName;
        std::string mUnit;
        float mDefault = -1.0f;
        float mMappingMax = -1.0f; ///< the shown value at the top of the mapping
    };
    std::map<uint32_t, Shown> mShown;

    bool mLoading = false;
    bool mReplaying = false;
    LoadingPresetManager mPresets;
    std::vector<uint32_t> mEdited;
};

class ParamActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFrameworkParamActions(mRegistry);
        mFolder = std::filesystem::temp_directory_path()
            / ("qnx_paramactions_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(mFolder);
        // Host parameters H0..H3 (ids 0..3), internal I0..I7.
        for (uint32_t i = 0; i < 4; ++i)
            mHost.AddParam(i, "H" + std::to_string(i));
        for (uint32_t i = 0; i < 8; ++i)
            AddInternal("I" + std::to_string(i), i);
    }
    void TearDown() override
    {
        mSlot.Clear();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    uint32_t AddInternal(const std::string& name, uint32_t index, float value = 0.0f)
    {
        const uint32_t id = index | kInternalFlag;
        mHost.mNames[name] = id;
        mHost.mParams[id] =
            std::make_unique<InternalParam>(id, name, false, nullptr, "", value, &mHost.mRegistry);
        return id;
    }
    /// Makes a parameter discrete with the given item texts.
    void MakeDiscrete(const std::string& name, std::vector<std::string> items)
    {
        auto& list = mItemLists.emplace_back(std::make_unique<std::vector<std::string>>(std::move(items)));
        ParamDescriptor& descriptor = mHost.mDescriptors[Id(name)];
        descriptor.mName = name;
        descriptor.mIsDiscrete = true;
        descriptor.mItemList = list.get();
        descriptor.mDefaultValue = ParamValue(0.0f);
    }
    uint32_t Id(const std::string& name) const { return mHost.mNames.at(name); }
    void Set(const std::string& name, float value, uint32_t origin = 11)
    {
        ParamValue v(value);
        mHost.SetParamValue(origin, Id(name), v);
    }
    float Get(const std::string& name) const { return mHost.Value(Id(name)); }
    void Build(const std::string& body)
    {
        const auto path = mFolder / "test_actions.xml";
        std::ofstream(path) << "<rootnode>" << body << "</rootnode>";
        ParamActionBuilder builder(mHost, mSlot, mRegistry);
        builder.BuildFromFile(path.string());
    }
    std::string BuildError(const std::string& body)
    {
        try
        {
            Build(body);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return "";
    }
    template <typename T>
    T* First()
    {
        for (auto* list : {&mSlot.mActions, &mSlot.mLocks})
            for (auto& action : *list)
                if (auto* found = dynamic_cast<T*>(action.get()))
                    return found;
        return dynamic_cast<T*>(mSlot.mVoiceLimiter.get());
    }

    std::filesystem::path mFolder;
    ServiceHost mHost;
    SlotParamActions mSlot;
    ParamActionRegistry mRegistry;
    std::vector<std::unique_ptr<std::vector<std::string>>> mItemLists;
};
} // namespace

TEST_F(ParamActionsTest, AForcedParameterReadsBackTheForcedValueWhoeverSetsIt)
{
    Build(R"(<param_forcer val="0.5"><multiple_params param="H1"/><multiple_params param="I2"/></param_forcer>)");
    for (const uint32_t origin : {0u, 1u, 2u, 11u})
    {
        Set("H1", 0.9f, origin);
        Set("I2", 0.1f, origin);
        EXPECT_FLOAT_EQ(Get("H1"), 0.5f) << origin;
        EXPECT_FLOAT_EQ(Get("I2"), 0.5f) << origin;
    }
}

TEST_F(ParamActionsTest, ForcerValuesOutsideZeroToOneAndUnknownNamesAreRefused)
{
    struct Case
    {
        const char* body;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {R"(<param_forcer val="0"><multiple_params param="H1"/></param_forcer>)", ""},
        {R"(<param_forcer val="1"/>)", ""},
        {R"(<param_forcer val="abc"/>)", ""},
        {R"(<param_forcer val="1.0001"/>)", "ParamForcer: val attribute's value must be 0 <= x <= 1, but is 1.000100"},
        {R"(<param_forcer val="-0.1"/>)", "but is -0.100000"},
        {R"(<param_forcer/>)", "ParamForcer: you must specify a val "},
        {R"(<param_forcer val="0.5"><multiple_params param="Nope"/></param_forcer>)", "ParamForcer: unknown param "},
        {R"(<proxy_param><multiple_params param="Nope"/></proxy_param>)", "ParamForcer: unknown param "},
        {R"(<proxy_param><multiple_params param="I0"/><multiple_params param="H0"/><multiple_params param="H1"/></proxy_param>)",
         "Only one param should be vst"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        const std::string error = BuildError(c.body);
        if (*c.message == '\0')
            EXPECT_EQ(error, "") << c.body;
        else
            EXPECT_NE(error.find(c.message), std::string::npos) << c.body << " -> " << error;
    }
}

TEST_F(ParamActionsTest, AProxyGroupCopiesEachChangeToTheMembersThatDiffer)
{
    Build(R"(<proxy_param><multiple_params param="H0"/><multiple_params param="I0"/><multiple_params param="I1"/></proxy_param>)");
    Set("H0", 0.3f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.3f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.3f);
    Set("I1", 0.8f);
    EXPECT_FLOAT_EQ(Get("H0"), 0.8f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.8f);
}

TEST_F(ParamActionsTest, LinkedParametersFollowEachOtherMirroredForReversedEntries)
{
    Build(R"(<param_linked><param name="I0"/><param name="I1" reverse="1"/></param_linked>)");
    Set("I0", 0.3f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.7f);
    Set("I1", 0.2f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.8f);
}

TEST_F(ParamActionsTest, ALinkParameterSwitchesTheCouplingAndAlignsOnTheFirstEntry)
{
    Build(R"(<param_linked link="I7"><param name="I0"/><param name="I1"/></param_linked>)");
    Set("I0", 0.3f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.0f);
    Set("I7", 1.0f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.3f);
    Set("I1", 0.6f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.6f);
    Set("I7", 0.0f);
    Set("I0", 0.1f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.6f);
}

TEST_F(ParamActionsTest, UnidirectionalLinksAndPresetLoadsLetOnlyMastersDrive)
{
    Build(R"(<param_linked unidirectional="1"><param name="I0" master="1"/><param name="I1"/></param_linked>
             <param_linked><param name="I2" master="1"/><param name="I3"/></param_linked>)");
    Set("I0", 0.4f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.4f);
    Set("I1", 0.9f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.4f);
    mHost.mPresets.mLoading = true;
    Set("I3", 0.5f);
    EXPECT_FLOAT_EQ(Get("I2"), 0.0f);
    Set("I2", 0.25f);
    EXPECT_FLOAT_EQ(Get("I3"), 0.25f);
}

TEST_F(ParamActionsTest, LinkedParameterConfigurationErrors)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<param_linked><param name="H0"/><param name="I1"/></param_linked>)", "ParamLinked must be used with internal parameters only"},
        {R"(<param_linked/>)", "[ParamLinked] Found no parameters to link "},
        {R"(<param_linked><item name="I0"/></param_linked>)", "[ParamLinked] Unknown node item"},
        {R"(<param_linked link="I7"><param name="I0"/><param name="I1" reverse="1"/></param_linked>)",
         "reverse and link_param does not work well together"},
        {R"(<param_linked tesserine="yes"><param name="I0"/></param_linked>)", "Invalid argument for attribute"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        EXPECT_NE(BuildError(c.body).find(c.message), std::string::npos) << c.body;
    }
    mSlot.Clear();
    Build(R"(<param_linked tesserine="1"><param name="I0"/></param_linked>)");
    EXPECT_TRUE(mSlot.mActions.empty());
}

TEST_F(ParamActionsTest, AReversedEntryOutsideSlotZeroKeepsItsMasterInItsOwnLink)
{
    // Host parameters of slot 1: P0, P1 and P2, the last two kept from the processor and the host.
    for (uint32_t i = 0; i < 3; ++i)
    {
        const uint32_t id = 1000000u + i;
        mHost.mNames["P" + std::to_string(i)] = i;
        mHost.mParams[id] = std::make_unique<InternalParam>(id, "P" + std::to_string(i), false, nullptr, "", 0.0f,
                                                            &mHost.mRegistry);
        ParamDescriptor& descriptor = mHost.mDescriptors[id];
        descriptor.mName = "P" + std::to_string(i);
        descriptor.mDefaultValue = ParamValue(0.0f);
        if (i > 0)
        {
            descriptor.mProcessorTarget = kNotSentToEngine;
            descriptor.mVstFlags = 0;
        }
    }
    mSlot.mSlot = 1;
    const std::string link = R"(<param_linked><param name="P0" master="1"/><param name="P1" reverse="1"/></param_linked>)";
    Build(link);
    SlotParamActions other;
    other.mSlot = 1;
    ParamActionBuilder(mHost, other, mRegistry).BuildFromFile((mFolder / "test_actions.xml").string());
    for (SlotParamActions* slot : {&mSlot, &other})
    {
        ASSERT_EQ(slot->mActions.size(), 1u);
        const auto* linked = dynamic_cast<const ParamLinked*>(slot->mActions.front().get());
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(linked->GetMasterOf(1000001u), 1000000u);
        EXPECT_EQ(linked->GetMasterOf(1000000u), kNoParamId);
    }
    other.Clear();
    ParamValue value(0.3f);
    mHost.SetParamValue(11, 1000000u, value);
    EXPECT_FLOAT_EQ(mHost.Value(1000001u), 0.7f);

    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<param_linked><param name="P1"/><param name="P2" reverse="1"/></param_linked>)",
         "Reversed ParamLinked must be associated with a master parameter"},
        {R"(<param_linked><param name="P1" master="1"/><param name="P0" reverse="1"/></param_linked>)",
         "Reversed ParamLinked must be used with vst non transmitted to processor only"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        const std::string error = BuildError(c.body);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.body << " -> " << error;
    }
    mHost.mDescriptors[1000002u].mVstFlags = kVstCanAutomate;
    mSlot.Clear();
    EXPECT_NE(BuildError(R"(<param_linked><param name="P1" master="1"/><param name="P2" reverse="1"/></param_linked>)")
                  .find("Reversed ParamLinked must be used with vst non automatable only"),
              std::string::npos);
}

TEST_F(ParamActionsTest, TheResetterPicksTheItemTheWidgetsShowAndResetsOnlyOutsideLoads)
{
    MakeDiscrete("I0", {"Saw", "Square", "Noise"});
    Build(R"(<param_reseter src="I0">
               <child name="Saw"><param name="I1" defaultvalnorm="0.1"/></child>
               <child name="Square"><param name="I1" defaultvalnorm="0.2"/></child>
               <child name="Noise"><param name="I1" defaultvalnorm="0.3"/></child>
               <all><param name="I2" defaultvalnorm="0.9"/></all>
             </param_reseter>)");
    // 0.9 of three items is the third item, as a combo box shows it.
    Set("I0", 0.9f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.3f);
    EXPECT_FLOAT_EQ(Get("I2"), 0.9f);
    Set("I0", 0.5f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.2f);
    // A load's value is remembered, not reset; the same value later resets nothing either.
    Set("I1", 0.55f);
    mHost.mPresets.mLoading = true;
    Set("I0", 0.0f);
    mHost.mPresets.mLoading = false;
    EXPECT_FLOAT_EQ(Get("I1"), 0.55f);
    Set("I0", 0.0f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.55f);
    Set("I0", 0.5f, 4);
    EXPECT_FLOAT_EQ(Get("I1"), 0.55f);
}

TEST_F(ParamActionsTest, AResetOfItsOwnSourceDoesNotStartAgain)
{
    MakeDiscrete("I0", {"A", "B"});
    Build(R"(<param_reseter src="I0"><child name="A"/><child name="B"/>
             <all><param name="I0" defaultvalnorm="0"/><param name="I1" defaultvalnorm="0.7"/></all></param_reseter>)");
    Set("I0", 1.0f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.0f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.7f);
}

TEST_F(ParamActionsTest, ResetterConfigurationErrors)
{
    MakeDiscrete("I0", {"A", "B", "C"});
    MakeDiscrete("I1", {"x", "y", "z"});
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<param_reseter src="Nope"/>)", "[ParamReseter] master param not found"},
        {R"(<param_reseter src="I2"/>)", "[ParamReseter] SrcParam must be discrete"},
        {R"(<param_reseter src="I0"><child name="A"/></param_reseter>)", "[ParamReseter] Number of child:  1 != Numbers of param values: 3"},
        {R"(<param_reseter src="I0"><child name="Q"/></param_reseter>)", "[ParamReseter] Child name:  Q not in params names."},
        {R"(<param_reseter src="I0"><x/></param_reseter>)", "[ParamReseter] Unknown node x"},
        {R"(<param_reseter src="I0"><all><param name="I1" default_item="3"/></all></param_reseter>)",
         "I1: default_item 3 invalid. Parameter has 3 discrete values."},
        {R"(<param_reseter src="I0"><all><param name="I1" first="I1" nb="2"/></all></param_reseter>)",
         "either have a \"name\" attribute"},
        // A run of ids past the instrument's parameters would reset foreign parameters.
        {R"(<param_reseter src="I0"><all><param first="I6" nb="5000"/></all></param_reseter>)", "run past the instrument"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        EXPECT_NE(BuildError(c.body).find(c.message), std::string::npos) << c.body << " -> " << BuildError(c.body);
    }
}

TEST_F(ParamActionsTest, TheLockPutsItsRecordedValuesBackAfterALoadWhileOn)
{
    Build(R"(<preset_parameters_lock lock="I7"><param name="I0"/><param name="H1"/></preset_parameters_lock>)");
    auto* lock = First<PresetParametersLock>();
    ASSERT_NE(lock, nullptr);
    Set("I0", 0.2f);
    Set("H1", 0.4f);
    // Off (0.5 is not above 0.5): nothing is restored.
    Set("I7", 0.5f);
    mHost.mPresets.mLoading = true;
    Set("I0", 0.7f);
    mHost.mPresets.mLoading = false;
    EXPECT_FALSE(lock->RestoreLockedValues());
    EXPECT_FLOAT_EQ(Get("I0"), 0.7f);

    Set("I0", 0.2f);
    Set("I7", 1.0f);
    mHost.mPresets.mLoading = true;
    Set("I0", 0.7f);
    EXPECT_TRUE(lock->RestoreLockedValues());
    mHost.mPresets.mLoading = false;
    EXPECT_FLOAT_EQ(Get("I0"), 0.2f);
    EXPECT_FLOAT_EQ(Get("H1"), 0.4f);
    EXPECT_EQ(mHost.mEdited, std::vector<uint32_t> {Id("I0")});
    // An edit while the lock is on is what the next load keeps.
    Set("H1", 0.6f);
    mHost.mPresets.mLoading = true;
    Set("H1", 0.0f);
    lock->RestoreLockedValues();
    EXPECT_FLOAT_EQ(Get("H1"), 0.6f);
}

TEST_F(ParamActionsTest, AfterAStateRestoreTheLockKeepsTheRestoredValues)
{
    Build(R"(<preset_parameters_lock lock="I7"><param name="I0"/></preset_parameters_lock>)");
    auto* lock = First<PresetParametersLock>();
    ASSERT_NE(lock, nullptr);
    // The host restores a project: the lock is on and the user's value is 0.35; nothing is
    // recorded while it restores.
    mHost.mLoading = true;
    Set("I7", 1.0f);
    Set("I0", 0.35f);
    mHost.mLoading = false;
    lock->RecordAll();
    // The next preset load keeps the user's value, not the one of the lock's creation.
    mHost.mPresets.mLoading = true;
    Set("I0", 0.9f);
    EXPECT_TRUE(lock->RestoreLockedValues());
    EXPECT_FLOAT_EQ(Get("I0"), 0.35f);
}

TEST_F(ParamActionsTest, TheSwapperCouplesTheTargetWithTheSelectedProxy)
{
    MakeDiscrete("I0", {"a", "b", "c"});
    Build(R"(<discrete_param_swapper selector_param="I0" target_param="H0">
               <proxy_param title="I1"/><proxy_param title="I2"/><proxy_param title="I3"/></discrete_param_swapper>)");
    Set("H0", 0.4f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.4f);
    Set("I0", 0.5f);
    EXPECT_FLOAT_EQ(Get("I2"), 0.4f);
    Set("I2", 0.9f);
    EXPECT_FLOAT_EQ(Get("H0"), 0.9f);
    Set("I1", 0.1f);
    EXPECT_FLOAT_EQ(Get("H0"), 0.9f);
    Set("I0", 1.0f);
    EXPECT_FLOAT_EQ(Get("I3"), 0.9f);
    mSlot.Clear();
    EXPECT_NE(BuildError(R"(<discrete_param_swapper selector_param="I0" target_param="H0"><proxy_param title="I1"/></discrete_param_swapper>)")
                  .find("You should specify as much proxy_param"),
              std::string::npos);
}

TEST_F(ParamActionsTest, TheCustomItemKeepsTheUsersValuesAlsoAcrossALoad)
{
    MakeDiscrete("I0", {"Soft", "Hard", "Custom"});
    Build(R"(<customablepresetparam><preset_param name="I0"/><param name="I1"/><param name="I2"/>
               <preset values="0.25,,0.5"/><preset values="0.75,1"/></customablepresetparam>)");
    Set("I0", 0.5f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.75f);
    EXPECT_FLOAT_EQ(Get("I2"), 1.0f);
    EXPECT_FLOAT_EQ(Get("I0"), 0.5f);
    // Editing a member records the custom values and moves the selector to "Custom".
    Set("I1", 0.3f);
    EXPECT_FLOAT_EQ(Get("I0"), 1.0f);
    Set("I0", 0.0f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.25f);
    Set("I0", 1.0f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.3f);
    EXPECT_FLOAT_EQ(Get("I2"), 1.0f);
    // A load on the custom item: the loaded member values are the custom ones afterwards.
    mHost.mPresets.mLoading = true;
    Set("I1", 0.6f);
    Set("I2", 0.4f);
    mHost.mPresets.mLoading = false;
    Set("I0", 0.0f);
    Set("I0", 1.0f);
    EXPECT_FLOAT_EQ(Get("I1"), 0.6f);
    EXPECT_FLOAT_EQ(Get("I2"), 0.4f);
    mSlot.Clear();
    EXPECT_NE(BuildError(R"(<customablepresetparam><preset_param name="I0"/><param name="I1"/><preset values="0.25"/></customablepresetparam>)")
                  .find("not enough preset nodes were given"),
              std::string::npos);
}

TEST(PolyLimiterTablesTest, VoicesPerItemFollowTheItemTexts)
{
    EXPECT_EQ(PolyLimiter::VoicesTable({"Mono", "Legato", "Poly 4", "8 Voices", "Unison"}),
              (std::vector<int32_t> {1, 1, 4, 8, 5}));
    EXPECT_EQ(PolyLimiter::VoicesTable({"0", "1", "12"}), (std::vector<int32_t> {0, 1, 12}));
}

TEST(ParamSplitterPatternTest, FixedBitsMaskAndVariablesOfAPattern)
{
    ParamSplitter::Case c;
    ParamSplitter::ParseBitPattern("1?aa", c);
    EXPECT_EQ(c.mFixed, 0b1000u);
    EXPECT_EQ(c.mMask, 0b1000u);
    ASSERT_EQ(c.mVariables.count('a'), 1u);
    EXPECT_EQ(c.mVariables['a'].mLow, 0u);
    EXPECT_EQ(c.mVariables['a'].mEnd, 2u);
    ParamSplitter::Case split;
    EXPECT_THROW(ParamSplitter::ParseBitPattern("ab?a", split), CException);
    ParamSplitter::Case longer;
    EXPECT_THROW(ParamSplitter::ParseBitPattern(std::string(33, '?'), longer), CException);
}

TEST_F(ParamActionsTest, TheSplitterWritesTheFirstMatchingCaseAndMergesBack)
{
    std::vector<std::string> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(std::to_string(i));
    MakeDiscrete("I0", sixteen);
    MakeDiscrete("I2", {"a", "b", "c", "d"});
    Build(R"(<param_splitter param="I0">
               <case bit_pattern="1?aa" param="I2" value="_a_" merge="1"/>
               <case bit_pattern="0???" param="I1" value="INV"/></param_splitter>)");
    Set("I1", 0.25f);
    Set("I0", 2.0f / 15.0f); // item 2: 0010, the second case inverts I1
    EXPECT_FLOAT_EQ(Get("I1"), 0.75f);
    Set("I0", 9.0f / 15.0f); // item 9: 1001, a = 1
    EXPECT_FLOAT_EQ(Get("I2"), 1.0f / 3.0f);
    Set("I2", 1.0f); // item 3 packs into 1?11 = 11
    EXPECT_FLOAT_EQ(Get("I0"), 11.0f / 15.0f);
    mSlot.Clear();
    EXPECT_NE(BuildError(R"(<param_splitter param="I0"><case bit_pattern="aaaa" param="I1" value="_a_ +"/></param_splitter>)"),
              "");
}

TEST_F(ParamActionsTest, RoutingIdsOutsideTheBlockAreSkippedNotWrittenPastIt)
{
    MakeDiscrete("I0", {"one", "two"});
    ParamDescriptor& data = mHost.mDescriptors[Id("I1")];
    data.mName = "I1";
    data.mDefaultValue = ParamValue(std::vector<uint8_t>(6, 0).data(), 6);
    const auto first = mFolder / "algo1.xml";
    const auto second = mFolder / "algo2.xml";
    std::ofstream(first) << R"(<rootnode><dest id="1"><src id="1"/><src id="6"/></dest></rootnode>)";
    std::ofstream(second) << R"(<rootnode><dest id="9"><src id="1"/></dest><dest id="0"><src id="0"/><src id="7"/><src id="2"/></dest></rootnode>)";
    Build("<xml_data_loader src=\"I0\" dest=\"I1\"><child path=\"" + first.string() + "\"/><child path=\""
          + second.string() + "\"/></xml_data_loader>");
    Set("I0", 0.0f);
    ParamValue block;
    ASSERT_TRUE(mHost.GetParamValue(Id("I1"), block));
    ASSERT_EQ(block.GetSize(), 6u);
    EXPECT_EQ(block.GetData()[0], 0x40);
    EXPECT_EQ(block.GetData()[1], 0x08);
    Set("I0", 1.0f);
    ASSERT_TRUE(mHost.GetParamValue(Id("I1"), block));
    ASSERT_EQ(block.GetSize(), 6u);
    EXPECT_EQ(block.GetData()[0], 0x02);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(block.GetData()[i], 0) << i;
}

TEST_F(ParamActionsTest, AMalformedLocalPresetIsLoggedInsteadOfThrownAtThePresetManager)
{
    const auto resources = mFolder / "product" / "resources";
    std::filesystem::create_directories(resources);
    std::ofstream(resources / "local.xml") << "<rootnode><param value=\"0.25\"/><param value=";
    const std::string former = Resources::GetInstance()->GetResourcesFolder();
    Resources::GetInstance()->SetResourcesFolder((mFolder / "product" / "x").string());
    Build(R"(<local_preset_reseter path="local.xml" reset-enable-param=""><param name="I0"/></local_preset_reseter>)");
    auto* reseter = First<LocalPresetReseter>();
    ASSERT_NE(reseter, nullptr);
    EXPECT_NO_THROW(mHost.mPresets.NotifyCurrentPresetChanged());
    EXPECT_FLOAT_EQ(Get("I0"), 0.0f);
    std::ofstream(resources / "local.xml") << "<rootnode><param value=\"0.25\"/></rootnode>";
    mHost.mPresets.NotifyCurrentPresetChanged();
    EXPECT_FLOAT_EQ(Get("I0"), 0.25f);
    Resources::GetInstance()->SetResourcesFolder(former);
}

namespace
{
/// The engine cache reads processor names against the process-wide processor table.
class EngineCacheTest : public ParamActionsTest
{
protected:
    void SetUp() override
    {
        ParamActionsTest::SetUp();
        ProcessorDescriptors::DestroyInstance();
        auto* table = ProcessorDescriptors::GetInstance();
        table->AddDescriptor("./libmainProcessor.so", "Main", true);
        table->AddDescriptor("engines/libwavetable.so", "Wavetable", false);
        table->AddDescriptor("engines/libwavetable2.so", "Wavetable2", false);
    }
    void TearDown() override
    {
        ParamActionsTest::TearDown();
        ProcessorDescriptors::DestroyInstance();
    }
    const EngineCache& Cache() const { return dynamic_cast<const EngineCache&>(*mSlot.mEngineCache); }
};
} // namespace

TEST_F(EngineCacheTest, CountsPerProcessorWithLaterMentionsChangingOnlyWhatTheyGive)
{
    Build(R"(<constants><double name="N" value="4"/></constants>
             <engine_cache max_count="N * 2">
               <instrument name="wavetable" min_count="1" max_count="3"/>
               <for src="K" from="0" to="0"><instrument name="libmain" max_count="N"/></for>
               <ignored name="nothing"/>
               <instrument name="libwavetable.so" max_count="5"/>
             </engine_cache>)");
    ASSERT_NE(mSlot.mEngineCache, nullptr);
    EXPECT_EQ(Cache().GetMaxCount(), 8u);
    const auto& counts = Cache().GetCounts();
    ASSERT_EQ(counts.size(), 2u);
    // "wavetable" is part of two library paths: the first in the table wins.
    EXPECT_EQ(counts.at(1).mMinCount, 1u);
    EXPECT_EQ(counts.at(1).mMaxCount, 5u);
    EXPECT_EQ(counts.at(0).mMinCount, 0u);
    EXPECT_EQ(counts.at(0).mMaxCount, 4u);
    EXPECT_EQ(mSlot.mActions.size(), 0u);
}

TEST_F(EngineCacheTest, TransitionKindAndWaitFlag)
{
    struct Case
    {
        const char* attributes;
        EngineCache::TransitionKind kind;
        bool wait;
    };
    const Case cases[] = {
        {R"(transition_kind="nonsense")", EngineCache::TransitionKind::None, false},
        {R"(smooth_transition="0" transition_kind="play_both")", EngineCache::TransitionKind::None, false},
        {R"(smooth_transition="1")", EngineCache::TransitionKind::Auto, false},
        {R"(smooth_transition="true" transition_kind="switch_at_first_note")",
         EngineCache::TransitionKind::SwitchAtFirstNote, false},
        {R"(smooth_transition="1" transition_kind="play_both" wait_for_async_load="1")",
         EngineCache::TransitionKind::PlayBoth, true},
        {R"(smooth_transition="1" transition_kind="auto" wait_for_async_load="false")", EngineCache::TransitionKind::Auto,
         false},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        Build(std::string(R"(<engine_cache max_count="2" )") + c.attributes + "/>");
        EXPECT_EQ(Cache().GetTransitionKind(), c.kind) << c.attributes;
        EXPECT_EQ(Cache().GetWaitForAsyncLoad(), c.wait) << c.attributes;
    }
}

TEST_F(EngineCacheTest, ConfigurationErrors)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<engine_cache/>)", "engine_cache: Attribute (max_count) required not defined"},
        {R"(<engine_cache max_count="2"><instrument name="granular"/></engine_cache>)",
         "Instrument name 'granular' not linked to an audio processor."},
        {R"(<engine_cache max_count="2"><instrument min_count="1"/></engine_cache>)",
         "Attribute (name) required not defined"},
        {R"(<engine_cache max_count="2" smooth_transition="1" transition_kind="fade"/>)",
         "EngineCache: unknown preset transition kind: \"fade\""},
        {R"(<engine_cache max_count="2" smooth_transition="yes"/>)", "Invalid argument for attribute"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        EXPECT_NE(BuildError(c.body).find(c.message), std::string::npos) << c.body << " -> " << BuildError(c.body);
    }
}

TEST_F(EngineCacheTest, TheSettingsReachTheProcessorManager)
{
    Build(R"(<engine_cache max_count="3" smooth_transition="1" transition_kind="play_both" wait_for_async_load="1">
               <instrument name="wavetable2" min_count="1" max_count="2"/></engine_cache>)");
    PlugInsManager manager;
    Cache().ApplyTo(manager);
    EXPECT_EQ(manager.mPresetTransitionKind, 2);
    EXPECT_TRUE(manager.mWaitForAsyncLoad);
    // A later element of the same slot replaces the settings.
    Build(R"(<engine_cache max_count="1"/>)");
    Cache().ApplyTo(manager);
    EXPECT_EQ(manager.mPresetTransitionKind, 0);
    EXPECT_FALSE(manager.mWaitForAsyncLoad);
}

TEST_F(ParamActionsTest, TheInfoModifierShowsTheVariantOfTheItemTheWidgetsShow)
{
    MakeDiscrete("I0", {"Hz", "Ratio", "Note", "Free"});
    Build(R"(<param_info_modifier src="I0" dest="H1">
               <child name="Frequency" unit="Hz" mapping-min="0" mapping-max="100" defaultvalmapped="50" reset_on_change="0"/>
               <child name="Ratio" defaultvalnorm="0.25"/>
               <child name="Note" mapping-min="0" mapping-max="100" defaultvalmapped="150" unit="st"/>
             </param_info_modifier>)");
    const uint32_t dest = Id("H1");
    struct Case
    {
        float source;
        const char* name;
        const char* unit;
        float defaultValue;
    };
    // Four items: the widgets show item trunc(4v); 0.7 is the third item ("Note"), not the second.
    const Case cases[] = {
        {0.0f, "Frequency", "Hz", 0.5f},
        {0.3f, "Ratio", "Hz", 0.25f}, // no unit of its own: the earlier one stays
        {0.7f, "Note", "st", 1.0f},   // 150 on 0..100 clamps to the top
        {0.2f, "Frequency", "Hz", 0.5f},
    };
    for (const Case& c : cases)
    {
        Set("I0", c.source);
        EXPECT_EQ(mHost.mShown[dest].mName, c.name) << c.source;
        EXPECT_EQ(mHost.mShown[dest].mUnit, c.unit) << c.source;
        EXPECT_FLOAT_EQ(mHost.mShown[dest].mDefault, c.defaultValue) << c.source;
    }
    EXPECT_FLOAT_EQ(mHost.mShown[dest].mMappingMax, 100.0f);
    // The fourth item has no variant: nothing changes.
    Set("I0", 1.0f);
    EXPECT_EQ(mHost.mShown[dest].mName, "Frequency");
}

TEST_F(ParamActionsTest, TheInfoModifierResetsOnChangeButNotOverALoadedValue)
{
    MakeDiscrete("I0", {"a", "b"});
    Build(R"(<param_info_modifier src="I0" dest="H1">
               <child name="A" defaultvalnorm="0.2" reset_on_change=""/>
               <child name="B" reset_on_change="1"/>
             </param_info_modifier>)");
    Set("H1", 0.9f);
    Set("I0", 0.0f);
    EXPECT_FLOAT_EQ(Get("H1"), 0.2f);
    // A reset without a default writes nothing.
    Set("H1", 0.9f);
    Set("I0", 1.0f);
    EXPECT_FLOAT_EQ(Get("H1"), 0.9f);
    // The values a preset brings stay: the loading state, or the re-notification after a load.
    mHost.mLoading = true;
    Set("I0", 0.0f);
    EXPECT_FLOAT_EQ(Get("H1"), 0.9f);
    mHost.mLoading = false;
    Set("I0", 1.0f);
    Set("I0", 0.0f, 4);
    EXPECT_FLOAT_EQ(Get("H1"), 0.9f);
    EXPECT_EQ(mHost.mShown[Id("H1")].mName, "A");
}

TEST_F(ParamActionsTest, InfoModifierConfigurationErrors)
{
    MakeDiscrete("I0", {"a", "b"});
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<param_info_modifier src="I0" dest="H1"><item name="x"/></param_info_modifier>)",
         "[DISCRETE PARAM CONVERTER] Unknown node item"},
        {R"(<param_info_modifier src="I0" dest="Nothing"><child name="x"/></param_info_modifier>)",
         "[DISCRETE PARAM CONVERTER] Unknown dest parameter"},
        {R"(<param_info_modifier src="I0" dest="H1"><child/></param_info_modifier>)",
         "Attribute (name) required not defined"},
        {R"(<param_info_modifier src="I0" dest="H1"><child name="x" defaultvalnorm="0" defaultvalmapped="1" mapping-min="0" mapping-max="2"/></param_info_modifier>)",
         "Param x: can't have both defaultvalnorm and defaultvalmapped."},
        {R"(<param_info_modifier src="I0" dest="H1"><child name="x" defaultvalmapped="1"/></param_info_modifier>)",
         "Param x: can't defaultvalmapped without a mapping."},
        {R"(<param_info_modifier src="Nothing" dest="H1"><child name="x"/></param_info_modifier>)", "not found"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        const std::string error = BuildError(c.body);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.body << " -> " << error;
    }
}

namespace
{
/// A modulation matrix of 2 rows and 2 columns over 3 engine sources and 2 engine destinations:
/// row selectors I0, I1; column selectors I2, I3; cells H0..H3 (row by row); engine amounts
/// E0..E5 (source + destination x 3), outside presets.
class ModMatrixTest : public ParamActionsTest
{
protected:
    void SetUp() override
    {
        ParamActionsTest::SetUp();
        for (uint32_t i = 0; i < 6; ++i)
        {
            const uint32_t id = AddInternal("E" + std::to_string(i), 20 + i, 0.5f);
            mHost.mDescriptors[id].mFlags &= ~kSavedInPreset;
        }
    }
    void BuildMatrix()
    {
        Build(R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2">
                   <first_amount param="E0"/><first_gui_src param="I0"/><first_gui_dest param="I2"/>
                   <gui_amounts nb_amounts="4" param="H0"/>
                 </modmatrixmanager>)");
        mMatrix = First<ModMatrixManager>();
        ASSERT_NE(mMatrix, nullptr);
    }
    /// The selector value of item k among `count` engine indexes (item 0: none).
    static float Item(int k, int count) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(count + 1); }
    float Engine(uint32_t source, uint32_t destination) const
    {
        return mHost.Value(mMatrix->GetEngineAmountParamId(source, destination));
    }
    ModMatrixManager* mMatrix = nullptr;
};
} // namespace

TEST_F(ModMatrixTest, RowsAndColumnsThatSelectAPairAddTheirCellsIntoItsEngineAmount)
{
    BuildMatrix();
    Set("H0", 0.2f);
    Set("H2", 0.3f);
    Set("H1", 0.4f);
    Set("I2", Item(2, 2)); // column 0: destination 1
    Set("I0", Item(3, 3)); // row 0: source 2
    EXPECT_FLOAT_EQ(Engine(2, 1), 0.5f + 0.5f * 0.2f);
    Set("I1", Item(3, 3)); // row 1 also source 2: both rows' cells of column 0 add up
    EXPECT_FLOAT_EQ(Engine(2, 1), 0.5f + 0.5f * (0.2f + 0.3f));
    Set("H2", 0.9f);
    EXPECT_FLOAT_EQ(Engine(2, 1), 1.0f); // clamped
    // Row 1 leaves source 2: the pair is recomputed from row 0 alone.
    Set("I1", Item(1, 3));
    EXPECT_FLOAT_EQ(Engine(2, 1), 0.6f);
    EXPECT_FLOAT_EQ(Engine(0, 1), 0.5f + 0.5f * 0.9f);
    // Row 0 to item 0 (no source): nobody selects source 2 any more, its pair goes back to 0.5.
    Set("I0", 0.1f);
    EXPECT_FLOAT_EQ(Engine(2, 1), 0.5f);
    // Column 0 to no destination: the pair of row 1 goes back to 0.5.
    Set("I2", 0.0f);
    EXPECT_FLOAT_EQ(Engine(0, 1), 0.5f);
    EXPECT_EQ(mMatrix->GetEngineAmountParamId(2, 1), Id("E5"));
    EXPECT_THROW(mMatrix->GetEngineAmountParamId(3, 0), CException);
    EXPECT_THROW(mMatrix->GetEngineAmountParamId(0, 2), CException);
}

TEST_F(ModMatrixTest, ChangesDuringALoadWaitForTheRebuildAfterIt)
{
    BuildMatrix();
    mHost.mLoading = true;
    Set("H3", 0.6f);
    Set("I1", Item(1, 3)); // row 1: source 0
    Set("I3", Item(1, 2)); // column 1: destination 0
    mHost.mLoading = false;
    Set("I0", 1.0f, 4);
    EXPECT_FLOAT_EQ(Engine(0, 0), 0.5f);
    Set("E4", 0.8f); // a stale engine value
    mHost.mPresets.NotifyCurrentPresetChanged();
    EXPECT_FLOAT_EQ(Engine(0, 0), 0.5f + 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(Engine(1, 1), 0.5f);
    // Row 0 reads 1.0: item 3, source 2, with its cell of column 1 (H1 = 0).
    EXPECT_FLOAT_EQ(Engine(2, 0), 0.5f);
}

TEST_F(ModMatrixTest, PlacementAndConfigurationErrors)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2"><first_gui_src param="I0"/><first_gui_dest param="I2"/><gui_amounts nb_amounts="1" param="H0"/></modmatrixmanager>)",
         "[ModMatrixManager] node first_amount missing"},
        {R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2"><first_amount param="E0"/><first_gui_src param="I0"/><first_gui_dest param="I2"/></modmatrixmanager>)",
         "[ModMatrixManager] must declare at least one gui_amounts node"},
        {R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2"><first_amount param="I4"/><first_gui_src param="I0"/><first_gui_dest param="I2"/><gui_amounts nb_amounts="1" param="H0"/></modmatrixmanager>)",
         "[ModMatrixManager] engine amounts parameter must not be saved in preset. Use notsedmodified=1"},
        {R"(<modmatrixmanager nb-rows="2" engine-src="3" engine-dest="2"/>)", "Attribute (nb-cols) required not defined"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        const std::string error = BuildError(c.body);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.body << " -> " << error;
    }
    // A refused matrix leaves no listener behind: the preset manager's notification reaches nothing.
    EXPECT_NO_THROW(mHost.mPresets.NotifyCurrentPresetChanged());

    // Elements with explicit indexes, then one without: it starts one row further down and keeps
    // the running column, so H1 sits in row 1, column 1, and the cell of row 1, column 0 stays H3.
    Build(R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2">
               <first_amount param="E0"/><first_gui_src param="I0"/><first_gui_dest param="I2"/>
               <gui_amounts nb_amounts="1" param="H3" source_index="1" dest_index="0"/>
               <gui_amounts nb_amounts="1" param="H0" source_index="0" dest_index="0"/>
               <gui_amounts nb_amounts="1" param="H1"/>
             </modmatrixmanager>)");
    mMatrix = First<ModMatrixManager>();
    ASSERT_NE(mMatrix, nullptr);
    Set("H3", 0.4f);
    Set("H1", 0.8f);
    Set("I2", Item(1, 2));
    Set("I1", Item(1, 3)); // row 1, column 0: H3 (H1 went to row 1, column 1)
    EXPECT_FLOAT_EQ(Engine(0, 0), 0.7f);
}

namespace
{
/// A zone over I0 (first), I1 (last), I2/I3 (fading widths) and I4/I5 (splits).
constexpr const char* kZone =
    R"(<zone_constraint first="I0" last="I1" low_fading="I2" high_fading="I3" split_first="I4" split_last="I5"/>)";

float NoteValue(int note) { return static_cast<float>(note) / 127.0f; }
} // namespace

TEST_F(ParamActionsTest, TheZoneRulesHoldWhoeverMovesABound)
{
    struct Case
    {
        const char* what;
        std::array<float, 4> before; ///< first, last, fade-in width, fade-out width
        const char* moved;
        float value;
        std::array<float, 4> after;
    };
    const float n = 1.0f / 127.0f;
    const Case cases[] = {
        {"first past last takes last along", {0.2f, 0.6f, 0, 0}, "I0", 0.8f, {0.8f, 0.8f, 0, 0}},
        {"last below first takes first along", {0.2f, 0.6f, 0, 0}, "I1", 0.1f, {0.1f, 0.1f, 0, 0}},
        {"an ordered move writes nothing else", {0.2f, 0.6f, 0, 0}, "I1", 0.7f, {0.2f, 0.7f, 0, 0}},
        {"a fade-in past the fade-out is cut back", {20 * n, 80 * n, 10 * n, 10 * n}, "I2", 55 * n,
         {20 * n, 80 * n, 50 * n, 10 * n}},
        {"a fade-out past the fade-in is cut back", {20 * n, 80 * n, 10 * n, 10 * n}, "I3", 55 * n,
         {20 * n, 80 * n, 10 * n, 50 * n}},
        {"a first note moved up cuts the fade-in", {20 * n, 80 * n, 10 * n, 10 * n}, "I0", 65 * n,
         {65 * n, 80 * n, 5 * n, 10 * n}},
        {"a last note moved down cuts the fade-out first", {20 * n, 80 * n, 10 * n, 10 * n}, "I1", 25 * n,
         {20 * n, 25 * n, 5 * n, 0}},
        {"a split moves its bound, which takes the other along", {0.2f, 0.4f, 0, 0}, "I4", 0.5f,
         {0.5f, 0.5f, 0, 0}},
        {"the other split moves the last bound", {0.2f, 0.4f, 0, 0}, "I5", 0.9f, {0.2f, 0.9f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mSlot.Clear();
        for (int i = 0; i < 6; ++i)
            Set("I" + std::to_string(i), i < 4 ? c.before[static_cast<std::size_t>(i)] : 0.0f);
        Build(kZone);
        Set(c.moved, c.value);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Get("I" + std::to_string(i)), c.after[static_cast<std::size_t>(i)], 1e-6) << "I" << i;
        auto* zone = First<ZoneConstraint>();
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->Settle(ZoneConstraint::kRoleCount), 0) << "a consistent zone is left alone";
    }
}

TEST_F(ParamActionsTest, AZoneLoadedInvertedIsSettledOnceAllValuesAreInAndLogged)
{
    Build(kZone);
    ParamsLogCapture log;
    mHost.mEdits.clear();
    // While loading, values arrive one at a time: nothing is corrected on the way.
    mHost.mPresets.mLoading = true;
    Set("I0", NoteValue(90), 1);
    Set("I1", NoteValue(30), 1);
    Set("I2", NoteValue(40), 1);
    Set("I3", NoteValue(40), 1);
    Set("I4", 0.7f, 1);
    EXPECT_FLOAT_EQ(Get("I1"), NoteValue(30));
    EXPECT_TRUE(mHost.mEdits.empty());
    mHost.mPresets.mLoading = false;
    mSlot.mActions.front()->OnValuesLoaded();
    // Swapped, the fade-in cut back first, the split's new value leaves the stored bound alone.
    EXPECT_FLOAT_EQ(Get("I0"), NoteValue(30));
    EXPECT_FLOAT_EQ(Get("I1"), NoteValue(90));
    EXPECT_FLOAT_EQ(Get("I2"), NoteValue(20));
    EXPECT_FLOAT_EQ(Get("I3"), NoteValue(40));
    EXPECT_TRUE(log.Contains("The loaded zone was inconsistent and is corrected")) << log.All();
    // Each correction is an edit of the controller's own, in its own gesture.
    const std::string first = std::to_string(Id("I0"));
    EXPECT_NE(std::find(mHost.mEdits.begin(), mHost.mEdits.end(), "begin 2 " + first), mHost.mEdits.end());
    EXPECT_NE(std::find(mHost.mEdits.begin(), mHost.mEdits.end(), "end 2 " + first), mHost.mEdits.end());
    // Settling again writes nothing; the same split value announced again moves nothing.
    mHost.mEdits.clear();
    mSlot.mActions.front()->OnValuesLoaded();
    Set("I4", 0.7f, 4);
    EXPECT_TRUE(mHost.mEdits.empty());
    EXPECT_FLOAT_EQ(Get("I0"), NoteValue(30));
}

TEST_F(ParamActionsTest, ZoneConfigurationErrors)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<zone_constraint first="I0"/>)", "Attribute (last) required not defined"},
        {R"(<zone_constraint first="I0" last="Nowhere"/>)", "[ZoneConstraint] Parameter not found: Nowhere"},
        {R"(<zone_constraint first="I0" last="I1" low_fading="I2"/>)",
         "[ZoneConstraint] Give both fading widths or none"},
    };
    for (const Case& c : cases)
    {
        mSlot.Clear();
        EXPECT_NE(BuildError(c.body).find(c.message), std::string::npos) << c.body << ": " << BuildError(c.body);
    }
    mSlot.Clear();
    EXPECT_EQ(BuildError(R"(<zone_constraint first="I0" last="I1"/>)"), "");
}
