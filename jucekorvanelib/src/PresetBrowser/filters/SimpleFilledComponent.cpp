#include "PresetBrowser/filters/SimpleFilledComponent.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/panel/PresetBrowser.h"
#include "PresetBrowser/panel/PresetInfoViewer.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "PresetBrowser/panel/SmartSearchBar.h"
#include "Utils/XMLUtils.h"
#include "actions/keyboard/AccessibilityLayer.h"
#include "dialogs/TextInputPopup.h"
#include "graphics/DrawableParsers.h"
#include "graphics/IDrawable.h"
#include "widgets/text/TextBox.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <optional>
#include <cfloat>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace Attr = PresetBrowserNames::ListAttributes;
namespace ListSignals = PresetBrowserNames::ListSignals;
namespace ListSlots = PresetBrowserNames::ListSlots;

namespace
{
// An item's look is given again at every refresh and layout (what was changed on it from outside
// gets the list's value back) but stored only where it differs: a refill of thousands of items
// most of which keep their look would otherwise dirty each item's memory with the same values.
void StoreFilledItemBackground(EditableButton& item, juce::Colour colour)
{
    if (item.mBackgroundColour != colour)
        item.mBackgroundColour = colour;
}

void StoreFilledItemCorner(EditableButton& item, float cornerSize, float borderThickness)
{
    if (item.mCornerSize != cornerSize)
        item.mCornerSize = cornerSize;
    if (item.mBorderThickness != borderThickness)
        item.mBorderThickness = borderThickness;
}

/// How many items ahead a refill asks for the texts of an item without a component.
constexpr std::size_t kFillAhead = 8;

/// How many items ahead the teardown asks for their memory (see PrefetchItemForTeardown).
constexpr std::size_t kTeardownItemsAhead = 8;

/// The teardown's request for the memory of the item it deletes `kTeardownItemsAhead` steps later:
/// the item itself and what lies right behind it, where its texts were made with it. An item's
/// teardown touches every line of its memory (its members' destructors, its blocks handed back to
/// the heap), some 27 lines, and the items of a long list are no longer in the caches when it comes
/// to them; asked for ahead, they come in while the items before are deleted. Only a hint: nothing
/// else changes. Eight steps are a few microseconds of work and the lines asked for, some 15 KB,
/// stay in the processor's own caches until used (four ahead did as well, sixteen no better).
/// Inlined always: a function that does nothing but ask for memory is taken by the compiler for one
/// without effect, and its calls are dropped. The refill and layout walks ask for nothing ahead
/// (asked for, the refill of 2,000 items was slower).
__attribute__((always_inline)) inline void PrefetchItemForTeardown(
    const std::vector<std::unique_ptr<EditableButton>>& items, std::size_t index)
{
    if (index >= items.size())
        return;
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kSpan = sizeof(EditableButton) + 6 * kLine;
    const char* bytes = reinterpret_cast<const char*>(items[index].get());
    for (std::size_t offset = 0; offset < kSpan; offset += kLine)
        __builtin_prefetch(bytes + offset, 1, 3);
}

std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::string current;
    for (const char c : text)
    {
        if (c == ',')
        {
            names.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!text.empty())
        names.push_back(current);
    return names;
}

bool IsSetColour(juce::Colour colour) { return colour.getARGB() != SmartComponent::kUnsetColour; }

juce::Colour WithHighlightAlpha(juce::Colour colour, float alpha)
{
    const int a = static_cast<int>(std::lround(255.0f * alpha));
    return colour.withAlpha(static_cast<juce::uint8>(std::clamp(a, 0, 255)));
}

/// Reads the attributes of a list node with the fallback on its predefined style.
class FilledListReader
{
public:
    FilledListReader(const SimpleFilledComponent::Node& node, const SShared& shared)
        : mNode(node), mShared(shared), mStyle(UIBuilderUtils::GetPredefinedStyleOf(node, shared))
    {
    }
    const rapidxml::xml_attribute<char>* Find(std::string_view name) const
    {
        return XMLUtils::FindAttributeWithFallback(name, &mNode, mStyle);
    }
    void Expression(std::string_view name, int32_t& value) const
    {
        if (const auto* a = Find(name))
            value = static_cast<int32_t>(XMLUtils::Detail::EvaluateAttribute(*a, mShared.mNumericConstants));
    }
    void Bool(std::string_view name, bool& value) const
    {
        if (const auto* a = Find(name))
            value = XmlTools::GetBoolAttribute(a, XMLUtils::NodeName(mNode), mShared.mNumericConstants);
    }
    void Colour(std::string_view name, juce::Colour& value) const
    {
        if (const auto* a = Find(name))
            value = AColour::GetColourFromAttribute(a, mShared);
    }
    void Text(std::string_view name, std::string& value) const
    {
        if (const auto* a = Find(name))
            value = LookupOrSubstitute(XMLUtils::AttributeText(a), mShared.mStringConstants);
    }
    double TextExpression(std::string_view name, double fallback) const
    {
        const auto* a = Find(name);
        if (a == nullptr)
            return fallback;
        const std::string text = LookupOrSubstitute(XMLUtils::AttributeText(a), mShared.mStringConstants);
        return ArithmeticExpression::Evaluate(text, mShared.mNumericConstants);
    }
    void PositiveFlag(std::string_view name, bool& value) const
    {
        if (Find(name) != nullptr)
            value = TextExpression(name, 0.0) > 0.0;
    }
    const SimpleFilledComponent::Node* Style() const { return mStyle; }

private:
    const SimpleFilledComponent::Node& mNode;
    const SShared& mShared;
    const SimpleFilledComponent::Node* mStyle;
};
} // namespace

// ----- Creation -----

void SimpleFilledComponent::Register()
{
    ComponentFactory::AddComponent(Attr::kSimplefilledcomponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(&c.node, c.title, c.shared.mPresetManager, c.shared);
                                   });
    EditableButton::Register();
    SmartSearchBar::Register();
    SmartFilledComponent::Register();
    PresetInfoViewer::Register();
    PresetBrowser::Register();
}

void SimpleFilledComponent::ParseData(SFilledComponentData& data, const Node& node, const SShared& shared)
{
    data = SFilledComponentData();
    const FilledListReader r(node, shared);
    const auto& numbers = shared.mNumericConstants;
    r.Expression(Attr::kElemByRow, data.elemByRow);
    r.Expression(Attr::kMaxRows, data.maxRows);
    r.Expression(Attr::kPadding, data.padding);
    r.Bool(Attr::kBottomPadding, data.bottomPadding);
    data.itemCornerSize = XMLUtils::ReadIntAttribute(Attr::kItemRoundedCornersSize, &node, r.Style(), 0, numbers, INT_MAX);
    data.itemBorderThickness =
        XMLUtils::ReadIntAttribute(Attr::kItemBorderThickness, &node, r.Style(), 0, numbers, INT_MAX);
    r.Colour(Attr::kItemActiveColor, data.itemActiveColour);
    r.Colour(Attr::kTextColorHover, data.textColourHover);
    r.Colour(Attr::kTextColorActive, data.textColourActive);
    r.Colour(Attr::kBorderColorActive, data.borderColourActive);
    r.Colour(Attr::kBorderHoverColor, data.borderHoverColour);
    r.Colour(Attr::kItemHoverColor, data.itemHoverColour);
    r.Colour(Attr::kHoverActiveColor, data.hoverActiveColour);
    r.Colour(Attr::kItemBgColor, data.itemBackgroundColour);
    r.Colour(Attr::kItemDisableColor, data.itemDisabledColour);
    r.Colour(Attr::kItemBgDisableColor, data.itemDisabledBackgroundColour);
    r.Colour(Attr::kItemBorderDisableColor, data.itemDisabledBorderColour);
    r.Colour(Attr::kTitleTextColor, data.titleTextColour);
    r.Colour(Attr::kTitleTextSelectedColor, data.titleSelectedTextColour);
    r.Text(Attr::kItemBgImgOn, data.imageOn);
    r.Text(Attr::kItemBgImgOff, data.imageOff);
    r.Text(Attr::kItemBgImgOnHover, data.imageOnHover);
    r.Text(Attr::kItemBgImgOffHover, data.imageOffHover);
    r.Text(Attr::kItemBgImgDisable, data.imageDisabled);
    r.Text(Attr::kDefaultSelected, data.defaultSelected);
    r.PositiveFlag(Attr::kLastElement, data.lastElement);
    r.Text(Attr::kLastElementName, data.lastElementName);
    if (const auto* a = r.Find(Attr::kNotMatching))
    {
        const std::string text = XMLUtils::AttributeText(a);
        for (std::size_t i = 0; i < Attr::kNotMatchingValues.size(); ++i)
            if (text == Attr::kNotMatchingValues[i])
                data.notMatching = static_cast<int32_t>(i);
    }
    const std::string context = std::string(XMLUtils::NodeName(node));
    if (r.Find(Attr::kItemH) == nullptr)
        RequireAttribute(nullptr, "jucekorvanelib/src/PresetBrowser/SmartFilledComponent", 1435,
                         std::string(Attr::kItemH));
    r.Expression(Attr::kItemH, data.itemHeight);
    if (data.itemHeight < 1)
        KORVANE_THROW(context + ": item-h must be at least 1");
    r.Bool(Attr::kMultipleSelection, data.multipleSelection);
    r.Bool(Attr::kMultipleSelectionUsingCommand, data.multipleSelectionUsingCommand);
    r.Bool(Attr::kEnableIcon, data.enableIcon);
    if (const auto* a = r.Find(Attr::kNbCharBeforeEllipsize))
        data.charactersBeforeEllipsis = static_cast<int32_t>(std::strtol(XMLUtils::AttributeText(a).c_str(), nullptr, 10));
    r.Bool(Attr::kDynamicWidth, data.dynamicWidth);
    r.Bool(Attr::kDisplayTitleOutOfElement, data.titleOutOfElement);
    r.Text(Attr::kTitleBounds, data.titleBounds);
    data.titleFontRatio = static_cast<float>(r.TextExpression(Attr::kTitleFontsizeRatio, data.titleFontRatio));
    if (const auto* a = r.Find(Attr::kTitleJustification))
        data.titleJustification = GetJustificationFromAttribute(XMLUtils::AttributeText(a), context);
    r.Bool(Attr::kElementResize, data.elementResize);
    r.Text(Attr::kElementBounds, data.elementBounds);
    r.Text(Attr::kImagePath, data.imagePath);
    r.Text(Attr::kImageType, data.imageType);
    r.PositiveFlag(Attr::kSeparator, data.separator);
    r.PositiveFlag(Attr::kCross, data.cross);
    r.Colour(Attr::kSeparatorColor, data.separatorColour);
    data.highlightAlpha =
        XMLUtils::ReadFloatAttribute(Attr::kHighlightAlpha, &node, r.Style(), numbers, data.highlightAlpha, FLT_MAX);
    r.Bool(Attr::kPreviewPanel, data.previewPanel);
    r.Bool(Attr::kCloseOnClick, data.closeOnClick);
    r.Bool(Attr::kIsTitleButton, data.titleIsButton);
    r.Bool(Attr::kAdaptToChildrenWidth, data.adaptToChildrenWidth);
    data.icon = Button::GetIconAttribute(node, shared);
}

std::vector<int32_t> SimpleFilledComponent::ParseBounds(const std::string& text, const std::string& listName)
{
    if (text.empty())
        return {};
    const std::vector<std::string> pieces = SplitNames(text);
    if (pieces.size() != 4)
        return {};
    std::vector<int32_t> values;
    for (const std::string& piece : pieces)
    {
        std::size_t used = 0;
        long value = 0;
        try
        {
            value = std::stol(piece, &used, 10);
        }
        catch (const std::exception&)
        {
            used = 0;
        }
        if (used == 0)
            KORVANE_THROW(listName + ": '" + piece + "' of the bounds '" + text + "' is no integer");
        values.push_back(static_cast<int32_t>(value));
    }
    return values;
}

std::unique_ptr<SimpleFilledComponent> SimpleFilledComponent::Create(const Node* node, const std::string& name,
                                                                     IPresetManager* presetManager, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("simplefilledcomponent " + name + ": no layout node");
    SFilledComponentData data;
    ParseData(data, *node, shared);
    auto list = std::make_unique<SimpleFilledComponent>(name, data);
    list->mPresetManager = presetManager;
    return list;
}

SimpleFilledComponent::SimpleFilledComponent(const std::string& name, const SFilledComponentData& data)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mData(data),
      mItemAccessibilitySuffix(kArrowKeyText)
{
    mTitleBounds = ParseBounds(mData.titleBounds, name);
    mElementBounds = ParseBounds(mData.elementBounds, name);
    if (mData.maxRows != 0)
    {
        mFirstShownIndex = 0;
        mShowAll = false;
    }
    mResizeFont = false;
    SetHeight(mData.itemHeight);
}

