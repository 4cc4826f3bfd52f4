// Incoming controller values: which parameter a controller drives (layout before configuration)
// and the takeover that turns the controller's value into the parameter's.

#include "MidiConfigTestSupport.h"
#include "Midi/BasicMidiAssignmentManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
class MidiTakeoverTest : public ::testing::Test
{
protected:
    /// Feeds one controller value; answers whether the parameter takes `value` afterwards.
    bool Feed(int32_t mode, float& value, float incoming, int32_t table = 0)
    {
        return manager.ApplyTakeover(table, 7, 0, mode, value, incoming);
    }
    using Lookup = Tests::CCLookup;
    Lookup Get(int32_t controller, int32_t channel, bool consultLayout)
    {
        return Tests::LookUp(manager, controller, channel, consultLayout);
    }
    void AddLayout(const std::string& name, int32_t controller, int32_t paramId, bool ignore, bool readOnly)
    {
        MidiAssignmentConfig layout;
        layout.SetName(name);
        layout.factory = true;
        layout.readOnly = readOnly;
        if (controller >= 0)
            layout.AssignCC(controller, 0, paramId, ignore);
        manager.AddMIDIConfig({name, true}, layout, true);
        manager.SelectMIDILayout(name);
    }

    BasicMidiAssignmentManager manager;
};
} // namespace

TEST_F(MidiTakeoverTest, HookWaitsUntilTheControllerCrossesTheParameter)
{
    float value = 0.5f;
    for (const float x : {0.10f, 0.20f, 0.30f})
    {
        EXPECT_FALSE(Feed(kTakeoverHook, value, x));
        EXPECT_FLOAT_EQ(value, 0.5f);
    }
    EXPECT_EQ(manager.GetTakeoverState(0, 7).hooked, 0);
    EXPECT_TRUE(Feed(kTakeoverHook, value, 0.60f));
    EXPECT_FLOAT_EQ(value, 0.60f);
    EXPECT_EQ(manager.GetTakeoverState(0, 7).hooked, 1);
    for (const float x : {0.61f, 0.62f})
    {
        EXPECT_TRUE(Feed(kTakeoverHook, value, x));
        EXPECT_FLOAT_EQ(value, x);
    }
    EXPECT_EQ(manager.GetTakeoverState(1, 7).hooked, 0) << "each caller has its own table";
}

TEST_F(MidiTakeoverTest, ResetsAskedForByTheMessageThreadReachTheAudioTableAtItsNextTakeover)
{
    // The audio side is the audio table's one writer: a reset the message thread makes leaves the
    // table as it is and is applied by the audio side's next takeover, which then starts afresh
    // (a controller far from the parameter waits to be caught again).
    struct Case
    {
        const char* reset;
        std::function<void(BasicMidiAssignmentManager&)> make;
    };
    const std::vector<Case> cases {
        {"another configuration selected", [](BasicMidiAssignmentManager& m) { m.SelectMIDIConfig({"Other", false}); }},
        {"the controller's slot unassigned", [](BasicMidiAssignmentManager& m) { m.UnassignMIDICC(7, 0, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reset);
        ASSERT_TRUE(manager.SetMIDICCAssigned(5, 7, 0, false, false));
        float value = 0.5f;
        ASSERT_TRUE(Feed(kTakeoverHook, value, 0.5f, IMidiAssignmentManager::kAudioProcessingTable));
        ASSERT_EQ(manager.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, 7).hooked, 1);
        c.make(manager);
        EXPECT_EQ(manager.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, 7).hooked, 1)
            << "the message thread wrote into the audio side's table";
        EXPECT_FALSE(Feed(kTakeoverHook, value, 0.9f, IMidiAssignmentManager::kAudioProcessingTable));
        EXPECT_FLOAT_EQ(value, 0.5f);
        EXPECT_EQ(manager.GetTakeoverState(IMidiAssignmentManager::kAudioProcessingTable, 7).hooked, 0);
        EXPECT_TRUE(Feed(kTakeoverHook, value, 0.5f, IMidiAssignmentManager::kAudioProcessingTable));
    }
}

TEST_F(MidiTakeoverTest, AParameterMovedElsewhereMustBeCaughtAgain)
{
    float value = 0.5f;
    Feed(kTakeoverHook, value, 0.5f);
    ASSERT_EQ(manager.GetTakeoverState(0, 7).hooked, 1);
    value = 0.9f; // moved by the mouse
    EXPECT_FALSE(Feed(kTakeoverHook, value, 0.55f));
    EXPECT_FLOAT_EQ(value, 0.9f);
    EXPECT_EQ(manager.GetTakeoverState(0, 7).hooked, 0);
}

