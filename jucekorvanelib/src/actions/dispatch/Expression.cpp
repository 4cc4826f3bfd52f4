#include "actions/dispatch/Expression.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <math/mapping/PotardMappingHolder.h>

#include <cfloat>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
std::string VariableKey(const std::string& name) { return "${" + name + "}"; }

/// The text between `opening` and the first ")" after it.
std::string Between(const std::string& text, std::size_t start, std::size_t openingLength)
{
    const std::size_t from = start + openingLength;
    const std::size_t end = text.find(')', from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::vector<uint32_t> ExpressionParamIds(const Expression::SDefinition& definition)
{
    std::vector<uint32_t> ids;
    for (const auto& entry : definition.paramVariables)
        ids.push_back(entry.second.paramId);
    return ids;
}
} // namespace

// ----- Creation -----

std::unique_ptr<Expression> Expression::Create(const Node& node, const std::string& title, SShared& shared)
{
    SDefinition definition;
    definition.text = XMLUtils::GetRequiredAttributeString("evaluate", &node, nullptr, shared.mStringConstants);
    const std::string type = XMLUtils::GetRequiredAttributeString("type", &node, nullptr, shared.mStringConstants);
    if (type == "bool")
        definition.type = ResultType::Bool;
    else if (type == "int")
        definition.type = ResultType::Int;
    else if (type == "double")
        definition.type = ResultType::Double;
    else
        KORVANE_THROW("[Expression] Invalid type " + type);

    for (const auto* attribute = node.first_attribute(); attribute != nullptr; attribute = attribute->next_attribute())
    {
        const std::string name(attribute->name(), attribute->name_size());
        if (name == "type" || name == "evaluate" || name == "title" || name == "dest" || name == "slot")
            continue;
        const std::string value = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
        if (value.find(')') != std::string::npos)
        {
            const std::size_t normalised = value.find("normVal(");
            const std::size_t mapped = value.find("mappedVal(");
            const std::size_t linked = value.find("exprVal(");
            if (normalised != std::string::npos || mapped != std::string::npos)
            {
                const bool isMapped = normalised == std::string::npos;
                const std::string parameter =
                    isMapped ? Between(value, mapped, 10) : Between(value, normalised, 8);
                bool internal = false;
                const uint32_t id = shared.mParamIdLookup ? shared.mParamIdLookup(title, parameter, internal) : kNoParam;
                if (id == kNoParam)
                    KORVANE_THROW("[Expression] Unknown parameter in attribute" + value);
                definition.paramVariables[name] = ParamVariable {id, isMapped};
                continue;
            }
            if (linked != std::string::npos)
            {
                definition.links.emplace_back(Between(value, linked, 8), name);
                continue;
            }
        }
        if (definition.valueVariables.count(name) != 0)
            KORVANE_THROW("attribute " + name + " is defined several times");
        ValueSignaled constant;
        constant.value = ArithmeticExpression::Evaluate(XMLUtils::AttributeText(attribute), shared.mNumericConstants);
        definition.valueVariables[name] = constant;
    }

    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
        const std::string name(XMLUtils::NodeName(child));
        if (definition.valueVariables.count(name) != 0)
            KORVANE_THROW("Argument " + name + " is already defined. Remove it from the standard value attributes");
        ValueSignaled variable;
        variable.value = XMLUtils::ReadDoubleAttribute("default", &child, nullptr, shared.mNumericConstants, 0.0, DBL_MAX);
        variable.source = XMLUtils::GetAttributeString("src", &child, nullptr, shared.mStringConstants, "");
        variable.signal = XMLUtils::GetAttributeString("signal", &child, nullptr, shared.mStringConstants, "");
        variable.doubleInput =
            XMLUtils::GetAttributeString("type", &child, nullptr, shared.mStringConstants, "int") == "double";
        definition.valueVariables[name] = variable;
    }, 0);

    auto expression = std::make_unique<Expression>(title, shared, std::move(definition));
    std::string slot;
    std::string destination;
    if (Slots* receiver = XMLUtils::GetSlotFromNode(shared, node, slot, destination))
        if (!SignalConnector(*expression, *receiver).CheckConnection("Result", slot))
            KORVANE_THROW("Cannot connect expression (" + title + ") to slot " + slot + " for component (" +
                          destination + ")");
    return expression;
}

