#pragma once
// The filled list: names shown as toggle items that flow in rows (tags, types, packs and the
// like), with their selection reported through named signals, paging and keyboard navigation.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/FilledItemTexts.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class EditableButton;
class IPresetManager;
class MessagePopupBase;
class TextInputPopup;
class ZoomableComponent;
namespace DeclarativeUI
{
class SShared;
}

/// The "simplefilledcomponent" element and the base of the preset browser's lists. It keeps one
/// editable toggle item per name (items are hidden, never deleted, when the list shrinks), lays
/// them out in a grid of "elem-by-row" columns or as a flow of items as wide as their texts,
/// pages through rows ("max-rows"), and reports clicks and selections through named signals.
///
/// Keyboard navigation: by default the list is one accessible element (button role) navigated
/// with the arrow keys, Home and End. With tab navigation (`SetArrowKeyNavigation(false)`) the
/// list hides itself from accessibility clients and each item with a component is inserted into
/// the list's navigation layer right after the list, in item order, so Tab walks the items. In an
/// item window (below) only the bound items are in the layer, and besides the window the first and
/// last items Tab may take and the focused item's neighbours keep components: Tab and Shift+Tab
/// from the focused item reach the next row's component, and an item that takes the focus
/// scrolls the viewport by the least that shows it. Message thread only.
///
/// Item window: a grid list shown in a viewport (`juce::Viewport`, the scroll container's own
/// included) holds components only for the rows in the view and a view's height above and below
/// it, as JUCE's `ListBox` does: the names, toggle states and visibility of all items are kept by
/// the list (by index; the names as the caller's shared snapshot when it hands one, see
/// FillWithNameSnapshot), and a component leaving the window is hidden and kept to show an item
/// that enters it. A flow keeps a window too when its items are as wide as their texts (no
/// shortened text, icon, cross or last element): their places are worked out from the texts
/// measured in the list's font. A paging grid ("max-rows") keeps its page as its window, in a
/// viewport or not, and showing all its items the rows in view as any grid. A list in an adapting
/// row, with titles, element bounds or separators, without a parent (but a
/// paging one), or of a kind that reads its items by index (the preset browser's variants,
/// `mRecyclesItems`) holds a component for every item. A list of a kind that
/// keeps a window but shown in no viewport keeps the rows its parents leave uncut (and a view's
/// height below them): a list taller than its container shows its top rows only.
class SimpleFilledComponent : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener,
                              private EditableButton::Owner,
                              private juce::ComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The options of a list read from its layout node (colours unset = kUnsetColour).
    struct SFilledComponentData
    {
        int32_t elemByRow = 0;
        int32_t maxRows = 0;
        int32_t padding = 0;
        bool bottomPadding = false;
        int32_t itemCornerSize = 0;
        int32_t itemBorderThickness = 0;
        juce::Colour itemActiveColour {kUnsetColour};
        juce::Colour textColourHover {kUnsetColour};
        juce::Colour textColourActive {kUnsetColour};
        juce::Colour borderColourActive {kUnsetColour};
        juce::Colour borderHoverColour {kUnsetColour};
        juce::Colour itemHoverColour {kUnsetColour};
        juce::Colour hoverActiveColour {kUnsetColour};
        juce::Colour itemBackgroundColour {kUnsetColour};
        juce::Colour itemDisabledColour {kUnsetColour};
        juce::Colour itemDisabledBackgroundColour {kUnsetColour};
        juce::Colour itemDisabledBorderColour {kUnsetColour};
        juce::Colour titleTextColour {kUnsetColour};
        juce::Colour titleSelectedTextColour {kUnsetColour};
        std::string imageOn, imageOff, imageOnHover, imageOffHover, imageDisabled;
        std::string defaultSelected;
        bool lastElement = false;
        std::string lastElementName;
        /// 0 "show", 1 "obscure", 2 "hide".
        int32_t notMatching = 1;
        Button::IconAttribute icon;
        int32_t itemHeight = 0;
        bool multipleSelection = true;
        bool multipleSelectionUsingCommand = true;
        bool enableIcon = false;
        int32_t charactersBeforeEllipsis = 0;
        bool dynamicWidth = false;
        bool titleOutOfElement = false;
        std::string titleBounds;
        float titleFontRatio = 1.0f;
        int32_t titleJustification = 36;
        bool elementResize = false;
        std::string elementBounds;
        std::string imagePath;
        std::string imageType = "png";
        bool separator = false;
        bool cross = false;
        juce::Colour separatorColour {kUnsetColour};
        float highlightAlpha = 0.6f;
        bool previewPanel = false;
        bool closeOnClick = true;
        bool titleIsButton = false;
        bool adaptToChildrenWidth = false;
    };

    /// Accessibility handler of a list navigated as one element (button role).
    class SimpleFilledComponentDefaultAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentDefaultAH(SimpleFilledComponent& list)
            : SmartComponentAH(list, juce::AccessibilityRole::button)
        {
        }
    };
    /// Accessibility handler of a list whose items are navigated one by one (hidden role).
    class SimpleFilledComponentIgnoredAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentIgnoredAH(SimpleFilledComponent& list)
            : SmartComponentAH(list, juce::AccessibilityRole::ignored)
        {
        }
    };

    static constexpr const char* kAdditionalElement = " + ";

    /// Reads the options ("item-h" required) and builds the list. Throws CException for a bad
    /// option. The preset manager is kept for the preset-browser variants.
    static std::unique_ptr<SimpleFilledComponent> Create(const Node* node, const std::string& name,
                                                         IPresetManager* presetManager, DeclarativeUI::SShared& shared);
    /// Resets the record and reads every attribute (node, then its predefined style).
    static void ParseData(SFilledComponentData& data, const Node& node, const DeclarativeUI::SShared& shared);
    /// Registers the preset browser's views with the component factory ("simplefilledcomponent",
    /// "editablebutton", "smartsearchbar" and the bound lists).
    static void Register();
    /// Four comma-separated integers; empty for any other number of pieces. A piece that is no
    /// integer throws CException.
    static std::vector<int32_t> ParseBounds(const std::string& text, const std::string& listName);

    /// Throws CException when "title-bounds" or "element-bounds" holds a piece that is no integer.
    SimpleFilledComponent(const std::string& name, const SFilledComponentData& data);
    ~SimpleFilledComponent() override;

    // ----- Names and selection -----
    virtual std::vector<std::string> GetSelectedNames() const;
    virtual std::vector<std::string> GetNames() const;
    virtual bool IsNameAvailable(const std::string& name) const;
    virtual bool IsNameSelected(const std::string& name) const;
    virtual bool IsNameDisabled(const std::string& name) const;
    /// Commits a name typed into the additional element; one additional element stays last.
    virtual void AddName(const std::string& name);
    /// Shows one item per name (with the last element when set), each refreshed; lays out again.
    /// The same names as held are compared, not copied again: a refill from a vector reads every
    /// name it is given. A caller that keeps its names hands them as a snapshot instead.
    virtual void FillWithNames(const std::vector<std::string>& names, bool trackNameStates = false,
                               bool clearNameStates = true);
    /// FillWithNames with the names of a snapshot that never changes (see FilterItemNames),
    /// shared, not copied: the list keeps no text of its own per item, and a refill with the
    /// snapshot it holds reads no name (its cost grows with the item window, not the names). A
    /// caller whose names are new hands them over in a new snapshot (moved, not copied), which
    /// the list compares with the texts it replaces. A kind that reads its items by index
    /// (`mRecyclesItems` cleared) fills as FillWithNames. Null: no names.
    void FillWithNameSnapshot(const std::shared_ptr<const std::vector<std::string>>& names,
                              bool trackNameStates = false, bool clearNameStates = true);
    /// The snapshot whose names are the items' texts (FillWithNameSnapshot); null while the list
    /// holds texts of its own.
    const std::vector<std::string>* GetNameSnapshot() const { return mItemTexts.SharedNames(); }
    /// Makes `n` items visible, creating the missing ones.
    virtual void SetItemCount(std::size_t n);
    /// Brings item `index` up to date; an index beyond the items throws CException.
    virtual void RefreshItem(std::size_t index);
    /// RefreshItem for every item in use, against the selection as it was before the first.
    void RefreshItemsInUse();
    virtual std::string GetAdditionalElementText() const { return kAdditionalElement; }
    /// Reports a selection change (nothing for an empty name or the additional element).
    virtual void SetNameSelected(bool selected, const std::string& name, bool commandKey, bool emit);
    virtual void SetNamesSelected(const std::vector<std::string>& names, bool commandKey, bool emit);
    virtual void ClearSelection(bool refilter = false);
    virtual juce::Colour GetItemBackgroundColour(std::size_t index, bool selected) const;
    /// The resolved per-name image ("image-path" + name + "." + "image-type", the hover folder,
    /// "default" when allowed), cached; empty when none.
    virtual std::string GetItemImagePath(const std::string& name, bool hover, bool withDefault);
    virtual void PlaceItemExtras(std::size_t index);
    virtual void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching);
    /// Toggles on exactly the items whose full text is one of `names` (the list holds the states;
    /// see mItemOn); with `emit`, "SelectedNames" tells the new selection once.
    void SetSelectedNames(const std::vector<std::string>& names, bool emit = false);
    /// The full texts of the visible items, without the additional and the last element.
    std::set<std::string> GetVisibleNames() const;
    void EmitListenersColor();
    /// "SetTextColorActive": the colour of toggled-on items (a text that is no hexadecimal number
    /// gives the unset colour).
    void SetTextColourActive(const std::string& text);

    // ----- Layout, paging, highlight and keyboard -----
    virtual void LayoutItems();
    int32_t LayoutFlow();
    void ScrollPrevious();
    void ScrollNext();
    void ShowAll(int value);
    virtual void HighlightItem(std::size_t index);
    virtual void ScrollToItem(std::size_t index);
    virtual void FocusFirstOrLastItem(bool first);
    virtual void FocusList();
    void MoveFocus(bool forward);
    virtual void OnItemFocusGained(SmartComponent* component);
    virtual void OnItemFocusLost(SmartComponent* component);

    /// Arrow-key navigation (true) or tab navigation through the items (false).
    void SetArrowKeyNavigation(bool arrowKeys);
    /// The text appended to each item's accessible name.
    void SetItemAccessibilitySuffix(std::string suffix)
    {
        mItemAccessibilitySuffix = std::move(suffix);
        ForgetItemTitles();
    }
    const std::string& GetItemAccessibilitySuffix() const { return mItemAccessibilitySuffix; }
    /// The container that scrolls the list (the list scrolls highlighted items into its view).
    void SetScrollContainer(ZoomableComponent* container);
    ZoomableComponent* GetScrollContainer() const;
    /// The width the list's scale is measured against; with `track` the list follows its zoom.
    void SetReferenceWidth(float width, bool track)
    {
        mInitialWidth = std::max(1.0f, width);
        mTrackZoom = track;
    }
    float GetScale() const { return mScale; }
    bool GetArrowKeyNavigation() const { return mArrowKeyNavigation; }
    int32_t GetLayerInsertOffset() const { return mLayerInsertOffset; }
    std::size_t GetCount() const { return mCount; }
    std::size_t GetItemTotal() const { return mItems.size(); }
    /// Item `index`, showing the state the list holds for it; null beyond the items. An item out
    /// of the item window is given a component at its place: the pointer is good until the next
    /// scroll, layout or refill, after which the component may show another item.
    EditableButton* GetItem(std::size_t index) const;
    /// The item components the list holds (those showing an item and those kept for reuse).
    std::size_t GetItemComponentCount() const;
    /// Whether the last layout kept components for the item window only.
    bool IsItemWindowInUse() const { return mItemWindowInUse; }
    const SFilledComponentData& GetData() const { return mData; }
    /// Shows or hides the additional last element (" + ") at the next fill.
    void SetLastElement(bool shown)
    {
        mData.lastElement = shown;
        mNameOrderKnown = false;
        ForgetSelectedNames();
    }
    /// What typed names may hold, for the items to come and those already made.
    void SetItemEditRestriction(int32_t maxLength, const std::string& allowed);
    int32_t GetFirstShownIndex() const { return mFirstShownIndex; }
    bool IsShowingAll() const { return mShowAll; }
    std::size_t GetRows() const { return mRows; }
    std::size_t GetFocusedIndex() const { return mFocusedIndex; }
    int32_t GetHighlightedIndex() const { return mHasHighlight ? mHighlightedIndex : -1; }
    const std::vector<std::unique_ptr<SmartComponent>>& GetSeparators() const { return mSeparators; }
    const std::vector<std::pair<std::string, bool>>& GetNameStates() const { return mNameStates; }
    SmartComponent* GetMessagePopup() const { return mMessagePopup.getComponent(); }
    const std::vector<int32_t>& GetTitleBounds() const { return mTitleBounds; }
    const std::vector<int32_t>& GetElementBounds() const { return mElementBounds; }

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    /// An item's state changed: the list takes it, the selection is collected again at the next
    /// question, and the item repaints (the items leave their repaint to the list).
    void onSmartComponentToggled(SmartComponent* component) override;
    void onSmartComponentTextEditStarted(SmartComponent* component) override { OnItemFocusGained(component); }
    void onSmartComponentFocusLost(SmartComponent* component) override { OnItemFocusLost(component); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    /// Finds the GUI's "MessagePopup" (required: throws CException "Mandatory component
    /// MessagePopup not found") and "TextInputPopup", and starts following the zoom.
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    const std::string kArrowKeyText = ", use arrow keys to navigate through.";
    const std::string kTabText = ", use tab to navigate through.";

    /// Set by the filter controllers: only toggled-on items stay visible.
    bool mShowSelectedOnly = false;
    /// "IsEmpty" tells 1 when the count equals this.
    int8_t mEmptyCount = 0;
    /// Given to every new item: what a typed name may hold.
    std::string mItemEditCharacters;
    int32_t mItemEditMaxLength = 0;
    /// A click reports whether the command key is held.
    bool mSelectOnClick = true;
    /// What Tab answers when an item has the focus.
    bool mTabConsumed = true;
    /// Width of the last item when it is toggled on (0: the cell's width).
    int32_t mLastItemWidth = 0;

protected:
    /// Cleared by the kinds of list that read `mItems` by index: they keep a component for
    /// every item.
    bool mRecyclesItems = true;
    /// The list's look on an item: state colours, border, corners, images and its listener.
    void ApplyItemStyle(Button& item);
    /// The border of a toggled-on item, and its hover border at the list's highlight alpha.
    void SetItemBorderColours(Button& item, juce::Colour active);
    void EmitPagingState();
    float Gap() const;

    SFilledComponentData mData;
    std::vector<std::unique_ptr<EditableButton>> mItems;
    std::size_t mCount = 0;
    std::vector<std::unique_ptr<SmartComponent>> mSeparators;
    std::size_t mRows = 0;
    int32_t mFirstShownIndex = -1;
    bool mShowAll = true;
    bool mArrowKeyNavigation = true;
    int32_t mLayerInsertOffset = 1;
    std::size_t mFocusedIndex = 0;
    std::string mItemAccessibilitySuffix;
    float mInitialWidth = 1.0f;
    float mScale = 1.0f;
    bool mTrackZoom = false;
    bool mLayingOut = false;
    bool mTrackNameStates = false;
    std::vector<std::pair<std::string, bool>> mNameStates;
    int32_t mHighlightedIndex = 0;
    bool mHasHighlight = false;
    std::vector<std::unique_ptr<IDrawable>> mItemDrawables;
    std::unordered_map<std::string, std::string> mImagePathCache;
    std::vector<int32_t> mTitleBounds;
    std::vector<int32_t> mElementBounds;
    /// Title labels of the items ("display-title-out-of-element"), owned by the list.
    std::vector<std::unique_ptr<SmartComponent>> mTitles;
    juce::Component::SafePointer<SmartComponent> mMessagePopup;
    juce::Component::SafePointer<SmartComponent> mTextInputPopup;
    juce::Component::SafePointer<ZoomableComponent> mScrollContainer;
    IPresetManager* mPresetManager = nullptr;

    /// Set while an item is refreshed (its toggle state changes are not the user's).
    bool mRefreshingItem = false;
    /// The selected names (sorted) taken once before every item is refreshed: a name is looked
    /// up there instead of collecting the selection again for each item.
    const std::vector<std::string>* mSelectionBeforeRefresh = nullptr;

    /// What the list holds of each item (by index, for every item made): its full text (each item
    /// tells the list when it changes) and its toggle state. A change of many states
    /// (`SetSelectedNames`) is kept here and reaches an item's component only when the item paints,
    /// takes the mouse or a key, is toggled or handed out (`GetItem`): a change of the selection
    /// touches no item nobody sees.
    FilledItemTexts mItemTexts;
    std::vector<uint8_t> mItemOn;
    /// Set for an item whose component does not show its state in mItemOn yet.
    mutable std::vector<uint8_t> mItemStale;
    /// Set for an item whose accessible texts the list gave it from its current text and the
    /// current suffix, and which nobody was handed since (`GetItem`): a refill with the same
    /// name leaves its texts as they are without reading them from the item (at thousands of
    /// items, each of the item's texts is a read from the main memory). A new text, a new
    /// suffix or the item handed out clears it.
    mutable std::vector<uint8_t> mItemTitled;
    void ForgetItemTitles() { std::fill(mItemTitled.begin(), mItemTitled.end(), uint8_t {0}); }
    mutable bool mApplyingItemState = false;
    bool IsItemOn(std::size_t index) const { return index < mItemOn.size() && mItemOn[index] != 0; }
    /// Gives item `index` the state the list holds for it, when it does not show it yet.
    void ApplyItemState(std::size_t index) const;

    /// The items in use in the order of their texts, with the texts laid out in that order in
    /// one buffer, a comma between each two (a selection of thousands is then read in order, not
    /// gathered from each item's text, the joined text of neighbouring positions is one piece of
    /// the buffer, and the whole buffer is the text of a selection of every position): each
    /// position's item, each item's position, where each position's text ends (before its comma),
    /// and what each position's text is to the selection (see IsSelectableName):
    /// kNotSelectable, kFirstOfText or kSameTextAsBefore. The same texts lie in item order in a
    /// second buffer, without commas, for the names a caller gives in the items' order: they are
    /// compared one after the other, not gathered from all over the first buffer.
    struct TextOrder
    {
        static constexpr uint8_t kNotSelectable = 0;
        static constexpr uint8_t kFirstOfText = 1;
        static constexpr uint8_t kSameTextAsBefore = 2;
        std::vector<uint32_t> items;
        std::vector<uint32_t> positions;
        std::vector<uint32_t> ends;
        std::vector<uint8_t> kinds;
        /// Never changed once made (a new order makes a new one): a listener told the whole
        /// buffer keeps it whatever the list does meanwhile.
        std::shared_ptr<const std::string> texts = std::make_shared<const std::string>();
        /// Every position is the first of its text and selectable: the whole buffer is the text
        /// of every name selected.
        bool everyTextOnce = true;
        std::string itemTexts;
        std::vector<uint32_t> itemEnds;
        std::size_t Begin(std::size_t position) const { return position == 0 ? 0 : ends[position - 1] + 1; }
        std::string_view Text(std::size_t position) const
        {
            const std::size_t begin = Begin(position);
            return std::string_view(*texts).substr(begin, ends[position] - begin);
        }
        std::string_view ItemText(std::size_t item) const
        {
            const std::size_t begin = item == 0 ? 0 : itemEnds[item - 1];
            return std::string_view(itemTexts).substr(begin, itemEnds[item] - begin);
        }
    };
    /// Made at the first question after a new count or text.
    const TextOrder& NameOrder() const;
    /// The selection: the positions (in NameOrder) of the selected items in use, one per text,
    /// the additional and the last element left out; collected at the first question after a
    /// change and kept until the next: a toggle of an item (the list hears every item), a new
    /// count or new texts forget them.
    const std::vector<uint32_t>& CollectSelection() const;
    /// "SelectedNames"' text: the selected names joined with commas, in order (the text buffer
    /// itself when every name is selected: nothing copied).
    virtual std::shared_ptr<const std::string> SelectedNamesText() const;
    /// Tells "SelectedNames" the selection.
    void EmitSelectedNames() const;
    static std::string JoinNames(const std::vector<std::string>& names);
    /// Whether a toggled-on item of this text counts as selected: neither the additional nor the
    /// last element.
    bool IsSelectableName(std::string_view name, const std::string& additional) const;
    void ForgetSelectedNames()
    {
        mSelectedNamesKnown = false;
        mEveryItemInUseOn = false;
    }
    void OnItemTextChanged(std::size_t index);
    // The items' owner: their states and texts, by index.
    void ApplyOwnerStateTo(std::size_t index) override { ApplyItemState(index); }
    void OnOwnedFullTextChanged(std::size_t index) override { OnItemTextChanged(index); }
    mutable std::vector<uint32_t> mSelection;
    mutable bool mSelectedNamesKnown = false;
    /// Set by a change that turned every item in use on (and those beyond off), until the next
    /// change: the selection is every selectable text, known without looking at the items.
    bool mEveryItemInUseOn = false;
    mutable TextOrder mTextOrder;
    mutable bool mNameOrderKnown = false;
    std::shared_ptr<DeclarativeUI::StringSignal> mSelectedNamesSignal;
    std::shared_ptr<DeclarativeUI::IntSignal> mIsEmpty;
    std::shared_ptr<DeclarativeUI::VoidSignal> mLastAdditionalElementClicked;

    /// The title label of item `index` ("display-title-out-of-element"); null when it has none.
    SmartComponent* TitleOf(std::size_t index) const;
    /// The index of an item among the items; -1 for a component that is none of them.
    int32_t IndexOfItem(const SmartComponent* component) const;

private:
    /// The fill of FillWithNames and FillWithNameSnapshot; with `textsKnown` the items' texts
    /// are the given names already (AdoptNameSnapshot, or the same names as held).
    void FillItems(const std::vector<std::string>& given, bool textsKnown, bool trackNameStates,
                   bool clearNameStates);
    /// Takes the snapshot's names as the items' texts, forgetting what hangs on each text that
    /// changes (its width, accessible texts, the selection's order).
    void AdoptNameSnapshot(const std::shared_ptr<const std::vector<std::string>>& names);
    /// Puts an item refreshed with tab navigation into the list's navigation layer (see
    /// RefreshItem); during a refresh of many items (mItemsForLayer set) it is only gathered.
    void InsertIntoNavigationLayer(Button& item);
    /// Refreshes the items through `refreshAll` with the items to put into the navigation layer
    /// gathered, and puts them in together at the end, in the order they came: thousands of items
    /// put in one by one would each look for its place among all the layer's widgets and move
    /// every widget after it.
    void RefreshGatheringLayerItems(const std::function<void()>& refreshAll);
    void InsertGatheredItemsIntoLayer(const std::vector<SmartComponent*>& items);
    std::vector<SmartComponent*>* mItemsForLayer = nullptr;
    /// setVisible, left out when the item shows `visible` already and only the list hears it.
    void SetItemVisible(EditableButton& item, bool visible) const;
    void RefreshTitle(std::size_t index, bool selected, bool matching);
    void PlaceElement(std::size_t index);
    void PlaceTitle(std::size_t index);
    void PlaceSeparators();
    void SetOwnHeight();
    /// The list's font at its zoom: the font of every item.
    juce::Font ItemFont() const;

    // ----- Item window -----
    /// A new item component for index `index`, a hidden child of the list.
    std::unique_ptr<EditableButton> MakeItem(std::size_t index, std::optional<juce::Font>& font);
    std::string ItemName(std::size_t index) const;
    /// The viewport that shows the list, when the list keeps an item window (see the class).
    juce::Viewport* WindowViewport() const;
    /// Whether the list's kind keeps a window (see the class).
    bool IsWindowKind() const;
    /// Whether the list's kind may give components to some of its items only (see the class).
    bool IsRecyclingKind() const;
    /// A grid that pages ("max-rows"), showing a page or all its items.
    bool IsPagingGrid() const;
    /// A paging grid of a recycling kind showing a page: the page is its window, in a viewport
    /// or not.
    bool IsPagedWindow() const;
    /// The positions and states of a paging grid's items (LayoutGridWindow of a paging grid).
    void LayoutPageWindow(std::size_t inUse);
    /// Shows or hides a paged item and its children but its editor, as the paging layout does.
    static void ShowPagedItem(EditableButton& item, bool shown);
    /// The part of the list in view, in its own coordinates: a viewport's view, or in no viewport
    /// what the list's parents leave uncut; none without a window (or without a parent).
    std::optional<juce::Rectangle<int>> WindowArea() const;
    bool UsesItemWindow() const { return WindowArea().has_value(); }
    /// Listens to every component above the list (`watch`), or to none.
    void WatchParents(bool watch);
    std::vector<juce::Component::SafePointer<juce::Component>> mWatchedParents;
    /// Gives item `index` a component (a kept one, or a new one), brought up to date.
    EditableButton& BindItem(std::size_t index);
    /// BindItem, and the component placed where the last layout put the item.
    EditableButton& ItemAt(std::size_t index);
    /// Takes the component of item `index` off it: hidden, kept for another item.
    void ReleaseItem(std::size_t index);
    /// A component for every item (a layout without the window).
    void BindAllItems();
    /// What RefreshItem works out for an item without a component: its state and visibility.
    void RefreshItemWithoutComponent(std::size_t index);
    bool IsItemShown(std::size_t index) const;
    bool IsItemEnabled(std::size_t index) const;
    /// Grid layout of a list with an item window: the positions of the items shown, then
    /// PlaceItemWindow.
    void LayoutGridWindow(int columns, int cellWidth, float gap);
    /// Binds the items of the rows in the window (and a view's height each side) and places
    /// those it binds (every one with `placeAll`), and takes the components off the items beyond,
    /// but the one with the keyboard focus.
    void PlaceItemWindow(bool placeAll);
    void PlaceWindowItem(std::size_t index);
    /// Whether a flow may keep a window: an item's width is then its text's (see LayoutFlowWindow).
    bool IsFlowWindowable() const;
    /// Flow layout of a list with an item window: each shown item's row, place and width, worked
    /// out from its text measured in the list's font (kept until its text or the font changes),
    /// as LayoutFlow places components; returns the rows.
    std::size_t LayoutFlowWindow();
    void PlaceFlowWindowItem(EditableButton& item, std::size_t index, std::size_t position);
    void ForgetFlowWidth(std::size_t index);
    /// Tab navigation through a window: the position of the first item from position `from` in
    /// that direction that Tab may take (shown and enabled, as MoveFocus steps); none past the end.
    std::optional<std::size_t> FocusablePosition(std::size_t from, bool forward) const;
    /// The items Tab may reach next, kept bound beside the window: the first and the last one Tab
    /// may take, and those before and after the focused item.
    std::vector<uint32_t> NavigationItems(std::optional<std::size_t> focused) const;
    /// Puts the bound items, and only them, into the list's navigation layer right after the
    /// list, in row order (the components kept for reuse leave it).
    void KeepLayerWithBoundItems();
    /// Leaving the window: every item into the layer, in item order.
    void PutEveryItemIntoLayer();
    /// Scrolls the viewport that shows the list by the least that shows item `index` whole.
    void ScrollItemIntoView(std::size_t index);
    /// Follows the viewport that shows the list: its scrolls and its size.
    void WatchViewport();
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    /// Calls `f` with every item component the list holds (bound or kept).
    template <typename F>
    void ForEachItemComponent(F&& f)
    {
        for (auto& item : mItems)
            if (item)
                f(*item);
        for (auto& item : mSpareItems)
            f(*item);
    }

    std::vector<std::unique_ptr<EditableButton>> mSpareItems;
    /// The indices whose slot of mItems holds a component, while the window is in use.
    std::vector<uint32_t> mBoundIndices;
    /// Set while a slot of mItems is empty.
    bool mHasUnboundItems = false;
    bool mItemWindowInUse = false;
    bool mPlacingWindow = false;
    /// Whether each item shows (for an item with a component, as its component last told).
    std::vector<uint8_t> mItemShown;
    /// The items shown, in order: the grid's positions.
    std::vector<uint32_t> mShownOrder;
    /// Set by a grid layout that shows every item in use: the positions are the indices, and
    /// mShownOrder is left empty (a list of thousands holds nothing per item for them).
    bool mEveryItemShown = false;
    std::size_t mShownCount = 0;
    std::size_t ShownCount() const { return mEveryItemShown ? mShownCount : mShownOrder.size(); }
    uint32_t ShownAt(std::size_t position) const
    {
        return mEveryItemShown ? static_cast<uint32_t>(position) : mShownOrder[position];
    }
    /// The position of item `index` among those shown; none when it is not shown.
    std::optional<std::size_t> PositionOf(std::size_t index) const;
    /// Set while the window lays out a flow: by position in mShownOrder, each item's row, left
    /// edge and width; by index, its text's width in the list's font (-1: not measured).
    bool mFlowWindow = false;
    std::vector<uint32_t> mFlowRows;
    std::vector<int32_t> mFlowX;
    std::vector<int32_t> mFlowW;
    std::vector<int32_t> mFlowWidths;
    float mFlowWidthsFontHeight = -1.0f;
    juce::String mFlowWidthsTypeface;
    /// What a flow's places were worked out from (outside the hide mode, where the items' states
    /// play no part): the same again keeps them, and the items' shown states it set
    /// (mFlowShown), without a walk through every item.
    struct FlowLayoutInputs
    {
        uint64_t texts = 0;
        std::size_t items = 0;
        std::size_t inUse = 0;
        int width = 0;
        int corner = 0;
        int height = 0;
        float gap = 0.0f;
        bool rounded = false;
        float fontHeight = 0.0f;
        juce::String typeface;
        bool operator==(const FlowLayoutInputs& o) const
        {
            return texts == o.texts && items == o.items && inUse == o.inUse && width == o.width && corner == o.corner
                   && height == o.height && gap == o.gap && rounded == o.rounded && fontHeight == o.fontHeight
                   && typeface == o.typeface;
        }
    };
    std::optional<FlowLayoutInputs> mFlowLaidOutFrom;
    std::vector<uint8_t> mFlowShown;
    std::size_t mFlowRowCount = 0;
    int mGridColumns = 1;
    int mGridCellWidth = 0;
    float mGridGap = 1.0f;
    juce::Component::SafePointer<juce::Viewport> mWatchedViewport;
    juce::Component::SafePointer<juce::Component> mWatchedViewed;

    std::shared_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int>> mAddOrRemoveNames;
    std::shared_ptr<DeclarativeUI::VoidSignal> mElementClicked;
    std::shared_ptr<DeclarativeUI::StringSignal> mElementClickedString;
    std::shared_ptr<DeclarativeUI::StringSignal> mUpdateListenersColor;
    std::shared_ptr<DeclarativeUI::VoidSignal> mReorganized;
    std::shared_ptr<DeclarativeUI::IntSignal> mDisablePrevious;
    std::shared_ptr<DeclarativeUI::IntSignal> mDisableNext;
    std::shared_ptr<DeclarativeUI::IntSignal> mHideSeeAll;
};

} // namespace Korvane::JuceKorvaneLib
