#include "actions/dispatch/DataDispatcher.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
std::vector<uint32_t> DispatcherParamIds(const DataDispatcher::SDefinition& definition)
{
    std::vector<uint32_t> ids {definition.source};
    for (const auto& block : definition.blocks)
        if (block.target != DataDispatcher::kSkipped)
            ids.push_back(block.target);
    return ids;
}

/// The parameter of a "forward_to" attribute; a name that resolves to no parameter is an error.
uint32_t ForwardTarget(const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared)
{
    const SParameterAttribute target =
        ParametersAttributes::GetParamIdsFromNode(node, std::string(XMLUtils::NodeName(node)),
                                                  node.first_attribute("forward_to"), shared);
    if (target.id == SParameterAttribute::kNoParameter)
        KORVANE_THROW("[DATA DISPATCHER] " + title + ": Param id not found " + target.name);
    return target.id;
}

/// A plain decimal number; a text that does not begin with one is refused.
float DispatcherFloat(const rapidxml::xml_node<char>& node, const char* name, const std::string& title,
                      float defaultValue)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return defaultValue;
    const std::string text = XMLUtils::AttributeText(attribute);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        KORVANE_THROW("[DATA DISPATCHER] " + title + ": attribute " + name + " is not a number: " + text);
    return value;
}

void LogShortData(const char* operation)
{
    KLOG("parameters", kLogError, "[", operation, "] Data Dispatcher : there is more target blocks than available data !");
}
} // namespace

void DataDispatcher::GetDispatchDataBlocks(const Node& child, const std::string& title, SShared& shared,
                                           std::vector<SBlock>& blocks, std::vector<uint8_t>& checkValues)
{
    const std::string element(XMLUtils::NodeName(child));
    if (element != "data_block")
        KORVANE_THROW("[DATA DISPATCHER] Unknown node " + element);
    SBlock block;
    const int skip = XMLUtils::ReadIntAttribute("skip", &child, nullptr, 0, shared.mNumericConstants, INT32_MAX);
    if (skip < 0)
        KORVANE_THROW("[DATA DISPATCHER] " + title + ": skip must not be negative (" + std::to_string(skip) + ")");
    if (skip != 0)
    {
        block.size = skip;
        blocks.push_back(block);
        checkValues.push_back(1);
        return;
    }
    block.target = ForwardTarget(child, title, shared);
    block.size = XMLUtils::ReadIntAttribute("block_size", &child, nullptr, 4, shared.mNumericConstants, INT32_MAX);
    // A piece of no or negative length would walk the block backwards.
    if (block.size < 1)
        KORVANE_THROW("[DATA DISPATCHER] " + title + ": block_size must be at least 1 (" +
                      std::to_string(block.size) + ")");
    checkValues.push_back(XMLUtils::ReadBoundedIntAttribute<uint8_t>(
        "check_value", &child, nullptr, uint8_t(1), shared.mNumericConstants, uint8_t(255)));
    blocks.push_back(block);
}

std::unique_ptr<DataDispatcher> DataDispatcher::Create(const Node& node, const std::string& title, SShared& shared)
{
    SDefinition definition;
    definition.source = ActionParamId(node, title, shared);
    if (definition.source == kNoParam)
        KORVANE_THROW("[DATA DISPATCHER] " + title + ": no source parameter");

    for (const Node* child = node.first_node(); child != nullptr && !definition.blockForm; child = child->next_sibling())
        definition.blockForm = child->type() == rapidxml::node_element;
    if (definition.blockForm)
    {
        UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
            GetDispatchDataBlocks(child, title, shared, definition.blocks, definition.checkValues);
        }, 0);
    }
    else
        definition.blocks.push_back({ForwardTarget(node, title, shared), 4});

    definition.ifDestEquals = DispatcherFloat(node, "if_dest_equals", title, -1.0f);
    definition.destOffset = DispatcherFloat(node, "dest_offset", title, 0.0f);
    if (const auto* attribute = node.first_attribute("build_data_when_children_changed"))
        definition.rebuild = XmlTools::GetRequiredBoolAttribute(attribute, XMLUtils::NodeName(node));
    return std::make_unique<DataDispatcher>(title, shared.mGenerator, std::move(definition));
}

