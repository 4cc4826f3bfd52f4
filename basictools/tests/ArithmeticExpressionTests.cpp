#include "CException.h"
#include "math/ArithmeticExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using Korvane::ArithmeticExpression;
using Korvane::CException;
using Korvane::ConstantsMap;

namespace
{
const ConstantsMap kConstants = {{"PW", 800.0}, {"PH", 600.0}, {"a{x+y}", 7.0}, {"W^2", 5.0}, {"W", 3.0}, {"zero", 0.0}};

double Eval(const std::string& text)
{
    return ArithmeticExpression::Evaluate(text, kConstants);
}

/// The text of the CException thrown by evaluating `text`, without the trailing "(file:line)".
std::string ErrorOf(const std::string& text)
{
    try
    {
        Eval(text);
    }
    catch (const CException& error)
    {
        const std::string what = error.what();
        return what.substr(0, what.rfind('('));
    }
    return "<no error>";
}

std::string Report(const std::string& message, const std::string& text, std::size_t caret)
{
    return message + " in expression:\n" + text + "\n" + std::string(caret, ' ') + "^\n";
}
} // namespace

TEST(ArithmeticExpression, EvaluatesTheGrammar)
{
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        {"PW/2", 400},      {"2 + 3 * 4", 14},  {"1 < 2 == 1", 1},  {"7 \\ 2", 3},      {"-7 \\ 2", -4},
        {"7 % -2", 1},      {"3 m 5", 3},       {"3 M 5", 5},       {"!0 + 1", 2},      {"++3", 3},
        {"+-3", -3},        {".5", 0.5},        {"5.", 5},          {"1 2", 12},        {"2 * 3 ^ 2", 36},
        {"2 ^ 3 ^ 2", 64},  {"-2 ^ 2", 4},      {"(1 + 2) * 3", 9}, {"1 and 0", 0},     {"1 or 0", 1},
        {"2 && 3", 1},      {"0 || 0", 0},      {"1 = = 1", 1},     {"1 != 2", 1},      {"2 < = 2", 1},
        {"3 >= 4", 0},      {"a{x+y}+1", 8},    {"W^2", 5},         {"W ^2", 9},        {"PH - PW", -200},
        {"1.25", 1.25},     {"zero || PH", 1},  {"10 - 2 - 3", 5},  {"8 / 2 / 2", 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Eval(c.text), c.expected) << c.text;
}

TEST(ArithmeticExpression, FollowsTheNaNRules)
{
    // 0 % 0 is NaN: "==" is true against anything, "!=" false, '<' false and '>' true.
    EXPECT_EQ(Eval("0 % 0 == 5"), 1);
    EXPECT_EQ(Eval("0 % 0 != 5"), 0);
    EXPECT_EQ(Eval("0 % 0 < 5"), 0);
    EXPECT_EQ(Eval("0 % 0 > 5"), 1);
    EXPECT_EQ(Eval("0 % 0 >= 5"), 1);
    EXPECT_EQ(Eval("!(0 % 0)"), 0);
    EXPECT_TRUE(std::isinf(Eval("1 / 0")));
}

TEST(ArithmeticExpression, ReportsErrorsWithACaret)
{
    struct Case { const char* text; std::string expected; };
    const Case cases[] = {
        {"", Report("Unexpected end", "", 0)},
        {"   ", Report("Unexpected end", "   ", 3)},
        {"(1 + 2", Report("Mismatched parentheses", "(1 + 2", 6)},
        {"(1))", Report("Unknown character or missing operator", "(1))", 3)},
        {"1 & 2", Report("Unknown operator '& ', did you mean '&&' ?", "1 & 2", 4)},
        {"1 = 2", Report("Unknown operator '= ', did you mean '==' ?", "1 = 2", 4)},
        {"1 an 2", Report("Unknown operator 'an ', did you mean 'and' ?", "1 an 2", 5)},
        {"1 &", Report("Unknown operator '&', did you mean '&&' ?", "1 &", 3)},
        {"0 and nothing", Report("Unknown constant: nothing", "0 and nothing", 6)},
        {"1 + * 2", Report("Missing operand", "1 + * 2", 4)},
        {"1.2.3", Report("Unknown character or missing operator", "1.2.3", 3)},
        {"PW abc", Report("Unknown operator 'a', did you mean 'and' ?", "PW abc", 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.expected) << c.text;
}

TEST(ArithmeticExpression, RefusesDeepNestingInsteadOfOverflowingTheStack)
{
    const std::string deepParentheses = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_NE(ErrorOf(deepParentheses).find("Expression nested too deeply"), std::string::npos);
    EXPECT_NE(ErrorOf(std::string(100000, '-') + "1").find("Expression nested too deeply"), std::string::npos);

    const int limit = ArithmeticExpression::kMaxNestingDepth;
    EXPECT_EQ(Eval(std::string(limit, '(') + "1" + std::string(limit, ')')), 1);
    EXPECT_EQ(Eval(std::string(limit, '-') + "1"), 1);
}

TEST(ArithmeticExpression, OrderedTableBehavesLikeTheHashTable)
{
    const std::map<std::string, double> ordered = {{"PW", 800.0}};
    EXPECT_EQ(ArithmeticExpression::Evaluate("PW / 4 + 1", ordered), 201);
    EXPECT_THROW(ArithmeticExpression::Evaluate("PH", ordered), CException);
}

TEST(ArithmeticExpression, FindTokenEndStopsAtOperatorsOutsideBraces)
{
    struct Case { const char* text; std::size_t expected; };
    const Case cases[] = {
        {"abc", 3}, {"ab+c", 2}, {"+abc", 0}, {" abc", 0}, {"a{b+c}d-e", 7}, {"a{b+c", 3},
        {"x.y_z:1", 7}, {"a^2", 3}, {"", 0}, {"n\\2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArithmeticExpression::FindTokenEnd(c.text), c.expected) << c.text;
}

TEST(ArithmeticExpression, LeavesThePositionWhereTheErrorWasFound)
{
    ArithmeticExpression expression("1 + unknown");
    EXPECT_THROW(expression.Evaluate(kConstants), CException);
    EXPECT_EQ(expression.GetPosition(), 4u);
}
