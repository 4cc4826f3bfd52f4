#include "PresetBrowser/filters/SmartFilledTypes.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
const std::string kTypeSuffix = ": type. Use Tab to navigate through types, arrow keys to navigate through subtypes, "
                                "Enter to select a filter or Escape to end filter browsing.";
const std::string kSubtypeSuffix = ": subtype. Use Tab to navigate through types, arrow keys to navigate through "
                                   "subtypes, Enter to select a filter or Escape to end filter browsing.";

bool NoModifier(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    return !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
}
} // namespace

SmartFilledTypes::SmartFilledTypes(const std::string& name, const SFilledComponentData& data)
    : SmartFilledComponent(name, data), mSubListData(data)
{
    // Its current type and sub-list are read by index: a component for each item.
    mRecyclesItems = false;
    mSubListData.elemByRow = 0;
    mSubListData.padding = 6;
    mSubListData.itemHeight = kSubListItemHeight;
    mSubListData.elementResize = false;
    mSubListData.titleOutOfElement = false;
    mSubListData.bottomPadding = false;
    SetArrowKeyNavigation(false);
    mFocusResultListAfterClick = true;
    SetItemAccessibilitySuffix(kTypeSuffix);
}

std::unique_ptr<SmartFilledTypes> SmartFilledTypes::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("filled list " + name + ": no layout node");
    SFilledComponentData data;
    ParseData(data, *node, shared);
    return std::make_unique<SmartFilledTypes>(name, data);
}

std::string SmartFilledTypes::SubListName(const std::string& type) const
{
    return SmartComponent::GetComponentName() + " subtypes filter " + type;
}

std::string SmartFilledTypes::ContainerName(const std::string& type) const
{
    return SmartComponent::GetComponentName() + " subtypes filter zoomable " + type;
}

SmartFilledComponent* SmartFilledTypes::GetSubList(const std::string& type) const
{
    return dynamic_cast<SmartFilledComponent*>(GetChildComponent(SubListName(type), true));
}

ZoomableComponent* SmartFilledTypes::GetSubListContainer(const std::string& type) const
{
    return dynamic_cast<ZoomableComponent*>(GetChildComponent(ContainerName(type), true));
}

bool SmartFilledTypes::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("SmartFilledTypes::keyPressed", DatabaseCaller::kUser, true, [&] {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::tabKey)
        {
            const int32_t k = key.getModifiers().isShiftDown() ? mCurrentType - 1 : mCurrentType + 1;
            if (k >= 0 && static_cast<std::size_t>(k) < std::min(mCount, mItems.size())
                && mItems[static_cast<std::size_t>(k)]->hasKeyboardFocus(true))
                mCurrentType = k;
            if (static_cast<std::size_t>(mCurrentType) < mItems.size())
            {
                EditableButton& item = *mItems[static_cast<std::size_t>(mCurrentType)];
                item.setWantsKeyboardFocus(true);
                item.grabKeyboardFocus();
            }
            return true;
        }
        const bool backward = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
        const bool forward = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
        if ((backward || forward) && NoModifier(key))
        {
            if (mController != nullptr && mController->mOwner != nullptr)
            {
                const auto& views = mController->mOwner->GetSubtypesController().mTypeViews;
                if (mCurrentType >= 0 && static_cast<std::size_t>(mCurrentType) < views.size())
                    if (auto* list = dynamic_cast<SimpleFilledComponent*>(views[static_cast<std::size_t>(mCurrentType)].second))
                        list->FocusFirstOrLastItem(forward);
            }
            return true;
        }
        return SmartFilledComponent::keyPressed(key);
    });
}

void SmartFilledTypes::OnItemFocusGained(SmartComponent* component)
{
    const int32_t index = IndexOfItem(component);
    if (index >= 0 && static_cast<std::size_t>(index) < mCount && dynamic_cast<EditableButton*>(component) != nullptr)
        mCurrentType = index;
    SmartFilledComponent::OnItemFocusGained(component);
}

