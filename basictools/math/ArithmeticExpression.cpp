#include "math/ArithmeticExpression.h"

#include "CException.h"

#include <cmath>

namespace Korvane
{
namespace
{
bool IsOperatorCharacter(char c)
{
    switch (c)
    {
        case ' ': case '!': case '%': case '&': case '(': case ')': case '*': case '+':
        case '-': case '/': case '<': case '=': case '>': case '\\': case '{': case '|':
            return true;
        default:
            return false;
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

double Truth(bool value)
{
    return value ? 1.0 : 0.0;
}
} // namespace

/// The recursive descent over one expression; keeps its position in the expression object.
template <typename Table>
class ExpressionParser
{
public:
    ExpressionParser(ArithmeticExpression& expression, const Table& constants)
        : mText(expression.mExpression), mPosition(expression.mPosition), mConstants(constants)
    {
    }

    double Run()
    {
        mPosition = 0;
        const double value = ParseOr();
        SkipBlanks();
        if (mPosition < mText.size())
            Fail("Unknown character or missing operator");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const
    {
        std::string text;
        text.reserve(message.size() + 2 * mText.size() + mPosition + 24);
        text += message;
        text += " in expression:\n";
        text += mText;
        text += '\n';
        text.append(mPosition, ' ');
        text += "^\n";
        KORVANE_THROW(text);
    }

    void SkipBlanks()
    {
        while (mPosition < mText.size() && mText[mPosition] == ' ')
            ++mPosition;
    }

    /// The next non-blank character, or NUL at the end of the text.
    char Peek()
    {
        SkipBlanks();
        return mPosition < mText.size() ? mText[mPosition] : '\0';
    }

    /// Matches the operator whose first character is under the position, blanks allowed
    /// before each of its characters.
    void MatchOperator(std::string_view expected)
    {
        const std::size_t start = mPosition;
        for (const char c : expected)
        {
            SkipBlanks();
            if (mPosition >= mText.size() || mText[mPosition] != c)
            {
                const std::size_t length = mPosition > start ? mPosition - start : 1;
                Fail("Unknown operator '" + std::string(mText.substr(start, length)) + "', did you mean '" +
                     std::string(expected) + "' ?");
            }
            ++mPosition;
        }
    }

    double ParseOr()
    {
        double value = ParseAnd();
        for (;;)
        {
            const char c = Peek();
            if (c == '|')
                MatchOperator("||");
            else if (c == 'o')
                MatchOperator("or");
            else
                return value;
            const double right = ParseAnd();
            value = Truth(value != 0.0 || right != 0.0);
        }
    }

    double ParseAnd()
    {
        double value = ParseEquality();
        for (;;)
        {
            const char c = Peek();
            if (c == '&')
                MatchOperator("&&");
            else if (c == 'a')
                MatchOperator("and");
            else
                return value;
            const double right = ParseEquality();
            value = Truth(value != 0.0 && right != 0.0);
        }
    }

    double ParseEquality()
    {
        double value = ParseRelation();
        for (;;)
        {
            const char c = Peek();
            bool equal;
            if (c == '=')
                equal = true, MatchOperator("==");
            else if (c == '!')
                equal = false, MatchOperator("!=");
            else
                return value;
            const double right = ParseRelation();
            const bool unordered = std::isnan(value) || std::isnan(right);
            value = equal ? Truth(value == right || unordered) : Truth(value != right && !unordered);
        }
    }

    double ParseRelation()
    {
        double value = ParseSum();
        for (;;)
        {
            const char c = Peek();
            if (c != '<' && c != '>')
                return value;
            ++mPosition;
            bool orEqual = false;
            if (Peek() == '=')
                orEqual = true, ++mPosition;
            const double right = ParseSum();
            if (c == '<')
                value = orEqual ? Truth(value <= right) : Truth(value < right);
            else // NaN on either side makes '>' and '>=' true
                value = orEqual ? Truth(!(value < right)) : Truth(!(value <= right));
        }
    }

    double ParseSum()
    {
        double value = ParseProduct();
        for (;;)
        {
            const char c = Peek();
            if (c != '+' && c != '-')
                return value;
            ++mPosition;
            const double right = ParseProduct();
            value = c == '+' ? value + right : value - right;
        }
    }

    double ParseProduct()
    {
        double value = ParseUnary();
        for (;;)
        {
            const char c = Peek();
            switch (c)
            {
                case '*': case '/': case '%': case '\\': case '^': case 'm': case 'M':
                    break;
                default:
                    return value;
            }
            ++mPosition;
            const double right = ParseUnary();
            switch (c)
            {
                case '*': value *= right; break;
                case '/': value /= right; break;
                case '%': value = std::fmod(value, right); break;
                case '\\': value = std::floor(value / right); break;
                case '^': value = std::pow(value, right); break;
                case 'm': value = right < value ? right : value; break;
                default: value = right > value ? right : value; break;
            }
        }
    }

    /// Counts one level of nesting for the lifetime of a unary step.
    struct DepthGuard
    {
        explicit DepthGuard(int& depth) : mDepth(depth) { ++mDepth; }
        ~DepthGuard() { --mDepth; }
        int& mDepth;
    };

    double ParseUnary()
    {
        const char c = Peek();
        if (mPosition >= mText.size())
            Fail("Unexpected end");
        if (c == '+' || c == '!' || c == '(' || c == '-')
        {
            DepthGuard guard(mDepth);
            if (mDepth > ArithmeticExpression::kMaxNestingDepth)
                Fail("Expression nested too deeply");
            ++mPosition;
            if (c == '+')
                return ParseUnary();
            if (c == '!')
                return Truth(ParseUnary() == 0.0);
            if (c == '-')
                return -ParseUnary();
            const double value = ParseOr();
            if (Peek() != ')')
                Fail("Mismatched parentheses");
            ++mPosition;
            return value;
        }
        if (IsDigit(c) || c == '.')
            return ParseNumber();
        return ParseName();
    }

    double ParseNumber()
    {
        double value = 0.0;
        while (IsDigit(Peek()))
            value = value * 10.0 + (mText[mPosition++] - '0');
        if (Peek() == '.')
        {
            ++mPosition;
            double factor = 0.1;
            while (IsDigit(Peek()))
            {
                value += (mText[mPosition++] - '0') * factor;
                factor *= 0.1;
            }
        }
        return value;
    }

    double ParseName()
    {
        SkipBlanks();
        const std::size_t length = ArithmeticExpression::FindTokenEnd(mText.substr(mPosition));
        if (length == 0)
            Fail("Missing operand");
        const std::string_view name = mText.substr(mPosition, length);
        const double* value = FindConstant(mConstants, name);
        if (value == nullptr)
            Fail("Unknown constant: " + std::string(name));
        mPosition += length;
        return *value;
    }

    std::string_view mText;
    std::size_t& mPosition;
    const Table& mConstants;
    int mDepth = 0;
};

std::size_t ArithmeticExpression::FindTokenEnd(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '{')
        {
            const std::size_t close = text.find('}', i + 1);
            i = close == std::string_view::npos ? i + 1 : close + 1;
            continue;
        }
        if (IsOperatorCharacter(c))
            return i;
        ++i;
    }
    return text.size();
}

template <typename Table>
double ArithmeticExpression::Evaluate(const Table& constants)
{
    return ExpressionParser<Table>(*this, constants).Run();
}

template double ArithmeticExpression::Evaluate<ConstantsMap>(const ConstantsMap&);
template double ArithmeticExpression::Evaluate<std::map<std::string, double>>(const std::map<std::string, double>&);

} // namespace Korvane