SimpleFilledComponent::~SimpleFilledComponent()
{
    ReleaseLifeToken();
    DisconnectAll();
    WatchParents(false);
    if (mWatchedViewport != nullptr)
        mWatchedViewport->removeComponentListener(this);
    if (mWatchedViewed != nullptr)
        mWatchedViewed->removeComponentListener(this);
    // With a window, the components (those showing an item and those kept) go as the items do.
    if (mHasUnboundItems || !mSpareItems.empty())
    {
        std::vector<std::unique_ptr<EditableButton>> made;
        for (auto& item : mItems)
            if (item)
                made.push_back(std::move(item));
        for (auto& item : mSpareItems)
            made.push_back(std::move(item));
        mSpareItems.clear();
        mItems = std::move(made);
    }
    for (auto& title : mTitles)
        if (title)
            title->RemoveListener(this);
    // One walk from the back over the children: each leaves without moving the others (a child
    // taken off the front moves every child after it: thousands of items, a quadratic teardown),
    // and an item of the list stops telling it, leaves and goes at once, while its memory is at
    // hand (thousands of items walked once for each of these steps are read again from the main
    // memory every time). The items were added in their order, so from the back they come last
    // first, among the separators and titles, and each leaves the list's items as it goes; one
    // found elsewhere is left to the end.
    const auto stopTelling = [this](EditableButton& item) {
        item.RemoveListener(this);
        item.SetOwner(nullptr, 0);
    };
    // An item in a navigation layer leaves the layer too while it is at hand, all but its place
    // in the layer's order: the places of all of them go in one pass at the end (one by one, each
    // would move every widget after it in the layer). As when it goes, it is no child any more,
    // so no longer showing, when the focus moves on from it.
    std::vector<std::pair<AccessibilityLayer*, std::vector<const SmartComponent*>>> layers;
    const auto takeLast = [this, &layers] {
        std::unique_ptr<EditableButton> item = std::move(mItems.back());
        mItems.pop_back();
        if (AccessibilityLayer* layer = item->GetNavigationLayer())
        {
            // Its place is kept while it goes: whatever the layer would hand the focus to next
            // may be gone already, so the item holds none.
            if (item->hasKeyboardFocus(true))
                item->giveAwayKeyboardFocus();
            if (layer->LetGoBeforeDeletion(item.get()))
            {
                auto entry = std::find_if(layers.begin(), layers.end(), [layer](const auto& e) { return e.first == layer; });
                if (entry == layers.end())
                    entry = layers.insert(layers.end(), {layer, {}});
                entry->second.push_back(item.get());
            }
        }
    };
    while (getNumChildComponents() > 0)
    {
        const int c = getNumChildComponents() - 1;
        juce::Component* child = getChildComponent(c);
        const bool isLastItem = !mItems.empty() && mItems.back().get() == child;
        if (isLastItem && mItems.size() > kTeardownItemsAhead)
            PrefetchItemForTeardown(mItems, mItems.size() - 1 - kTeardownItemsAhead);
        if (isLastItem)
            stopTelling(*mItems.back());
        else if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->RemoveListener(this);
        removeChildComponent(c);
        if (isLastItem)
            takeLast();
    }
    while (!mItems.empty())
    {
        stopTelling(*mItems.back());
        takeLast();
    }
    for (auto& [layer, gone] : layers)
        layer->ForgetPlaces(gone);
}

EditableButton* SimpleFilledComponent::GetItem(std::size_t index) const
{
    if (index >= mItems.size())
        return nullptr;
    // The list hands out its items to change them: an item out of the window is given its
    // component here (the list itself is never const while it shows).
    if (!mItems[index])
        const_cast<SimpleFilledComponent*>(this)->ItemAt(index);
    ApplyItemState(index);
    // Whoever holds the item may give it other texts: the next refill sets them again.
    mItemTitled[index] = 0;
    return mItems[index].get();
}

void SimpleFilledComponent::SetArrowKeyNavigation(bool arrowKeys)
{
    mArrowKeyNavigation = arrowKeys;
    mItemAccessibilitySuffix = arrowKeys ? kArrowKeyText : kTabText;
    ForgetItemTitles();
    invalidateAccessibilityHandler();
}

float SimpleFilledComponent::Gap() const { return std::max(static_cast<float>(mData.padding) * mScale, 1.0f); }

// ----- Items -----

void SimpleFilledComponent::ApplyItemStyle(Button& item)
{
    const float listZoom = GetZoomFactor();
    const float itemZoom = std::max(item.GetZoomFactor(), 0.0001f);
    Button::ToggleAttribute look;
    look.imageOn = mData.imageOn;
    look.imageOff = mData.imageOff;
    look.imageHoverOn = mData.imageOnHover.empty() ? mData.imageOn : mData.imageOnHover;
    look.imageHoverOff = mData.imageOffHover.empty() ? mData.imageOff : mData.imageOffHover;
    look.imageDisabled = mData.imageDisabled;
    look.textOn = mData.textColourActive;
    look.textHover = mData.textColourHover;
    look.backgroundOn = mData.itemActiveColour;
    look.borderOn = mData.borderColourActive;
    look.borderHover = mData.borderHoverColour;
    look.backgroundHoverOn = mData.hoverActiveColour;
    // The items toggle at the press; a right or Ctrl click does not toggle them.
    look.triggerOnMouseDown = true;
    look.leftClickOnly = true;
    Button::SetToggleAttributes(item, look);
    // An item turned off takes the list's item background again: without it a selection set
    // from outside (SetSelectedNames) leaves the item transparent, and a transparent item does
    // not take clicks (the alpha hit test below).
    item.SetStateBackgrounds(mData.itemBackgroundColour, mData.itemActiveColour);
    item.SetStateTextColours(mTextColour, mData.textColourActive);
    item.ApplyTextColour(item.GetToggleState());
    item.mBackgroundColour = mData.itemBackgroundColour;
    item.mNormalBorderColour = mBorderColour;
    item.SetBorderColour(mBorderColour);
    item.mBorderThickness = static_cast<float>(mData.itemBorderThickness) * listZoom / itemZoom;
    item.mHoverColour = mData.itemHoverColour;
    item.mDisabledColour = mData.itemDisabledColour;
    item.mDisabledBackgroundColour = mData.itemDisabledBackgroundColour;
    item.mDisabledBorderColour = mData.itemDisabledBorderColour;
    item.mCornerSize = static_cast<float>(mData.itemCornerSize) * listZoom / itemZoom;
    item.mRoundedCorners = mRoundedCorners;
    item.mDisabledTextColour = mDisabledTextColour;
    item.mResizeFont = true;
    item.mAlphaHitTest = true;
    item.AddListener(this);
}

void SimpleFilledComponent::SetItemBorderColours(Button& item, juce::Colour active)
{
    if (!IsSetColour(active))
        return;
    item.mBorder = true;
    item.GetAttributesMap().GetAttribute("border-active-color").mSetter(item, AttributeValue(active));
    item.GetAttributesMap()
        .GetAttribute("border-hover-color")
        .mSetter(item, AttributeValue(WithHighlightAlpha(active, mData.highlightAlpha)));
}

std::string SimpleFilledComponent::ItemName(std::size_t index) const
{
    return GetComponentName() + " filters button " + std::to_string(index);
}

std::unique_ptr<EditableButton> SimpleFilledComponent::MakeItem(std::size_t index, std::optional<juce::Font>& font)
{
    auto item = std::make_unique<EditableButton>(ItemName(index), false);
    item->SetOwner(this, index);
    const int height = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
    item->setSize(height, height);
    if (!font)
        font = ItemFont();
    item->SetFont(*font);
    if (!mData.icon.text.empty())
    {
        Button::IconAttribute icon = mData.icon;
        Button::SetIconAttributes(*item, icon);
    }
    if (mData.previewPanel)
        item->GetAttributesMap().GetAttribute("monostable").mSetter(*item, AttributeValue(true));
    item->UpdateAfterChildrenLoading();
    ApplyItemStyle(*item);
    item->mRepaintOnToggle = false;
    item->mMaxEditLength = mItemEditMaxLength;
    item->mAllowedChars = mItemEditCharacters;
    item->mMaxDisplayChars = mData.charactersBeforeEllipsis;
    item->mJustification = mJustification;
    item->mBorderOffset = mBorderOffset * GetZoomFactor() / std::max(item->GetZoomFactor(), 0.0001f);
    if (mBorder && mBorderThickness > 0.0f)
        SetItemBorderColours(*item, IsSetColour(mData.borderColourActive) ? mData.borderColourActive
                                                                          : mData.textColourActive);
    for (const auto& drawable : mItemDrawables)
        if (auto copy = SmartComponent::CopyDrawable(drawable.get()))
            item->mExtraDrawables.push_back(std::move(copy));
    item->UpdateLayout();
    item->setVisible(true);
    addChildComponent(item.get());
    return item;
}

void SimpleFilledComponent::SetItemCount(std::size_t n)
{
    const std::size_t oldTotal = mItems.size();
    // In a window only the items in view get components (at the layout): the others are their
    // texts and states.
    const bool windowed = UsesItemWindow();
    mItems.reserve(n);
    mItemTexts.Reserve(n);
    if (mItemTexts.size() < n)
        mItemTexts.Resize(n);
    mItemOn.reserve(n);
    mItemStale.reserve(n);
    mItemTitled.reserve(n);
    mItemShown.reserve(n);
    // One font for all the new items (a font's copies share its data until one is changed): a
    // font of its own is a heap block and a lock of each item.
    std::optional<juce::Font> font;
    for (std::size_t i = oldTotal; i < n; ++i)
    {
        mItemOn.push_back(0);
        mItemStale.push_back(0);
        mItemTitled.push_back(0);
        mItemShown.push_back(1);
        if (windowed)
        {
            mItems.emplace_back();
            mHasUnboundItems = true;
            continue;
        }
        auto item = MakeItem(i, font);
        // A shared snapshot holds the item's text already: its component takes it at the fill.
        if (mItemTexts.SharedNames() == nullptr)
            mItemTexts.Set(i, item->GetFullText());
        mItemOn[i] = item->GetToggleState() ? 1 : 0;
        mItems.push_back(std::move(item));
        if (mItemWindowInUse)
            mBoundIndices.push_back(static_cast<uint32_t>(i));
    }
    if (mData.separator && mData.elemByRow > 0)
    {
        const std::size_t rowsBefore = oldTotal / static_cast<std::size_t>(mData.elemByRow);
        const std::size_t rowsAfter = n / static_cast<std::size_t>(mData.elemByRow);
        for (std::size_t row = std::max(rowsBefore, mSeparators.size()); row < rowsAfter; ++row)
        {
            auto separator = std::make_unique<SmartComponent>(GetComponentName() + " filters button " + std::to_string(row));
            separator->setSize(getWidth(), std::max(1, static_cast<int>(2.0f * mScale)));
            separator->mBackgroundColour = mData.separatorColour;
            separator->setInterceptsMouseClicks(false, false);
            addChildComponent(separator.get());
            mSeparators.push_back(std::move(separator));
        }
    }
    if (mCount < n)
        for (std::size_t i = mCount; i < std::min(oldTotal, n); ++i)
        {
            mItemShown[i] = 1;
            if (mItems[i])
                mItems[i]->setVisible(true);
        }
    else
        for (std::size_t i = n; i < std::min(mItems.size(), mCount); ++i)
        {
            mItemShown[i] = 0;
            if (!mItems[i])
                continue;
            EditableButton& item = *mItems[i];
            if (n == 0 && !mArrowKeyNavigation && GetNavigationLayer() != nullptr)
                item.keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
            item.setVisible(false);
            for (auto* child : item.getChildren())
                child->setVisible(false);
        }
    if (mCount != n)
    {
        ForgetSelectedNames();
        mNameOrderKnown = false;
    }
    mCount = n;
    if (mIsEmpty)
        (*mIsEmpty)(mCount == static_cast<std::size_t>(mEmptyCount) ? 1 : 0);
    const bool fits = mData.elemByRow >= 0 && static_cast<std::size_t>(mData.elemByRow) >= mCount;
    if (mDisableNext)
        (*mDisableNext)(fits ? 1 : 0);
    if (mHideSeeAll)
        (*mHideSeeAll)(fits ? 1 : 0);
}

void SimpleFilledComponent::FillWithNames(const std::vector<std::string>& given, bool trackNameStates,
                                          bool clearNameStates)
{
    // Names handed as they are: the list compares each with its own texts. When they are all the
    // texts it holds already (a refill after a change of the selection or the available names),
    // nothing is copied and the fill goes as with a snapshot it holds: the states in one sweep,
    // only the items with components visited.
    mItemTexts.Own();
    bool known = mItemTexts.StartsWith(given);
    if (known && mData.lastElement)
        known = given.size() < mItemTexts.size() && mItemTexts[given.size()] == mData.lastElementName;
    FillItems(given, known, trackNameStates, clearNameStates);
}

void SimpleFilledComponent::FillWithNameSnapshot(const std::shared_ptr<const std::vector<std::string>>& names,
                                                 bool trackNameStates, bool clearNameStates)
{
    if (!mRecyclesItems)
    {
        // A kind that reads its items by index keeps a component and a text for each.
        FillWithNames(names ? *names : std::vector<std::string>(), trackNameStates, clearNameStates);
        return;
    }
    const std::shared_ptr<const std::vector<std::string>> snapshot =
        names ? names : std::make_shared<const std::vector<std::string>>();
    AdoptNameSnapshot(snapshot);
    FillItems(*snapshot, true, trackNameStates, clearNameStates);
}

void SimpleFilledComponent::AdoptNameSnapshot(const std::shared_ptr<const std::vector<std::string>>& names)
{
    const std::size_t total = names->size() + (mData.lastElement ? 1 : 0);
    const auto nameAt = [&](std::size_t i) -> const std::string& {
        return i < names->size() ? (*names)[i] : mData.lastElementName;
    };
    bool changed = false;
    const auto forget = [&](std::size_t i) {
        if (i < mItemTitled.size())
            mItemTitled[i] = 0;
        ForgetFlowWidth(i);
        changed = true;
    };
    if (mItemTexts.SharedNames() == names.get())
    {
        // The same snapshot: its names are the items' texts but those set since (an edit, the
        // last element), which the fill sets back.
        std::vector<std::size_t> differing;
        for (const auto& entry : mItemTexts.Changed())
            if (entry.first < total)
                differing.push_back(entry.first);
        if (mData.lastElement)
            differing.push_back(names->size());
        for (const std::size_t i : differing)
            if (mItemTexts[i] != nameAt(i))
            {
                mItemTexts.Set(i, nameAt(i));
                forget(i);
            }
    }
    else
    {
        // Another snapshot: each text compared with the one it replaces (a name that stays keeps
        // its measured width and accessible texts).
        FilledItemTexts previous = std::move(mItemTexts);
        mItemTexts = FilledItemTexts();
        mItemTexts.Share(names, std::max(previous.size(), total));
        if (mData.lastElement)
            mItemTexts.Set(names->size(), mData.lastElementName);
        for (std::size_t i = 0; i < previous.size(); ++i)
            if (previous[i] != mItemTexts[i])
                forget(i);
    }
    if (changed)
    {
        ForgetSelectedNames();
        mNameOrderKnown = false;
    }
}