void SmartFilledTypes::SendSyntheticMouse(SmartComponent& component, bool enter)
{
    const juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event(source, source.getScreenPosition(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
    if (enter)
        component.mouseEnter(event);
    else
        component.mouseExit(event);
}

void SmartFilledTypes::HighlightItem(std::size_t index)
{
    const int32_t previous = GetHighlightedIndex();
    SmartFilledComponent::HighlightItem(index);
    if (index < mItems.size())
        if (SmartComponent* title = TitleOf(index))
        {
            title->mForcedHover = true;
            SendSyntheticMouse(*title, true);
        }
    if (previous >= 0 && static_cast<std::size_t>(previous) != index && static_cast<std::size_t>(previous) < mItems.size())
        if (SmartComponent* title = TitleOf(static_cast<std::size_t>(previous)))
        {
            title->mForcedHover = false;
            SendSyntheticMouse(*title, false);
        }
}

SmartFilledComponent* SmartFilledTypes::CreateSubList(EditableButton& item, SmartComponent& title, const std::string& type)
{
    auto list = std::make_unique<SmartFilledComponent>(SubListName(type), mSubListData);
    list->mController = nullptr;
    list->SetTextColour(mTextColour);
    list->SetFont(mFont.withHeight(kSubListFontHeight));
    list->mRoundedCorners = All;
    list->mJustification = 36;
    list->setBounds(0, 0, 200, 100);
    list->mBorderColour = mData.borderColourActive;
    const float thickness = mBorder ? std::max(0.1f, mBorderThickness * GetZoomFactor()) : 0.0f;
    list->mBorderThickness = list->mBorderResize ? thickness / std::max(list->GetZoomFactor(), 0.0001f) : thickness;
    list->mBorder = true;
    list->SetReferenceWidth(static_cast<float>(list->getWidth()), true);
    list->mTabConsumed = false;
    list->SetItemAccessibilitySuffix(kSubtypeSuffix);
    list->mFocusResultListAfterClick = true;
    SmartFilledComponent* made = list.get();

    ZoomableComponent* container = GetSubListContainer(type);
    if (container == nullptr)
    {
        auto zoomable = std::make_unique<ZoomableComponent>(ContainerName(type), made->GetComponentName(), "", false,
                                                            false, false, false);
        zoomable->setBounds(title.getX(), item.getY() + item.getHeight() / 2, item.getWidth() - 65, mSubListHeight);
        container = zoomable.get();
        AddChildComponent(std::move(zoomable));
    }
    made->SetScrollContainer(container);
    container->AddChildComponent(std::move(list));
    container->mAdaptToChildrenHeight = true;
    container->mMaxHeight = static_cast<int>(std::floor(static_cast<float>(mSubListHeight) * mScale));
    container->mAdaptToChildrenWidth = false;
    container->setVisible(true);
    container->toFront(false);
    container->UpdateAfterChildrenLoading();
    return made;
}

void SmartFilledTypes::BindSubList(SmartFilledComponent& list, const std::string& type)
{
    if (mController == nullptr || mController->mOwner == nullptr)
        return;
    FilterSubtypesController& subtypes = mController->mOwner->GetSubtypesController();
    list.mController = &subtypes;
    auto& views = subtypes.mTypeViews;
    for (auto entry = views.begin(); entry != views.end();)
    {
        if (entry->first != type)
        {
            ++entry;
            continue;
        }
        // A sub-list made for the same type before leaves its container.
        if (auto* older = dynamic_cast<SmartComponent*>(entry->second); older != nullptr && older != &list)
            if (auto* parent = dynamic_cast<SmartComponent*>(older->getParentComponent()))
                parent->DeleteChildComponent(older);
        entry = views.erase(entry);
    }
    views.emplace_back(type, &list);
    list.FillWithSharedNames(subtypes.SubtypeSnapshotOfType(type), false, true);
}

void SmartFilledTypes::DecorateItem(EditableButton& item, const std::string& text, bool selected, bool matching)
{
    SmartFilledComponent::DecorateItem(item, text, selected, matching);
    const int32_t index = IndexOfItem(&item);
    SmartComponent* title = index >= 0 ? TitleOf(static_cast<std::size_t>(index)) : nullptr;
    if (title == nullptr)
        return;
    SmartFilledComponent* list = GetSubList(text);
    if (list == nullptr)
    {
        CreateSubList(item, *title, text);
        list = GetSubList(text);
        if (list != nullptr)
            BindSubList(*list, text);
    }
    if (list != nullptr)
        list->setVisible(matching);
    if (ZoomableComponent* container = GetSubListContainer(text))
        container->setVisible(matching);
}

void SmartFilledTypes::PlaceItemExtras(std::size_t index)
{
    SmartFilledComponent::PlaceItemExtras(index);
    if (index >= mItems.size())
        return;
    EditableButton& item = *mItems[index];
    SmartComponent* title = TitleOf(index);
    if (title == nullptr)
        return;
    const std::string text = item.GetFullText();
    ZoomableComponent* container = GetSubListContainer(text);
    SmartFilledComponent* list = GetSubList(text);
    if (container == nullptr)
        return;
    const int y = item.getY() + item.getHeight() / 2;
    if (list == nullptr)
    {
        container->setBounds(title->getX(), y, item.getWidth() - 80, 4 * item.getHeight());
        return;
    }
    container->mMaxHeight = static_cast<int>(std::floor(static_cast<float>(mSubListHeight) * mScale));
    container->setBounds(title->getX(), y, static_cast<int>(std::floor(static_cast<float>(mSubListWidth) * mScale)),
                         static_cast<int>(std::floor(4.0f * static_cast<float>(item.getHeight()) * mScale)));
    list->setBounds(0, 0, std::max(0, container->getWidth() - 15), container->getHeight());
    list->UpdateLayout();
    const float divisor = std::max(list->GetZoomFactor(), 0.0001f);
    list->mBorderThickness = 2.0f * mScale / divisor;
    list->mCornerSize = 10.0f * mScale / divisor;
    container->UpdateLayout();
}

} // namespace Korvane::JuceKorvaneLib
