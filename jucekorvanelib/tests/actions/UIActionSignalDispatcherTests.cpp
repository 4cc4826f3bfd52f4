// The signal dispatcher: routes by index, broadcasts and re-sends, appends slot numbers, maps
// through an index table, drops arguments, and combines boolean inputs.

#include "UIActionTestSupport.h"

#include "actions/dispatch/SignalDispatcher.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::RecorderAction;

namespace
{
class SignalDispatcherTest : public ::testing::Test
{
protected:
    /// Builds the recorders A and B, then the dispatcher element.
    void Build(const std::string& dispatcher)
    {
        ASSERT_EQ(mWindow.Build("", R"~(<qnxtest-recorder title="A"/><qnxtest-recorder title="B"/>)~" + dispatcher), 1)
            << mWindow.Error();
        mDispatcher = mWindow.ActionOf<SignalDispatcher>("D");
        ASSERT_NE(mDispatcher, nullptr);
    }
    template <typename... Args>
    void Call(const std::string& slot, Args... args)
    {
        Korvane::JuceKorvaneLib::Tests::CallSlot(*mDispatcher, slot, args...);
    }
    /// What A and B received since the last look, A's first.
    Lines Received()
    {
        Lines lines;
        for (const char* name : {"A", "B"})
            for (const std::string& line : mWindow.ActionOf<RecorderAction>(name)->Take())
                lines.push_back(std::string(name) + ":" + line);
        return lines;
    }
    ActionWindow mWindow;
    SignalDispatcher* mDispatcher = nullptr;
};
} // namespace

TEST_F(SignalDispatcherTest, TransfertRoutesToThePositionAndLogsOtherIndexes)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="TransfertVoidToChildren">
        <target title="A" slot="void_x"/><target/><target title="B" slot="void_y"/></signal_dispatcher>)~");
    Korvane::JuceKorvaneLib::Tests::LogCapture log;
    for (int index : {0, 1, 2, 3, -1})
        Call("TransfertVoidToChildren", index);
    EXPECT_EQ(Received(), Lines({"A:void_x", "B:void_y"}));
    EXPECT_EQ(log.Count("The SignalDispatcher D doesnt have children index"), 2) << log.All();
    EXPECT_TRUE(mDispatcher->HasSignal("__2")) << "placeholders take a position, not a signal name";
    EXPECT_FALSE(mDispatcher->HasSignal("__3"));
}

TEST_F(SignalDispatcherTest, ModeComesBeforeTheAdapterAndTheIncomingConnectionUsesTheWholeText)
{
    // The incoming int goes to target 1 through the adapter written in "slot_transfered".
    ASSERT_EQ(mWindow.Build("", R"~(<qnxtest-recorder title="A"/><qnxtest-recorder title="B"/>
        <signal_dispatcher title="D" slot_transfered="TransfertIntToChildren($1, 1)" src="A" signal="sigint_v">
          <target title="A" slot="int_a"/><target title="B" slot="int_b"/></signal_dispatcher>)~"),
              1)
        << mWindow.Error();
    mDispatcher = mWindow.ActionOf<SignalDispatcher>("D");
    EXPECT_EQ(mDispatcher->GetType(), "TransfertIntToChildren");
    mWindow.ActionOf<RecorderAction>("A")->Emit("sigint_v", 42);
    EXPECT_EQ(Received(), Lines({"B:int_b 42"}));
}

TEST_F(SignalDispatcherTest, SignalAllRemembersTheLastValueForReemitAndEnableOnlyGatesEmission)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt">
        <target title="A" slot="int_a"/><target title="B" slot="int_b"/></signal_dispatcher>)~");
    Call("Reemit");
    EXPECT_TRUE(Received().empty()) << "nothing to re-send yet";
    Call("SignalAllInt", 5);
    Call("Reemit");
    EXPECT_EQ(Received(), Lines({"A:int_a 5", "A:int_a 5", "B:int_b 5", "B:int_b 5"}));
    Call("Enable", 0);
    Call("SignalAllInt", 7);
    EXPECT_TRUE(Received().empty());
    Call("Enable", 1);
    Call("Reemit");
    EXPECT_EQ(Received(), Lines({"A:int_a 7", "B:int_b 7"}));
    Call("Enable", -3);
    Call("Reemit");
    EXPECT_TRUE(Received().empty()) << "a negative value disables";
}

TEST_F(SignalDispatcherTest, AddIdxAppendsTheNumberOfTheGeneratedSlot)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="Void_AddIdx" nb-generated-slots="3">
        <target title="A" slot="int_a"/></signal_dispatcher>)~");
    for (const char* slot : {"Void_AddIdx_2", "Void_AddIdx_0", "Void_AddIdx_1"})
        Call(slot);
    EXPECT_EQ(Received(), Lines({"A:int_a 2", "A:int_a 0", "A:int_a 1"}));
    EXPECT_FALSE(mDispatcher->HasSlot("Void_AddIdx_3"));
}

