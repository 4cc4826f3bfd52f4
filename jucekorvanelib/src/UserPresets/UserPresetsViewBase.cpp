#include "UserPresets/UserPresetsViewBase.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <xml/XMLUtils.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// Takes `child` off `parent`; the entries leave last first, each from the end of the child
/// array (found without a search and moving no other child): thousands of entries go in a time
/// that grows with their count.
void RemoveChildFromBack(juce::Component& parent, juce::Component& child)
{
    const int last = parent.getNumChildComponents() - 1;
    if (last >= 0 && parent.getChildComponent(last) == &child)
        parent.removeChildComponent(last);
    else
        parent.removeChildComponent(&child);
}
} // namespace

SmartComponent& GetGuiRoot(SmartComponent& component)
{
    SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    return *root;
}

UserPresetsViewBase::UserPresetsViewBase(const std::string& name)
    : SmartComponent(name), mDropLine(name + "_DraggingLine")
{
    RegisterSignal("IsEmpty", e_void_int, &mIsEmpty);
    mDropLine.setVisible(false);
    addChildComponent(mDropLine);
}

UserPresetsViewBase::~UserPresetsViewBase()
{
    mHeldItem.reset();
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
    {
        (*it)->RemoveListener(this);
        RemoveChildFromBack(*this, **it);
    }
    removeChildComponent(&mDropLine);
}

void UserPresetsViewBase::ReadListAttributes(const rapidxml::xml_node<char>& node, const SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    mMinimumHeightName = XMLUtils::GetAttributeString("minimum-height-component", &node, style,
                                                      shared.mStringConstants, mMinimumHeightName);
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"item-hover-color", &mItemHoverColour},   {"item-active-color", &mItemActiveColour},
        {"text-color-hover", &mTextHoverColour},   {"text-color-active", &mTextActiveColour},
        {"text-color-grey", &mTextGreyColour},     {"separator-color", &mSeparatorColour},
        {"dragging-line-color", &mDropLine.mBackgroundColour}};
    for (const auto& [attribute, colour] : colours)
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            *colour = AColour::GetColourFromAttribute(found, shared);
    mItemHeight = XMLUtils::ReadIntAttribute("item-h", &node, style, mItemHeight, shared.mNumericConstants, INT_MAX);
    mCornerSize = XMLUtils::ReadFloatAttribute("item-rounded-corners-size", &node, style, shared.mNumericConstants,
                                               mCornerSize, FLT_MAX);
    mItemSpacing = XMLUtils::ReadFloatAttribute("item-spacing", &node, style, shared.mNumericConstants, mItemSpacing,
                                                FLT_MAX);
}

void UserPresetsViewBase::AddItem(std::unique_ptr<Button> item)
{
    if (item == nullptr)
        return;
    item->mHoverColour = mItemHoverColour;
    item->SetStateTextColours(mTextColour, mTextActiveColour);
    if (item->GetToggleState())
        item->mBackgroundColour = mItemActiveColour;
    item->mTextX = mTextX;
    if (mCornerSize > 0.0f)
    {
        item->mRoundedCorners = All;
        item->mCornerSize = mCornerSize * GetZoomFactor();
    }
    item->mFont = mFont;
    item->setVisible(true);
    addAndMakeVisible(*item);
    item->SetContext(GetContext());
    item->AddListener(this);
    item->setWantsKeyboardFocus(true);
    mItems.push_back(std::move(item));
    mIsEmpty(0);
}

void UserPresetsViewBase::ClearItems()
{
    const bool buttonDown = juce::Desktop::getInstance().getMainMouseSource().isDragging()
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (buttonDown && mHeldItem == nullptr)
    {
        // The entry under the mouse may be the source of a drag: it lives on, hidden.
        const juce::Point<int> mouse = getMouseXYRelative();
        for (auto it = mItems.begin(); it != mItems.end(); ++it)
            if ((*it)->getBounds().contains(mouse))
            {
                mHeldItem = std::move(*it);
                mItems.erase(it);
                mHeldItem->RemoveListener(this);
                mHeldItem->setVisible(false);
                break;
            }
    }
    else if (!buttonDown && mHeldItem != nullptr)
    {
        removeChildComponent(mHeldItem.get());
        mHeldItem.reset();
    }
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
    {
        (*it)->RemoveListener(this);
        RemoveChildFromBack(*this, **it);
    }
    mItems.clear();
    mSelection.clear();
    anchorIndex = -1;
    repaint();
    mIsEmpty(1);
}

int UserPresetsViewBase::IndexOfItem(const juce::Component* item) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

int UserPresetsViewBase::SeparatorThickness() const
{
    const int zoom = static_cast<int>(GetZoomFactor());
    return zoom < 2 ? 1 : zoom;
}

void UserPresetsViewBase::PaintDebugOutline(juce::Graphics& g)
{
    SmartComponent::PaintDebugOutline(g);
    if (!mSeparators)
        return;
    const int thickness = SeparatorThickness();
    g.setColour(mSeparatorColour);
    for (const auto& item : mItems)
        if (item->isVisible())
            g.fillRect(0, item->getBottom() - thickness, getWidth(), thickness);
}

void UserPresetsViewBase::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    SmartComponent& root = GetGuiRoot(*this);
    mMinimumHeightChild = mMinimumHeightName.empty() ? nullptr : root.GetChildComponent(mMinimumHeightName, true);
    FindPopups(&root);
}
} // namespace Korvane::JuceKorvaneLib
