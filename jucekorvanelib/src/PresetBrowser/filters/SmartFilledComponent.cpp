#include "PresetBrowser/filters/SmartFilledComponent.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/SmartFilledBank.h"
#include "PresetBrowser/filters/SmartFilledTypes.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "images/SafeImageLoader.h"
#include "Utils/XMLUtils.h"

#include <xml/XMLUtils.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace ListNames = PresetBrowserNames::ListAttributes;

namespace
{
template <typename List>
std::unique_ptr<List> CreateBoundList(const SimpleFilledComponent::Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("filled list " + name + ": no layout node");
    SimpleFilledComponent::SFilledComponentData data;
    SimpleFilledComponent::ParseData(data, *node, shared);
    return std::make_unique<List>(name, data);
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

/// Keeps the item's height and takes the width of the image at that height.
void FitItemToImage(SmartComponent& item, const std::string& path)
{
    const juce::Image image = LoadCachedImageFileSafely(path);
    if (!image.isValid() || image.getHeight() <= 0)
        return;
    const int width = image.getWidth() * item.getHeight() / image.getHeight();
    item.setBounds(item.getX(), item.getY(), width, item.getHeight());
}
} // namespace

// ----- Bound list -----

SmartFilledComponent::SmartFilledComponent(const std::string& name, const SFilledComponentData& data)
    : SimpleFilledComponent(name, data)
{
}

std::unique_ptr<SmartFilledComponent> SmartFilledComponent::Create(const Node* node, const std::string& name,
                                                                   SShared& shared)
{
    return CreateBoundList<SmartFilledComponent>(node, name, shared);
}

void SmartFilledComponent::Register()
{
    ComponentFactory::AddComponent(ListNames::kSmartfilledcomponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kEditablesmartfilledcomponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return EditableSmartFilledComponent::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kSmartfilledicon,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return SmartFilledIcon::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kSmartfilledwithimage,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return SmartFilledWithImage::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kActivefilterscomponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ActiveFiltersComponent::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kSmartfilledtypes,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return SmartFilledTypes::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kSmartfilledbankimage,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return SmartFilledBankImage::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(ListNames::kSmartfilledbanklist,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return SmartFilledBankList::Create(&c.node, c.title, c.shared);
                                   });
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetSelectedNames();
    return {mController->mSelectedItems.begin(), mController->mSelectedItems.end()};
}

std::shared_ptr<const std::string> SmartFilledComponent::SelectedNamesText() const
{
    return mController == nullptr ? SimpleFilledComponent::SelectedNamesText()
                                  : std::make_shared<const std::string>(JoinNames(GetSelectedNames()));
}

std::vector<std::string> SmartFilledComponent::GetNames() const
{
    return mController != nullptr ? mController->mItems.Get() : SimpleFilledComponent::GetNames();
}

bool SmartFilledComponent::IsNameAvailable(const std::string& name) const
{
    return mController == nullptr || mController->mAvailableItems.count(name) != 0;
}

bool SmartFilledComponent::IsNameSelected(const std::string& name) const
{
    if (mController == nullptr)
        return SimpleFilledComponent::IsNameSelected(name);
    return mController->mSelectedItems.count(name) != 0;
}

void SmartFilledComponent::AddName(const std::string& name)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::AddName(name);
        return;
    }
    SmartFilledController& controller = *mController;
    controller.mAvailableItems.insert(name);
    controller.mSelectedItems.insert(name);
    controller.mItems.push_back(name);
    controller.RebuildAvailableItems(controller.mItems);
    controller.UpdateViews();
}

void SmartFilledComponent::SetNameSelected(bool selected, const std::string& name, bool keepOthers, bool emit)
{
    if (name.empty() || name == GetAdditionalElementText())
        return;
    if (mController != nullptr)
        mController->SetItemSelected(name, keepOthers, true, true);
    SimpleFilledComponent::SetNameSelected(selected, name, false, emit);
}

void SmartFilledComponent::SetNamesSelected(const std::vector<std::string>& names, bool keepOthers, bool emit)
{
    // The given names replace the selection unless the others are kept.
    if (mController != nullptr && !keepOthers)
        mController->SetSelectedItems({}, false);
    for (const auto& name : names)
        SetNameSelected(true, name, keepOthers, emit);
}