TEST_F(SignalDispatcherTest, AndEmitsOnChangeOnlyUnlessAskedToAlwaysSignal)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="And" nb-generated-slots="2">
        <target title="A" slot="int_a"/></signal_dispatcher>)~");
    Call("And_0", 1);
    EXPECT_EQ(Received(), Lines({"A:int_a 0"})) << "the first evaluation always counts as a change";
    Call("And_1", 1);
    EXPECT_EQ(Received(), Lines({"A:int_a 1"}));
    Call("And_1", 1);
    EXPECT_TRUE(Received().empty());
    Call("AndNot_0", 0);
    EXPECT_TRUE(Received().empty()) << "input 0 becomes 1 through the Not slot: the result stays 1";
    Call("And_1", -4);
    EXPECT_EQ(Received(), Lines({"A:int_a 0"})) << "a negative input is false";

    ActionWindow always;
    ASSERT_EQ(always.Build("", R"~(<qnxtest-recorder title="A"/><signal_dispatcher title="D" slot_transfered="And"
        nb-generated-slots="1" always-evaluate-and-signal="1"><target title="A" slot="int_a"/></signal_dispatcher>)~"),
              1)
        << always.Error();
    auto* dispatcher = always.ActionOf<SignalDispatcher>("D");
    Korvane::JuceKorvaneLib::Tests::CallSlot(*dispatcher, "And_0", 1);
    Korvane::JuceKorvaneLib::Tests::CallSlot(*dispatcher, "And_0", 1);
    EXPECT_EQ(always.ActionOf<RecorderAction>("A")->Take(), Lines({"int_a 1", "int_a 1"}));
}

TEST_F(SignalDispatcherTest, OrVoidTriggersOnlyWhenTheResultBecomesTrue)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="OrVoid" nb-generated-slots="1">
        <target title="A" slot="void_a"/></signal_dispatcher>)~");
    Call("Or_0", 1);
    Call("Or_0", 0);
    Call("Or_0", 1);
    EXPECT_EQ(Received(), Lines({"A:void_a", "A:void_a"}));
}

TEST_F(SignalDispatcherTest, ReindexMapsThroughTheTableAndSkipsUnderscores)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="ReindexVoid" arguments="3,_,10">
        <target title="A" slot="int_a"/></signal_dispatcher>)~");
    Korvane::JuceKorvaneLib::Tests::LogCapture log;
    for (int index : {0, 1, 2, 3})
        Call("ReindexVoid", index);
    EXPECT_EQ(Received(), Lines({"A:int_a 3", "A:int_a 10"}));
    EXPECT_TRUE(log.Contains("Index 3 out of range for SignalDispatcher D in Reindex mode.")) << log.All();

    ActionWindow first;
    ASSERT_EQ(first.Build("", R"~(<qnxtest-recorder title="A"/><signal_dispatcher title="D" slot_transfered="ReindexInt1"
        arguments="7,8"><target title="A" slot="intint_a"/></signal_dispatcher>)~"),
              1)
        << first.Error();
    Korvane::JuceKorvaneLib::Tests::CallSlot(*first.ActionOf<SignalDispatcher>("D"), "ReindexInt1", 1, 99);
    EXPECT_EQ(first.ActionOf<RecorderAction>("A")->Take(), Lines({"intint_a 8 99"}));
}

TEST_F(SignalDispatcherTest, DropSendsABareTrigger)
{
    Build(R"~(<signal_dispatcher title="D" slot_transfered="DropStringInt"><target title="B" slot="void_b"/></signal_dispatcher>)~");
    Korvane::JuceKorvaneLib::Tests::CallSlot<const std::string&, int>(*mDispatcher, "DropStringInt", "ignored", 4);
    EXPECT_EQ(Received(), Lines({"B:void_b"}));
}

TEST_F(SignalDispatcherTest, ConfigurationErrorsAreRefusedAtBuild)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<signal_dispatcher title="D" slot_transfered="signalallint"/>)~", "The SignalDispatcher D cannot handle slot signalallint"},
        {R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt)"/>)~", "cannot handle slot SignalAllInt)"},
        {R"~(<signal_dispatcher title="D" slot_transfered="And"><target title="A" slot="int_a"/></signal_dispatcher>)~",
         "SignalDispatcher D: slot And requires a 'nb-generated-slots' attribute"},
        {R"~(<signal_dispatcher title="D" slot_transfered="DropInt" nb-generated-slots="1"><target title="A" slot="void_a"/></signal_dispatcher>)~",
         "SignalDispatcher D: slot DropInt doesn't use 'nb-generated-slots' attribute."},
        {R"~(<signal_dispatcher title="D" slot_transfered="Void_AddIdx"><target title="A" slot="int_a"/><target title="B" slot="int_b"/></signal_dispatcher>)~",
         "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        {R"~(<signal_dispatcher title="D" slot_transfered="ReindexVoid" arguments="3, 4"><target title="A" slot="int_a"/></signal_dispatcher>)~",
         "SignalDispatcher D: bad argument \" 4\"  for ReindexVoid. Expected integer or \"_\"."},
        {R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt" arguments="1"/>)~",
         "SignalDispatcher D: \"arguments\" are useless for slot SignalAllInt"},
        {R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt"><target slot="int_a"/></signal_dispatcher>)~",
         "SignalDispatcher : a child with no title can't have any attributes"},
        {R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt"><target title="Nobody" slot="int_a"/></signal_dispatcher>)~",
         "The SignalDispatcher target component \"Nobody\" has not been found."},
        {R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt"><other/></signal_dispatcher>)~",
         "[SIGNAL DISPATCHER] Unknown node other"},
        {R"~(<signal_dispatcher title="D" slot_transfered="SignalAllInt"><target title="A" slot="void_a"/></signal_dispatcher>)~",
         "SignalDispatcher D: failed to connect to children slots."},
        {R"~(<signal_dispatcher title="D" slot_transfered="Or" nb-generated-slots="-1"><target title="A" slot="int_a"/></signal_dispatcher>)~",
         "'nb-generated-slots' must be between 0 and 4096"},
        {R"~(<signal_dispatcher title="D" slot_transfered="Or" nb-generated-slots="4294967295"><target title="A" slot="int_a"/></signal_dispatcher>)~",
         "'nb-generated-slots' must be between 0 and 4096"},
    };
    for (const auto& c : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build("", std::string(R"~(<qnxtest-recorder title="A"/><qnxtest-recorder title="B"/>)~") + c.element), 0)
            << c.element;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << c.element << "\n" << window.Error();
    }
}
