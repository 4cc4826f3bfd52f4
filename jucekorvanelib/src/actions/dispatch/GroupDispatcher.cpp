#include "actions/dispatch/GroupDispatcher.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr uint32_t kGroupColours[] = {0xff5e5e62, 0xff28c897, 0xffec9cf9, 0xff46c6f5, 0xffff9187};

bool IsGroup(int group) { return group >= 0 && group < GroupDispatcher::kGroupCount; }
} // namespace

// ----- GroupDispatcher -----

juce::Colour GroupDispatcher::GroupColour(int group)
{
    return juce::Colour(group >= 1 && group <= 4 ? kGroupColours[group] : kUngroupedColour);
}

std::unique_ptr<GroupDispatcher> GroupDispatcher::Create(const Node& node, const std::string& title, SShared& shared)
{
    std::vector<SNode> nodes;
    std::vector<uint32_t> ids;
    for (const Node* child = node.first_node("node"); child != nullptr; child = child->next_sibling("node"))
    {
        const std::string name = XMLUtils::GetAttributeString("name", child, nullptr, shared.mStringConstants, "");
        const uint32_t id = ActionParamId(*child, name, shared);
        if (id == SParameterAttribute::kNoParameter)
            KORVANE_THROW("[Group Dispatcher] " + title + " : The node " + name + " does not have a parameter ");
        SNode entry;
        entry.paramId = id;
        for (const Node* item = child->first_node("component"); item != nullptr; item = item->next_sibling("component"))
        {
            const std::string componentName =
                XMLUtils::GetAttributeString("name", item, nullptr, shared.mStringConstants, "");
            SmartComponent* component = shared.FindComponent(componentName);
            if (component == nullptr)
                KORVANE_THROW("[Group Dispatcher] " + title + " : Child component " + componentName + " of node " + name +
                              " does not exist.");
            entry.components.push_back(component);
        }
        ids.push_back(id);
        nodes.push_back(std::move(entry));
    }
    auto dispatcher = std::make_unique<GroupDispatcher>(title, shared.mGenerator, ids, std::move(nodes));
    // The groups are 0 to 4: a node parameter with more items names groups that do not exist.
    for (const SNode& entry : dispatcher->mNodes)
    {
        const int items = dispatcher->GetParamNbDiscreteValues(entry.paramId);
        if (items > kGroupCount)
            KORVANE_THROW("[Group Dispatcher] " + title + " : The parameter " + dispatcher->GetParamName(entry.paramId) +
                          " has " + std::to_string(items) + " items: a node has at most " +
                          std::to_string(kGroupCount) + " (no group and groups 1 to 4)");
    }
    return dispatcher;
}

