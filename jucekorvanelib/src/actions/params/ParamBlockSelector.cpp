#include "actions/params/ParamBlockSelector.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kBlockMacro = "BLOCK_IDX";

int ReadBlockInt(const rapidxml::xml_node<char>& node, const char* name, SShared& shared, int fallback)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return fallback;
    const double value = ArithmeticExpression::Evaluate(XMLUtils::AttributeText(attribute), shared.mNumericConstants);
    if (!std::isfinite(value) || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        KORVANE_THROW(std::string("attribute ") + name + " too big: " + std::to_string(value));
    return static_cast<int>(value);
}

/// The name with "BLOCK_IDX" standing for `index`.
std::string BlockName(const std::string& pattern, const std::string& index, SShared& shared)
{
    shared.mStringConstants[kBlockMacro] = index;
    std::string name = LookupOrSubstitute(pattern, shared.mStringConstants);
    shared.mStringConstants.erase(kBlockMacro);
    return name;
}

uint32_t ResolveBlockName(const std::string& title, const std::string& name, SShared& shared)
{
    bool internal = false;
    return shared.mParamIdLookup ? shared.mParamIdLookup(title, name, internal) : IViewControlled::kNoParam;
}

std::string BlockIndexText(int index, bool alphabetical)
{
    // Decimal text: blocks 10 and up are named as written, never with the characters after '9'.
    return alphabetical ? std::string(1, static_cast<char>('A' + index)) : std::to_string(index);
}
} // namespace

std::vector<ParamBlockFamily> ReadParamBlockFamilies(const rapidxml::xml_node<char>& node, const std::string& title,
                                                     SShared& shared, int startValue, bool alphabetical,
                                                     std::vector<std::string>* raw)
{
    std::vector<ParamBlockFamily> families;
    for (const auto* attribute = node.first_attribute("block-start-param"); attribute != nullptr;
         attribute = attribute->next_attribute("block-start-param"))
    {
        const std::string value = XMLUtils::AttributeText(attribute);
        const std::size_t at = value.find(kBlockMacro);
        if (at == std::string::npos)
            KORVANE_THROW(title + ": block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to "
                                  "compute the block size.");
        if (value.find(kBlockMacro, at + 1) != std::string::npos)
            KORVANE_THROW(title + ": block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE.");
        if (shared.mStringConstants.count(kBlockMacro) != 0)
            KORVANE_THROW(title + ": macro BLOCK_IDX is already defined. Can't use param_block_selector :(");
        const std::string firstName = BlockName(value, BlockIndexText(alphabetical ? 0 : startValue, alphabetical), shared);
        const std::string secondName =
            BlockName(value, BlockIndexText(alphabetical ? 1 : startValue + 1, alphabetical), shared);
        const uint32_t first = ResolveBlockName(title, firstName, shared);
        const uint32_t second = ResolveBlockName(title, secondName, shared);
        if (first == IViewControlled::kNoParam || second == IViewControlled::kNoParam || second <= first)
            KORVANE_THROW(title + ": bad parameter. '" + firstName + "' is greater than '" + secondName + "'");
        families.push_back({first, second - first, {}, {}});
        if (raw != nullptr)
            raw->push_back(value);
    }
    if (families.empty())
        KORVANE_THROW(title + ": param_block_selector needs at least one block-start-param attribute.");
    return families;
}

ParamBlockSelector::ParamBlockSelector(const std::string& title, IParameterControllerGenerator* generator,
                                       uint32_t indexParam, std::vector<ParamBlockFamily> families)
    : ISmartComponentListener(title), IViewControlled(generator, {indexParam}, nullptr), mBlocks(std::move(families))
{
    RegisterSignal("BlockUpdated", e_void_void, &mBlockUpdated);
    RegisterSignal("BlockUpdating", e_void_int, &mBlockUpdating);
}