void SmartFilledComponent::ClearSelection(bool refilter)
{
    if (mController != nullptr)
        mController->ClearSelection(refilter);
    else
        SimpleFilledComponent::ClearSelection(refilter);
}

juce::Colour SmartFilledComponent::GetItemBackgroundColour(std::size_t index, bool selected) const
{
    if (mController != nullptr && mController->mHighlightedIndex >= 0
        && static_cast<std::size_t>(mController->mHighlightedIndex) == index)
        return mData.itemHoverColour.getARGB() != kUnsetColour ? mData.itemHoverColour
                                                               : juce::Colour(0xFFFFFFFFu).withAlpha(juce::uint8(0x66));
    return SimpleFilledComponent::GetItemBackgroundColour(index, selected);
}

void SmartFilledComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // A preview list shows the item's information; it neither toggles nor moves the focus.
    if (mData.previewPanel)
    {
        if (mController != nullptr)
            ShowItemPreview(component);
        return;
    }
    SimpleFilledComponent::onSmartComponentClicked(component, event);
    if (mFocusResultListAfterClick && mController != nullptr)
        if (IBrowserPanelLink* panel = FindBrowserPanelLink(mController->mOwner))
            panel->FocusResultList();
}

SmartFilledComponent::ItemPreview SmartFilledComponent::ShowItemPreview(SmartComponent* item)
{
    ItemPreview preview;
    if (item == nullptr)
        return preview;
    preview.size = mData.elementResize ? 100.0f : 10.0f * mScale;
    const auto* button = dynamic_cast<EditableButton*>(item);
    const std::string text = button != nullptr ? button->GetFullText() : item->GetText();
    // The list's own texts: an item out of the window has no component to ask.
    for (std::size_t i = 0; i < mItemTexts.size(); ++i)
        if (mItemTexts[i] == text)
        {
            preview.index = static_cast<int32_t>(i);
            break;
        }
    const int32_t n = mData.elemByRow;
    const int32_t i = preview.index;
    const int32_t f = mFirstShownIndex;
    if (n == 0 || i < 0)
        return preview;
    if (f == -1)
    {
        preview.first = i % n == 0;
        preview.last = (i + 1) % n == 0;
    }
    else
    {
        preview.first = i == f;
        preview.last = i + 1 == f + n;
    }
    return preview;
}

void SmartFilledComponent::InitAfterAllGUILoaded()
{
    SimpleFilledComponent::InitAfterAllGUILoaded();
    if (!mData.defaultSelected.empty())
    {
        if (mController != nullptr)
            mController->SetSelectedItems({mData.defaultSelected}, true);
        if (mSelectedNamesSignal)
        {
            std::string joined;
            for (const auto& name : GetSelectedNames())
                joined += (joined.empty() ? "" : ",") + name;
            (*mSelectedNamesSignal)(joined);
        }
    }
    UpdateLayout();
    if (mIsEmpty)
        (*mIsEmpty)(mCount == 0 ? 1 : 0);
}

void SmartFilledComponent::FillWithNames(const std::vector<std::string>& names, bool trackNameStates,
                                         bool clearNameStates)
{
    SimpleFilledComponent::FillWithNames(names, trackNameStates, clearNameStates);
}

void SmartFilledComponent::FillWithSharedNames(const std::shared_ptr<const std::vector<std::string>>& names,
                                               bool trackNameStates, bool clearNameStates)
{
    FillWithNameSnapshot(names, trackNameStates, clearNameStates);
}

void SmartFilledComponent::HighlightItem(int32_t index, float)
{
    if (index >= 0)
        SimpleFilledComponent::HighlightItem(static_cast<std::size_t>(index));
}

void SmartFilledComponent::ScrollToItem(int32_t index)
{
    if (index >= 0)
        SimpleFilledComponent::ScrollToItem(static_cast<std::size_t>(index));
}

void SmartFilledComponent::RefreshItem(int32_t index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mItems.size())
        SimpleFilledComponent::RefreshItem(static_cast<std::size_t>(index));
}