void SimpleFilledComponent::FillItems(const std::vector<std::string>& given, bool textsKnown, bool trackNameStates,
                                      bool clearNameStates)
{
    // The given names are read in place (the last element after them) and each item's
    // accessible name is built in one buffer: a refill allocates nothing per item.
    const std::size_t total = given.size() + (mData.lastElement ? 1 : 0);
    const auto nameAt = [&](std::size_t i) -> const std::string& {
        return i < given.size() ? given[i] : mData.lastElementName;
    };
    SetItemCount(total);
    const std::string additional = GetAdditionalElementText();
    {
        const std::vector<std::string> selected = GetSelectedNames();
        const juce::ScopedValueSetter<const std::vector<std::string>*> selection(mSelectionBeforeRefresh, &selected);
        std::string title;
        // Without a selection and with every name matching as far as showing goes, an item
        // without a component needs none of the list's questions.
        const bool nothingSelected =
            selected.empty() && mData.notMatching != PresetBrowserNames::ListAttributes::kNotMatchingHide;
        const uint8_t shownWhenOff =
            mData.notMatching != PresetBrowserNames::ListAttributes::kNotMatchingShow && mShowSelectedOnly ? 0 : 1;
        // The items of a window with texts known and nothing selected: what each item without a
        // component holds is the same for all, set in one sweep, and only the few with
        // components are visited (a refill then reads nothing per item).
        const bool sweep = textsKnown && nothingSelected && mItemWindowInUse;
        std::vector<uint32_t> boundInOrder;
        if (sweep)
        {
            const auto inUse = static_cast<std::ptrdiff_t>(std::min(total, mItemOn.size()));
            if (inUse > 0 && std::memchr(mItemOn.data(), 1, static_cast<std::size_t>(inUse)) != nullptr)
                ForgetSelectedNames();
            std::fill(mItemOn.begin(), mItemOn.begin() + inUse, uint8_t {0});
            std::fill(mItemStale.begin(), mItemStale.begin() + inUse, uint8_t {0});
            std::fill(mItemShown.begin(), mItemShown.begin() + inUse, shownWhenOff);
            for (const uint32_t index : mBoundIndices)
                if (index < total && mItems[index])
                    boundInOrder.push_back(index);
            std::sort(boundInOrder.begin(), boundInOrder.end());
            boundInOrder.erase(std::unique(boundInOrder.begin(), boundInOrder.end()), boundInOrder.end());
        }
        RefreshGatheringLayerItems([&] {
            const std::size_t steps = sweep ? boundInOrder.size() : total;
            for (std::size_t step = 0; step < steps; ++step)
            {
                const std::size_t i = sweep ? boundInOrder[step] : step;
                if (i >= mItems.size())
                    KORVANE_THROW("SmartFilledComponent: index out of range");
                const std::string& name = nameAt(i);
                if (!mItems[i])
                {
#if defined(__GNUC__)
                    // Both texts of the item a few places ahead are asked for early: thousands
                    // of them are read once each, from wherever each was made.
                    if (i + kFillAhead < given.size())
                    {
                        __builtin_prefetch(given[i + kFillAhead].data(), 0, 0);
                        if (!textsKnown)
                            __builtin_prefetch(mItemTexts[i + kFillAhead].data(), 0, 1);
                    }
#endif
                    // No component: the name and state are the list's; a component that comes
                    // to show the item takes them then.
                    if (!textsKnown && mItemTexts[i] != name)
                    {
                        mItemTexts.Set(i, name);
                        mItemTitled[i] = 0;
                        ForgetFlowWidth(i);
                        ForgetSelectedNames();
                        mNameOrderKnown = false;
                    }
                    if (nothingSelected)
                    {
                        // What RefreshItemWithoutComponent works out when the list held no
                        // selection: the item is off, and shows unless only selected ones do.
                        if (mItemOn[i] != 0)
                        {
                            mItemOn[i] = 0;
                            ForgetSelectedNames();
                        }
                        mItemStale[i] = 0;
                        mItemShown[i] = shownWhenOff;
                    }
                    else
                        RefreshItemWithoutComponent(i);
                    continue;
                }
                EditableButton& item = *mItems[i];
                // The list holds each item's text (the item tells it of every change): the same
                // name again is left as it is, and so are the texts the list gave it with it. Names
                // known to be the texts already: the component's own is compared.
                const bool sameText = textsKnown ? item.GetFullText() == name : mItemTexts[i] == name;
                if (!sameText)
                    item.SetText(name);
                if (!sameText || mItemTitled[i] == 0)
                {
                    title.assign(name).append(mItemAccessibilitySuffix);
                    item.SetAccessibilityTexts(title, "", "", false);
                    mItemTitled[i] = 1;
                }
                const bool isAdditional = name == additional;
                item.SetEditable(isAdditional);
                if (!isAdditional && item.IsEditing())
                    item.EndEditing();
                if (item.mJustification != mJustification)
                    item.mJustification = mJustification;
                RefreshItem(i);
            }
        });
    }
    EmitListenersColor();
    UpdateLayout();
    mTrackNameStates = trackNameStates;
    if (clearNameStates)
        mNameStates.clear();
    if (GetBuiltInSignal(kComponentChanged) != nullptr)
    {
        std::vector<std::string> selected = GetSelectedNames();
        const std::set<std::string> visible = GetVisibleNames();
        std::sort(selected.begin(), selected.end());
        std::vector<std::string> both;
        std::set_intersection(selected.begin(), selected.end(), visible.begin(), visible.end(),
                              std::back_inserter(both));
        EmitBuiltIn<e_void_string>(kComponentChanged, JoinNames(both));
    }
    if (auto* zoomable = dynamic_cast<ZoomableComponent*>(GetSmartParent()); zoomable != nullptr && zoomable->isShowing())
        zoomable->AdaptToAttachedComponent();
}

void SimpleFilledComponent::SetItemVisible(EditableButton& item, bool visible) const
{
    // An item that shows already what it is asked to and that only the list hears is left as it
    // is: the call would tell the list, which takes no action on an item's visibility or showing
    // (no list overrides those two hooks), and nothing else, at some 400 instructions and more
    // of the item's cache lines than this test reads (a refill of thousands of items reads each
    // from the main memory).
    if (item.isVisible() == visible && item.mRequestedVisibility == visible && item.HeardOnlyBy(*this))
        return;
    item.setVisible(visible);
}

void SimpleFilledComponent::RefreshItemWithoutComponent(std::size_t index)
{
    const std::string& name = mItemTexts[index];
    bool selected = IsNameSelected(name);
    bool shown = index < mCount;
    // Whether it matches decides only whether a hidden-when-not-matching item shows; the
    // enabled state of an obscured one is asked when wanted (IsItemEnabled).
    if (mData.notMatching == PresetBrowserNames::ListAttributes::kNotMatchingHide)
    {
        const bool matching = IsNameAvailable(name);
        shown = shown && matching;
        if (!matching)
            selected = false;
    }
    if (mData.notMatching != PresetBrowserNames::ListAttributes::kNotMatchingShow && mShowSelectedOnly && !selected)
        shown = false;
    const uint8_t on = selected ? 1 : 0;
    if (mItemOn[index] != on)
    {
        mItemOn[index] = on;
        ForgetSelectedNames();
    }
    mItemStale[index] = 0;
    mItemShown[index] = shown ? 1 : 0;
}

bool SimpleFilledComponent::IsItemShown(std::size_t index) const
{
    if (index >= mItems.size())
        return false;
    return mItems[index] ? mItems[index]->isVisible() : mItemShown[index] != 0;
}

bool SimpleFilledComponent::IsItemEnabled(std::size_t index) const
{
    if (index >= mItems.size())
        return false;
    if (mItems[index])
        return mItems[index]->IsEnabledWithAncestors();
    // What RefreshItem gives a component: an obscured item is enabled when it matches or is on.
    const bool own = mData.notMatching != PresetBrowserNames::ListAttributes::kNotMatchingObscure
        || IsNameAvailable(mItemTexts[index]) || IsItemOn(index);
    return own && IsEnabledWithAncestors();
}

void SimpleFilledComponent::RefreshItem(std::size_t index)
{
    if (index >= mItems.size())
        KORVANE_THROW("SmartFilledComponent: index out of range");
    if (!mItems[index])
    {
        RefreshItemWithoutComponent(index);
        return;
    }
    EditableButton& item = *mItems[index];
    const juce::ScopedValueSetter<bool> refreshing(mRefreshingItem, true);
    // The state the list held for it first (as a refresh's own toggle, no reaction to it).
    ApplyItemState(index);
    const std::string& name = mItemTexts[index];
    bool selected = IsNameSelected(name);
    const bool matching = IsNameAvailable(name);
    const bool inUse = index < mCount;
    switch (mData.notMatching)
    {
    case PresetBrowserNames::ListAttributes::kNotMatchingHide:
        SetItemVisible(item, matching && inUse);
        if (!matching)
            selected = false;
        item.SetToggleState(selected);
        break;
    case PresetBrowserNames::ListAttributes::kNotMatchingObscure:
    {
        SetItemVisible(item, inUse);
        item.SetToggleState(selected);
        const juce::Colour off = (!matching && !selected) ? mTextColour.withAlpha(static_cast<juce::uint8>(0x66))
                                                          : mTextColour;
        item.SetStateTextColours(off, mData.textColourActive);
        item.ApplyTextColour(selected);
        item.setEnabled(matching || selected);
        StoreFilledItemBackground(item, GetItemBackgroundColour(index, selected));
        break;
    }
    default:
        SetItemVisible(item, inUse);
        item.SetToggleState(selected);
        StoreFilledItemBackground(item, GetItemBackgroundColour(index, selected));
        break;
    }
    // An obscured item was shown or hidden by its use above: only the selected-only filter
    // hides it again (a second identical call would walk its listeners once more).
    if (mData.notMatching != PresetBrowserNames::ListAttributes::kNotMatchingShow && mShowSelectedOnly
        && !item.GetToggleState())
        item.setVisible(false);
    if (mData.elementResize)
    {
        PlaceElement(index);
        const std::string image = GetItemImagePath(name, false, true);
        if (!image.empty())
            item.SetImagePath("bg-image", image);
        else
        {
            item.RemoveImage("bg-image");
            item.RemoveImage("bg-image-hover");
        }
    }
    if (mData.titleOutOfElement)
        RefreshTitle(index, selected, matching);
    DecorateItem(item, name, selected, matching);
    // The item's toggles during its refresh reached the list without their index.
    mItemOn[index] = item.GetToggleState() ? 1 : 0;
    mItemShown[index] = item.isVisible() ? 1 : 0;
    item.repaint();
    if (!mArrowKeyNavigation && GetNavigationLayer() != nullptr)
    {
        // In a window the layer holds the bound items in row order (see KeepLayerWithBoundItems):
        // a refresh of many, or one inside the window's placing, leaves it to the end.
        if (!mItemWindowInUse)
            InsertIntoNavigationLayer(item);
        else if (mItemsForLayer == nullptr && !mPlacingWindow)
            KeepLayerWithBoundItems();
    }
}

void SimpleFilledComponent::RefreshItemsInUse()
{
    const std::vector<std::string> selected = GetSelectedNames();
    const juce::ScopedValueSetter<const std::vector<std::string>*> selection(mSelectionBeforeRefresh, &selected);
    RefreshGatheringLayerItems([this] {
        for (std::size_t i = 0; i < std::min(mCount, mItems.size()); ++i)
            RefreshItem(i);
    });
}

void SimpleFilledComponent::DecorateItem(EditableButton&, const std::string&, bool, bool) {}

juce::Colour SimpleFilledComponent::GetItemBackgroundColour(std::size_t, bool selected) const
{
    if (mData.notMatching == PresetBrowserNames::ListAttributes::kNotMatchingObscure && selected)
        return mData.itemActiveColour;
    return mData.itemBackgroundColour;
}

SmartComponent* SimpleFilledComponent::TitleOf(std::size_t index) const
{
    return index < mTitles.size() ? mTitles[index].get() : nullptr;
}

void SimpleFilledComponent::SetItemEditRestriction(int32_t maxLength, const std::string& allowed)
{
    mItemEditMaxLength = maxLength;
    mItemEditCharacters = allowed;
    ForEachItemComponent([&](EditableButton& item) {
        item.mMaxEditLength = maxLength;
        item.mAllowedChars = allowed;
    });
}

void SimpleFilledComponent::SetScrollContainer(ZoomableComponent* container) { mScrollContainer = container; }

ZoomableComponent* SimpleFilledComponent::GetScrollContainer() const { return mScrollContainer.getComponent(); }

int32_t SimpleFilledComponent::IndexOfItem(const SmartComponent* component) const
{
    // An item knows its index; a component kept for reuse holds none.
    if (const auto* item = dynamic_cast<const EditableButton*>(component); item != nullptr && item->GetOwner() == this)
    {
        const std::size_t index = item->GetOwnerIndex();
        return index < mItems.size() && mItems[index].get() == item ? static_cast<int32_t>(index) : -1;
    }
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == component)
            return static_cast<int32_t>(i);
    return -1;
}