std::unique_ptr<ParamBlockSelector> ParamBlockSelector::Create(const Node& node, const std::string& title, SShared& shared)
{
    const uint32_t indexParam = ActionParamId(node, title, shared);
    const int start = ReadBlockInt(node, "start-value", shared, 1);
    std::vector<ParamBlockFamily> families = ReadParamBlockFamilies(node, title, shared, start, false);
    auto selector = std::make_unique<ParamBlockSelector>(title, shared.mGenerator, indexParam, std::move(families));
    if (const auto* none = node.first_attribute("param-first-item-none"))
        selector->mFirstItemNone = XmlTools::GetBoolAttribute(none, XMLUtils::NodeName(node), shared.mNumericConstants);
    const int items = selector->GetParamNbDiscreteValues(indexParam);
    for (const ParamBlockFamily& family : selector->mBlocks)
        if (static_cast<int64_t>(family.mSize) * items > std::numeric_limits<int32_t>::max())
            KORVANE_THROW(title + ": Block size is way too big, there must be a problem in the parameters you gave.");
    const int maxBlock = ReadBlockInt(node, "max-block", shared, 0);
    if (maxBlock > 0)
        selector->mMaxIndex = maxBlock - 1;
    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
        const std::string name(child.name(), child.name_size());
        if (name == "smartcomponent")
        {
            const auto* titleAttribute = child.first_attribute("title");
            RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
            const std::string componentName = XMLUtils::AttributeText(titleAttribute);
            SmartComponent* component = shared.FindComponent(componentName);
            if (component == nullptr)
                KORVANE_THROW(title + ": smartcomponent " + componentName + " not found.");
            bool includeChildren = false;
            if (const auto* include = child.first_attribute("include-children"))
                includeChildren = XmlTools::GetBoolAttribute(include, name, shared.mNumericConstants);
            auto* view = dynamic_cast<IViewControlled*>(component);
            if (view == nullptr && !includeChildren)
                KORVANE_THROW(title + ": if include-children is false, smartcomponent \"" + componentName
                              + "\" must be a IViewControlled.");
            if (view != nullptr)
                selector->AddTarget(componentName, *view);
            std::vector<std::string> excluded;
            for (const auto* exclude = child.first_attribute("exclude"); exclude != nullptr;
                 exclude = exclude->next_attribute("exclude"))
                excluded.push_back(LookupOrSubstitute(XMLUtils::AttributeText(exclude), shared.mStringConstants));
            if (includeChildren)
                selector->AddChildTargets(*component, excluded);
            else if (!excluded.empty())
                KORVANE_THROW(title + ": exclude is accepted only if include-children is true");
        }
        else if (name == "action")
        {
            const auto* titleAttribute = child.first_attribute("title");
            RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
            const std::string actionName = XMLUtils::AttributeText(titleAttribute);
            ISmartComponentListener* action = shared.FindAction(actionName);
            if (action == nullptr)
                KORVANE_THROW(title + ": action " + actionName + " not found.");
            auto* view = dynamic_cast<IViewControlled*>(action);
            if (view == nullptr)
                KORVANE_THROW(title + ": action \"" + actionName + "\" is not a IViewControlled.");
            if (child.first_attribute("include-children") != nullptr)
                KORVANE_THROW(title + ": include-children is not accepted on actions.");
            selector->AddTarget(actionName, *view);
        }
    }, 0);
    return selector;
}

