// The framework's parameter actions in a real controller: a preset lock across a preset load
// and a state restore, a voice limiter between the parameters and the processor, and the engine
// cache settings handed to the processor manager.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <GUI/JucedViewComp.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/datamanager/ProcessDataManager.h>
#include <Preset/files/PresetFiles.h>
#include <Preset/PresetManager.h>
#include <VST3/slots/SlotActionPasses.h>
#include <widgets/keyboards/KeyboardSelector.h>
#include <widgets/keyboards/RangeSelector.h>

#include <algorithm>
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
        info.mPath = file.string();
        info.mAsync = 0;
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

TEST_F(ControllerParamActionsTest, AHostSwitchOfTheLocksTwinHoldsAPresetLoadedRightAfterIt)
{
    // The lock is an internal setting presets do not store, which the host switches through its
    // automatable twin; presets store the twin. The preset was saved with the lock off and is
    // loaded right after the host's switch (from the host's thread, then on the message thread):
    // the load must not switch the lock off again through the twin, and the twin shows the lock.
    WriteActions(R"(<proxy_param><multiple_params param="Hold_AUTO"/><multiple_params param="Hold"/></proxy_param>
                    <preset_parameters_lock lock="Hold"><param name="Steiner_Cutoff_B"/></preset_parameters_lock>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    Set(c, "Steiner_Cutoff_B", 0.8f);
    const fs::path file = SaveCurrent(c, "Other");
    const uint32_t twin = Id("Hold_AUTO");
    for (const bool fromMessageThread : {false, true})
    {
        SCOPED_TRACE(fromMessageThread ? "host switch on the message thread" : "host switch on the host's thread");
        OnMessageThread([&] { c->setParamNormalized(twin, 0.0); });
        Drain();
        Set(c, "Steiner_Cutoff_B", 0.3f);
        if (fromMessageThread)
            OnMessageThread([&] {
                ASSERT_EQ(c->setParamNormalized(twin, 1.0), Steinberg::kResultOk);
                Load(c, file);
            });
        else
        {
            ASSERT_EQ(c->setParamNormalized(twin, 1.0), Steinberg::kResultOk);
            Load(c, file);
        }
        EXPECT_FLOAT_EQ(Value(c, "Hold"), 1.0f);
        EXPECT_FLOAT_EQ(Value(c, "Hold_AUTO"), 1.0f);
        EXPECT_FLOAT_EQ(Value(c, "Steiner_Cutoff_B"), 0.3f);
    }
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
        const Korvane::WrapperLib::ParamValue sent =
            c->GetActionPasses().GetValueForProcessor(poly, Korvane::WrapperLib::ParamValue(8.0f / 24.0f));
        EXPECT_FLOAT_EQ(sent.GetFloat(), 6.0f / 24.0f);
    });
    // Within the limit the choice passes; the item "0" counts as one voice (no division by it).
    Set(c, "Master_BendRange_M", 4.0f / 24.0f);
    EXPECT_FLOAT_EQ(Value(c, "Master_BendRange"), 4.0f / 24.0f);
    Set(c, "Master_BendRange_M", 0.0f);
    OnMessageThread([&] {
        EXPECT_FLOAT_EQ(
            c->GetActionPasses().GetValueForProcessor(poly, Korvane::WrapperLib::ParamValue(0.0f)).GetFloat(), 0.0f);
    });
}

TEST_F(ControllerParamActionsTest, SlotZerosEngineCacheSettingsReachTheProcessorManager)
{
    WriteActions(R"(<engine_cache max_count="4" smooth_transition="1" transition_kind="switch_at_first_note"
                                  wait_for_async_load="1"><instrument name="quartonyxeditorProcessor" max_count="2"/></engine_cache>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const Korvane::WrapperLib::PlugInsManager* manager = c->GetProcessors().Manager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->mPresetTransitionKind, 1);
        EXPECT_TRUE(manager->mWaitForAsyncLoad);
    });
}

namespace
{
/// A zone over four of the product's host parameters: its bounds and its two fading widths.
constexpr const char* kHostZone = R"(<zone_constraint first="Vco1_SawTriMix" last="Vco1_SquareMix"
    low_fading="Vco1_Metalizer" high_fading="Vco2_Sub"/>)";