void GroupDispatcher::Register()
{
    ComponentFactory::AddAction("group_dispatcher", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

GroupDispatcher::GroupDispatcher(const std::string& title, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds, std::vector<SNode> nodes)
    : ISmartComponentListener(title), IViewControlled(generator, paramIds, nullptr), mNodes(std::move(nodes))
{
    for (const SNode& entry : mNodes)
        for (SmartComponent* component : entry.components)
            component->AddListener(this);
    RegisterSignal("GroupChanged", e_void_int_int, &mGroupChanged);
    RegisterSignal("SelectGroup", e_void_int, &mSelectGroup);
    RegisterSignal("GroupIsNonEmpty", e_void_int, &mGroupIsNonEmpty);
    RegisterSignal("GroupIsEmpty", e_void_int, &mGroupIsEmpty);
    RegisterSlot<void(int)>("CurrentGroupNumberChanged", e_void_int, [this](int group) {
        if (!IsGroup(group))
        {
            KLOG("gui", kLogError, "[Group Dispatcher] ", mListenerName, " : no group ", group, " (0 to 4)");
            return;
        }
        mCurrentGroup = group;
        RefreshComponents();
    });
    RegisterSlot<void()>("ClearGroup", e_void_void, [this] { ClearGroup(mCurrentGroup); });
    RegisterSlot<void(int)>("ClearGroupInt", e_void_int, [this](int group) { ClearGroup(group); });
    RegisterSlot<void(int)>("EditModeChanged", e_void_int, [this](int value) {
        mEditMode = value != 0;
        if (value == 0)
            RefreshComponents();
    });
    RegisterSlot<void(int)>("RefreshGroup", e_void_int, [this](int index) {
        if (index >= 0 && index < static_cast<int>(mNodes.size()))
            mGroupChanged(index, GetGroupOfNode(static_cast<std::size_t>(index)));
    });
    RegisterSlot<void()>("RefreshEmptyness", e_void_void, [this] { RefreshEmptyness(); });
}

GroupDispatcher::~GroupDispatcher()
{
    ReleaseLifeToken();
    for (const SNode& entry : mNodes)
        for (SmartComponent* component : entry.components)
            component->RemoveListener(this);
}

int GroupDispatcher::GetGroupOfNode(std::size_t index)
{
    return GetParamController(mNodes[index].paramId)->GetDiscreteIndex();
}

int32_t* GroupDispatcher::Counter(int group)
{
    if (!IsGroup(group))
    {
        KLOG("gui", kLogError, "[Group Dispatcher] ", mListenerName, " : no group ", group, " (0 to 4)");
        return nullptr;
    }
    return &mGroupCounts[static_cast<std::size_t>(group)];
}

int GroupDispatcher::GetGroupCount(int group) const
{
    return IsGroup(group) ? mGroupCounts[static_cast<std::size_t>(group)] : 0;
}

void GroupDispatcher::UpdateBorder(SmartComponent& component, float width) const
{
    if (width < 0.0f)
        component.mBorderThickness = -1.0f;
    else if (component.GetWidth() > 0 && component.mRelW > 0.0f)
        component.mBorderThickness = width / (component.mRelW * static_cast<float>(component.GetWidth()));
    else
        component.mBorderThickness = width;
    component.repaint();
}

void GroupDispatcher::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    for (std::size_t i = 0; i < mNodes.size(); ++i)
    {
        const SNode& entry = mNodes[i];
        const bool holds = std::any_of(entry.components.begin(), entry.components.end(), [component](SmartComponent* c) {
            return c->GetComponentName() == component->GetComponentName();
        });
        if (!holds)
            continue;
        const int items = GetParamNbDiscreteValues(entry.paramId);
        const int old = GetGroupOfNode(i);
        const int current = mCurrentGroup;
        if (old != current && current >= std::max(items, 1))
        {
            KLOG("gui", kLogError, "[Group Dispatcher] ", mListenerName, " : the node has no group ", current);
            return;
        }
        const float value = (old == current || items <= 1) ? 0.0f : static_cast<float>(current) / static_cast<float>(items - 1);
        // The change is heard back through UpdateViewFromModel, which counts the groups afresh;
        // the counters are adjusted here only when it was not.
        const uint32_t recounts = mRecounts;
        SetParamValue(entry.paramId, true, value);
        if (mRecounts != recounts)
            return;
        const int updated = GetGroupOfNode(i);
        if (int32_t* counter = Counter(updated))
        {
            if (*counter == 0)
                mGroupIsNonEmpty(updated);
            ++*counter;
        }
        if (old >= 1 && old <= 4)
            if (int32_t* counter = Counter(old); counter != nullptr && --*counter <= 0)
            {
                *counter = 0;
                mGroupIsEmpty(old);
            }
        return;
    }
}

void GroupDispatcher::onSmartComponentDeleted(SmartComponent* component)
{
    for (SNode& entry : mNodes)
        entry.components.erase(std::remove(entry.components.begin(), entry.components.end(), component),
                               entry.components.end());
}

void GroupDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    for (std::size_t i = 0; i < mNodes.size(); ++i)
    {
        if (mNodes[i].paramId != paramId)
            continue;
        const int group = GetGroupOfNode(i);
        for (SmartComponent* component : mNodes[i].components)
        {
            if (group != 0)
            {
                component->SetBorderColour(GroupColour(group));
                UpdateBorder(*component, mGroupedBorderWidth);
            }
            else
            {
                component->SetBorderColour(juce::Colour(mEditMode ? kEditModeColour : kUngroupedColour));
                UpdateBorder(*component, mUngroupedBorderWidth);
            }
        }
        mGroupChanged(static_cast<int>(i), group);
        RefreshEmptyness();
        return;
    }
}

void GroupDispatcher::RefreshComponents()
{
    for (std::size_t i = 0; i < mNodes.size(); ++i)
    {
        const int group = GetGroupOfNode(i);
        for (SmartComponent* component : mNodes[i].components)
        {
            component->setEnabled(mEditMode);
            if (mEditMode)
                component->setInterceptsMouseClicks(true, false);
            else
                component->setInterceptsMouseClicks(false, true);
            if (group != 0)
                UpdateBorder(*component, mGroupedBorderWidth);
            else
            {
                component->SetBorderColour(juce::Colour(mEditMode ? kEditModeColour : kUngroupedColour));
                UpdateBorder(*component, mUngroupedBorderWidth);
            }
        }
    }
}

void GroupDispatcher::RefreshEmptyness()
{
    ++mRecounts;
    std::fill(mGroupCounts.begin() + 1, mGroupCounts.end(), 0);
    for (std::size_t i = 0; i < mNodes.size(); ++i)
        if (int32_t* counter = Counter(GetGroupOfNode(i)))
            ++*counter;
    for (int group = 1; group <= 4; ++group)
    {
        if (mGroupCounts[static_cast<std::size_t>(group)] == 0)
            mGroupIsEmpty(group);
        else
            mGroupIsNonEmpty(group);
    }
}