std::string SmartFilledComponent::GetItemImagePath(const std::string& name, bool hover, bool withDefault)
{
    return SimpleFilledComponent::GetItemImagePath(name, hover, withDefault);
}

void SmartFilledComponent::SetExpandedState(bool open, bool visible, bool)
{
    mShowSelectedOnly = !open;
    setVisible(visible);
    RefreshItemsInUse();
    LayoutItems();
}

// ----- Editable bound list -----

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& name, const SFilledComponentData& data)
    : SmartFilledComponent(name, data)
{
    mSelectOnClick = false;
    // Its last item is edited in place and widened: a component for each.
    mRecyclesItems = false;
}

std::unique_ptr<EditableSmartFilledComponent> EditableSmartFilledComponent::Create(const Node* node,
                                                                                   const std::string& name,
                                                                                   SShared& shared)
{
    auto list = CreateBoundList<EditableSmartFilledComponent>(node, name, shared);
    if (const auto* width = node->first_attribute(std::string(ListNames::kEditWidth).c_str()))
        list->mEditWidth = static_cast<int32_t>(std::strtol(XMLUtils::AttributeText(width).c_str(), nullptr, 10));
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    list->mEditTextColour = AColour::GetOptionalColourAttribute(std::string(ListNames::kEditTextColor), node, style,
                                                                shared)
                                .value_or(juce::Colour(0xFFFFFFFFu));
    return list;
}

void EditableSmartFilledComponent::onSmartComponentToggled(SmartComponent* component)
{
    SmartFilledComponent::onSmartComponentToggled(component);
    auto* item = dynamic_cast<EditableButton*>(component);
    if (mRefreshingItem || item == nullptr || mCount == 0 || mCount > mItems.size() || item != mItems[mCount - 1].get())
        return;
    if (item->GetToggleState())
    {
        // The editor opened: the item widens for the typed name.
        item->SetWidth(mEditWidth);
        item->SetTextColour(mEditTextColour);
        LayoutItems();
        return;
    }
    const std::string text = item->GetFullText();
    if (text == GetAdditionalElementText())
        item->SetWidth(item->getHeight());
    else if (text.empty())
    {
        item->SetText(GetAdditionalElementText());
        item->SetWidth(item->getHeight());
    }
    else
    {
        AddName(text);
        if (mTrackNameStates)
            mNameStates.emplace_back(text, true);
    }
    LayoutItems();
}

// ----- Image file list -----

SmartFilledIcon::SmartFilledIcon(const std::string& name, const SFilledComponentData& data)
    : SmartFilledComponent(name, data)
{
    // Each item is fitted to its image by index: a component for each.
    mRecyclesItems = false;
}

std::unique_ptr<SmartFilledIcon> SmartFilledIcon::Create(const Node* node, const std::string& name, SShared& shared)
{
    return CreateBoundList<SmartFilledIcon>(node, name, shared);
}

void SmartFilledIcon::DecorateItem(EditableButton& item, const std::string& name, bool, bool)
{
    if (item.GetImagePathOf("bg-image") == name)
        return;
    if (!FileExists(name))
    {
        item.RemoveImage("bg-image");
        return;
    }
    item.SetImage("bg-image", name, false);
    FitItemToImage(item, name);
}

void SmartFilledIcon::PlaceItemExtras(std::size_t index)
{
    SmartFilledComponent::PlaceItemExtras(index);
    if (index >= mItems.size())
        return;
    const std::string path = mItems[index]->GetImagePathOf("bg-image");
    if (FileExists(path))
        FitItemToImage(*mItems[index], path);
}

// ----- List with images -----

SmartFilledWithImage::SmartFilledWithImage(const std::string& name, const SFilledComponentData& data)
    : SmartFilledComponent(name, data)
{
    // Its image children are placed by index: a component for each item.
    mRecyclesItems = false;
}

SmartFilledWithImage::~SmartFilledWithImage()
{
    // The image children go before the items and would each take themselves off the middle of
    // the child array: every child leaves from the back first (see ~SimpleFilledComponent).
    removeAllChildren();
}