void Expression::Register()
{
    ComponentFactory::AddAction("expression", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

Expression::Expression(const std::string& title, SShared& shared, SDefinition definition)
    : ISmartComponentListener(title), IViewControlled(shared.mGenerator, ExpressionParamIds(definition), nullptr),
      mExpression(std::move(definition.text)), mType(definition.type),
      mParamVariables(std::move(definition.paramVariables)), mValues(shared.mNumericConstants),
      mValueVariables(std::move(definition.valueVariables)), mExpressionLinks(std::move(definition.links)),
      mShared(&shared), mAlive(std::make_shared<int>(0))
{
    if (mType == ResultType::Double)
        RegisterSignal("Result", e_void_double, &mDoubleResult);
    else
        RegisterSignal("Result", e_void_int, &mIntResult);
    for (const auto& [name, variable] : mValueVariables)
    {
        mValues[VariableKey(name)] = variable.value;
        const std::string key = name;
        RegisterSlot<void(int)>("SetInt_" + name, e_void_int,
                                [this, key](int value) { SetVariable(key, static_cast<double>(value)); });
        RegisterSlot<void(double)>("SetDouble_" + name, e_void_double,
                                   [this, key](double value) { SetVariable(key, value); });
    }
    for (const auto& entry : mParamVariables)
        mValues[VariableKey(entry.first)] = 0.0;
}

Expression::~Expression()
{
    ReleaseLifeToken();
    mAlive.reset();
}

// ----- Values -----

double Expression::GetVariable(const std::string& name) const
{
    const auto it = mValues.find(VariableKey(name));
    return it != mValues.end() ? it->second : 0.0;
}

void Expression::SetVariable(const std::string& name, double value)
{
    double& stored = mValues[VariableKey(name)];
    if (stored == value)
        return;
    stored = value;
    Evaluate();
}

void Expression::UpdateVariablesFromParam(uint32_t paramId)
{
    for (const auto& [name, variable] : mParamVariables)
    {
        if (variable.paramId != paramId)
            continue;
        IParameterController* controller = GetParamController(paramId);
        if (controller == nullptr)
            continue;
        double value = controller->GetValue();
        if (variable.mapped)
        {
            if (controller->IsDiscrete())
                value = controller->GetDiscreteIndex();
            else if (const MappingTools::PotardMappingHolder* mapping = controller->GetMapping())
                value = mapping->MapPosition(controller->GetValue());
        }
        mValues[VariableKey(name)] = value;
    }
}

void Expression::AddDependent(Expression& dependent, const std::string& variable)
{
    mDependents.push_back({&dependent, dependent.mAlive, variable});
}

void Expression::Evaluate()
{
    if (mEvaluating)
    {
        KLOG("gui", kLogError, "[Expression]", mListenerName,
             " is linked to itself through other expressions: the cycle is not evaluated again");
        return;
    }
    double x = 0.0;
    try
    {
        x = ArithmeticExpression::Evaluate(mExpression, mValues);
    }
    catch (const CException&)
    {
        KLOG("gui", kLogError, "[Expression]", mListenerName, "Failed to evaluate expression ", mExpression);
        return;
    }
    const ActionFlagScope evaluating(mEvaluating);

    switch (mType)
    {
    case ResultType::Bool: mIntResult(x > 0.0 ? 1 : 0); break;
    case ResultType::Int:
        mIntResult(std::isfinite(x) ? static_cast<int>(std::clamp(std::trunc(x), double(INT_MIN), double(INT_MAX))) : 0);
        break;
    case ResultType::Double: mDoubleResult(x); break;
    }
    const std::vector<Dependent> dependents = mDependents;
    for (const Dependent& dependent : dependents)
    {
        if (dependent.alive.expired())
            continue;
        double& input = dependent.expression->mValues[VariableKey(dependent.variable)];
        if (input == x)
            continue;
        input = x;
        dependent.expression->Evaluate();
    }
}

// ----- Completion and parameters -----

void Expression::onAllGUILoaded()
{
    for (const ParamEntry& entry : GetEntries())
        UpdateVariablesFromParam(entry.paramId);

    for (const auto& [title, variable] : mExpressionLinks)
    {
        ISmartComponentListener* action = mShared->FindAction(title);
        if (action == nullptr)
            KORVANE_THROW("[Expression] Expression " + title + " not found");
        auto* other = dynamic_cast<Expression*>(action);
        if (other == nullptr)
            KORVANE_THROW("[Expression] ISmartComponentListener " + title + " is not an expression");
        other->AddDependent(*this, variable);
        other->Evaluate();
    }

    for (const auto& [name, variable] : mValueVariables)
    {
        if (variable.source.empty() || variable.signal.empty())
            continue;
        Signals* sender = nullptr;
        if (mShared->mComponents.count(variable.source) != 0)
            sender = mShared->FindComponent(variable.source);
        else if (ISmartComponentListener* action = mShared->FindAction(variable.source))
            sender = dynamic_cast<Signals*>(action);
        else
            KORVANE_THROW("[Expression] no component nor action found under the name " + variable.source);
        if (sender == nullptr)
            KORVANE_THROW("[Expression] Action  " + variable.source + " does not send signals");
        const std::string slot = (variable.doubleInput ? "SetDouble_" : "SetInt_") + name;
        if (!SignalConnector(*sender, *this).CheckConnection(variable.signal, slot))
            KORVANE_THROW("[Expression] Cannot connect signal " + variable.signal + " from source " + variable.source);
    }
    Evaluate();
}

void Expression::UpdateViewFromModel(uint32_t paramId)
{
    UpdateVariablesFromParam(paramId);
    Evaluate();
}

} // namespace Korvane::JuceKorvaneLib