void ParamBlockSelector::AddTarget(const std::string& name, IViewControlled& view)
{
    Target target {&view, {}};
    for (std::size_t i = 0; i < view.GetEntries().size(); ++i)
    {
        const uint32_t id = view.GetParamIdFromIdx(static_cast<int>(i));
        int found = -1;
        for (std::size_t f = 0; f < mBlocks.size(); ++f)
        {
            const ParamBlockFamily& family = mBlocks[f];
            if (id >= family.mFirst && id - family.mFirst < family.mSize)
            {
                if (found >= 0)
                    KORVANE_THROW(mListenerName + ": blocks managed by the same param_block_selector can't overlap !");
                found = static_cast<int>(f);
            }
        }
        if (id != kNoParam && found < 0)
        {
            std::string families;
            for (std::size_t f = 0; f < mBlocks.size(); ++f)
                families += std::string(f > 0 ? "  or " : "") + "between id " + std::to_string(mBlocks[f].mFirst)
                    + " and id " + std::to_string(mBlocks[f].mFirst + mBlocks[f].mSize) + ".\n";
            KORVANE_THROW("ParamBlockSelector '" + mListenerName + "': Bad parameter in target \"" + name
                          + "\":\n  Got param " + view.GetParamName(id) + " (id " + std::to_string(id)
                          + ").\n  But expected a param " + families + "  You might want to add \"" + name
                          + "\" to the exclude list, or check the block-start-param attributes.\n");
        }
        target.mFamilies.push_back(found);
    }
    mTargets.push_back(std::move(target));
}

void ParamBlockSelector::AddChildTargets(juce::Component& component, const std::vector<std::string>& excluded)
{
    for (int i = 0; i < component.getNumChildComponents(); ++i)
    {
        juce::Component* child = component.getChildComponent(i);
        const std::string name = child->getName().toStdString();
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end())
            continue;
        if (auto* view = dynamic_cast<IViewControlled*>(child))
            AddTarget(name, *view);
        AddChildTargets(*child, excluded);
    }
}

void ParamBlockSelector::Register()
{
    ComponentFactory::AddAction("param_block_selector",
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return Create(c.node, c.title, c.shared);
                                });
    ComponentFactory::AddAction("param_block_modifier",
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return ParamBlockModifier::Create(c.node, c.title, c.shared);
                                });
}

void ParamBlockSelector::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId != GetParamIdFromIdx(0))
        return;
    IParameterController* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    int k = controller->GetDiscreteIndex();
    if (mFirstItemNone)
    {
        if (k == 0)
            return;
        --k;
    }
    if (k == mCurrentIndex || (mMaxIndex >= 0 && k > mMaxIndex))
        return;
    SelectBlockIndex(k);
}

void ParamBlockSelector::SelectBlockIndex(int index)
{
    mBlockUpdating(1);
    const int distance = index - mCurrentIndex;
    for (Target& target : mTargets)
    {
        if (mBlocks.size() == 1)
            target.mView->OffsetParamIds(distance * static_cast<int>(mBlocks.front().mSize));
        else
            target.mView->OffsetParamIdsBy([&](int entry) {
                const int family = entry >= 0 && static_cast<std::size_t>(entry) < target.mFamilies.size()
                    ? target.mFamilies[static_cast<std::size_t>(entry)]
                    : -1;
                return family >= 0 ? distance * static_cast<int>(mBlocks[static_cast<std::size_t>(family)].mSize) : 0;
            });
    }
    mCurrentIndex = index;
    mBlockUpdating(0);
    mBlockUpdated();
}

// ----- ParamBlockModifier -----

ParamBlockModifier::ParamBlockModifier(const std::string& title, IParameterControllerGenerator* generator,
                                       std::vector<uint32_t> ids, std::vector<Group> groups)
    : ISmartComponentListener(title), IViewControlled(generator, ids, nullptr), mGroups(std::move(groups))
{
    RegisterSlot<void(int)>("ResetBlock", e_void_int, [this](int index) { ResetBlock(index); });
    RegisterSlot<void(int, int)>("CutPasteBlock", e_void_int_int, [this](int s, int d) { PasteBlock(s, d, true); });
    RegisterSlot<void(int, int)>("CopyPasteBlock", e_void_int_int, [this](int s, int d) { PasteBlock(s, d, false); });
    RegisterSlot<void(int, int)>("SwapBlock", e_void_int_int, [this](int l, int r) { SwapBlock(l, r); });
    RegisterSignal("BeforePaste", e_void_void, &mBeforePaste);
    RegisterSignal("AfterPaste", e_void_void, &mAfterPaste);
    RegisterSignal("BeforeSwap", e_void_void, &mBeforeSwap);
    RegisterSignal("AfterSwap", e_void_void, &mAfterSwap);
    mMultipleGroups = mGroups.size() >= 2;
}