void SimpleFilledComponent::RefreshTitle(std::size_t index, bool selected, bool matching)
{
    EditableButton& item = *mItems[index];
    if (mTitles.size() <= index)
        mTitles.resize(index + 1);
    if (!mTitles[index])
    {
        const std::string titleName = GetComponentName() + " title " + item.GetFullText();
        std::unique_ptr<SmartComponent> title;
        if (mData.titleIsButton)
        {
            auto button = std::make_unique<Button>(titleName, 1);
            ApplyItemStyle(*button);
            title = std::move(button);
        }
        else
        {
            title = std::make_unique<SmartComponent>(titleName);
            title->setInterceptsMouseClicks(false, false);
        }
        title->mJustification = mData.titleJustification;
        title->SetFont(item.mFont.withHeight(item.mFont.getHeight() * mData.titleFontRatio));
        addAndMakeVisible(title.get());
        mTitles[index] = std::move(title);
        PlaceTitle(index);
    }
    SmartComponent& title = *mTitles[index];
    if (auto* button = dynamic_cast<Button*>(&title))
        button->SetToggleState(selected);
    title.SetText(item.GetFullText());
    title.SetTextColour(selected && IsSetColour(mData.textColourActive) ? mData.textColourActive : mTextColour);
    title.setEnabled(item.isEnabled());
    title.setVisible(matching && item.isVisible());
}

void SimpleFilledComponent::PlaceElement(std::size_t index)
{
    if (mElementBounds.size() != 4)
        return;
    EditableButton& item = *mItems[index];
    const juce::Rectangle<int> b = item.getBounds();
    const int x = b.getX() + static_cast<int>(static_cast<float>(mElementBounds[0]) * mScale);
    const int y = b.getY() + static_cast<int>(static_cast<float>(mElementBounds[1]) * mScale);
    const int w = static_cast<int>(static_cast<float>(mElementBounds[2]) * mScale);
    item.setBounds(x, y, w, static_cast<int>(static_cast<float>(mElementBounds[3]) * mScale));
    item.mTextX = std::max(1.0f, static_cast<float>(x + w + 30) / std::max(item.GetZoomFactor(), 0.0001f))
                  / std::max(1.0f, static_cast<float>(item.getWidth()));
}

void SimpleFilledComponent::PlaceTitle(std::size_t index)
{
    SmartComponent* title = TitleOf(index);
    if (title == nullptr || mTitleBounds.size() != 4)
        return;
    const juce::Rectangle<int> b = mItems[index]->getBounds();
    int width = static_cast<int>(static_cast<float>(mTitleBounds[2]) * mScale);
    if (dynamic_cast<Button*>(title) != nullptr)
        width = static_cast<int>(std::ceil(title->mFont.getStringWidthFloat(juce::String(title->GetText())))) + 20;
    title->setBounds(b.getX() + static_cast<int>(static_cast<float>(mTitleBounds[0]) * mScale),
                     b.getY() + static_cast<int>(static_cast<float>(mTitleBounds[1]) * mScale), width,
                     static_cast<int>(static_cast<float>(mTitleBounds[3]) * mScale));
}

void SimpleFilledComponent::PlaceItemExtras(std::size_t index)
{
    if (index >= mItems.size())
        return;
    if (mData.elementResize)
    {
        EditableButton& item = *mItems[index];
        PlaceElement(index);
        const float itemZoom = std::max(item.GetZoomFactor(), 0.0001f);
        item.mCornerSize = 200.0f / itemZoom;
        const float listThickness = mBorder ? std::max(0.1f, mBorderThickness * GetZoomFactor()) : 0.0f;
        item.mBorderThickness = 2.0f * mScale * listThickness / itemZoom;
        item.mBorderOffset = mBorderOffset * GetZoomFactor() / itemZoom;
    }
    if (mData.titleOutOfElement)
        PlaceTitle(index);
}

void SimpleFilledComponent::InsertIntoNavigationLayer(Button& item)
{
    AccessibilityLayer* layer = GetNavigationLayer();
    // An item already in the layer keeps its place: a refresh never inserts it twice. The layer
    // an item was put in is the item's own (the layer forgets it when it leaves): a refill finds
    // its items there without a search of the whole layer per item. An item that another layer
    // took over since is looked for.
    if (item.GetNavigationLayer() == layer)
        return;
    if (mItemsForLayer != nullptr)
    {
        mItemsForLayer->push_back(&item);
        return;
    }
    const auto& order = layer->GetComponents();
    if (std::find(order.begin(), order.end(), &item) != order.end())
        return;
    const auto self = std::find(order.begin(), order.end(), this);
    const int base = self != order.end() ? static_cast<int>(self - order.begin()) : -1;
    if (layer->AddComponent(&item, base + mLayerInsertOffset))
        ++mLayerInsertOffset;
}

void SimpleFilledComponent::RefreshGatheringLayerItems(const std::function<void()>& refreshAll)
{
    std::vector<SmartComponent*> gathered;
    {
        const juce::ScopedValueSetter<std::vector<SmartComponent*>*> gathering(mItemsForLayer, &gathered);
        try
        {
            refreshAll();
        }
        catch (...)
        {
            // The items refreshed before the failure are in the layer, as each would be alone.
            mItemsForLayer = nullptr;
            InsertGatheredItemsIntoLayer(gathered);
            KeepLayerWithBoundItems();
            throw;
        }
    }
    InsertGatheredItemsIntoLayer(gathered);
    KeepLayerWithBoundItems();
}

void SimpleFilledComponent::InsertGatheredItemsIntoLayer(const std::vector<SmartComponent*>& items)
{
    AccessibilityLayer* layer = GetNavigationLayer();
    if (items.empty() || layer == nullptr)
        return;
    // What one by one would skip: an item in the layer already (another layer took it over
    // since), or gathered twice. The layer is read once for all of them.
    const auto& order = layer->GetComponents();
    std::unordered_set<const SmartComponent*> held(order.begin(), order.end());
    std::vector<SmartComponent*> adding;
    adding.reserve(items.size());
    for (SmartComponent* item : items)
        if (item->GetNavigationLayer() != layer && held.insert(item).second)
            adding.push_back(item);
    if (adding.empty())
        return;
    // Each would go right after the ones before it, the first where the next single one would.
    const auto self = std::find(order.begin(), order.end(), this);
    const int base = self != order.end() ? static_cast<int>(self - order.begin()) : -1;
    if (layer->AddComponents(adding, base + mLayerInsertOffset))
        mLayerInsertOffset += static_cast<int32_t>(adding.size());
}

std::string SimpleFilledComponent::GetItemImagePath(const std::string& name, bool hover, bool withDefault)
{
    const std::string key = hover ? name + "_hover" : name;
    if (const auto cached = mImagePathCache.find(key); cached != mImagePathCache.end())
        return cached->second;
    if (mData.imagePath.empty())
        return {};
    const std::string folder = mData.imagePath + (hover ? "hover/" : "");
    std::string resolved;
    KorvaneImageManager* images = KorvaneImageManager::GetInstance();
    if (!images->ResolveImagePath(folder + name + "." + mData.imageType, resolved, false, false))
    {
        resolved.clear();
        if (withDefault && !images->ResolveImagePath(folder + "default." + mData.imageType, resolved, false, false))
            resolved.clear();
    }
    if (!resolved.empty())
        mImagePathCache[key] = resolved;
    return resolved;
}

// ----- Names and selection -----

std::string SimpleFilledComponent::JoinNames(const std::vector<std::string>& names)
{
    std::size_t length = names.size();
    for (const auto& name : names)
        length += name.size();
    std::string out;
    out.reserve(length);
    for (const auto& name : names)
    {
        if (!out.empty())
            out += ',';
        out += name;
    }
    return out;
}

std::vector<std::string> SimpleFilledComponent::GetNames() const { return mItemTexts.Copy(mItemTexts.size()); }

std::vector<std::string> SimpleFilledComponent::GetSelectedNames() const
{
    const std::vector<uint32_t>& selection = CollectSelection();
    std::vector<std::string> names;
    names.reserve(selection.size());
    for (const uint32_t position : selection)
        names.emplace_back(mTextOrder.Text(position));
    return names;
}

std::shared_ptr<const std::string> SimpleFilledComponent::SelectedNamesText() const
{
    const TextOrder& order = NameOrder();
    if (mEveryItemInUseOn && order.everyTextOnce)
        return order.texts;
    // Positions that follow each other have their texts side by side in the buffer, a comma
    // between them: the text of such a run is one piece of it.
    const std::vector<uint32_t>& selection = CollectSelection();
    const std::string_view texts(*order.texts);
    const auto eachRun = [&](auto&& take) {
        for (std::size_t j = 0; j < selection.size();)
        {
            const uint32_t first = selection[j];
            uint32_t last = first;
            while (++j < selection.size() && selection[j] == last + 1)
                ++last;
            const std::size_t begin = order.Begin(first);
            take(texts.substr(begin, order.ends[last] - begin));
        }
    };
    std::size_t length = 0;
    eachRun([&length](std::string_view run) { length += run.size() + 1; });
    std::string out;
    out.reserve(length);
    eachRun([&out](std::string_view run) {
        if (!out.empty())
            out += ',';
        out += run;
    });
    return std::make_shared<const std::string>(std::move(out));
}

void SimpleFilledComponent::EmitSelectedNames() const
{
    if (!mSelectedNamesSignal)
        return;
    // Held here: a listener that changes the list still reads the text it was told.
    const std::shared_ptr<const std::string> text = SelectedNamesText();
    (*mSelectedNamesSignal)(*text);
}

const SimpleFilledComponent::TextOrder& SimpleFilledComponent::NameOrder() const
{
    if (mNameOrderKnown)
        return mTextOrder;
    TextOrder& order = mTextOrder;
    const std::size_t inUse = std::min(mCount, mItems.size());
    order.items.resize(inUse);
    for (std::size_t i = 0; i < inUse; ++i)
        order.items[i] = static_cast<uint32_t>(i);
    std::sort(order.items.begin(), order.items.end(),
              [this](uint32_t a, uint32_t b) { return mItemTexts[a] < mItemTexts[b]; });
    std::size_t length = 0;
    for (std::size_t i = 0; i < inUse; ++i)
        length += mItemTexts[i].size();
    if (length + inUse > std::numeric_limits<uint32_t>::max())
        KORVANE_THROW("SimpleFilledComponent: the texts of the list are too long");
    std::string texts;
    texts.reserve(length + inUse);
    order.itemTexts.clear();
    order.itemTexts.reserve(length);
    order.itemEnds.resize(inUse);
    for (std::size_t i = 0; i < inUse; ++i)
    {
        order.itemTexts += mItemTexts[i];
        order.itemEnds[i] = static_cast<uint32_t>(order.itemTexts.size());
    }
    order.positions.resize(inUse);
    order.ends.resize(inUse);
    order.kinds.resize(inUse);
    order.everyTextOnce = true;
    const std::string additional = GetAdditionalElementText();
    for (std::size_t k = 0; k < inUse; ++k)
    {
        const std::string& text = mItemTexts[order.items[k]];
        order.positions[order.items[k]] = static_cast<uint32_t>(k);
        // The text before, read from the buffer being made (order.Text reads the one it replaces).
        const std::size_t previous = k == 0 ? 0 : order.Begin(k - 1);
        const bool sameAsBefore =
            k > 0 && std::string_view(texts).substr(previous, order.ends[k - 1] - previous) == text;
        if (k > 0)
            texts += ',';
        const std::size_t begin = texts.size();
        if (!IsSelectableName(text, additional))
            order.kinds[k] = TextOrder::kNotSelectable;
        else if (sameAsBefore)
            order.kinds[k] = TextOrder::kSameTextAsBefore;
        else
            order.kinds[k] = TextOrder::kFirstOfText;
        order.everyTextOnce = order.everyTextOnce && order.kinds[k] == TextOrder::kFirstOfText;
        texts += text;
        order.ends[k] = static_cast<uint32_t>(begin + text.size());
    }
    order.texts = std::make_shared<const std::string>(std::move(texts));
    mNameOrderKnown = true;
    return order;
}

const std::vector<uint32_t>& SimpleFilledComponent::CollectSelection() const
{
    if (mSelectedNamesKnown)
        return mSelection;
    mSelection.clear();
    const std::size_t inUse = std::min(mCount, mItems.size());
    if (std::find(mItemOn.begin(), mItemOn.begin() + static_cast<std::ptrdiff_t>(inUse), 1)
        != mItemOn.begin() + static_cast<std::ptrdiff_t>(inUse))
    {
        // One position per text: the items of one text are neighbours in the order.
        const TextOrder& order = NameOrder();
        bool textTaken = false;
        for (std::size_t k = 0; k < order.items.size(); ++k)
        {
            const uint8_t kind = order.kinds[k];
            if (kind == TextOrder::kFirstOfText)
                textTaken = false;
            if (kind != TextOrder::kNotSelectable && !textTaken && mItemOn[order.items[k]] != 0)
            {
                textTaken = true;
                mSelection.push_back(static_cast<uint32_t>(k));
            }
        }
    }
    mSelectedNamesKnown = true;
    return mSelection;
}

bool SimpleFilledComponent::IsSelectableName(std::string_view name, const std::string& additional) const
{
    return name != additional && !(mData.lastElement && name == mData.lastElementName);
}

void SimpleFilledComponent::ApplyItemState(std::size_t index) const
{
    if (index >= mItemStale.size() || mItemStale[index] == 0 || index >= mItems.size() || !mItems[index])
        return;
    mItemStale[index] = 0;
    const juce::ScopedValueSetter<bool> applying(mApplyingItemState, true);
    mItems[index]->Button::SetToggleState(mItemOn[index] != 0);
}

void SimpleFilledComponent::OnItemTextChanged(std::size_t index)
{
    if (index >= mItems.size() || !mItems[index])
        return; // the item is being made: its text is taken once it is added
    const std::string& text = mItems[index]->GetFullText();
    if (mItemTexts[index] == text)
        return;
    mItemTexts.Set(index, text);
    mItemTitled[index] = 0;
    ForgetFlowWidth(index);
    ForgetSelectedNames();
    mNameOrderKnown = false;
}

