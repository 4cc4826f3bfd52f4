#include "synth/SingleToMultiParamLink.h"
#include "synth/SynthParamActions.h"

#include "Params/ParamDescriptor.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::QuartonyxEditor
{
namespace
{
using Node = rapidxml::xml_node<char>;
using WrapperLib::kNoParamId;
using WrapperLib::ParamValue;

std::string_view SingleToMultiName(const Node& node) { return {node.name(), node.name_size()}; }

/// The step a normalised value of a list of `count` values shows.
int StepOf(float value, int count)
{
    if (count < 1)
        return 0;
    return std::clamp(static_cast<int>(std::trunc(value * static_cast<float>(count))), 0, count - 1);
}
} // namespace

void SingleToMultiParamLink::Register(SynthParamActionRegistry& registry)
{
    registry.Register("singletomultiparamlink", [](const SynthParamActionArgs& a) {
        return Create(a.node, a.elementName, a.nameToId, a.host, a.constants);
    });
}

std::unique_ptr<SingleToMultiParamLink> SingleToMultiParamLink::Create(const Node& node, const std::string& elementName,
                                                                       const WrapperLib::ParamNameToIdFunction& nameToId,
                                                                       WrapperLib::IParamActionHost& host,
                                                                       const std::map<std::string, std::string>& constants)
{
    std::unique_ptr<SingleToMultiParamLink> link(new SingleToMultiParamLink(host));
    link->SetAttributes(node, elementName, nameToId, constants);
    return link;
}

SingleToMultiParamLink::~SingleToMultiParamLink()
{
    if (!mListening)
        return;
    StopListeningToParam(mMainId);
    for (const uint32_t id : mMultiIds)
        StopListeningToParam(id);
}

int SingleToMultiParamLink::DiscreteCount(uint32_t id) const
{
    const auto& descriptor = mHost.GetParamDescriptor(id);
    return descriptor.mItemList != nullptr ? static_cast<int>(descriptor.mItemList->size()) : 0;
}

float SingleToMultiParamLink::FloatOf(uint32_t id) const
{
    ParamValue value;
    return mHost.GetParamValue(id, value) ? value.GetFloat() : 0.0f;
}

void SingleToMultiParamLink::SetAttributes(const Node& node, const std::string& elementName,
                                           const WrapperLib::ParamNameToIdFunction& nameToId,
                                           const std::map<std::string, std::string>& constants)
{
    const std::string prefix = "SingleToMultiParamLink (" + elementName + ") : ";
    const auto fail = [&prefix](const std::string& rest, int line) {
        throw CException(prefix + rest, "SingleToMultiParamLink", line);
    };
    const auto idOf = [&nameToId](const std::string& name) { return nameToId ? nameToId(name) : kNoParamId; };
    const ConstantsMap noNumbers;
    const auto number = [&](const std::string& text) {
        return static_cast<float>(ArithmeticExpression::Evaluate(LookupOrSubstitute(text, constants), noNumbers));
    };

    mMainId = idOf(XMLUtils::GetRequiredAttributeString("param", &node, nullptr, constants));
    if (mMainId == kNoParamId)
        fail("'param' attribute does not contain the name of an actual param.", 106);
    if (mHost.GetParamDescriptor(mMainId).mItemList == nullptr)
        fail("'param' attribute must contain the name of a discrete param.", 113);
    const int steps = DiscreteCount(mMainId);
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view element = SingleToMultiName(*child);
        if (element == "param")
        {
            const uint32_t id = idOf(XMLUtils::GetRequiredAttributeString("name", child, nullptr, constants));
            if (id == kNoParamId)
                fail("'param' node, 'name' attribute does not contain the name of an actual param.", 119);
            mMultiIds.push_back(id);
            const auto* compensation = child->first_attribute("needs-compensation");
            mNeedsCompensation.push_back(compensation != nullptr
                                         && XmlTools::GetBoolAttribute(compensation, element, noNumbers));
        }
        else if (element == "value")
        {
            std::vector<Entry> row;
            for (const auto* a = child->first_attribute(); a != nullptr; a = a->next_attribute())
            {
                const std::string text(a->value(), a->value_size());
                if (text == "x")
                    row.push_back({0.0f, false});
                else
                    row.push_back({number(text), true});
            }
            if (row.size() != mMultiIds.size())
                fail("The number of 'param' in each 'value' nodes should be the same as the number of multi params.", 136);
            // A value must be one the parameter can take: a step of a list, a normalised value
            // otherwise (a table value beyond them would be written out of range).
            const auto* attribute = child->first_attribute();
            for (std::size_t j = 0; j < row.size(); ++j, attribute = attribute->next_attribute())
            {
                if (!row[j].set)
                    continue;
                const int m = DiscreteCount(mMultiIds[j]);
                const float v = row[j].value;
                const bool valid = m > 0 ? (v >= 0.0f && v <= static_cast<float>(m - 1) && v == std::trunc(v))
                                         : (v >= 0.0f && v <= 1.0f);
                if (!valid)
                    fail("'value' node, '" + std::string(attribute->name(), attribute->name_size()) + "' is not a value of its parameter.",
                         130);
            }
            mRows.push_back(std::move(row));
        }
    }
    if (static_cast<int>(mRows.size()) != steps)
        fail("The number of 'value' nodes should be the same as the main parameter's discrete value count.", 141);
    if (const auto* delta = node.first_attribute("delta"))
        mDelta = number(std::string(delta->value(), delta->value_size()));
    mHost.AddParamListener(mMainId, this);
    for (const uint32_t id : mMultiIds)
        mHost.AddParamListener(id, this);
    mListening = true;
}

