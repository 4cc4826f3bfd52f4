// The framework's parameter actions built from actions files over a test double of the
// controller: forcer, proxy, swapper, linked parameters, resetter, lock, customable preset
// parameter and the voice limiter's tables.

#include "ActionsTestSupport.h"

#include "actions/CustomablePresetParam.h"
#include "actions/FrameworkParamActions.h"
#include "actions/ParamActionBuilder.h"
#include "actions/ParamActionRegistry.h"
#include "actions/ParamLinked.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"

#include "Params/ParamItemList.h"
#include "Preset/IPresetManager.h"

#include <gtest/gtest.h>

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
    JuceKorvaneLib::IPresetManager* GetPresetManager() const override
    {
        return const_cast<LoadingPresetManager*>(&mPresets);
    }
    void SetPresetEdited(uint32_t id) override { mEdited.push_back(id); }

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