void SimpleFilledComponent::onSmartComponentToggled(SmartComponent* component)
{
    // A state the list applies (ApplyItemState) is the list's already.
    if (!mApplyingItemState)
    {
        ForgetSelectedNames();
        // An item refreshed records its state once its refresh ends (no search per toggle).
        if (!mRefreshingItem)
            if (const int32_t index = IndexOfItem(component); index >= 0)
            {
                const auto i = static_cast<std::size_t>(index);
                mItemOn[i] = mItems[i]->GetToggleState() ? 1 : 0;
                mItemStale[i] = 0;
            }
        if (component != nullptr)
            component->repaint();
    }
    ISmartComponentListener::onSmartComponentToggled(component);
}

bool SimpleFilledComponent::IsNameAvailable(const std::string&) const { return true; }

bool SimpleFilledComponent::IsNameSelected(const std::string& name) const
{
    if (mSelectionBeforeRefresh != nullptr)
        return !mSelectionBeforeRefresh->empty() && std::binary_search(mSelectionBeforeRefresh->begin(), mSelectionBeforeRefresh->end(), name);
    const std::vector<uint32_t>& selection = CollectSelection();
    const auto found =
        std::lower_bound(selection.begin(), selection.end(), name,
                         [this](uint32_t position, const std::string& text) { return mTextOrder.Text(position) < text; });
    return found != selection.end() && mTextOrder.Text(*found) == name;
}

bool SimpleFilledComponent::IsNameDisabled(const std::string& name) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItemTexts[i] == name && !IsItemEnabled(i))
            return true;
    return false;
}

std::set<std::string> SimpleFilledComponent::GetVisibleNames() const
{
    std::set<std::string> names;
    const std::string additional = GetAdditionalElementText();
    for (std::size_t i = 0; i < std::min(mCount, mItems.size()); ++i)
    {
        if (!IsItemShown(i))
            continue;
        const std::string& name = mItemTexts[i];
        if (name == additional || (mData.lastElement && name == mData.lastElementName))
            continue;
        names.insert(name);
    }
    return names;
}

void SimpleFilledComponent::SetSelectedNames(const std::vector<std::string>& names, bool emit)
{
    const std::size_t total = mItems.size();
    // The texts of the items in use are read from their buffer in item order (the items' own
    // strings lie wherever each was made); those of the items beyond from the items' strings.
    const TextOrder& order = NameOrder();
    const std::size_t inUse = order.items.size();
    const auto textOf = [&](std::size_t i) {
        return i < inUse ? order.ItemText(i) : std::string_view(mItemTexts[i]);
    };
    // The states change in the list only; each item's component takes its own when it is seen
    // (ApplyItemState).
    const auto setOn = [this](std::size_t i, uint8_t on) {
        if (on != mItemOn[i])
        {
            mItemOn[i] = on;
            mItemStale[i] ^= 1;
        }
    };
    // The names given in the items' order (a list told to select what it shows) match one by
    // one; any other item is looked up among the names.
    // The caller's texts lie wherever each string was made and are read once: the text of the
    // name a few places ahead is asked for early, as data read once (a non-temporal prefetch), so
    // that thousands of them neither stall the comparison nor push the list's own buffers out of
    // the processor's cache.
    constexpr std::size_t kAhead = 8;
    std::size_t inOrder = 0;
    while (inOrder < names.size() && inOrder < total && names[inOrder] == textOf(inOrder))
    {
#if defined(__GNUC__)
        if (inOrder + kAhead < names.size())
            __builtin_prefetch(names[inOrder + kAhead].data(), 0, 0);
#endif
        setOn(inOrder++, 1);
    }
    const bool lookUp = inOrder < total && !names.empty();
    std::unordered_set<std::string_view> wanted;
    if (lookUp)
    {
        wanted.reserve(names.size());
        wanted.insert(names.begin(), names.end());
    }
    bool everyItemInUseOn = true;
    for (std::size_t i = inOrder; i < total; ++i)
    {
        const uint8_t on = lookUp && wanted.count(textOf(i)) != 0 ? 1 : 0;
        everyItemInUseOn = everyItemInUseOn && (on != 0 || i >= inUse);
        setOn(i, on);
    }
    ForgetSelectedNames();
    mEveryItemInUseOn = everyItemInUseOn;
    // The last item in use (the additional or last element) may act on its toggle at once.
    if (inUse > 0)
        ApplyItemState(inUse - 1);
    // Once for the whole change: a repaint per item, or a signal per item with the whole list,
    // grows with the square of the list.
    repaint();
    if (emit)
        EmitSelectedNames();
}

void SimpleFilledComponent::SetNameSelected(bool selected, const std::string& name, bool, bool emit)
{
    if (name.empty() || name == GetAdditionalElementText())
        return;
    if (mTrackNameStates)
    {
        const auto found = std::find_if(mNameStates.begin(), mNameStates.end(),
                                        [&name](const auto& entry) { return entry.first == name; });
        if (found != mNameStates.end())
            found->second = selected;
        else
            mNameStates.emplace_back(name, selected);
    }
    if (emit && mAddOrRemoveNames)
        (*mAddOrRemoveNames)(name, selected ? 1 : 0);
    EmitSelectedNames();
}

void SimpleFilledComponent::SetNamesSelected(const std::vector<std::string>& names, bool commandKey, bool emit)
{
    for (const auto& name : names)
        SetNameSelected(true, name, commandKey, emit);
}

void SimpleFilledComponent::ClearSelection(bool)
{
    SetSelectedNames({});
    RefreshItemsInUse();
}

void SimpleFilledComponent::AddName(const std::string& name)
{
    std::vector<std::string> names = mItemTexts.Copy(std::min(mCount, mItems.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
        {
            if (mItems[i])
                mItems[i]->SetToggleState(true);
            else if (mItemOn[i] == 0)
            {
                mItemOn[i] = 1;
                ForgetSelectedNames();
            }
        }
    const std::string additional = GetAdditionalElementText();
    if (names.empty())
        names.push_back(additional);
    else if (names.back() != additional)
    {
        const bool duplicate = std::find(names.begin(), names.end() - 1, name) != names.end() - 1;
        if (duplicate)
            names.back() = additional;
        else
            names.push_back(additional);
    }
    FillWithNameSnapshot(std::make_shared<const std::vector<std::string>>(std::move(names)), false, true);
    if (mAddOrRemoveNames)
        (*mAddOrRemoveNames)(name, 1);
}

void SimpleFilledComponent::EmitListenersColor()
{
    juce::Colour colour;
    if (GetSelectedNames().empty())
        colour = IsSetColour(mData.titleTextColour) ? mData.titleTextColour : mTextColour;
    else
        colour = IsSetColour(mData.titleSelectedTextColour) ? mData.titleSelectedTextColour : mData.textColourActive;
    if (mUpdateListenersColor)
        (*mUpdateListenersColor)(colour.toDisplayString(true).toUpperCase().toStdString());
}

void SimpleFilledComponent::SetTextColourActive(const std::string& text)
{
    juce::Colour colour(kUnsetColour);
    const std::string digits = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2) : text;
    if (!digits.empty() && digits.size() <= 8
        && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        colour = juce::Colour(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
    mData.textColourActive = colour;
    mData.titleSelectedTextColour = colour;
    const bool borders = mBorder && mBorderThickness > 0.0f;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        ApplyItemState(i);
    ForEachItemComponent([&](EditableButton& item) {
        item.SetStateTextColours(item.GetTextColourOff(), colour);
        item.ApplyTextColour(item.GetToggleState());
        if (borders)
            SetItemBorderColours(item, IsSetColour(mData.borderColourActive) ? mData.borderColourActive : colour);
    });
    EmitListenersColor();
    repaint();
}

// ----- Clicks -----

void SimpleFilledComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (mData.lastElement && mCount > 0 && mCount <= mItems.size() && component == mItems[mCount - 1].get())
    {
        if (mLastAdditionalElementClicked)
            (*mLastAdditionalElementClicked)();
        return;
    }
    std::string text;
    bool state = false;
    if (component->GetComponentName().find(GetComponentName() + " title ") != std::string::npos)
    {
        text = component->GetText();
        if (auto* button = dynamic_cast<Button*>(component))
            state = button->GetToggleState();
    }
    else
    {
        const auto found = std::find_if(mItems.begin(), mItems.end(),
                                        [component](const auto& item) { return item.get() == component; });
        if (found == mItems.end())
            return;
        text = (*found)->GetFullText();
        state = (*found)->GetToggleState();
    }
    const bool commandKey = mSelectOnClick && mData.multipleSelectionUsingCommand
        && juce::ModifierKeys::getCurrentModifiers().isCommandDown();
    SetNameSelected(state, text, commandKey, true);
    if (mElementClicked)
        (*mElementClicked)();
    if (mElementClickedString)
        (*mElementClickedString)(text);
}

void SimpleFilledComponent::onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent& event)
{
    ForEachListener([this, &event](ISmartComponentListener* l) { l->onSmartComponentDoubleClicked(this, event); });
}

// ----- Signals and slots -----

std::unique_ptr<juce::AccessibilityHandler> SimpleFilledComponent::createAccessibilityHandler()
{
    if (mArrowKeyNavigation)
        return std::make_unique<SimpleFilledComponentDefaultAH>(*this);
    return std::make_unique<SimpleFilledComponentIgnoredAH>(*this);
}

bool SimpleFilledComponent::RegisterSignalImpl(const std::string& name)
{
    const auto make = [this, &name](auto& signal, int32_t type) {
        signal = std::make_shared<typename std::decay_t<decltype(signal)>::element_type>();
        RegisterSignal(name, type, signal.get());
        return true;
    };
    if (name == ListSignals::kAddOrRemoveNames)
        return make(mAddOrRemoveNames, e_void_string_int);
    if (name == ListSignals::kSelectedNames)
        return make(mSelectedNamesSignal, e_void_string);
    if (name == ListSignals::kElementClicked)
        return make(mElementClicked, e_void_void);
    if (name == ListSignals::kElementClickedString)
        return make(mElementClickedString, e_void_string);
    if (name == ListSignals::kLastAdditionalElementClicked)
        return make(mLastAdditionalElementClicked, e_void_void);
    if (name == ListSignals::kUpdateListenersColor)
        return make(mUpdateListenersColor, e_void_string);
    if (name == ListSignals::kIsEmpty)
        return make(mIsEmpty, e_void_int);
    if (name == ListSignals::kReorganized)
        return make(mReorganized, e_void_void);
    if (name == ListSignals::kDisablePrevious)
        return make(mDisablePrevious, e_void_int);
    if (name == ListSignals::kDisableNext)
        return make(mDisableNext, e_void_int);
    if (name == ListSignals::kHideSeeAll)
        return make(mHideSeeAll, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SimpleFilledComponent::RegisterSlotImpl(const std::string& name)
{
    using TextSlot = void(const std::string&);
    if (name == ListSlots::kFillWithNames)
        RegisterSlot<TextSlot>(name, e_void_string, [this](const std::string& text) {
            const auto names = std::make_shared<const std::vector<std::string>>(SplitNames(text));
            FillWithNameSnapshot(names, false, true);
            SetSelectedNames(*names);
        });
    else if (name == ListSlots::kSelectedNames)
        RegisterSlot<TextSlot>(name, e_void_string, [this](const std::string& text) { SetSelectedNames(SplitNames(text)); });
    else if (name == ListSlots::kClearSelection)
        RegisterSlot<void()>(name, e_void_void, [this] { ClearSelection(false); });
    else if (name == ListSlots::kClearSelectionAndRefilter)
        RegisterSlot<void()>(name, e_void_void, [this] { ClearSelection(true); });
    else if (name == ListSlots::kSetTextColorActive)
        RegisterSlot<TextSlot>(name, e_void_string, [this](const std::string& text) { SetTextColourActive(text); });
    else if (name == ListSlots::kScrollPrevious)
        RegisterSlot<void()>(name, e_void_void, [this] { ScrollPrevious(); });
    else if (name == ListSlots::kScrollNext)
        RegisterSlot<void()>(name, e_void_void, [this] { ScrollNext(); });
    else if (name == ListSlots::kShowAll)
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { ShowAll(value); });
    else if (name == ListSlots::kFocusFirstButton)
        RegisterSlot<void(int)>(name, e_void_int, [this](int) { FocusFirstOrLastItem(true); });
    else if (name == ListSlots::kGrabKeyboardFocus)
        RegisterSlot<void(int)>(name, e_void_int, [this](int) { FocusList(); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ----- Set-up -----

void SimpleFilledComponent::UpdateAfterChildrenLoading()
{
    // The drawables declared inside the element dress every item.
    mItemDrawables = std::move(mExtraDrawables);
    mExtraDrawables.clear();
    if (mData.elemByRow >= 1)
    {
        const float cell = (static_cast<float>(getWidth())
                            - static_cast<float>(mData.elemByRow - 1) * static_cast<float>(mData.padding) * mScale)
            / static_cast<float>(mData.elemByRow);
        for (auto& drawable : mItemDrawables)
            drawable->SetSize(static_cast<int>(cell), mData.itemHeight);
    }
}

void SimpleFilledComponent::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    mMessagePopup = root->GetChildComponent("MessagePopup", true);
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    mTextInputPopup = dynamic_cast<TextInputPopup*>(root->GetChildComponent("TextInputPopup", true));
    if (mFirstShownIndex != -1 && !mShowAll)
    {
        const int32_t step = std::max(mData.elemByRow - 1, 1);
        const int32_t a = mFirstShownIndex - step;
        mFirstShownIndex = std::max(a, 0);
        EmitPagingState();
    }
    mInitialWidth = static_cast<float>(getWidth());
    mTrackZoom = true;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(parent))
        {
            mScrollContainer = zoomable;
            break;
        }
}

// ----- Layout -----

void SimpleFilledComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mTrackZoom && !mLayingOut)
    {
        mScale = GetZoomFactor();
        const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
        // The items' font follows the zoom as their height does: an item made at another zoom
        // (the lists fill before the editor takes its size) kept the font of that zoom, and the
        // flow measured its text with it (at 75 % a quarter too wide: more padding for a longer
        // text).
        const juce::Font font = ItemFont();
        ForEachItemComponent([&](EditableButton& item) {
            item.setSize(h, h);
            item.SetFont(font);
            item.UpdateLayout();
        });
    }
    if (!mLayingOut)
        LayoutItems();
    PlaceSeparators();
}

void SimpleFilledComponent::PlaceSeparators()
{
    if (!mData.separator || mData.elemByRow == 0)
        return;
    const int t = std::max(1, static_cast<int>(2.0f * mScale));
    int c = t;
    if (mData.elementResize && mElementBounds.size() == 4)
        c += static_cast<int>(static_cast<float>(mElementBounds[1]) * mScale);
    std::vector<EditableButton*> visible;
    for (auto& item : mItems)
        if (item && item->isVisible())
            visible.push_back(item.get());
    for (std::size_t i = 0; i < mSeparators.size(); ++i)
    {
        const std::size_t k = (i + 1) * static_cast<std::size_t>(mData.elemByRow);
        if (k < visible.size())
        {
            mSeparators[i]->setBounds(0, visible[k]->getY() - c, getWidth(), t);
            mSeparators[i]->setVisible(true);
        }
        else
            mSeparators[i]->setVisible(false);
    }
}

void SimpleFilledComponent::LayoutItems()
{
    mLayingOut = true;
    int adaptedWidth = 0;
    const bool windowed = UsesItemWindow();
    if (!windowed)
    {
        const bool wasWindowed = mItemWindowInUse;
        {
            // Each item bound here would put the layer in order again: once for all, below.
            const juce::ScopedValueSetter<bool> binding(mPlacingWindow, true);
            BindAllItems();
        }
        mItemWindowInUse = false;
        if (wasWindowed)
            PutEveryItemIntoLayer();
    }
    else if (!mItemWindowInUse)
    {
        mBoundIndices.clear();
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i])
                mBoundIndices.push_back(static_cast<uint32_t>(i));
    }
    mItemWindowInUse = windowed;
    if (mData.adaptToChildrenWidth)
    {
        mRows = 1;
        adaptedWidth = LayoutFlow();
    }
    else if (mData.elemByRow < 1)
        mRows = windowed ? LayoutFlowWindow() : static_cast<std::size_t>(std::max(0, LayoutFlow()));
    else
    {
        const int columns = mData.elemByRow;
        float gap = Gap();
        const int width = getWidth();
        const int cw = static_cast<int>((static_cast<float>(width) - gap * static_cast<float>(columns - 1))
                                        / static_cast<float>(columns));
        if (columns > 1)
            gap = static_cast<float>(width - columns * cw) / static_cast<float>(columns - 1);
        mFlowWindow = false;
        mFlowLaidOutFrom.reset();
        if (windowed)
            LayoutGridWindow(columns, cw, gap);
        const bool paging = mFirstShownIndex != -1 && !mShowAll && mData.maxRows >= 1;
        const std::size_t start = paging ? static_cast<std::size_t>(mFirstShownIndex) : 0;
        const std::size_t end = paging ? std::min(mCount, static_cast<std::size_t>(mData.maxRows * columns)
                                                              + static_cast<std::size_t>(mFirstShownIndex))
                                       : mCount;
        const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
        const float listZoom = GetZoomFactor();
        std::size_t placed = 0;
        std::size_t rows = 0;
        for (std::size_t i = start; i < end && i < mItems.size() && !windowed; ++i)
        {
            EditableButton& item = *mItems[i];
            if (!item.isVisible() && mFirstShownIndex == -1)
                continue;
            const int column = static_cast<int>(placed % static_cast<std::size_t>(columns));
            const int row = static_cast<int>(placed / static_cast<std::size_t>(columns));
            if (column == 0)
            {
                if (!mShowAll && mFirstShownIndex != -1 && rows >= static_cast<std::size_t>(std::max(mData.maxRows, 0)))
                    break;
                ++rows;
            }
            int w = cw;
            if (mData.dynamicWidth)
            {
                w = static_cast<int>(std::ceil(item.mFont.getStringWidthFloat(juce::String(item.GetFullText())))) + 10;
                if (mRoundedCorners != 0 && mCornerSize > 0.0f)
                    w += static_cast<int>(mCornerSize * listZoom);
            }
            if (i + 1 == end && mLastItemWidth != 0 && IsItemOn(i))
                w = mLastItemWidth;
            w = std::min(w, cw);
            item.setBounds(static_cast<int>(static_cast<float>(column) * (static_cast<float>(cw) + gap)),
                           static_cast<int>(static_cast<float>(row) * static_cast<float>(mData.itemHeight) * mScale
                                            + static_cast<float>(row) * gap),
                           w, h);
            const float itemZoom = std::max(item.GetZoomFactor(), 0.0001f);
            StoreFilledItemCorner(item, mCornerSize * listZoom / itemZoom,
                          mBorder ? std::max(0.1f, mBorderThickness * listZoom) / itemZoom : 0.0f);
            PlaceItemExtras(i);
            ++placed;
        }
        if (!windowed)
            mRows = rows;
        if (mFirstShownIndex != -1 && !windowed)
            for (std::size_t i = 0; i < std::min(mCount, mItems.size()); ++i)
            {
                const bool shown = start <= i && i < end;
                mItems[i]->setVisible(shown);
                for (auto* child : mItems[i]->getChildren())
                    if (dynamic_cast<TextBox*>(child) == nullptr)
                        child->setVisible(shown);
            }
    }
    if (mData.adaptToChildrenWidth)
    {
        // At least as wide as what shows it (the view of a scrolling container), never 0: the
        // items' row grows beyond it and scrolls.
        const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
        const int shown = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
        setSize(std::max({1, adaptedWidth, shown}), std::max(0, h));
    }
    else
        SetOwnHeight();
    UpdateRelativeBounds();
    // The window is known once the list has its height (the viewport may have moved it).
    if (windowed)
        PlaceItemWindow(true);
    if (mReorganized)
        (*mReorganized)();
    mLayingOut = false;
}