void DataDispatcher::Register()
{
    ComponentFactory::AddAction("data_dispatcher", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

DataDispatcher::DataDispatcher(const std::string& title, IParameterControllerGenerator* generator, SDefinition definition)
    : IViewControlled(generator, DispatcherParamIds(definition), nullptr), ISmartComponentListener(title),
      mSource(definition.source), mBlockForm(definition.blockForm), mBlocks(std::move(definition.blocks)),
      mCheckValues(std::move(definition.checkValues)), mIfDestEquals(definition.ifDestEquals),
      mDestOffset(definition.destOffset), mRebuild(definition.rebuild)
{
}

DataDispatcher::~DataDispatcher() = default;

void DataDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    if (mUpdating)
        return;
    const ActionFlagScope updating(mUpdating);
    if (paramId == mSource)
    {
        if (mBlockForm)
            DispatchBlock();
        else
            Forward();
    }
    else if (mBlockForm && mRebuild)
        RebuildBlock();
}

void DataDispatcher::DispatchBlock()
{
    const auto [data, size] = GetParamController(mSource)->GetData();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A copy: setting a target may change the source's block under us.
    const std::vector<uint8_t> block(bytes, bytes + (bytes != nullptr ? size : 0));
    int64_t position = 0;
    for (std::size_t i = 0; i < mBlocks.size(); ++i)
    {
        const SBlock& piece = mBlocks[i];
        if (position + piece.size > static_cast<int64_t>(block.size()))
        {
            LogShortData("UpdateViewFromModel");
            return;
        }
        const uint8_t* at = block.data() + position;
        position += piece.size;
        if (piece.target == kSkipped)
            continue;
        IParameterController* target = GetParamController(piece.target);
        if (piece.size == 4)
        {
            float value = 0.0f;
            std::memcpy(&value, at, sizeof(value));
            if (mCheckValues[i] != 0 && target->GetValue() == value)
                continue;
            target->SetValue(false, value);
        }
        else if (piece.size == 1)
            SetParamValue(piece.target, true, static_cast<float>(*at) * (1.0f / 255.0f));
        else
            target->SetData(at, static_cast<std::size_t>(piece.size), false);
    }
}

void DataDispatcher::Forward()
{
    const uint32_t targetId = mBlocks.front().target;
    IParameterController* source = GetParamController(mSource);
    IParameterController* target = GetParamController(targetId);
    if (target->IsDiscrete())
    {
        const int current = target->GetDiscreteIndex();
        if (mIfDestEquals != -1.0f && mIfDestEquals != static_cast<float>(current))
            return;
        const int items = target->GetNbDiscreteValues();
        // The offset index is kept among the target's items: a value outside 0..1 is no value.
        const int index = std::clamp(source->GetDiscreteIndex() + static_cast<int>(std::trunc(mDestOffset)), 0,
                                     std::max(items - 1, 0));
        if (index == current)
            return;
        SetParamValue(targetId, false, items == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(items - 1));
        return;
    }
    const float current = target->GetValue();
    if (mIfDestEquals != -1.0f && mIfDestEquals != current)
        return;
    if (source->GetValue() == current)
        return;
    SetParamValue(targetId, false, source->GetValue());
}

void DataDispatcher::RebuildBlock()
{
    IParameterController* source = GetParamController(mSource);
    const auto [data, size] = source->GetData();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Bytes that no piece writes keep the source's current content.
    std::vector<uint8_t> block(bytes, bytes + (bytes != nullptr ? size : 0));
    int64_t position = 0;
    for (const SBlock& piece : mBlocks)
    {
        if (position + piece.size > static_cast<int64_t>(block.size()))
        {
            LogShortData("UpdateViewWhenChildrenChange");
            break;
        }
        uint8_t* at = block.data() + position;
        position += piece.size;
        if (piece.target == kSkipped)
            continue;
        IParameterController* target = GetParamController(piece.target);
        if (piece.size == 4)
        {
            const float value = target->GetValue();
            std::memcpy(at, &value, sizeof(value));
        }
        else if (piece.size == 1)
            *at = static_cast<uint8_t>(std::lround(std::clamp(target->GetValue(), 0.0f, 1.0f) * 255.0f));
        else
        {
            // Never more than the piece holds, nor more than the target has.
            const auto [targetData, targetSize] = target->GetData();
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(piece.size), targetSize);
            if (targetData != nullptr && count > 0)
                std::memcpy(at, targetData, count);
        }
    }
    source->SetData(block.data(), block.size(), false);
}

} // namespace Korvane::JuceKorvaneLib
