// The framework's parameter actions in a real controller: a preset lock across a preset load
// and a state restore, a voice limiter between the parameters and the processor, and the engine
// cache settings handed to the processor manager.

#include "ControllerTestSupport.h"

#include <KorvaneProcessor/PlugInsManager.h>
#include <Preset/PresetFiles.h>
#include <Preset/PresetManager.h>

#include <fstream>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::PresetData;
using Korvane::JuceKorvaneLib::PresetToLoadInfo;
using Korvane::WrapperLib::PresetManager;
namespace fs = std::filesystem;

namespace
{
class ControllerParamActionsTest : public ControllerFixture
{
protected:
    void WriteActions(const std::string& body)
    {
        std::ofstream(mFolder / "Quartonyx Connect_actions.xml") << "<rootnode>" << body << "</rootnode>";
    }
    PresetManager& Manager(TestController* c) { return dynamic_cast<PresetManager&>(*c->GetPresetManager()); }
    float Value(TestController* c, const std::string& name)
    {
        const uint32_t id = Id(name);
        float value = -1.0f;
        OnMessageThread([&] { c->FindParamFloatValue(id, value); });
        return value;
    }
    void Set(TestController* c, const std::string& name, float value)
    {
        const uint32_t id = Id(name);
        OnMessageThread([&] { c->SetParamValue(kOriginUser, id, value); });
    }
    fs::path SaveCurrent(TestController* c, const std::string& name)
    {
        fs::path path;
        OnMessageThread([&] {
            PresetData preset = Manager(c).GetCurrentPresetData();
            preset.mId.mPackName = "Mine";
            preset.mId.mName = name;
            preset.mId.mIsFactory = false;
            path = mFolder / "presets" / name;
            ASSERT_TRUE(Korvane::JuceKorvaneLib::WritePresetFile(path, preset));
        });
        return path;
    }
    /// The last value of the parameter sent to the processor (-1 when none was). Message thread.
    float LastSent(TestController* c, const std::string& name)
    {
        const uint32_t wanted = Id(name);
        float last = -1.0f;
        for (const auto& [id, value] : c->mSentToProcessor)
            if (id == wanted)
                last = value;
        return last;
    }
    void Load(TestController* c, const fs::path& file)
    {
        PresetToLoadInfo info;
        info.mPresetPath = file.string();
        info.mLoadMode = 0;
        OnMessageThread([&] { Manager(c).RequestPresetLoad(info); });
    }
};
} // namespace

TEST_F(ControllerParamActionsTest, ALockedParameterKeepsItsValueAcrossAPresetLoadAndThePresetShowsEdited)
{
    WriteActions(R"(<preset_parameters_lock lock="Memory_Protect"><param name="Steiner_Cutoff_B"/></preset_parameters_lock>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    // The lock parameter is a setting outside presets.
    Set(c, "Memory_Protect", 0.0f);
    Set(c, "Steiner_Cutoff_B", 0.8f);
    Set(c, "Steiner_Cutoff_A", 0.6f);
    const fs::path file = SaveCurrent(c, "Other");
    Set(c, "Steiner_Cutoff_B", 0.3f);
    Set(c, "Steiner_Cutoff_A", 0.1f);

    // Lock off: the preset's value comes in.
    Load(c, file);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Cutoff_B"), 0.8f);
    OnMessageThread([&] { EXPECT_FALSE(Manager(c).IsModified()); });

    Set(c, "Steiner_Cutoff_B", 0.3f);
    Set(c, "Memory_Protect", 1.0f);
    Set(c, "Steiner_Cutoff_A", 0.1f);
    OnMessageThread([&] { c->mSentToProcessor.clear(); });
    Load(c, file);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Cutoff_B"), 0.3f);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Cutoff_A"), 0.6f);
    OnMessageThread([&] {
        EXPECT_TRUE(Manager(c).IsModified());
        // The processor received the preset's value with the load, then the locked one.
        EXPECT_FLOAT_EQ(LastSent(c, "Steiner_Cutoff_B"), 0.3f);
    });
}