juce::Font SimpleFilledComponent::ItemFont() const
{
    return mFont.withHeight(std::clamp(mFont.getHeight() * mScale, 0.1f, 10000.0f));
}

void SimpleFilledComponent::SetOwnHeight()
{
    const auto rows = static_cast<int>(mRows);
    const int base = mData.bottomPadding ? mData.itemHeight / 2 + (rows + 1) * mData.padding * 2
                                         : (rows + 1) * mData.padding;
    const int height = rows == 0 ? static_cast<int>(mScale)
                                 : static_cast<int>(static_cast<float>(base + rows * (mData.itemHeight + 1)) * mScale);
    setSize(getWidth(), height);
}

int32_t SimpleFilledComponent::LayoutFlow()
{
    int x = 0;
    int row = 1;
    int inRow = 0;
    const float gap = Gap();
    const float rowStep = static_cast<float>(mData.itemHeight) * mScale + gap;
    const float listZoom = GetZoomFactor();
    const int corner = static_cast<int>(listZoom * static_cast<float>(mData.itemCornerSize));
    const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
    const std::string additional = GetAdditionalElementText();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        EditableButton& item = *mItems[i];
        const std::string text = item.GetText();
        item.setSize(item.getWidth(), h);
        if (text.empty() || i >= mCount)
        {
            item.setVisible(false);
            continue;
        }
        if (mData.notMatching != PresetBrowserNames::ListAttributes::kNotMatchingHide && !item.isVisible())
            item.setVisible(true);
        int width = static_cast<int>(std::ceil(item.mFont.getStringWidthFloat(juce::String::fromUTF8(text.c_str()))))
                    + 10;
        if (mRoundedCorners != 0 && mCornerSize > 0.0f)
            width += corner;
        if (item.IsIconShown() && !item.GetIconText().empty())
            width += static_cast<int>(std::ceil(
                         juce::Font(mData.icon.fontName, h * 0.5f, juce::Font::plain)
                             .getStringWidthFloat(juce::String::fromUTF8(item.GetIconText().c_str()))))
                     + 18;
        if (text == additional)
            width = std::max(width, item.getWidth());
        if (!item.isVisible())
            continue;
        int w = std::max(width, 2 * item.getHeight());
        if (mData.cross)
        {
            const bool last = mData.lastElement && i + 1 == mCount;
            if (!last)
            {
                w += static_cast<int>(30.0f * mScale);
                item.mTextX = std::max(1.0f, -24.0f * mScale / std::max(item.GetZoomFactor(), 0.0001f))
                              / std::max(1.0f, static_cast<float>(w));
            }
        }
        if (static_cast<float>(x + w) + gap > static_cast<float>(getWidth()) && !mData.adaptToChildrenWidth && inRow > 0)
        {
            ++row;
            x = 0;
            inRow = 0;
        }
        item.setBounds(x, static_cast<int>(static_cast<float>(row - 1) * rowStep), w, h);
        const float itemZoom = std::max(item.GetZoomFactor(), 0.0001f);
        StoreFilledItemCorner(item, static_cast<float>(mData.itemCornerSize) * listZoom / itemZoom,
                      static_cast<float>(mData.itemBorderThickness) * listZoom / itemZoom);
        PlaceItemExtras(i);
        ++inRow;
        x += w + static_cast<int>(gap);
    }
    if (row == 1 && inRow == 0)
        return 0;
    return mData.adaptToChildrenWidth ? x : row;
}

// ----- Paging -----

void SimpleFilledComponent::EmitPagingState()
{
    const int32_t columns = std::max(mData.elemByRow, 1);
    if (mDisablePrevious)
        (*mDisablePrevious)(mFirstShownIndex <= 0 ? 1 : 0);
    const auto lastFirst = std::max(static_cast<int32_t>(mCount) - columns, 0);
    if (mDisableNext)
        (*mDisableNext)(mFirstShownIndex >= lastFirst ? 1 : 0);
}

void SimpleFilledComponent::ScrollPrevious()
{
    // Pages move by one row less than a page, at least one item; only grids page.
    if (mFirstShownIndex != -1 && !mShowAll && mData.elemByRow >= 1)
    {
        const int32_t step = std::max(mData.elemByRow - 1, 1);
        mFirstShownIndex = std::max(mFirstShownIndex - step, 0);
        EmitPagingState();
    }
    LayoutItems();
}

void SimpleFilledComponent::ScrollNext()
{
    if (mFirstShownIndex != -1 && !mShowAll && mData.elemByRow >= 1)
    {
        const int32_t step = std::max(mData.elemByRow - 1, 1);
        const int32_t lastFirst = std::max(static_cast<int32_t>(mCount) - mData.elemByRow, 0);
        mFirstShownIndex = std::min(mFirstShownIndex + step, lastFirst);
        EmitPagingState();
    }
    LayoutItems();
}

void SimpleFilledComponent::ShowAll(int value)
{
    if (mData.maxRows == 0 || (value == 1) == mShowAll)
        return;
    mShowAll = value == 1;
    LayoutItems();
}

// ----- Highlight and keyboard -----

void SimpleFilledComponent::HighlightItem(std::size_t index)
{
    if (index >= mItems.size())
        return;
    ItemAt(index);
    const juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    const auto synthetic = [&source](juce::Component& c) {
        return juce::MouseEvent(source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), {},
                                juce::Time::getCurrentTime(), 0, false);
    };
    EditableButton& item = *mItems[index];
    item.mForcedHover = true;
    item.mouseEnter(synthetic(item));
    item.repaint();
    if (mHasHighlight && static_cast<std::size_t>(mHighlightedIndex) != index
        && static_cast<std::size_t>(mHighlightedIndex) < mItems.size() && mItems[static_cast<std::size_t>(mHighlightedIndex)])
    {
        EditableButton& previous = *mItems[static_cast<std::size_t>(mHighlightedIndex)];
        previous.mForcedHover = false;
        previous.mouseExit(synthetic(previous));
        previous.repaint();
    }
    mHighlightedIndex = static_cast<int32_t>(index);
    mHasHighlight = true;
    ScrollToItem(index);
}

void SimpleFilledComponent::ScrollToItem(std::size_t index)
{
    ZoomableComponent* container = mScrollContainer.getComponent();
    if (container == nullptr || index >= mItems.size())
        return;
    ItemAt(index);
    const juce::Point<int> point = container->getLocalPoint(this, juce::Point<int>(0, mItems[index]->getY()));
    container->AutoScroll(point.x, point.y, mItems[index]->getHeight(), 10000);
}

void SimpleFilledComponent::FocusFirstOrLastItem(bool first)
{
    const std::size_t limit = std::min(mCount, mItems.size());
    for (std::size_t k = 0; k < limit; ++k)
    {
        const std::size_t i = first ? k : limit - 1 - k;
        if (!IsItemShown(i))
            continue;
        mFocusedIndex = i;
        EditableButton& item = ItemAt(i);
        item.setWantsKeyboardFocus(true);
        item.grabKeyboardFocus();
        return;
    }
}

void SimpleFilledComponent::FocusList()
{
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
}

void SimpleFilledComponent::MoveFocus(bool forward)
{
    const std::size_t limit = std::min(mCount, mItems.size());
    if (limit == 0)
        return;
    const std::size_t saved = mFocusedIndex;
    std::size_t index = saved;
    // The next visible, enabled item in that direction; none: the focus stays.
    while (true)
    {
        if (forward ? index + 1 >= limit : index == 0)
        {
            index = saved;
            break;
        }
        index = forward ? index + 1 : index - 1;
        if (IsItemShown(index) && IsItemEnabled(index))
            break;
    }
    mFocusedIndex = index;
    EditableButton& item = ItemAt(index);
    item.setWantsKeyboardFocus(true);
    item.grabKeyboardFocus();
}