std::unique_ptr<SmartFilledWithImage> SmartFilledWithImage::Create(const Node* node, const std::string& name,
                                                                   SShared& shared)
{
    auto list = CreateBoundList<SmartFilledWithImage>(node, name, shared);
    ReadImageAttributes(*list, *node, shared);
    return list;
}

void SmartFilledWithImage::ReadImageAttributes(SmartFilledWithImage& list, const Node& node, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    list.mImageHorizontalPadding =
        XMLUtils::ReadIntAttribute(ListNames::kImageHorizontalPadding, &node, style, 15, numbers, INT_MAX);
    list.mImageTopPadding = XMLUtils::ReadIntAttribute(ListNames::kImageTopPadding, &node, style, 15, numbers, INT_MAX);
    list.mImageCorner = XMLUtils::ReadIntAttribute(ListNames::kImageCorner, &node, style, 0, numbers, INT_MAX);
}

std::string SmartFilledWithImage::ImageChildName(const std::string& text) const
{
    return SmartComponent::GetComponentName() + " image " + text;
}

SmartComponent* SmartFilledWithImage::GetImageChild(std::size_t index) const
{
    if (index >= mItems.size())
        return nullptr;
    const std::string name = ImageChildName(mItems[index]->GetFullText());
    for (const auto& image : mImageChildren)
        if (image && image->SmartComponent::GetComponentName() == name)
            return image.get();
    return nullptr;
}

void SmartFilledWithImage::PlaceImageChild(EditableButton& item, SmartComponent& image) const
{
    const int padX = static_cast<int>(static_cast<float>(mImageHorizontalPadding) * mScale);
    const int padY = static_cast<int>(static_cast<float>(mImageTopPadding) * mScale);
    const int side = std::max(0, item.getWidth() - 2 * padX);
    image.setBounds(item.getX() + padX, item.getY() + padY, side, side);
}

void SmartFilledWithImage::DecorateItem(EditableButton& item, const std::string& text, bool, bool matching)
{
    item.SetFont(item.mFont.withHeight(std::max(0.1f, std::floor(static_cast<float>(item.getHeight()) * 0.375f))));
    std::string path;
    if (mController != nullptr)
        path = mController->GetItemImagePath(text);
    if (path.empty())
        return;
    const std::string childName = ImageChildName(text);
    const auto index = static_cast<std::size_t>(
        std::find_if(mItems.begin(), mItems.end(), [&item](const auto& owned) { return owned.get() == &item; })
        - mItems.begin());
    SmartComponent* image = GetImageChild(index);
    if (image == nullptr)
    {
        auto created = std::make_unique<SmartComponent>(childName);
        created->setInterceptsMouseClicks(false, false);
        created->setEnabled(item.IsEnabledWithAncestors());
        if (mImageCorner > 0)
        {
            created->mBgImageCorners = true;
            created->mCornerSize = static_cast<float>(mImageCorner) * mScale;
        }
        PlaceImageChild(item, *created);
        addAndMakeVisible(created.get());
        image = created.get();
        mImageChildren.push_back(std::move(created));
    }
    image->SetImagePath("bg-image", path);
    image->setVisible(matching && item.isVisible());
}

void SmartFilledWithImage::PlaceItemExtras(std::size_t index)
{
    SmartFilledComponent::PlaceItemExtras(index);
    if (SmartComponent* image = GetImageChild(index))
        PlaceImageChild(*mItems[index], *image);
}

// ----- Active filters -----

ActiveFiltersComponent::ActiveFiltersComponent(const std::string& name, const SFilledComponentData& data)
    : SimpleFilledComponent(name, data)
{
    mRecyclesItems = false;
    SetItemAccessibilitySuffix(": Active filter, press Enter to remove it or arrow keys to navigate through other "
                               "active filters.");
}

std::unique_ptr<ActiveFiltersComponent> ActiveFiltersComponent::Create(const Node* node, const std::string& name,
                                                                       SShared& shared)
{
    return CreateBoundList<ActiveFiltersComponent>(node, name, shared);
}