TEST_F(ControllerParamActionsTest, ALockedParameterThatALinkDerivesKeepsItsValueOnceTheLoadWasAnnounced)
{
    // B follows A. After a load, the loaded values are announced again and A drives B to the
    // preset's value once more: the lock must write B back after that, not before.
    WriteActions(R"(<param_linked unidirectional="1">
                      <param name="Steiner_Cutoff_A" master="1"/><param name="Steiner_Cutoff_B"/>
                    </param_linked>
                    <preset_parameters_lock lock="Memory_Protect"><param name="Steiner_Cutoff_B"/></preset_parameters_lock>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    Set(c, "Memory_Protect", 0.0f);
    Set(c, "Steiner_Cutoff_A", 0.6f);
    ASSERT_FLOAT_EQ(Value(c, "Steiner_Cutoff_B"), 0.6f);
    const fs::path file = SaveCurrent(c, "Linked");
    Set(c, "Memory_Protect", 1.0f);
    Set(c, "Steiner_Cutoff_A", 0.2f);
    Set(c, "Steiner_Cutoff_B", 0.3f);
    OnMessageThread([&] { c->mSentToProcessor.clear(); });
    Load(c, file);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Cutoff_A"), 0.6f);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Cutoff_B"), 0.3f);
    OnMessageThread([&] {
        EXPECT_TRUE(Manager(c).IsModified());
        EXPECT_FLOAT_EQ(LastSent(c, "Steiner_Cutoff_B"), 0.3f);
    });
}

TEST_F(ControllerParamActionsTest, AfterTheHostRestoresAProjectTheLockKeepsTheRestoredValue)
{
    WriteActions(R"(<preset_parameters_lock lock="Memory_Protect"><param name="Steiner_Cutoff_B"/></preset_parameters_lock>)");
    TestController* first = Open();
    ASSERT_NE(first, nullptr);
    Set(first, "Steiner_Cutoff_B", 0.8f);
    const fs::path file = SaveCurrent(first, "Other");
    Set(first, "Memory_Protect", 1.0f);
    Set(first, "Steiner_Cutoff_B", 0.25f);
    Steinberg::MemoryStream state;
    OnMessageThread([&] { ASSERT_EQ(first->getState(&state), Steinberg::kResultOk); });

    TestController* second = Open();
    ASSERT_NE(second, nullptr);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    OnMessageThread([&] { ASSERT_EQ(second->setState(&state), Steinberg::kResultOk); });
    Drain();
    EXPECT_FLOAT_EQ(Value(second, "Steiner_Cutoff_B"), 0.25f);
    Load(second, file);
    EXPECT_FLOAT_EQ(Value(second, "Steiner_Cutoff_B"), 0.25f);
    OnMessageThread([&] { EXPECT_TRUE(Manager(second).IsModified()); });
}

TEST_F(ControllerParamActionsTest, TheVoiceLimiterSendsTheLimitedCountWhileTheParameterKeepsTheUsersChoice)
{
    // Items "0" to "24": 25 voice counts; the display is the host's copy of the same list.
    WriteActions(R"(<poly_limiter poly_display_param="Master_BendRange">
                      <instrument name="Quartonyx Connect" poly_param="Master_BendRange_M" max_voices="6"/>
                    </poly_limiter>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t poly = Id("Master_BendRange_M");
    Set(c, "Master_BendRange_M", 8.0f / 24.0f);
    EXPECT_FLOAT_EQ(Value(c, "Master_BendRange_M"), 8.0f / 24.0f);
    EXPECT_FLOAT_EQ(Value(c, "Master_BendRange"), 6.0f / 24.0f);
    OnMessageThread([&] {
        const Korvane::WrapperLib::ParamValue sent = c->GetValueForProcessor(poly, Korvane::WrapperLib::ParamValue(8.0f / 24.0f));
        EXPECT_FLOAT_EQ(sent.GetFloat(), 6.0f / 24.0f);
    });
    // Within the limit the choice passes; the item "0" counts as one voice (no division by it).
    Set(c, "Master_BendRange_M", 4.0f / 24.0f);
    EXPECT_FLOAT_EQ(Value(c, "Master_BendRange"), 4.0f / 24.0f);
    Set(c, "Master_BendRange_M", 0.0f);
    OnMessageThread([&] {
        EXPECT_FLOAT_EQ(c->GetValueForProcessor(poly, Korvane::WrapperLib::ParamValue(0.0f)).GetFloat(), 0.0f);
    });
}

TEST_F(ControllerParamActionsTest, SlotZerosEngineCacheSettingsReachTheProcessorManager)
{
    WriteActions(R"(<engine_cache max_count="4" smooth_transition="1" transition_kind="switch_at_first_note"
                                  wait_for_async_load="1"><instrument name="quartonyxeditorProcessor" max_count="2"/></engine_cache>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const Korvane::WrapperLib::PlugInsManager* manager = c->GetPlugInsManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->mPresetTransitionKind, 1);
        EXPECT_TRUE(manager->mWaitForAsyncLoad);
    });
}