void SimpleFilledComponent::OnItemFocusGained(SmartComponent* component)
{
    const int32_t index = IndexOfItem(component);
    if (index < 0)
        return;
    mFocusedIndex = static_cast<std::size_t>(index);
    // Tab through a window: the focused row shows, and its neighbours get components (and their
    // places in the layer) before the next Tab asks the layer for them. A press of the mouse
    // scrolls nothing: the row would leave the pointer before its release.
    if (mItemWindowInUse && !mArrowKeyNavigation && !mLayingOut && !mPlacingWindow)
    {
        if (!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            ScrollItemIntoView(mFocusedIndex);
        PlaceItemWindow(false);
    }
}

void SimpleFilledComponent::OnItemFocusLost(SmartComponent* component)
{
    if (mArrowKeyNavigation && component != nullptr && component != this)
        component->setWantsKeyboardFocus(false);
}

bool SimpleFilledComponent::keyPressed(const juce::KeyPress& key)
{
    if (!mArrowKeyNavigation)
        return SmartComponent::keyPressed(key);
    const juce::ModifierKeys mods = key.getModifiers();
    const bool plain = !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey)
    {
        if (hasKeyboardFocus(false))
            return SmartComponent::keyPressed(key);
        FocusList();
        mFocusedIndex = 0;
        return mTabConsumed;
    }
    const bool backward = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
    const bool forward = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
    if ((backward || forward) && plain)
    {
        if (hasKeyboardFocus(false))
            FocusFirstOrLastItem(forward);
        else
            MoveFocus(forward);
        return true;
    }
    if ((code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey) && plain)
    {
        const std::size_t limit = std::min(mCount, mItems.size());
        mFocusedIndex = code == juce::KeyPress::homeKey || limit == 0 ? 0 : limit - 1;
        if (mFocusedIndex < mItems.size())
        {
            EditableButton& item = ItemAt(mFocusedIndex);
            item.setWantsKeyboardFocus(true);
            item.grabKeyboardFocus();
        }
        return true;
    }
    return SmartComponent::keyPressed(key);
}

// ----- Item window -----

void SimpleFilledComponent::WatchParents(bool watch)
{
    for (auto& parent : mWatchedParents)
        if (parent != nullptr)
            parent->removeComponentListener(this);
    mWatchedParents.clear();
    if (!watch)
        return;
    // A move or a new size of any component above the list may change what of it they leave
    // uncut.
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        parent->addComponentListener(this);
        mWatchedParents.emplace_back(parent);
    }
}