void SingleToMultiParamLink::WriteRow(int step, int origin)
{
    if (step < 0 || step >= static_cast<int>(mRows.size()))
        return;
    const auto& row = mRows[static_cast<std::size_t>(step)];
    for (std::size_t j = 0; j < row.size() && j < mMultiIds.size(); ++j)
    {
        if (!row[j].set)
            continue;
        const int m = DiscreteCount(mMultiIds[j]);
        float w = row[j].value;
        if (m > 0)
            w = m == 1 ? 0.0f : std::trunc(w) / static_cast<float>(m - 1);
        else if (mNeedsCompensation[j] && w > 0.0f)
            w -= kCompensation;
        ParamValue written(w);
        mHost.SetParamValue(static_cast<uint32_t>(origin), mMultiIds[j], written);
    }
}

int SingleToMultiParamLink::MatchingStep() const
{
    std::vector<float> current;
    for (std::size_t j = 0; j < mMultiIds.size(); ++j)
    {
        float t = FloatOf(mMultiIds[j]);
        const int m = DiscreteCount(mMultiIds[j]);
        if (m > 0)
            t = static_cast<float>(StepOf(t, m));
        else if (mNeedsCompensation[j] && t > 0.0f)
            t += kCompensation;
        current.push_back(t);
    }
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        const auto& row = mRows[i];
        bool matches = true;
        for (std::size_t j = 0; j < row.size() && matches; ++j)
            matches = !row[j].set || std::fabs(row[j].value - current[j]) <= mDelta;
        if (matches)
            return static_cast<int>(i);
    }
    return -1;
}

void SingleToMultiParamLink::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    const auto multi = std::find(mMultiIds.begin(), mMultiIds.end(), id);
    if (multi == mMultiIds.end())
    {
        if (origin < 11 || id != mMainId)
            return;
        WriteRow(StepOf(value.GetFloat(), DiscreteCount(mMainId)), origin);
        return;
    }
    const int step = MatchingStep();
    if (step < 0)
    {
        KLOG("gui", kLogError, "SingleToMulti failed for parameter \"", mHost.GetParamDescriptor(id).mName, "\" with the value ",
             FloatOf(id));
        return;
    }
    const int n = DiscreteCount(mMainId);
    ParamValue main(n <= 1 ? 0.0f : static_cast<float>(step) / static_cast<float>(n - 1));
    mHost.SetParamValue(2, mMainId, main);
}

} // namespace Korvane::QuartonyxEditor
