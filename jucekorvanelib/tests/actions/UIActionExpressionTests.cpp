// The expression action: variables from constants, signals, parameters and other expressions;
// "Result" follows every change; linked expressions settle, and a cycle of links is stopped.

#include "UIActionTestSupport.h"

#include "actions/dispatch/Expression.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::RecorderAction;

namespace
{
class ExpressionActionTest : public ::testing::Test
{
protected:
    int Build(const std::string& actions)
    {
        return mWindow.Build("", R"~(<qnxtest-recorder title="R"/>)~" + actions);
    }
    Lines Results() { return mWindow.ActionOf<RecorderAction>("R")->Take(); }
    template <typename... Args>
    void Call(const std::string& expression, const std::string& slot, Args... args)
    {
        Korvane::JuceKorvaneLib::Tests::CallSlot(*mWindow.ActionOf<Expression>(expression), slot, args...);
    }
    ActionWindow mWindow;
};
} // namespace

TEST_F(ExpressionActionTest, ConstantsAndSignalledValuesEvaluateAtLoadAndOnChange)
{
    ASSERT_EQ(Build(R"~(<expression title="E" evaluate="${a}+${b}" type="int" a="2" dest="R" slot="int_sum">
                         <b default="3"/></expression>)~"),
              1)
        << mWindow.Error();
    EXPECT_EQ(Results(), Lines({"int_sum 5"}));
    Call("E", "SetInt_b", 4);
    EXPECT_EQ(Results(), Lines({"int_sum 6"}));
    Call("E", "SetInt_b", 4);
    EXPECT_TRUE(Results().empty()) << "an unchanged value evaluates nothing";
    Call("E", "SetDouble_a", 2.5);
    EXPECT_EQ(Results(), Lines({"int_sum 6"})) << "6.5 truncated";
}

TEST_F(ExpressionActionTest, ResultTypesRoundTowardZeroAndBoolsArePositive)
{
    struct Case
    {
        const char* type;
        const char* value;
        const char* result;
    };
    const Case cases[] = {{"bool", "0.5", "int_r 1"},  {"bool", "-1", "int_r 0"},  {"bool", "0", "int_r 0"},
                          {"int", "2.9", "int_r 2"},   {"int", "-2.9", "int_r -2"}, {"double", "-2.5", "double_r -2.5"},
                          {"double", "2*(3+4)", "double_r 14"}};
    for (const auto& c : cases)
    {
        ActionWindow window;
        const std::string slot = std::string(c.type) == "double" ? "double_r" : "int_r";
        ASSERT_EQ(window.Build("", std::string(R"~(<qnxtest-recorder title="R"/><expression title="E" evaluate="${x}" type=")~") +
                                       c.type + "\" x=\"" + c.value + "\" dest=\"R\" slot=\"" + slot + "\"/>"),
                  1)
            << window.Error();
        EXPECT_EQ(window.ActionOf<RecorderAction>("R")->Take(), Lines({c.result})) << c.type << " " << c.value;
    }
}

TEST_F(ExpressionActionTest, ParametersDriveTheResultWhenTheHostSetsThem)
{
    mWindow.Model().Add(10, "Cutoff", {}, 0.25f);
    mWindow.Model().Add(11, "Wave", {"Sine", "Saw", "Square", "Noise"}, 0.5f);
    auto& range = mWindow.Model().Add(12, "Freq", {}, 0.5f);
    range.mapping = std::make_unique<Korvane::MappingTools::PotardMappingHolder>();
    range.mapping->mMin = 20.0f;
    range.mapping->mMax = 220.0f;
    ASSERT_EQ(Build(R"~(<expression title="E" evaluate="${a}+${b}" type="double" a="normVal(Cutoff)"
                         b="mappedVal(Wave)" dest="R" slot="double_sum"/>
                       <expression title="F" evaluate="${f}" type="double" f="mappedVal(Freq)" dest="R" slot="double_f"/>)~"),
              1)
        << mWindow.Error();
    EXPECT_EQ(Results(), Lines({"double_sum 2.25", "double_f 120"}));
    mWindow.Model().Set(10, 0.5f);
    EXPECT_EQ(Results(), Lines({"double_sum 2.5"}));
    mWindow.Model().Set(11, 1.0f);
    EXPECT_EQ(Results(), Lines({"double_sum 3.5"}));
    mWindow.Model().Set(12, 1.0f);
    EXPECT_EQ(Results(), Lines({"double_f 220"}));
}