std::optional<juce::Rectangle<int>> SimpleFilledComponent::WindowArea() const
{
    // A page shows its rows wherever the list lies: they are the window.
    if (IsPagedWindow())
    {
        const float rowStep = std::max(static_cast<float>(mData.itemHeight) * mScale + Gap(), 1.0f);
        return juce::Rectangle<int>(0, 0, std::max(getWidth(), 1),
                                    static_cast<int>(std::ceil(static_cast<float>(mData.maxRows) * rowStep)));
    }
    if (juce::Viewport* viewport = WindowViewport())
        return getLocalArea(viewport->getViewedComponent(), viewport->getViewArea());
    if (!IsWindowKind() || getParentComponent() == nullptr || findParentComponentOfClass<juce::Viewport>() != nullptr)
        return std::nullopt;
    // In no viewport: the part of the list that its parents leave uncut (a list taller than its
    // container shows its top rows only).
    juce::Rectangle<int> area = getLocalBounds();
    for (const juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        area = area.getIntersection(getLocalArea(parent, parent->getLocalBounds()));
    return area;
}

bool SimpleFilledComponent::IsRecyclingKind() const
{
    return !(!mRecyclesItems || (mData.elemByRow < 1 && !IsFlowWindowable()) || mData.adaptToChildrenWidth
             || mData.titleOutOfElement || mData.elementResize || mData.separator);
}

bool SimpleFilledComponent::IsPagingGrid() const
{
    return mData.maxRows >= 1 && mData.elemByRow >= 1 && mFirstShownIndex != -1;
}

bool SimpleFilledComponent::IsPagedWindow() const { return IsRecyclingKind() && IsPagingGrid() && !mShowAll; }

bool SimpleFilledComponent::IsWindowKind() const
{
    return IsRecyclingKind() && (mData.maxRows == 0 || IsPagingGrid());
}

juce::Viewport* SimpleFilledComponent::WindowViewport() const
{
    if (!IsWindowKind())
        return nullptr;
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return nullptr;
    juce::Component* viewed = viewport->getViewedComponent();
    if (viewed == nullptr || (viewed != this && !viewed->isParentOf(this)))
        return nullptr;
    return viewport;
}

std::size_t SimpleFilledComponent::GetItemComponentCount() const
{
    const auto bound = static_cast<std::size_t>(
        std::count_if(mItems.begin(), mItems.end(), [](const auto& item) { return item != nullptr; }));
    return bound + mSpareItems.size();
}

EditableButton& SimpleFilledComponent::BindItem(std::size_t index)
{
    if (mItems[index])
        return *mItems[index];
    std::unique_ptr<EditableButton> item;
    if (!mSpareItems.empty())
    {
        item = std::move(mSpareItems.back());
        mSpareItems.pop_back();
        item->SetName(ItemName(index));
        item->setName(juce::String(item->GetComponentName()));
    }
    else
    {
        std::optional<juce::Font> font;
        item = MakeItem(index, font);
    }
    EditableButton& bound = *item;
    mItems[index] = std::move(item);
    if (mItemWindowInUse)
        mBoundIndices.push_back(static_cast<uint32_t>(index));
    bound.SetOwner(this, index);
    const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
    if (bound.getHeight() != h)
        bound.setSize(bound.getWidth(), h);
    // The component may have shown another item: it takes this one's text, accessible texts
    // and state, then the refresh every item gets.
    const std::string name = mItemTexts[index];
    if (bound.GetFullText() != name)
        bound.SetText(name);
    bound.SetAccessibilityTexts(name + mItemAccessibilitySuffix, "", "", false);
    mItemTitled[index] = 1;
    const bool isAdditional = name == GetAdditionalElementText();
    bound.SetEditable(isAdditional);
    if (!isAdditional && bound.IsEditing())
        bound.EndEditing();
    if (bound.mJustification != mJustification)
        bound.mJustification = mJustification;
    bound.mForcedHover = mHasHighlight && mHighlightedIndex == static_cast<int32_t>(index);
    mItemStale[index] = bound.GetToggleState() != IsItemOn(index) ? 1 : 0;
    RefreshItem(index);
    return bound;
}

EditableButton& SimpleFilledComponent::ItemAt(std::size_t index)
{
    const bool made = mItems[index] == nullptr;
    EditableButton& item = BindItem(index);
    if (made && mItemWindowInUse)
        PlaceWindowItem(index);
    return item;
}

void SimpleFilledComponent::ReleaseItem(std::size_t index)
{
    std::unique_ptr<EditableButton> item = std::move(mItems[index]);
    if (!item)
        return;
    mHasUnboundItems = true;
    // No index: what it tells the list until it shows another item reaches no item.
    item->SetOwner(this, std::numeric_limits<uint32_t>::max());
    item->mForcedHover = false;
    item->setVisible(false);
    mSpareItems.push_back(std::move(item));
}

void SimpleFilledComponent::BindAllItems()
{
    if (!mHasUnboundItems)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (!mItems[i])
            BindItem(i);
    mHasUnboundItems = false;
    mBoundIndices.clear();
}

void SimpleFilledComponent::LayoutGridWindow(int columns, int cellWidth, float gap)
{
    mGridColumns = std::max(columns, 1);
    mGridCellWidth = cellWidth;
    mGridGap = gap;
    // An item with a component shows what its component shows (as the layout without the
    // window reads it); the others what their last refresh worked out.
    for (const uint32_t index : mBoundIndices)
        if (index < mItems.size() && mItems[index])
            mItemShown[index] = mItems[index]->isVisible() ? 1 : 0;
    const std::size_t inUse = std::min(mCount, mItems.size());
    if (IsPagingGrid())
    {
        LayoutPageWindow(inUse);
        return;
    }
    const uint8_t* shown = mItemShown.data();
    // memchr: a vectorised search through thousands of states (std::find goes byte by byte).
    mEveryItemShown = inUse == 0 || std::memchr(shown, 0, inUse) == nullptr;
    mShownCount = inUse;
    if (mEveryItemShown)
        std::vector<uint32_t>().swap(mShownOrder);
    else
    {
        mShownOrder.resize(inUse);
        uint32_t* out = mShownOrder.data();
        std::size_t count = 0;
        for (std::size_t i = 0; i < inUse; ++i)
        {
            out[count] = static_cast<uint32_t>(i);
            count += shown[i] != 0 ? 1 : 0;
        }
        mShownOrder.resize(count);
    }
    const auto c = static_cast<std::size_t>(mGridColumns);
    mRows = (ShownCount() + c - 1) / c;
}

void SimpleFilledComponent::LayoutPageWindow(std::size_t inUse)
{
    // As the paging grid of every component: the page's items follow each other from its first,
    // shown whatever their refresh told them, and every other item in use hides; showing all,
    // every item in use shows in its place.
    const auto columns = static_cast<std::size_t>(mGridColumns);
    const std::size_t start = mShowAll ? 0 : std::min(static_cast<std::size_t>(mFirstShownIndex), inUse);
    const std::size_t end =
        mShowAll ? inUse : std::min(inUse, static_cast<std::size_t>(mData.maxRows) * columns + start);
    std::fill(mItemShown.begin(), mItemShown.begin() + static_cast<std::ptrdiff_t>(inUse), uint8_t {0});
    std::fill(mItemShown.begin() + static_cast<std::ptrdiff_t>(start),
              mItemShown.begin() + static_cast<std::ptrdiff_t>(end), uint8_t {1});
    mShownCount = end;
    mEveryItemShown = start == 0;
    if (mEveryItemShown)
        std::vector<uint32_t>().swap(mShownOrder);
    else
    {
        mShownOrder.resize(end - start);
        for (std::size_t i = start; i < end; ++i)
            mShownOrder[i - start] = static_cast<uint32_t>(i);
    }
    for (const uint32_t index : mBoundIndices)
        if (index < inUse && mItems[index])
            ShowPagedItem(*mItems[index], mItemShown[index] != 0);
    mRows = (end - start + columns - 1) / columns;
}

void SimpleFilledComponent::ShowPagedItem(EditableButton& item, bool shown)
{
    item.setVisible(shown);
    for (auto* child : item.getChildren())
        if (dynamic_cast<TextBox*>(child) == nullptr)
            child->setVisible(shown);
}

void SimpleFilledComponent::PlaceWindowItem(std::size_t index)
{
    if (!mItems[index])
        return;
    const std::optional<std::size_t> position = PositionOf(index);
    const bool paging = !mFlowWindow && IsPagingGrid();
    if (!position)
    {
        // Not in the flow (an empty text) or off the page: hidden, as the layout without the
        // window hides it.
        if (mFlowWindow || paging)
            ShowPagedItem(*mItems[index], false);
        return;
    }
    EditableButton& item = *mItems[index];
    if (paging)
        ShowPagedItem(item, true);
    const std::size_t k = *position;
    if (mFlowWindow)
    {
        PlaceFlowWindowItem(item, index, k);
        return;
    }
    const int column = static_cast<int>(k % static_cast<std::size_t>(mGridColumns));
    const int row = static_cast<int>(k / static_cast<std::size_t>(mGridColumns));
    const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
    const float listZoom = GetZoomFactor();
    const int cw = mGridCellWidth;
    int w = cw;
    if (mData.dynamicWidth)
    {
        w = static_cast<int>(std::ceil(item.mFont.getStringWidthFloat(juce::String(item.GetFullText())))) + 10;
        if (mRoundedCorners != 0 && mCornerSize > 0.0f)
            w += static_cast<int>(mCornerSize * listZoom);
    }
    if (index + 1 == mCount && mLastItemWidth != 0 && IsItemOn(index))
        w = mLastItemWidth;
    w = std::min(w, cw);
    item.setBounds(static_cast<int>(static_cast<float>(column) * (static_cast<float>(cw) + mGridGap)),
                   static_cast<int>(static_cast<float>(row) * static_cast<float>(mData.itemHeight) * mScale
                                    + static_cast<float>(row) * mGridGap),
                   w, h);
    const float itemZoom = std::max(item.GetZoomFactor(), 0.0001f);
    StoreFilledItemCorner(item, mCornerSize * listZoom / itemZoom,
                          mBorder ? std::max(0.1f, mBorderThickness * listZoom) / itemZoom : 0.0f);
    PlaceItemExtras(index);
}

void SimpleFilledComponent::PlaceItemWindow(bool placeAll)
{
    if (!mItemWindowInUse || mPlacingWindow)
        return;
    const std::optional<juce::Rectangle<int>> area = WindowArea();
    if (!area)
        return;
    const juce::ScopedValueSetter<bool> placing(mPlacingWindow, true);
    const juce::Rectangle<int> view = *area;
    const float rowStep = std::max(static_cast<float>(mData.itemHeight) * mScale + (mFlowWindow ? Gap() : mGridGap), 1.0f);
    // A view's height each side (a few rows at least): a page's scroll finds its rows made.
    const float margin = std::max(static_cast<float>(view.getHeight()), 4.0f * rowStep);
    const float top = static_cast<float>(view.getY()) - margin;
    const float bottom = static_cast<float>(view.getBottom()) + margin;
    const auto c = static_cast<std::size_t>(mGridColumns);
    const std::size_t firstRow = top <= 0.0f ? 0 : static_cast<std::size_t>(top / rowStep);
    const std::size_t endRow =
        bottom <= 0.0f ? 0 : std::min(mRows, static_cast<std::size_t>(bottom / rowStep) + 1);
    std::size_t first = std::min(firstRow * c, ShownCount());
    std::size_t end = std::max(first, std::min(endRow * c, ShownCount()));
    if (mFlowWindow)
    {
        // The rows of a flow grow with the index: its positions of a row lie together.
        first = static_cast<std::size_t>(std::lower_bound(mFlowRows.begin(), mFlowRows.end(), firstRow)
                                         - mFlowRows.begin());
        end = std::max(first, static_cast<std::size_t>(std::lower_bound(mFlowRows.begin(), mFlowRows.end(), endRow)
                                                       - mFlowRows.begin()));
    }
    const auto inWindow = [&](uint32_t index) {
        if (index >= mItemShown.size() || mItemShown[index] == 0)
            return false;
        const std::optional<std::size_t> k = PositionOf(index);
        return k && first <= *k && *k < end;
    };
    // Tab walks the layer: beside the window, the items Tab may reach next keep components (see
    // NavigationItems).
    const bool tabbing = !mArrowKeyNavigation && GetNavigationLayer() != nullptr;
    std::optional<std::size_t> focusedIndex;
    if (tabbing)
        for (const uint32_t index : mBoundIndices)
            if (index < mItems.size() && mItems[index] && mItems[index]->hasKeyboardFocus(true))
            {
                focusedIndex = index;
                break;
            }
    const std::vector<uint32_t> reachable = tabbing ? NavigationItems(focusedIndex) : std::vector<uint32_t> {};
    const auto isReachable = [&reachable](uint32_t index) {
        return std::find(reachable.begin(), reachable.end(), index) != reachable.end();
    };
    std::vector<uint32_t> kept;
    kept.reserve(end - first + 1 + reachable.size());
    for (const uint32_t index : mBoundIndices)
    {
        if (index >= mItems.size() || !mItems[index])
            continue;
        // The item with the keyboard focus (or its editor) keeps its component wherever it is.
        const bool focused = mItems[index]->hasKeyboardFocus(true);
        if (inWindow(index) || focused || isReachable(index))
        {
            kept.push_back(index);
            if (placeAll)
                PlaceWindowItem(index);
        }
        else
            ReleaseItem(index);
    }
    mBoundIndices = std::move(kept);
    for (std::size_t k = first; k < end; ++k)
    {
        const uint32_t index = ShownAt(k);
        if (mItems[index])
            continue;
        BindItem(index);
        PlaceWindowItem(index);
    }
    for (const uint32_t index : reachable)
        if (!mItems[index])
        {
            BindItem(index);
            PlaceWindowItem(index);
        }
    KeepLayerWithBoundItems();
}

std::optional<std::size_t> SimpleFilledComponent::FocusablePosition(std::size_t from, bool forward) const
{
    // As MoveFocus steps: a shown item that is enabled.
    const std::size_t count = ShownCount();
    for (std::size_t k = from; k < count; k = forward ? k + 1 : k - 1)
    {
        if (IsItemEnabled(ShownAt(k)))
            return k;
        if (!forward && k == 0)
            break;
    }
    return std::nullopt;
}

std::vector<uint32_t> SimpleFilledComponent::NavigationItems(std::optional<std::size_t> focused) const
{
    // The layer answers Tab from the focused item with the next in its order: the next item Tab
    // may take, when it has a component and a place in the layer. So do the first and the last
    // items Tab may take, for Tab and Shift+Tab into the list from the widgets around it.
    std::vector<uint32_t> items;
    const std::size_t count = ShownCount();
    // A disabled list gives Tab none of its items (nor a walk through all of them at each scroll).
    if (count == 0 || !IsEnabledWithAncestors())
        return items;
    const auto add = [this, &items](std::optional<std::size_t> position) {
        if (position)
            items.push_back(ShownAt(*position));
    };
    add(FocusablePosition(0, true));
    add(FocusablePosition(count - 1, false));
    if (focused)
        if (const std::optional<std::size_t> k = PositionOf(*focused))
        {
            if (*k + 1 < count)
                add(FocusablePosition(*k + 1, true));
            if (*k > 0)
                add(FocusablePosition(*k - 1, false));
        }
    return items;
}

void SimpleFilledComponent::KeepLayerWithBoundItems()
{
    AccessibilityLayer* layer = GetNavigationLayer();
    if (mArrowKeyNavigation || layer == nullptr || !mItemWindowInUse)
        return;
    // Only the bound items are in the layer, in row order, right after the list: Tab from one
    // reaches the next row's (NavigationItems keeps it bound), never a component kept for reuse.
    std::vector<uint32_t> bound;
    bound.reserve(mBoundIndices.size());
    for (const uint32_t index : mBoundIndices)
        if (index < mItems.size() && mItems[index])
            bound.push_back(index);
    std::sort(bound.begin(), bound.end());
    bound.erase(std::unique(bound.begin(), bound.end()), bound.end());
    std::vector<SmartComponent*> run;
    run.reserve(bound.size());
    for (const uint32_t index : bound)
        run.push_back(mItems[index].get());
    std::vector<SmartComponent*> spare;
    spare.reserve(mSpareItems.size());
    for (auto& item : mSpareItems)
        spare.push_back(item.get());
    layer->PlaceRunAfter(this, run, spare);
    mLayerInsertOffset = 1 + static_cast<int32_t>(run.size());
}

void SimpleFilledComponent::PutEveryItemIntoLayer()
{
    AccessibilityLayer* layer = GetNavigationLayer();
    if (mArrowKeyNavigation || layer == nullptr)
        return;
    // Out of the window: every item has its component and its place, in item order.
    std::vector<SmartComponent*> run;
    run.reserve(mItems.size());
    for (auto& item : mItems)
        if (item)
            run.push_back(item.get());
    std::vector<SmartComponent*> spare;
    for (auto& item : mSpareItems)
        spare.push_back(item.get());
    layer->PlaceRunAfter(this, run, spare);
    mLayerInsertOffset = 1 + static_cast<int32_t>(run.size());
}

void SimpleFilledComponent::ScrollItemIntoView(std::size_t index)
{
    juce::Viewport* viewport = WindowViewport();
    if (viewport == nullptr || index >= mItems.size() || !mItems[index])
        return;
    juce::Component* viewed = viewport->getViewedComponent();
    const juce::Rectangle<int> item = viewed->getLocalArea(this, mItems[index]->getBounds());
    const juce::Rectangle<int> view = viewport->getViewArea();
    // The least scroll that shows the whole row: Tab off the row at an edge moves by one row.
    int y = view.getY();
    if (item.getY() < view.getY())
        y = item.getY();
    else if (item.getBottom() > view.getBottom())
        y = std::min(item.getY(), item.getBottom() - view.getHeight());
    if (y != view.getY())
        viewport->setViewPosition(view.getX(), y);
}

std::optional<std::size_t> SimpleFilledComponent::PositionOf(std::size_t index) const
{
    if (mEveryItemShown)
        return index < mShownCount ? std::optional<std::size_t>(index) : std::nullopt;
    const auto found = std::lower_bound(mShownOrder.begin(), mShownOrder.end(), static_cast<uint32_t>(index));
    if (found == mShownOrder.end() || *found != index)
        return std::nullopt;
    return static_cast<std::size_t>(found - mShownOrder.begin());
}

bool SimpleFilledComponent::IsFlowWindowable() const
{
    // An item's width is then its text's in the list's font and its corners: nothing of its
    // component (a shortened text, an icon, a cross, the edited last element) enters it.
    return mData.charactersBeforeEllipsis <= 0 && mData.icon.text.empty() && !mData.cross && !mData.lastElement
           && !mData.enableIcon;
}

void SimpleFilledComponent::ForgetFlowWidth(std::size_t index)
{
    if (index < mFlowWidths.size())
        mFlowWidths[index] = -1;
}

std::size_t SimpleFilledComponent::LayoutFlowWindow()
{
    mFlowWindow = true;
    const juce::Font font = ItemFont();
    if (font.getHeight() != mFlowWidthsFontHeight || font.getTypefaceName() != mFlowWidthsTypeface)
    {
        // Another font (the zoom moved): every width is measured again.
        mFlowWidths.assign(mItemTexts.size(), -1);
        mFlowWidthsFontHeight = font.getHeight();
        mFlowWidthsTypeface = font.getTypefaceName();
    }
    mFlowWidths.resize(mItemTexts.size(), -1);
    const float gap = Gap();
    const float listZoom = GetZoomFactor();
    const int corner = static_cast<int>(listZoom * static_cast<float>(mData.itemCornerSize));
    const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
    const bool hideNotMatching = mData.notMatching == PresetBrowserNames::ListAttributes::kNotMatchingHide;
    const bool rounded = mRoundedCorners != 0 && mCornerSize > 0.0f;
    const std::size_t inUse = std::min(mCount, mItems.size());
    // Outside the hide mode the places follow from the texts, the count and the sizes only: the
    // same inputs again (a refill with the same names) keep the places worked out last time.
    std::optional<FlowLayoutInputs> inputs;
    if (!hideNotMatching)
        inputs = FlowLayoutInputs {mItemTexts.Generation(), mItems.size(), inUse, getWidth(), corner, h, gap,
                                   rounded, font.getHeight(), font.getTypefaceName()};
    if (inputs && mFlowLaidOutFrom == inputs && mFlowShown.size() == mItems.size())
    {
        std::copy(mFlowShown.begin(), mFlowShown.end(), mItemShown.begin());
        mEveryItemShown = false;
        return mFlowRowCount;
    }
    mFlowLaidOutFrom.reset();
    // An item with a component shows what its component shows (as the flow without the window
    // reads it); the others what their last refresh worked out.
    for (const uint32_t index : mBoundIndices)
        if (index < mItems.size() && mItems[index])
            mItemShown[index] = mItems[index]->isVisible() ? 1 : 0;
    mEveryItemShown = false;
    mShownOrder.clear();
    mFlowRows.clear();
    mFlowX.clear();
    mFlowW.clear();
    int x = 0;
    uint32_t row = 0;
    int inRow = 0;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const std::string& text = mItemTexts[i];
        // As the flow without the window: an empty or unused item hides; outside the hide mode
        // every other one shows.
        const bool shown = !text.empty() && i < inUse && (!hideNotMatching || mItemShown[i] != 0);
        mItemShown[i] = shown ? 1 : 0;
        if (!shown)
            continue;
        int32_t& measured = mFlowWidths[i];
        if (measured < 0)
            measured = static_cast<int32_t>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(text.c_str()))))
                       + 10;
        int w = measured + (rounded ? corner : 0);
        w = std::max(w, 2 * h);
        if (static_cast<float>(x + w) + gap > static_cast<float>(getWidth()) && inRow > 0)
        {
            ++row;
            x = 0;
            inRow = 0;
        }
        mShownOrder.push_back(static_cast<uint32_t>(i));
        mFlowRows.push_back(row);
        mFlowX.push_back(x);
        mFlowW.push_back(w);
        ++inRow;
        x += w + static_cast<int>(gap);
    }
    const std::size_t rows = mShownOrder.empty() ? 0 : static_cast<std::size_t>(row) + 1;
    if (inputs)
    {
        mFlowShown.assign(mItemShown.begin(), mItemShown.begin() + static_cast<std::ptrdiff_t>(mItems.size()));
        mFlowRowCount = rows;
        mFlowLaidOutFrom = std::move(inputs);
    }
    return rows;
}

void SimpleFilledComponent::PlaceFlowWindowItem(EditableButton& item, std::size_t index, std::size_t position)
{
    const float rowStep = static_cast<float>(mData.itemHeight) * mScale + Gap();
    const int h = static_cast<int>(static_cast<float>(mData.itemHeight) * mScale);
    // The flow shows every item in use outside the hide mode, whatever its refresh told it.
    if (!item.isVisible())
        item.setVisible(true);
    mItemShown[index] = 1;
    item.setBounds(mFlowX[position], static_cast<int>(static_cast<float>(mFlowRows[position]) * rowStep),
                   mFlowW[position], h);
    const float listZoom = GetZoomFactor();
    const float itemZoom = std::max(item.GetZoomFactor(), 0.0001f);
    StoreFilledItemCorner(item, static_cast<float>(mData.itemCornerSize) * listZoom / itemZoom,
                          static_cast<float>(mData.itemBorderThickness) * listZoom / itemZoom);
    PlaceItemExtras(index);
}

void SimpleFilledComponent::WatchViewport()
{
    juce::Viewport* viewport = findParentComponentOfClass<juce::Viewport>();
    juce::Component* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (mWatchedViewport.getComponent() != viewport)
    {
        if (mWatchedViewport != nullptr)
            mWatchedViewport->removeComponentListener(this);
        mWatchedViewport = viewport;
        if (viewport != nullptr)
            viewport->addComponentListener(this);
    }
    if (mWatchedViewed.getComponent() != viewed)
    {
        if (mWatchedViewed != nullptr)
            mWatchedViewed->removeComponentListener(this);
        mWatchedViewed = viewed;
        if (viewed != nullptr)
            viewed->addComponentListener(this);
    }
    // In no viewport, the parents' moves and sizes decide what of the list shows.
    WatchParents(viewport == nullptr && mRecyclesItems);
}

void SimpleFilledComponent::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    WatchViewport();
}

void SimpleFilledComponent::componentMovedOrResized(juce::Component&, bool, bool)
{
    // The viewport scrolled (its viewed component moved) or took another size.
    if (!mLayingOut)
        PlaceItemWindow(false);
}

} // namespace Korvane::JuceKorvaneLib
