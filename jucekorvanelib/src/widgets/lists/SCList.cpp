#include "widgets/lists/SCList.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/lists/ListWidgetNames.h"

#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace ScNames = Names::SCList;

void SCList::Register()
{
    ComponentFactory::AddComponent("sclist", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

SCList::SCList(const std::string& name, bool wantsKeyboardFocus)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    setWantsKeyboardFocus(wantsKeyboardFocus);
    RegisterSignal(ScNames::kLastActive, e_void_string_int, &mLastActiveSignal);
    RegisterSignal(ScNames::kCleanItem, e_void_string_int, &mCleanItemSignal);
    RegisterSlot<void(int)>(ScNames::kUpdateLastActive, e_void_int, [this](int index) {
        DeactivateAll();
        ActivateItem(index, true);
    });
}

SCList::~SCList()
{
    for (auto& item : mItems)
    {
        if (item.component == nullptr)
            continue;
        item.component->RemoveListener(this);
        if (auto* clean = CleanChildOf(*item.component))
            clean->RemoveListener(this);
        if (item.owned)
            delete item.component;
    }
    mItems.clear();
    mSelection.clear();
    ReleaseLifeToken();
    DisconnectAll();
}

std::unique_ptr<SCList> SCList::Create(const rapidxml::xml_node<char>* node, const std::string& name, SShared& shared)
{
    auto list = std::make_unique<SCList>(name, true);
    if (node == nullptr)
        return list;
    const std::string element(XMLUtils::NodeName(*node));
    auto flag = [&](std::string_view attribute, bool& field) {
        if (const auto* a = node->first_attribute(attribute.data(), attribute.size()))
            field = XmlTools::ParseBool(XMLUtils::AttributeText(a), element, attribute);
    };
    flag(ScNames::kFitOnChildResize, list->mFitOnChildResize);
    list->ReadSelectionOptions(*node, nullptr);
    if (const auto* a = node->first_attribute(ScNames::kActiveColor.data(), ScNames::kActiveColor.size()))
    {
        list->mActiveColour = AColour::GetColourFromAttribute(a, shared);
        list->mHasActiveColour = list->mActiveColour.getARGB() != 0;
    }
    return list;
}

void SCList::ReadSelectionOptions(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style)
{
    const std::string element(XMLUtils::NodeName(node));
    auto flag = [&](std::string_view attribute, bool withStyle, bool& field) {
        const auto* a = withStyle ? XMLUtils::FindAttributeWithFallback(attribute, &node, style)
                                  : node.first_attribute(attribute.data(), attribute.size());
        if (a != nullptr)
            field = XmlTools::ParseBool(XMLUtils::AttributeText(a), element, attribute);
    };
    flag(Names::kAllowEmptySelection, true, mAllowEmptySelection);
    flag(Names::kAllowMultipleSelection, false, mAllowMultipleSelection);
    bool order = mSelectionOrderMode == 0;
    flag(Names::kMultiSelectOrder, true, order);
    mSelectionOrderMode = order ? 0 : 1;
}

SmartComponent* SCList::CleanChildOf(const SmartComponent& item) const
{
    return item.GetChildComponent(item.GetComponentName() + "_" + std::string(ScNames::kCleanPart), false, 0);
}

void SCList::UpdateAfterChildrenLoading()
{
    for (int n = 1;; ++n)
    {
        const std::string itemName = GetComponentName() + "_" + std::string(ScNames::kItemPart) + "_" + std::to_string(n);
        SmartComponent* child = GetChildComponent(itemName, false, 0);
        if (child == nullptr)
            break;
        mItems.push_back({true, child, false});
        ++mVisibleItemCount;
        child->AddListener(this);
        if (auto* clean = CleanChildOf(*child))
            clean->AddListener(this);
    }
}

void SCList::Recolour(SmartComponent& item, juce::Colour colour)
{
    item.mBackgroundColour = colour;
    item.RepaintPaintBounds();
}

void SCList::EmitLastActive() { mLastActiveSignal(GetComponentName(), mLastActive); }

void SCList::ActivateItem(int index, bool notify)
{
    const int count = static_cast<int>(mItems.size());
    if (index >= 0 && mHasActiveColour && index < count && mItems[static_cast<std::size_t>(index)].component != nullptr)
    {
        SmartComponent& item = *mItems[static_cast<std::size_t>(index)].component;
        if (mSavedColour.getARGB() == 0)
            mSavedColour = item.mBackgroundColour;
        Recolour(item, mActiveColour);
    }
    mLastActive = std::max(-1, std::min(index, count));
    mSelection.push_back(mLastActive);
    if (notify)
        EmitLastActive();
}

void SCList::DeactivateAll()
{
    for (int index : mSelection)
        if (mHasActiveColour && index >= 0 && index < static_cast<int>(mItems.size()) &&
            mItems[static_cast<std::size_t>(index)].component != nullptr)
            Recolour(*mItems[static_cast<std::size_t>(index)].component, mSavedColour);
    mSelection.clear();
    mLastActive = -1;
}

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        SmartComponent* item = mItems[i].component;
        if (item == nullptr)
            continue;
        const int index = static_cast<int>(i);
        if (component != nullptr && component == CleanChildOf(*item))
        {
            mCleanItemSignal(GetComponentName(), index);
            continue;
        }
        if (component != item)
            continue;
        // Command is Ctrl on Linux: it toggles items here, and is never a popup click of the list.
        if (event.mods.isCommandDown() && mAllowMultipleSelection)
        {
            const auto found = std::find(mSelection.begin(), mSelection.end(), index);
            if (found == mSelection.end())
            {
                if (mSelectionOrderMode == 1)
                    ActivateItem(index, true);
                else
                {
                    mSelection.push_back(index);
                    EmitLastActive();
                }
                continue;
            }
            if (mSelection.size() == 1 && !mAllowEmptySelection)
                continue;
            if (mHasActiveColour)
                Recolour(*item, mSavedColour);
            mSelection.erase(found);
            if (mSelection.empty())
            {
                DeactivateAll();
                continue;
            }
            if (index == mLastActive || mSelectionOrderMode == 1)
                mLastActive = mSelection.back();
            EmitLastActive();
        }
        else if (event.mods.isShiftDown() && mAllowMultipleSelection && mLastActive >= 0)
        {
            const int anchor = mLastActive;
            DeactivateAll();
            for (int j = std::min(index, anchor); j <= std::max(index, anchor); ++j)
                if (j != anchor)
                    ActivateItem(j, false);
            ActivateItem(anchor, true);
        }
        else
        {
            DeactivateAll();
            ActivateItem(index, true);
        }
    }
}