void GroupDispatcher::ClearGroup(int group)
{
    int32_t* counter = Counter(group);
    if (counter == nullptr)
        return;
    for (std::size_t i = 0; i < mNodes.size(); ++i)
        if (GetGroupOfNode(i) == group)
            SetParamValue(mNodes[i].paramId, true, 0.0f);
    mGroupCounts[static_cast<std::size_t>(group)] = 0;
    mGroupIsEmpty(group);
    mSelectGroup(0);
}

// ----- ViewLinkedGroup -----

std::unique_ptr<ViewLinkedGroup> ViewLinkedGroup::Create(const Node& node, const std::string& title, SShared& shared)
{
    auto group = std::make_unique<ViewLinkedGroup>(title, shared.mGenerator, ActionParamIds(node, title, shared));
    const std::string mode = XMLUtils::GetRawAttributeString("mode", &node, nullptr);
    if (mode == "offset")
    {
        group->mMode = Mode::Offset;
        for (const auto& link : group->mLinks)
            group->mLastValues.emplace_back(link.first, group->GetParamController(link.first)->GetValue());
    }
    else if (mode == "copy")
        group->mMode = Mode::Copy;
    const std::string key = XMLUtils::GetRawAttributeString("suspend-link", &node, nullptr);
    group->mSuspendKey = key == "alt" ? SuspendKey::Alt : key == "ctrlcmd" ? SuspendKey::CtrlCmd
                         : key == "shift"                                 ? SuspendKey::Shift
                                                                          : SuspendKey::None;
    return group;
}

void ViewLinkedGroup::Register()
{
    ComponentFactory::AddAction("view_linked_group", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

ViewLinkedGroup::ViewLinkedGroup(const std::string& title, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : ISmartComponentListener(title), IViewControlled(generator, paramIds, nullptr),
      mModifiers([] { return juce::ModifierKeys::currentModifiers; })
{
    for (uint32_t id : paramIds)
        mLinks.emplace_back(id, 0);
    RegisterSlot<void(int, int)>("ChangeGroupValue", e_void_int_int, [this](int index, int group) {
        if (index >= 0 && index < static_cast<int>(mLinks.size()))
            mLinks[static_cast<std::size_t>(index)].second = group;
    });
    RegisterSlot<void(int)>("SuspendLinks", e_void_int, [this](int value) { mLinksSuspended = value > 0; });
}

ViewLinkedGroup::~ViewLinkedGroup() { ReleaseLifeToken(); }

float ViewLinkedGroup::GetLastValue(uint32_t paramId) const
{
    for (const auto& entry : mLastValues)
        if (entry.first == paramId)
            return entry.second;
    return 0.0f;
}

bool ViewLinkedGroup::SuspendKeyHeld() const
{
    const juce::ModifierKeys modifiers = mModifiers ? mModifiers() : juce::ModifierKeys();
    switch (mSuspendKey)
    {
    case SuspendKey::Alt: return modifiers.isAltDown();
    case SuspendKey::CtrlCmd: return modifiers.isCommandDown();
    case SuspendKey::Shift: return modifiers.isShiftDown();
    case SuspendKey::None: break;
    }
    return false;
}

void ViewLinkedGroup::UpdateViewFromModel(uint32_t paramId)
{
    if (mUpdating)
        return;
    const ActionFlagScope updating(mUpdating);

    const auto link = std::find_if(mLinks.begin(), mLinks.end(), [paramId](const auto& l) { return l.first == paramId; });
    if (link == mLinks.end())
        return;
    const int group = link->second;
    const float current = GetParamController(paramId)->GetValue();
    float amount = 0.0f;
    if (mMode == Mode::Copy)
        amount = current;
    else
        for (auto& last : mLastValues)
            if (last.first == paramId)
            {
                if (last.second != current)
                {
                    amount = last.second - current;
                    last.second = current;
                }
                break;
            }
    if (mLinksSuspended || SuspendKeyHeld() || group == 0)
        return;
    for (const auto& [id, linkGroup] : mLinks)
    {
        if (linkGroup != group)
            continue;
        if (mMode == Mode::Copy)
        {
            if (GetParamController(id)->GetValue() != amount)
                SetParamValue(id, true, amount);
            continue;
        }
        if (amount == 0.0f || id == paramId)
            continue;
        for (auto& last : mLastValues)
            if (last.first == id)
            {
                last.second -= amount;
                SetParamValue(id, true, std::clamp(last.second, 0.0f, 1.0f));
                break;
            }
    }
}

} // namespace Korvane::JuceKorvaneLib