class ControllerZoneTest : public ControllerParamActionsTest
{
protected:
    static constexpr float kNote = 1.0f / 127.0f;
    /// Writes, with a controller without the rule, a preset (and, when asked, the state) whose
    /// zone is inverted (notes 90 .. 30) with fades of 40 notes that overlap. Empty on failure.
    fs::path WriteInvertedZone(Steinberg::MemoryStream* state = nullptr)
    {
        WriteActions("");
        TestController* writer = Open();
        if (writer == nullptr)
            return {};
        Set(writer, "Vco1_SawTriMix", 90 * kNote);
        Set(writer, "Vco1_SquareMix", 30 * kNote);
        Set(writer, "Vco1_Metalizer", 40 * kNote);
        Set(writer, "Vco2_Sub", 40 * kNote);
        if (state != nullptr)
            OnMessageThread([&] { ASSERT_EQ(writer->getState(state), Steinberg::kResultOk); });
        return SaveCurrent(writer, "Inverted");
    }
    /// A controller with the zone rule whose processor holds another layer A of Vco2_Sub (0.5)
    /// than the inverted zone's, and has derived the current value from it. Null on failure.
    TestController* OpenHoldingAnotherLayer()
    {
        WriteActions(kHostZone);
        TestController* c = Open();
        if (c == nullptr)
            return nullptr;
        Set(c, "Vco2_Sub_A", 0.5f);
        // What the processor derives from that layer value has come back before the load (one
        // tick delivers it, the next tells the host that its parameter changed).
        OnMessageThread([&] { c->GetProcessors().DataManager()->OnTimer(); });
        EXPECT_NE(Value(c, "Vco2_Sub"), 0.0f);
        OnMessageThread([&] { c->GetProcessors().DataManager()->OnTimer(); });
        return c;
    }
    /// The painted colour of a white key's lower part (below the fading bar and the black keys).
    static juce::Colour WhiteKeyColour(Korvane::JuceKorvaneLib::KeyboardSelector& ks, int note)
    {
        const juce::Image shot = ks.createComponentSnapshot(ks.getLocalBounds(), true, 1.0f);
        const int x = ks.KeyBounds(note).getCentreX();
        const int y = ks.getHeight() - 10;
        return shot.getPixelAt(x, y);
    }
};
} // namespace

TEST_F(ControllerZoneTest, AnInvertedZoneFromTheHostIsCorrectedInTheStoredStateWithoutAnEditor)
{
    WriteActions(kHostZone);
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    // The host sets its handler on the message thread, where the timer reads it.
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    const uint32_t first = Id("Vco1_SawTriMix");
    const uint32_t last = Id("Vco1_SquareMix");
    OnMessageThread([&] {
        ASSERT_EQ(c->setParamNormalized(last, 0.4), Steinberg::kResultOk);
        ASSERT_EQ(c->setParamNormalized(first, 0.7), Steinberg::kResultOk);
    });
    Drain();
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SquareMix"), 0.7f) << "the last bound follows the first";
    EXPECT_NEAR(c->getParamNormalized(last), 0.7, 1e-6);
    // The host heard the correction as an edit of the plug-in's own.
    const std::string edited = "perform " + std::to_string(last);
    EXPECT_NE(std::find(handler.mCalls.begin(), handler.mCalls.end(), edited), handler.mCalls.end());
    handlerSet.Reset();
    // A value the synthesizer reports through the processor obeys the same rule.
    OnMessageThread([&] {
        c->SetParamValueFromProcessor(last, Korvane::WrapperLib::ParamValue(0.2f));
        c->SetParamValueFromProcessor(last, Korvane::WrapperLib::ParamValue(0.7f));
    });
    Drain();
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SawTriMix"), 0.2f) << "the first bound follows the last";

    // The saved state holds the corrected zone: a controller without the rule reads it back.
    Steinberg::MemoryStream state;
    OnMessageThread([&] { ASSERT_EQ(c->getState(&state), Steinberg::kResultOk); });
    WriteActions("");
    TestController* plain = Open();
    ASSERT_NE(plain, nullptr);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    OnMessageThread([&] { ASSERT_EQ(plain->setState(&state), Steinberg::kResultOk); });
    Drain();
    EXPECT_FLOAT_EQ(Value(plain, "Vco1_SawTriMix"), 0.2f);
    EXPECT_FLOAT_EQ(Value(plain, "Vco1_SquareMix"), 0.7f);
}