std::unique_ptr<ParamBlockModifier> ParamBlockModifier::Create(const Node& node, const std::string& title,
                                                               SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const int start = ReadBlockInt(node, "start-value", shared, 1);
    bool alphabetical = false;
    if (const auto* alpha = node.first_attribute("use-alphabetical-index"))
        alphabetical = XmlTools::GetBoolAttribute(alpha, XMLUtils::NodeName(node), shared.mNumericConstants);
    std::vector<std::string> raw;
    std::vector<ParamBlockFamily> families = ReadParamBlockFamilies(node, title, shared, start, alphabetical, &raw);
    const std::string blockZero = BlockIndexText(alphabetical ? 0 : start, alphabetical);
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string name(child->name(), child->name_size());
        const bool copy = name == "copy_ignore";
        if (!copy && name != "swap_ignore")
            continue;
        ReadIgnoreList(*child, shared, raw, blockZero, title, [&](std::size_t family) -> std::vector<uint32_t>& {
            return copy ? families[family].mCopyIgnore : families[family].mSwapIgnore;
        });
    }
    const auto* maxBlock = node.first_attribute("max-block");
    RequireAttribute(maxBlock, KORVANE_FILE, __LINE__, "max-block", title);
    const int blocks = ReadBlockInt(node, "max-block", shared, 0);
    int blockSize = -1;
    if (const auto* size = XMLUtils::FindAttributeWithFallback("block-size", &node, style))
        blockSize = static_cast<int>(ArithmeticExpression::Evaluate(XMLUtils::AttributeText(size), shared.mNumericConstants));
    std::vector<Group> groups;
    ReadGroupAttributes(node, title, shared, style, families, groups);
    if (groups.empty())
        groups.push_back(families);
    for (const ParamBlockFamily& family : families)
        if (blockSize >= 0 && static_cast<uint32_t>(blockSize) > family.mSize)
            KORVANE_THROW(title + ": param_block_selector block-size is greater than the size of the block");
    std::vector<uint32_t> ids;
    for (const Group& group : groups)
        for (const ParamBlockFamily& family : group)
        {
            const uint32_t n = blockSize >= 0 ? static_cast<uint32_t>(blockSize) : family.mSize;
            const int indexes = groups.size() >= 2 ? 1 : std::max(blocks, 0);
            for (int k = 0; k < indexes; ++k)
                for (uint32_t c = 0; c < n; ++c)
                    ids.push_back(family.mFirst + static_cast<uint32_t>(k) * (groups.size() >= 2 ? 0 : family.mSize) + c);
        }
    auto modifier = std::make_unique<ParamBlockModifier>(title, shared.mGenerator, std::move(ids), std::move(groups));
    if (blocks > 0)
        modifier->mMaxIndex = blocks - 1;
    modifier->mBlockSize = blockSize;
    return modifier;
}

void ParamBlockModifier::ReadIgnoreList(const Node& child, SShared& shared, const std::vector<std::string>& raw,
                                        const std::string& blockZero, const std::string& title,
                                        const std::function<std::vector<uint32_t>&(std::size_t)>& ignoreIds)
{
    const auto* family = child.first_attribute("block-start-param");
    RequireAttribute(family, KORVANE_FILE, __LINE__, "block-start-param");
    const std::string value = LookupOrSubstitute(XMLUtils::AttributeText(family), shared.mStringConstants);
    const auto position = std::find(raw.begin(), raw.end(), value);
    if (position == raw.end())
        KORVANE_THROW(value + " is not a valid param name");
    std::vector<uint32_t>& list = ignoreIds(static_cast<std::size_t>(position - raw.begin()));
    for (const Node* param = child.first_node("multiple_params"); param != nullptr;
         param = param->next_sibling("multiple_params"))
    {
        const auto* text = param->first_attribute("param");
        RequireAttribute(text, KORVANE_FILE, __LINE__, "param");
        list.push_back(ResolveBlockName(title, BlockName(XMLUtils::AttributeText(text), blockZero, shared), shared));
    }
    if (list.empty())
        KORVANE_THROW("No parameters found to add to the list of parameters to ignore");
    std::sort(list.begin(), list.end());
}