// A caught controller whose parameter another hand moves (the blend of a morphed parameter at a
// new Morph, an edit) lets the parameter go, and its next turn goes on from the position it
// had: Scale scales from there toward the new value, Hook catches the value once the turn
// passes it. That turn is no first turn after a restart, whose only word is the position.
TEST_F(MidiTakeoverTest, ACaughtControllerWhoseParameterMovesGoesOnFromItsPosition)
{
    const float knob = 72.0f / 127.0f;
    struct Case
    {
        const char* what;
        int32_t mode;
        float moved;
        float turn;
        bool moves;
        float expected;
    };
    const float down = 71.0f / 127.0f;
    const Case cases[] = {
        // d = -1/127 over the room each has left below: 0.446929 and 71/127.
        {"Scale, one step down", kTakeoverScale, 0.446929f, down, true,
         0.446929f + (down - knob) * 0.8f * 0.446929f / down},
        {"Scale, one step up toward a value above", kTakeoverScale, 0.7f, 73.0f / 127.0f, true,
         0.7f + (1.0f / 127.0f) * 0.8f * 0.3f / (1.0f - 73.0f / 127.0f)},
        {"Hook, a turn that passes the new value", kTakeoverHook, 0.6f, 0.65f, true, 0.65f},
        {"Hook, a turn that stays on its side", kTakeoverHook, 0.446929f, down, false, 0.446929f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BasicMidiAssignmentManager fresh;
        float value = knob;
        ASSERT_TRUE(fresh.ApplyTakeover(0, 7, 0, c.mode, value, knob));
        ASSERT_EQ(fresh.GetTakeoverState(0, 7).hooked, 1);
        value = c.moved;
        EXPECT_EQ(fresh.ApplyTakeover(0, 7, 0, c.mode, value, c.turn), c.moves);
        EXPECT_NEAR(value, c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(fresh.GetTakeoverState(0, 7).lastIncoming, c.turn);
    }
}

TEST_F(MidiTakeoverTest, AValueWithinOneStepHooksAtOnce)
{
    float value = 0.5f;
    EXPECT_TRUE(Feed(kTakeoverHook, value, 0.5f + 1.0f / 256.0f));
    EXPECT_FLOAT_EQ(value, 0.5f + 1.0f / 256.0f);
    EXPECT_EQ(manager.GetTakeoverState(0, 7).hooked, 1);
}

TEST_F(MidiTakeoverTest, ScaleMovesTheParameterTowardsTheController)
{
    float value = 0.2f;
    EXPECT_FALSE(Feed(kTakeoverScale, value, 0.5f)) << "no previous value yet";
    EXPECT_TRUE(Feed(kTakeoverScale, value, 0.6f));
    EXPECT_NEAR(value, 0.4f, 1e-6f);
    EXPECT_EQ(manager.GetTakeoverState(0, 7).hooked, 0);

    BasicMidiAssignmentManager other;
    float second = 0.8f;
    other.ApplyTakeover(0, 7, 0, kTakeoverScale, second, 0.2f);
    EXPECT_TRUE(other.ApplyTakeover(0, 7, 0, kTakeoverScale, second, 0.3f));
    EXPECT_NEAR(second, 0.8f + 0.1f * 0.8f * 0.2f / 0.7f, 1e-5f);
}

TEST_F(MidiTakeoverTest, ScaleAtTheEndsOfTheRoom)
{
    // The parameter's value, the controller's previous and new values, and what scale makes of
    // them.
    struct Case
    {
        const char* name;
        float parameter;
        float previous;
        float incoming;
        float expected;
        int32_t hooked;
    };
    const std::vector<Case> cases {
        // From the bottom, a step of 10 out of the 107 left to the controller: 10/107.
        {"the step over the room left", 0.0f, 10.0f / 127.0f, 20.0f / 127.0f, 10.0f / 107.0f, 0},
        // The controller at its top has no room left: the parameter stays (and takes it).
        {"no room left to the controller", 0.0f, 10.0f / 127.0f, 1.0f, 0.0f, 0},
        // Back at the parameter's own value: caught there.
        {"met at the bottom", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        // A tiny step with more room for the parameter moves it by 1/64 at least.
        {"the least step", 0.2f, 0.5f, 0.501f, 0.2f + 1.0f / 64.0f, 0},
        // A step that would carry the parameter past the controller: caught at the controller.
        {"carried past the controller", 0.2f, 0.5f, 0.9f, 0.9f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BasicMidiAssignmentManager fresh;
        float value = c.parameter;
        // The previous value lies farther than a step from the parameter: no hook, nothing moves.
        ASSERT_FALSE(fresh.ApplyTakeover(0, 7, 0, kTakeoverScale, value, c.previous));
        ASSERT_FLOAT_EQ(value, c.parameter);
        EXPECT_TRUE(fresh.ApplyTakeover(0, 7, 0, kTakeoverScale, value, c.incoming));
        EXPECT_NEAR(value, c.expected, 1e-6f);
        EXPECT_EQ(fresh.GetTakeoverState(0, 7).hooked, c.hooked);
        EXPECT_FLOAT_EQ(fresh.GetTakeoverState(0, 7).lastIncoming, c.incoming);
    }
}

TEST_F(MidiTakeoverTest, LegacyRelativeReadsTheValueAsASteps)
{
    const std::vector<std::pair<float, float>> cases {
        {1.0f / 128.0f, 65.0f / 127.0f}, {127.0f / 128.0f, 1.0f / 127.0f}, {0.0f, 64.0f / 127.0f}, {0.5f, 64.0f / 127.0f}};
    for (const auto& [x, expected] : cases)
    {
        float value = 0.3f;
        EXPECT_TRUE(Feed(kTakeoverLegacyRelative, value, x));
        EXPECT_FLOAT_EQ(value, expected) << x;
    }
}

TEST_F(MidiTakeoverTest, GlobalModeFollowsTheManagersMode)
{
    manager.SetGlobalTakeoverMode(kTakeoverHook);
    float value = 0.5f;
    EXPECT_FALSE(Feed(kTakeoverGlobal, value, 0.1f));
    EXPECT_FALSE(Feed(kTakeoverGlobal, value, 0.2f));
    EXPECT_TRUE(Feed(kTakeoverGlobal, value, 0.7f));
    EXPECT_FLOAT_EQ(value, 0.7f);
    manager.SetGlobalTakeoverMode(7);
    EXPECT_EQ(manager.GetGlobalTakeoverMode(), kTakeoverNone);
}

TEST_F(MidiTakeoverTest, ConfigurationSlotsAnswerTheGlobalModeLayoutSlotsTheirOwn)
{
    manager.SetMIDICCAssigned(42, 10, 0, false, false);
    manager.SetGlobalTakeoverMode(kTakeoverScale);
    Lookup config = Get(10, 0, false);
    EXPECT_EQ(config.paramId, 42);
    EXPECT_EQ(config.takeover, kTakeoverScale);
    EXPECT_FLOAT_EQ(config.max, 1.0f);
    EXPECT_FALSE(config.relative);

    AddLayout("Clavix", 10, 43, false, true);
    const Lookup layout = Get(10, 0, true);
    EXPECT_EQ(layout.paramId, 43);
    EXPECT_EQ(layout.takeover, kTakeoverNone);
    EXPECT_EQ(Get(10, 0, false).paramId, 42) << "the list and the rows do not consult the layout";
    const Lookup hidden = Get(11, 0, true);
    EXPECT_EQ(hidden.paramId, -1) << "a read-only layout hides what it does not assign";
    const Lookup none = Get(99, 3, false);
    EXPECT_EQ(none.paramId, -1);
    EXPECT_FLOAT_EQ(none.min, 0.0f);
    EXPECT_FLOAT_EQ(none.max, 1.0f);
}

TEST_F(MidiTakeoverTest, ASharedGenericLayoutDecidesOnlyWithoutAConfiguration)
{
    manager.SetMIDICCAssigned(42, 10, 0, false, false);
    AddLayout("Generic 9 Knobs + 9 Faders", 10, 43, false, false);
    manager.SelectMIDIConfig({"Mine", false});
    EXPECT_EQ(Get(10, 0, true).paramId, 42);
    manager.SelectMIDIConfig({"", false});
    EXPECT_EQ(Get(10, 0, true).paramId, 43);
}

TEST_F(MidiTakeoverTest, IgnoredLayoutSlots)
{
    manager.SetMIDICCAssigned(42, 10, 0, false, false);
    AddLayout("Clavix", 10, 43, true, false);
    EXPECT_EQ(Get(10, 0, true).paramId, -1) << "an ignored slot with a parameter silences the controller";
    AddLayout("Pellorn 3", 10, -1, true, false);
    EXPECT_EQ(Get(10, 0, true).paramId, 42) << "an ignored slot without a parameter does not decide";
}

TEST_F(MidiTakeoverTest, RpnLookupsNeedANamedRecord)
{
    MidiAssignmentConfig config;
    config.nrpnAssignments[MidiAssignmentConfig::RPNKey(300, 1)].paramId = 9;
    config.rpnAssignments[MidiAssignmentConfig::RPNKey(5, 0)].paramId = 4;
    manager.AddMIDIConfig({"", false}, config, false);
    manager.SelectMIDIConfig({"", false});
    int32_t id = -2;
    EXPECT_FALSE(manager.GetNrpnAssignment(300, 1, false, id));
    config.SetName("Named");
    manager.AddMIDIConfig({"Named", false}, config, false);
    manager.SelectMIDIConfig({"Named", false});
    EXPECT_TRUE(manager.GetNrpnAssignment(300, 1, false, id));
    EXPECT_EQ(id, 9);
    EXPECT_TRUE(manager.GetRpnAssignment(5, 0, false, id));
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(manager.GetNrpnAssignment(5, 0, false, id));
}

TEST(MidiGenericConfigNames, OnlyTheExactNames)
{
    EXPECT_TRUE(IsGenericConfigName("Generic 9 Knobs"));
    EXPECT_TRUE(IsGenericConfigName("Generic 9 Knobs + 9 Faders"));
    EXPECT_TRUE(IsGenericConfigName("Generic MIDI Controller"));
    EXPECT_FALSE(IsGenericConfigName("Generic MIDI Controller "));
    EXPECT_FALSE(IsGenericConfigName("Generic"));
}