TEST_F(ControllerZoneTest, APresetOrAStateWithAnInvertedZoneIsLoadedCorrectedAndLogged)
{
    const float n = kNote;
    Steinberg::MemoryStream state;
    const fs::path file = WriteInvertedZone(&state);
    ASSERT_FALSE(file.empty());

    WriteActions(kHostZone);
    ParamsLogCapture log;
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler loadHandler;
    ScopedComponentHandler loadHandlerSet = HandTo(c, loadHandler);
    Load(c, file);
    ASSERT_TRUE(WaitFor([&] { return !Manager(c).IsLoadingPreset(); }));
    loadHandlerSet.Reset();
    // A preset the user loads is the user's edit: the host hears the loaded and corrected values
    // as edits.
    const std::string performed = "perform " + std::to_string(Id("Vco1_SawTriMix"));
    EXPECT_NE(std::find(loadHandler.mCalls.begin(), loadHandler.mCalls.end(), performed), loadHandler.mCalls.end());
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SawTriMix"), 30 * n) << "swapped";
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SquareMix"), 90 * n);
    EXPECT_FLOAT_EQ(Value(c, "Vco1_Metalizer"), 20 * n) << "the fade-in is cut back to the fade-out";
    EXPECT_FLOAT_EQ(Value(c, "Vco2_Sub"), 40 * n);
    EXPECT_NEAR(c->getParamNormalized(Id("Vco1_SawTriMix")), 30 * n, 1e-6);
    EXPECT_TRUE(log.Contains("The loaded zone was inconsistent and is corrected")) << log.All();

    log.Clear();
    TestController* restored = Open();
    ASSERT_NE(restored, nullptr);
    RecordingHandler restoreHandler;
    ScopedComponentHandler restoreHandlerSet = HandTo(restored, restoreHandler);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    OnMessageThread([&] { ASSERT_EQ(restored->setState(&state), Steinberg::kResultOk); });
    Drain();
    restoreHandlerSet.Reset();
    // The host's own state, corrections included, comes back as one refresh and no edit.
    EXPECT_TRUE(restoreHandler.mCalls.empty()) << restoreHandler.mCalls.front();
    EXPECT_EQ(restoreHandler.mRestarts, std::vector<Steinberg::int32> {Steinberg::Vst::kParamValuesChanged});
    EXPECT_NEAR(restored->getParamNormalized(Id("Vco1_SawTriMix")), 30 * n, 1e-6);
    EXPECT_FLOAT_EQ(Value(restored, "Vco1_SawTriMix"), 30 * n);
    EXPECT_FLOAT_EQ(Value(restored, "Vco1_SquareMix"), 90 * n);
    EXPECT_FLOAT_EQ(Value(restored, "Vco1_Metalizer"), 20 * n);
    EXPECT_TRUE(log.Contains("The loaded zone was inconsistent and is corrected")) << log.All();
}