void ParamBlockModifier::ReadGroupAttributes(const Node& node, const std::string& title, SShared& shared,
                                             const Node* style, const std::vector<ParamBlockFamily>& families,
                                             std::vector<Group>& groups)
{
    UIBuilderUtils::PreprocessNode(node, shared, "group", 5, [&](const Node& group) {
        Group blocksOfGroup;
        for (std::size_t j = 1;; ++j)
        {
            const std::string attribute = "first-param-block-" + std::to_string(j);
            const std::string text = LookupOrSubstitute(
                XMLUtils::GetRawAttributeString(attribute, &group, style), shared.mStringConstants);
            if (text.empty())
                break;
            // A group with more blocks than the element has families is outside the model.
            if (j > families.size())
                KORVANE_THROW(title + ": " + attribute + " has no block-start-param of its own");
            ParamBlockFamily copyOfFamily = families[j - 1];
            const uint32_t first = ResolveBlockName(title, text, shared);
            for (auto* list : {&copyOfFamily.mCopyIgnore, &copyOfFamily.mSwapIgnore})
                for (uint32_t& id : *list)
                    id = id - copyOfFamily.mFirst + first;
            copyOfFamily.mFirst = first;
            blocksOfGroup.push_back(std::move(copyOfFamily));
        }
        groups.push_back(std::move(blocksOfGroup));
    }, 0);
}

bool ParamBlockModifier::InRange(int index) const
{
    if (index >= 0 && index <= mMaxIndex)
        return true;
    KLOG("gui", kLogError, "Trying to reset slot: ", index, " whereas mMaxIndex=", mMaxIndex);
    return false;
}

const ParamBlockModifier::Group* ParamBlockModifier::Blocks(int index, uint32_t& offset) const
{
    offset = 0;
    if (!mMultipleGroups)
        return &mGroups.front();
    if (static_cast<std::size_t>(index) >= mGroups.size())
    {
        KLOG("gui", kLogError, "Block ", index, " has no group in ", mListenerName);
        return nullptr;
    }
    return &mGroups[static_cast<std::size_t>(index)];
}

uint32_t ParamBlockModifier::Count(const ParamBlockFamily& family) const
{
    return mBlockSize >= 0 ? static_cast<uint32_t>(mBlockSize) : family.mSize;
}

void ParamBlockModifier::Reset(uint32_t id)
{
    IParameterController* controller = GetParamController(id);
    if (controller == nullptr || !controller->IsResettable())
        return;
    if (controller->IsDataParameter())
        SetParamData(id, nullptr, 0, true);
    else
        SetParamValue(id, true, controller->GetDefaultValue());
}

void ParamBlockModifier::ResetBlock(int index)
{
    if (!InRange(index))
        return;
    uint32_t offset = 0;
    const Group* blocks = Blocks(index, offset);
    if (blocks == nullptr)
        return;
    for (const ParamBlockFamily& family : *blocks)
    {
        const uint32_t base = family.mFirst + (mMultipleGroups ? 0 : static_cast<uint32_t>(index) * family.mSize);
        for (uint32_t c = 0; c < Count(family); ++c)
            Reset(base + c);
    }
}