bool SCList::HandleNavigationKey(int keyCode)
{
    const int before = mLastActive;
    const int n = static_cast<int>(std::min<std::size_t>(mItems.size(), mVisibleItemCount));
    const int step = static_cast<int>(std::ceil(static_cast<float>(n) * 0.1f));
    int target = 0;
    const char* name = nullptr;
    if (keyCode == juce::KeyPress::upKey)
    {
        target = std::max(before - 1, 0);
        name = "Upkey";
    }
    else if (keyCode == juce::KeyPress::downKey)
    {
        target = std::min(before + 1, n - 1);
        name = "Downkey";
    }
    else if (keyCode == juce::KeyPress::pageUpKey)
    {
        target = std::max(before - step, 0);
        name = "pageUpKey";
    }
    else if (keyCode == juce::KeyPress::pageDownKey)
    {
        target = std::min(before + step, n - 1);
        name = "pageDownKey";
    }
    else
        return false;
    DeactivateAll();
    ActivateItem(target, true);
    KLOG("gui", kLogNotice, name, " pressed on SCList ", GetComponentName(), ", current idx = ", mLastActive);
    return true;
}

bool SCList::keyStateChanged(bool)
{
    for (int key : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey,
                    juce::KeyPress::pageDownKey})
        if (juce::KeyPress::isKeyCurrentlyDown(key))
            return HandleNavigationKey(key);
    return false;
}

bool SCList::keyPressed(const juce::KeyPress& key)
{
    // The navigation keys act on their state change; they are not passed on as presses.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::pageUpKey ||
        code == juce::KeyPress::pageDownKey)
        return true;
    return SmartComponent::keyPressed(key);
}

void SCList::ReorganizeToFit(int first)
{
    if (first < 0 || mReorganising)
        return;
    mReorganising = true;
    mVisibleItemCount = 0;
    int y = 0;
    if (first > 0)
    {
        const std::size_t before = static_cast<std::size_t>(first - 1);
        if (before >= mItems.size() || mItems[before].component == nullptr)
        {
            KLOG("gui", kLogError, "ReorganizeToFit: SCList: ReorganizeToFit called with invalid index ", first,
                 " (size = ", mItems.size(), ")");
            mReorganising = false;
            return;
        }
        y = mItems[before].component->getBottom();
    }
    for (std::size_t i = static_cast<std::size_t>(first); i < mItems.size(); ++i)
    {
        SmartComponent* item = mItems[i].component;
        if (item == nullptr)
            continue;
        if (mItems[i].laidOut && item->isVisible())
            ++mVisibleItemCount;
        if (item->getY() != y)
            item->setBounds(item->getX(), y, item->getWidth(), item->getHeight());
        y = item->getBottom();
    }
    setSize(getWidth(), y);
    mReorganising = false;
}

void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || !mFitOnChildResize || mReorganising)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component == component)
        {
            ReorganizeToFit(static_cast<int>(i));
            return;
        }
}

void SCList::UpdateLayout()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateLayout();
        return;
    }
    for (auto& item : mItems)
        if (item.component != nullptr)
            item.component->setBounds(item.component->getX(), item.component->getY(), getWidth(),
                                      item.component->getHeight());
    ResizeDrawables();
    EmitBuiltIn<e_void_int>(kHeightChanged, getHeight());
    EmitBuiltIn<e_void_int>(kWidthChanged, getWidth());
}

bool SCList::onSmartComponentVisibilityChanged(SmartComponent* component, bool visible)
{
    if (component != nullptr && component->isVisible() != visible)
    {
        if (visible)
            ++mVisibleItemCount;
        else if (mVisibleItemCount > 0)
            --mVisibleItemCount;
    }
    return true;
}

void SCList::onSmartComponentDeleted(SmartComponent*)
{
    mItems.clear();
    mSelection.clear();
}

} // namespace Korvane::JuceKorvaneLib