TEST_F(ExpressionActionTest, LinkedExpressionsFollowOnlyWhenTheirInputChanges)
{
    ASSERT_EQ(Build(R"~(<expression title="B" evaluate="${x}>3" type="bool" dest="R" slot="int_b"><x default="1"/></expression>
                       <expression title="A" evaluate="${y}+1" type="int" y="exprVal(B)" dest="R" slot="int_a"/>)~"),
              1)
        << mWindow.Error();
    const Lines atLoad = Results();
    EXPECT_NE(std::find(atLoad.begin(), atLoad.end(), "int_a 1"), atLoad.end());
    Call("B", "SetInt_x", 5);
    EXPECT_EQ(Results(), Lines({"int_b 1", "int_a 2"}));
    Call("B", "SetInt_x", 6);
    EXPECT_EQ(Results(), Lines({"int_b 1"})) << "B's result is unchanged: A is not evaluated";
}

TEST_F(ExpressionActionTest, ExpressionsLinkedInACycleStopWhereTheCycleCloses)
{
    Korvane::JuceKorvaneLib::Tests::LogCapture log;
    // Each side also takes its linked variable from a slot, so both can start.
    ASSERT_EQ(Build(R"~(<expression title="A" evaluate="${y}+1" type="int" y="exprVal(B)" dest="R" slot="int_a">
                         <y default="0"/></expression>
                       <expression title="B" evaluate="${z}+1" type="int" z="exprVal(A)" dest="R" slot="int_b">
                         <z default="0"/></expression>)~"),
              1)
        << mWindow.Error();
    EXPECT_TRUE(log.Contains("linked to itself")) << log.All();
    Results();
    log.Clear();
    Call("A", "SetInt_y", 10);
    const Lines after = Results();
    EXPECT_EQ(after, Lines({"int_a 11", "int_b 12"})) << "each expression of the cycle runs once";
    EXPECT_TRUE(log.Contains("linked to itself")) << log.All();
}

TEST_F(ExpressionActionTest, EvaluationFailuresAreLoggedAndEmitNothing)
{
    Korvane::JuceKorvaneLib::Tests::LogCapture log;
    ASSERT_EQ(Build(R"~(<expression title="E" evaluate="${a}+${c}" type="int" a="1" dest="R" slot="int_r"/>)~"), 1)
        << mWindow.Error();
    Call("E", "SetInt_a", 2);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(log.Count("[Expression]EFailed to evaluate expression ${a}+${c}"), 2) << log.All();
}

TEST_F(ExpressionActionTest, ConfigurationErrorsAreRefused)
{
    struct Case
    {
        const char* actions;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<expression title="E" evaluate="1" type="float"/>)~", "[Expression] Invalid type float"},
        {R"~(<expression title="E" evaluate="${a}" type="int" a="1"><a default="2"/></expression>)~",
         "Argument a is already defined. Remove it from the standard value attributes"},
        {R"~(<expression title="E" evaluate="${a}" type="int" a="normVal(Nothing)"/>)~",
         "[Expression] Unknown parameter in attributenormVal(Nothing)"},
        {R"~(<expression title="E" evaluate="${a}" type="int" a="exprVal(Missing)"/>)~", "[Expression] Expression Missing not found"},
        {R"~(<expression title="E" evaluate="${a}" type="int" a="exprVal(R)"/>)~",
         "[Expression] ISmartComponentListener R is not an expression"},
        {R"~(<expression title="E" evaluate="${a}" type="int"><a src="Nobody" signal="s"/></expression>)~",
         "[Expression] no component nor action found under the name Nobody"},
        {R"~(<layout title="L"/><expression title="E" evaluate="${a}" type="int"><a src="L" signal="s"/></expression>)~",
         "[Expression] Action  L does not send signals"},
        {R"~(<expression title="E" evaluate="${a}" type="int"><a src="R" signal="unknown"/></expression>)~",
         "[Expression] Cannot connect signal unknown from source R"},
    };
    for (const auto& c : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build("", std::string(R"~(<qnxtest-recorder title="R"/>)~") + c.actions), 0) << c.actions;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << c.actions << "\n" << window.Error();
    }
}

TEST_F(ExpressionActionTest, SignalledVariablesFollowTheirSource)
{
    ASSERT_EQ(Build(R"~(<expression title="E" evaluate="${v}*10" type="double" dest="R" slot="double_r">
                         <v src="R" signal="sigdouble_level" type="double"/></expression>)~"),
              1)
        << mWindow.Error();
    Results();
    mWindow.ActionOf<RecorderAction>("R")->EmitDouble("sigdouble_level", 0.25);
    EXPECT_EQ(Results(), Lines({"double_r 2.5"}));
}