void ParamBlockModifier::PasteBlock(int source, int destination, bool cut)
{
    if (!InRange(source) || !InRange(destination))
        return;
    if (source == destination)
    {
        KLOG("gui", kLogError, "inSrcIdx: ", source, "must be different than inDestIdx:", destination);
        return;
    }
    uint32_t ignored = 0;
    const Group* from = Blocks(source, ignored);
    const Group* to = Blocks(destination, ignored);
    if (from == nullptr || to == nullptr || to->size() < from->size())
        return;
    if (!cut)
        mBeforePaste();
    for (std::size_t b = 0; b < from->size(); ++b)
    {
        const ParamBlockFamily& s = (*from)[b];
        const ParamBlockFamily& d = (*to)[b];
        const uint32_t sourceBase = s.mFirst + (mMultipleGroups ? 0 : static_cast<uint32_t>(source) * s.mSize);
        const uint32_t destinationBase = d.mFirst + (mMultipleGroups ? 0 : static_cast<uint32_t>(destination) * d.mSize);
        for (uint32_t c = 0; c < Count(s); ++c)
        {
            const uint32_t sourceId = sourceBase + c;
            if (!std::binary_search(s.mCopyIgnore.begin(), s.mCopyIgnore.end(), s.mFirst + c))
                if (IParameterController* controller = GetParamController(sourceId))
                {
                    if (controller->IsDataParameter())
                    {
                        const auto [data, size] = controller->GetData();
                        SetParamData(destinationBase + c, data, size, true);
                    }
                    else
                        SetParamValue(destinationBase + c, true, controller->GetValue());
                }
            if (cut)
                Reset(sourceId);
        }
    }
    if (!cut)
        mAfterPaste();
}

void ParamBlockModifier::SwapBlock(int left, int right)
{
    if (!InRange(left) || !InRange(right))
        return;
    if (left == right)
    {
        KLOG("gui", kLogError, "inLIdx: ", left, "must be different than inRIdx:", right);
        return;
    }
    uint32_t ignored = 0;
    const Group* lefts = Blocks(left, ignored);
    const Group* rights = Blocks(right, ignored);
    if (lefts == nullptr || rights == nullptr || rights->size() < lefts->size())
        return;
    mBeforeSwap();
    for (std::size_t b = 0; b < lefts->size(); ++b)
    {
        const ParamBlockFamily& l = (*lefts)[b];
        const ParamBlockFamily& r = (*rights)[b];
        const uint32_t leftBase = l.mFirst + (mMultipleGroups ? 0 : static_cast<uint32_t>(left) * l.mSize);
        const uint32_t rightBase = r.mFirst + (mMultipleGroups ? 0 : static_cast<uint32_t>(right) * r.mSize);
        std::vector<std::pair<uint32_t, float>> values;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> data;
        for (uint32_t c = 0; c < Count(l); ++c)
        {
            if (std::binary_search(l.mSwapIgnore.begin(), l.mSwapIgnore.end(), l.mFirst + c))
                continue;
            IParameterController* a = GetParamController(leftBase + c);
            IParameterController* z = GetParamController(rightBase + c);
            if (a == nullptr || z == nullptr)
                continue;
            if (a->IsDataParameter())
            {
                const auto [leftData, leftSize] = a->GetData();
                const auto [rightData, rightSize] = z->GetData();
                const auto* lb = static_cast<const uint8_t*>(leftData);
                const auto* rb = static_cast<const uint8_t*>(rightData);
                data.emplace_back(rightBase + c, std::vector<uint8_t>(lb, lb + (lb != nullptr ? leftSize : 0)));
                data.emplace_back(leftBase + c, std::vector<uint8_t>(rb, rb + (rb != nullptr ? rightSize : 0)));
            }
            else
            {
                values.emplace_back(rightBase + c, a->GetValue());
                values.emplace_back(leftBase + c, z->GetValue());
            }
        }
        for (const auto& [id, value] : values)
            SetParamValue(id, false, value);
        for (const auto& [id, block] : data)
            SetParamData(id, block.data(), block.size(), false);
    }
    mAfterSwap();
}

} // namespace Korvane::JuceKorvaneLib
