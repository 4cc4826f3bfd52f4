#pragma once
// One-pass evaluator of the arithmetic expressions in which numeric XML attributes are written.

#include "math/ConstantsMap.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace Korvane
{

/// Evaluates one expression text over a table of named constants, by recursive descent without
/// tokens or tree. Operators from loosest to tightest: "||"/"or", "&&"/"and", "=="/"!=",
/// "<" "<=" ">" ">=", "+" "-", then "*" "/" "%" "\" "^" "m" "M" (one level), unary "+" "-" "!".
/// Every failure is a CException whose text shows the expression with a caret under the error.
/// One object serves one evaluation on one thread; the table is only read.
class ArithmeticExpression
{
public:
    /// The text must stay alive while Evaluate runs.
    explicit ArithmeticExpression(std::string_view expression) : mExpression(expression) {}

    /// The value of the whole text. Table: ConstantsMap or std::map<std::string, double>.
    template <typename Table>
    double Evaluate(const Table& constants);

    /// Shorthand: ArithmeticExpression(expression).Evaluate(constants).
    template <typename Table>
    static double Evaluate(std::string_view expression, const Table& constants)
    {
        return ArithmeticExpression(expression).Evaluate(constants);
    }

    /// Length of the name that starts `text`: up to the first operator character outside a
    /// braced group, or the whole text. 0 when the text begins with an operator character.
    static std::size_t FindTokenEnd(std::string_view text);

    /// Index of the next character to read; left where reading stopped (also after an error).
    std::size_t GetPosition() const { return mPosition; }

    /// Deepest nesting of parentheses and unary operators accepted before the evaluation fails.
    static constexpr int kMaxNestingDepth = 100;

private:
    template <typename Table>
    friend class ExpressionParser;

    std::string_view mExpression;
    std::size_t mPosition = 0;
};

extern template double ArithmeticExpression::Evaluate<ConstantsMap>(const ConstantsMap&);
extern template double ArithmeticExpression::Evaluate<std::map<std::string, double>>(
    const std::map<std::string, double>&);

} // namespace Korvane