bool ActiveFiltersComponent::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("ActiveFiltersComponent::keyPressed", DatabaseCaller::kUser, true, [&] {
        IBrowserPanelLink* panel = FindBrowserPanelLink(mBrowser);
        const juce::ModifierKeys mods = key.getModifiers();
        const bool plain = !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::tabKey)
        {
            if (panel != nullptr)
            {
                panel->EndFilterBrowsing();
                panel->FocusSearchBar(false);
            }
            return true;
        }
        const bool leftEdge = code == juce::KeyPress::leftKey && plain && mFocusedIndex == 0;
        const bool rightEdge = code == juce::KeyPress::rightKey && plain && mCount > 0 && mFocusedIndex + 1 == mCount;
        if (leftEdge || rightEdge)
        {
            if (panel != nullptr)
            {
                panel->EndFilterBrowsing();
                panel->FocusSearchBar(true);
            }
            return true;
        }
        SimpleFilledComponent::keyPressed(key);
        return true;
    });
}

void ActiveFiltersComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const std::size_t count = std::min(mCount, mItems.size());
    const bool onLast = count > 0 && component != nullptr
                        && (component == mItems[count - 1].get() || component->getParentComponent() == mItems[count - 1].get());
    if (mData.lastElement && onLast)
    {
        if (mLastAdditionalElementClicked)
            (*mLastAdditionalElementClicked)();
        return;
    }
    // A click on a chip's title comes from the title, a child of the chip.
    auto* chip = dynamic_cast<EditableButton*>(component);
    if (chip == nullptr && component != nullptr)
        chip = dynamic_cast<EditableButton*>(component->getParentComponent());
    if (chip == nullptr || count == 0 || !mRemoveFilter)
        return;
    // Chips may share a text: the clicked one is also found by its place.
    for (std::size_t i = 0; i < count; ++i)
        if (mItems[i]->GetFullText() == chip->GetFullText() && mItems[i]->getPosition() == chip->getPosition())
        {
            mRemoveFilter(i);
            return;
        }
}

void ActiveFiltersComponent::OnItemFocusGained(SmartComponent* component)
{
    if (auto* chip = dynamic_cast<EditableButton*>(component); chip != nullptr && mRemoveFilter)
    {
        chip->mForcedHover = true;
        chip->repaint();
    }
}

void ActiveFiltersComponent::OnItemFocusLost(SmartComponent* component)
{
    if (auto* chip = dynamic_cast<EditableButton*>(component); chip != nullptr && mRemoveFilter)
    {
        chip->mForcedHover = false;
        chip->repaint();
    }
}

EditableButton* ActiveFiltersComponent::LoneClearAllChip() const
{
    const std::size_t count = std::min(mCount, mItems.size());
    return mData.lastElement && count == 1 ? mItems[0].get() : nullptr;
}

void ActiveFiltersComponent::LayoutItems()
{
    SimpleFilledComponent::LayoutItems();
    if (EditableButton* chip = LoneClearAllChip())
        chip->setVisible(false);
}

void ActiveFiltersComponent::DecorateItem(EditableButton& item, const std::string&, bool, bool)
{
    item.SetToggleState(false);
    const std::size_t count = std::min(mCount, mItems.size());
    // The untoggled state has no colour of its own: a chip keeps the item background, without
    // which it would neither show as a chip nor take clicks (a clear pixel is no hit).
    const auto index = static_cast<std::size_t>(
        std::find_if(mItems.begin(), mItems.end(), [&item](const auto& owned) { return owned.get() == &item; })
        - mItems.begin());
    // Every chip counts as selected: the active item colour when the layout gives one.
    const juce::Colour chip = GetItemBackgroundColour(index, true);
    item.mBackgroundColour = chip.getARGB() != kUnsetColour ? chip : mData.itemBackgroundColour;
    const bool clearAll = mData.lastElement && count > 0 && &item == mItems[count - 1].get();
    if (clearAll)
    {
        item.SetStateTextColours(mTextColour, mTextColour);
        if (&item == LoneClearAllChip())
            item.setVisible(false);
        return;
    }
    item.SetStateTextColours(mData.titleTextColour, mData.titleTextColour);
    if (mData.cross)
        item.AddDeleteButton(std::string(PresetBrowserNames::EditableButtonNames::kDeleteGlyph), 1.0f);
}

} // namespace Korvane::JuceKorvaneLib
