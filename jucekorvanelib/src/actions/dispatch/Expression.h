#pragma once
// The "expression" action: an arithmetic expression over parameters, signals, constants and the
// results of other expressions, emitted on "Result" whenever one of them changes.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <math/ConstantsMap.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{

/// Evaluates its expression text (variables written "${name}") and emits the result as a bool,
/// an int or a double on "Result". Variables come from parameters ("normVal(param)",
/// "mappedVal(param)"), from signals (child elements, through the slots "SetInt_" and
/// "SetDouble_" + name), from constants, and from other expressions ("exprVal(title)"), which
/// re-evaluate this one when their result changes. Expressions linked in a cycle are stopped
/// where the cycle closes, with an error in the log. Message thread only.
class Expression : public DeclarativeUI::Signals,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;

    enum class ResultType
    {
        Bool = 0,
        Int = 1,
        Double = 2
    };

    /// A variable whose value comes from a signal (or stays a constant).
    struct ValueSignaled
    {
        double value = 0.0;
        std::string source;
        std::string signal;
        bool doubleInput = false;
    };

    /// A variable bound to a parameter: its normalised value, or its shown value when mapped.
    struct ParamVariable
    {
        uint32_t paramId = kNoParam;
        bool mapped = false;
    };

    /// What an "expression" element declares.
    struct SDefinition
    {
        std::string text;
        ResultType type = ResultType::Double;
        std::map<std::string, ParamVariable> paramVariables;
        std::map<std::string, ValueSignaled> valueVariables;
        /// (title of another expression, variable name), in attribute order.
        std::vector<std::pair<std::string, std::string>> links;
    };

    Expression(const std::string& title, DeclarativeUI::SShared& shared, SDefinition definition);
    ~Expression() override;

    /// "expression": reads the element, builds the expression and connects "Result" to the
    /// element's "slot"/"dest". Nothing is evaluated before the GUI is complete.
    static std::unique_ptr<Expression> Create(const Node& node, const std::string& title,
                                              DeclarativeUI::SShared& shared);
    static void Register();

    /// Evaluates and emits; a failure is logged and leaves the last result. Dependents whose
    /// input changes are evaluated in turn.
    void Evaluate();
    /// Reads the parameter variables bound to the id into the values.
    void UpdateVariablesFromParam(uint32_t paramId);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    /// Updates the parameter variables, links the "exprVal" expressions, connects the signals of
    /// the value variables, then evaluates.
    void onAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// The value under "${" + name + "}", 0 when none.
    double GetVariable(const std::string& name) const;
    ResultType GetResultType() const { return mType; }

private:
    /// Stores a value under the variable and evaluates when it changed.
    void SetVariable(const std::string& name, double value);
    /// Appends a dependent that sees this result through `variable`.
    void AddDependent(Expression& dependent, const std::string& variable);

    std::string mExpression;
    ResultType mType;
    std::map<std::string, ParamVariable> mParamVariables;
    ConstantsMap mValues;
    std::map<std::string, ValueSignaled> mValueVariables;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mIntResult;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mDoubleResult;
    std::vector<std::pair<std::string, std::string>> mExpressionLinks;
    DeclarativeUI::SShared* mShared;
    struct Dependent
    {
        Expression* expression;
        std::weak_ptr<void> alive;
        std::string variable;
    };
    std::vector<Dependent> mDependents;
    /// Expires with the expression: dependents held elsewhere are not called after it.
    std::shared_ptr<void> mAlive;
    /// Set while Evaluate runs: a second entry means the links close a cycle.
    bool mEvaluating = false;
};

} // namespace Korvane::JuceKorvaneLib