TEST_F(ControllerZoneTest, WhatTheProcessorDerivesFromAPartOfARestoredStateDoesNotChangeItsValues)
{
    // The state's values reach the processor one by one, in the order of their names: the
    // current value of a panel parameter, then its layer values. The processor here holds
    // another layer A than the state's, so the state's A makes it derive the current value
    // anew, after it took the state's current value: a value derived from a part of the
    // state, which the host and the controller must never see as the state's.
    const float n = kNote;
    Steinberg::MemoryStream state;
    ASSERT_FALSE(WriteInvertedZone(&state).empty());
    TestController* restored = OpenHoldingAnotherLayer();
    ASSERT_NE(restored, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(restored, handler);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    OnMessageThread([&] { ASSERT_EQ(restored->setState(&state), Steinberg::kResultOk); });
    // The processor's output during the restore is delivered.
    OnMessageThread([&] { restored->GetProcessors().DataManager()->OnTimer(); });
    handlerSet.Reset();
    EXPECT_TRUE(handler.mCalls.empty()) << handler.mCalls.front();
    EXPECT_EQ(handler.mRestarts, std::vector<Steinberg::int32> {Steinberg::Vst::kParamValuesChanged})
        << "no value the processor derived from a part of the state changed a host parameter";
    EXPECT_FLOAT_EQ(Value(restored, "Vco2_Sub"), 40 * n);
    EXPECT_FLOAT_EQ(Value(restored, "Vco2_Sub_A"), 0.0f);
    EXPECT_FLOAT_EQ(Value(restored, "Vco1_SawTriMix"), 30 * n);
    EXPECT_FLOAT_EQ(Value(restored, "Vco1_Metalizer"), 20 * n);
}

TEST_F(ControllerZoneTest, WhatTheProcessorDerivesFromAPartOfALoadedPresetDoesNotChangeItsValues)
{
    // The same for a preset the user loads: its first step writes the values live, one by one,
    // before the processor is told that a preset loads; the processor holds another layer A
    // than the preset's and derives the current value anew from the preset's A.
    const float n = kNote;
    const fs::path file = WriteInvertedZone();
    ASSERT_FALSE(file.empty());
    TestController* c = OpenHoldingAnotherLayer();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    Load(c, file);
    ASSERT_TRUE(WaitFor([&] { return !Manager(c).IsLoadingPreset(); }));
    // The processor's output during the load is delivered.
    OnMessageThread([&] { c->GetProcessors().DataManager()->OnTimer(); });
    handlerSet.Reset();
    EXPECT_FLOAT_EQ(Value(c, "Vco2_Sub"), 40 * n);
    EXPECT_NEAR(c->getParamNormalized(Id("Vco2_Sub")), 40 * n, 1e-6);
    EXPECT_FLOAT_EQ(Value(c, "Vco2_Sub_A"), 0.0f);
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SawTriMix"), 30 * n);
    EXPECT_FLOAT_EQ(Value(c, "Vco1_Metalizer"), 20 * n);
}

TEST_F(ControllerZoneTest, WithTheEditorOpenTheZoneWidgetsShowWhatTheModelKeeps)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    CopyProductGui();
    std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << R"(<rootnode>
      <components x="0" y="0" w="600" h="300">
        <keyboardselector title="KS" nb-keys="61" first-key="36" x="10" y="10" w="420" h="100"
          white-inactive="#FF808080" white-active="#FFFFFFFF" black-inactive="#FF404040" black-active="#FF000000">
          <multiple_params title="FirstNote" param="Vco1_SawTriMix"/>
          <multiple_params title="LastNote" param="Vco1_SquareMix"/>
          <multiple_params title="LowFading" param="Vco1_Metalizer"/>
          <multiple_params title="HighFading" param="Vco2_Sub"/>
        </keyboardselector>
        <rangeselector title="RS" param-id-start="Vco2_SawTriMix" param-id-stop="Vco2_SquareMix"
          split-param-start="Vco2_Fine" x="10" y="150" w="201" h="40">
          <smartcomponent title="RS_Child" x="0" y="0" w="201" h="40"/>
        </rangeselector>
      </components></rootnode>)";
    const float n = kNote;
    const fs::path file = WriteInvertedZone();
    ASSERT_FALSE(file.empty());

    WriteActions(std::string(kHostZone)
                 + R"(<zone_constraint first="Vco2_SawTriMix" last="Vco2_SquareMix" split_first="Vco2_Fine"/>)");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    const auto find = [&](const std::string& name) { return c->GetViewComp()->GetChildComponent(name, true); };
    Load(c, file);
    ASSERT_TRUE(WaitFor([&] { return !Manager(c).IsLoadingPreset(); }));
    // The same values as without an editor, and the widget shows them.
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SawTriMix"), 30 * n);
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SquareMix"), 90 * n);
    EXPECT_FLOAT_EQ(Value(c, "Vco1_Metalizer"), 20 * n);
    OnMessageThread([&] {
        auto* ks = dynamic_cast<Korvane::JuceKorvaneLib::KeyboardSelector*>(find("KS"));
        ASSERT_NE(ks, nullptr);
        EXPECT_EQ(ks->mFirstNote, 30);
        EXPECT_EQ(ks->mLastNote, 90);
        EXPECT_EQ(ks->mLowFadingNote, 50);
        EXPECT_EQ(ks->mHighFadingNote, 50);
        EXPECT_EQ(WhiteKeyColour(*ks, 60), juce::Colour(0xFFFFFFFFu)) << "C4 is painted inside the zone";
        EXPECT_EQ(WhiteKeyColour(*ks, 93), juce::Colour(0xFF808080u)) << "A6 is painted outside";
    });

    // The host moves the first bound past the last, then the split: the model moves the other
    // parameters and the widgets follow.
    const uint32_t first = Id("Vco1_SawTriMix");
    const uint32_t split = Id("Vco2_Fine");
    OnMessageThread([&] {
        ASSERT_EQ(c->setParamNormalized(first, 100 * n), Steinberg::kResultOk);
        ASSERT_EQ(c->setParamNormalized(Id("Vco2_SquareMix"), 0.5), Steinberg::kResultOk);
        ASSERT_EQ(c->setParamNormalized(split, 0.3), Steinberg::kResultOk);
    });
    Drain();
    EXPECT_FLOAT_EQ(Value(c, "Vco1_SquareMix"), 100 * n);
    EXPECT_FLOAT_EQ(Value(c, "Vco2_SawTriMix"), 0.3f);
    OnMessageThread([&] {
        auto* ks = dynamic_cast<Korvane::JuceKorvaneLib::KeyboardSelector*>(find("KS"));
        auto* rs = dynamic_cast<Korvane::JuceKorvaneLib::RangeSelector*>(find("RS"));
        ASSERT_NE(ks, nullptr);
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(ks->mFirstNote, 100);
        EXPECT_EQ(ks->mLastNote, 100);
        EXPECT_EQ(WhiteKeyColour(*ks, 60), juce::Colour(0xFF808080u)) << "the zone left the keyboard";
        EXPECT_FLOAT_EQ(rs->ShownValue(0), 0.3f);
        EXPECT_FLOAT_EQ(rs->ShownValue(1), 0.5f);
    });
}
