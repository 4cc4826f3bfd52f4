#pragma once
// The list base of the sample browser's vertical lists (banks, samples, external folders) and its
// row: a text, a remove button that shows while the mouse is over the row, the selected row's
// colours, clicks turned into activations, removals confirmed in the shared message popup
// before the concrete list is asked to remove anything. Message thread only.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
class NewSampleBrowserList;
class ZoomableComponent;

namespace DeclarativeUI
{
class SShared;
}

/// The look every row of a list wears, taken from the list's own drawable attributes: font,
/// justification, text indent, hover colour, border and corners in pixels, and the icons.
struct SampleItemStyle
{
    juce::Font font;
    int justification = juce::Justification::centredLeft;
    int textIndent = 0;
    juce::Colour hover {0x00FFFFFF};
    float borderThickness = 0.0f;
    float cornerSize = 0.0f;
    bool showExtensions = true;
    bool displayIcon = true;
    std::string sampleIcon = "\xEE\xA8\x96"; // U+EA16
    std::string folderIcon = "\xEE\xA7\xB2"; // U+E9F2
};

/// One row; its component name is the bank name or the file or folder path it stands for.
class NewSampleBrowserItem : public DeclarativeUI::SmartComponent,
                             public MouseEnterGroup,
                             public DeclarativeUI::ISmartComponentListener
{
public:
    /// `removable`: the row gets a remove button, which asks `container` (may be null).
    NewSampleBrowserItem(const std::string& name, const std::string& text, bool factory, bool isDefault,
                         bool removable, NewSampleBrowserList* container);
    ~NewSampleBrowserItem() override;

    bool IsFactory() const { return mFactory; }
    bool IsDefault() const { return mDefault; }
    DeclarativeUI::SmartComponent* GetRemoveButton() const { return mRemove.get(); }
    void SetColours(juce::Colour text, juce::Colour background, juce::Colour border);
    /// A glyph at the row's left end (the text moves right of it); empty removes it.
    void SetIcon(const std::string& glyph);
    DeclarativeUI::SmartComponent* GetIcon() const { return mIcon.get(); }
    /// The share of the row height the icon takes before the text (0.9 for a bank logo).
    void SetIconWidthRatio(float ratio) { mIconRatio = ratio; }
    /// Pixels left free before the text (after the icon).
    void SetTextIndent(int pixels) { mTextIndent = pixels; }
    int GetTextIndent() const { return mTextIndent; }
    /// The icon's width in pixels at the present height (0 without an icon).
    int IconWidth() const;

    void UpdateLayout() override;
    void onGroupMouseEnter(const juce::MouseEvent&) override;
    void onGroupMouseExit(const juce::MouseEvent&) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;

    /// Folder-tree rows: a folder (opened or not) and its level below the shown folder.
    bool mFolder = false;
    bool mExpanded = false;
    std::size_t mDepth = 0;

private:
    bool mFactory;
    bool mDefault;
    NewSampleBrowserList* mContainer;
    std::unique_ptr<DeclarativeUI::SmartComponent> mRemove;
    std::unique_ptr<DeclarativeUI::SmartComponent> mIcon;
    float mIconRatio = 1.0f;
    int mTextIndent = 0;
};

class NewSampleBrowserList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    NewSampleBrowserList(const std::string& name, DeclarativeUI::SShared& shared);
    ~NewSampleBrowserList() override;

    /// The selected colours ("text-color-selected", "bg-color-selected", "border-color-selected"),
    /// "item-height", "item-padding-x" and "item-padding-y".
    void ReadListAttributes(const rapidxml::xml_node<char>& node);

    /// Shows `folder`: the rows are rebuilt when it changed or with `force`; a missing folder
    /// leaves the list empty.
    void SetFolder(const std::string& folder, bool force);
    const std::string& GetFolder() const { return mFolder; }

    /// Highlights the rows named `name` (whole names, byte for byte); an empty name clears.
    virtual void SelectItemByName(const std::string& name);
    void ClearSelection();
    std::size_t GetSelectedIndex() const { return mSelectedIndex; }
    void SetSelectedIndex(std::size_t index) { mSelectedIndex = index; }
    /// The selected index; when none is selected the first row becomes the selected one (0).
    std::size_t SelectedIndexOrFirst()
    {
        if (mSelectedIndex == kNone)
            mSelectedIndex = 0;
        return mSelectedIndex;
    }
    const std::string& GetSelectedName() const { return mSelectedName; }
    /// Activates the selected row, the first when none (or a stale index) is selected.
    void ActivateCurrentItem();

    std::size_t GetItemCount() const { return mRows.size(); }
    NewSampleBrowserItem* GetItem(std::size_t index) const { return index < mRows.size() ? mRows[index].get() : nullptr; }
    NewSampleBrowserItem* FindItem(const std::string& name) const;

    /// A row's remove button: asks in the message popup; "Ok" calls RemoveItem with the name.
    void onItemRemoved(NewSampleBrowserItem* row);
    /// A click on a row: activates it unless it is the selected one.
    void OnRowClicked(NewSampleBrowserItem* row);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;

    void InitAfterAllGUILoaded() override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics&) override {}
    void UpdateLayout() override;
    void SetShown(bool shown) override;
    void focusLost(FocusChangeType cause) override;
    /// "item-height" (0: the concrete list's own height).
    void SetItemHeight(float height) { mItemHeight = height; }
    float GetItemHeightAttribute() const { return mItemHeight; }
    /// The message popup the removals ask in (found when the GUI is loaded; tests may set it).
    void SetMessagePopup(MessagePopup* popup);

    /// The row look (captured from the list's drawable when its children are loaded and at every
    /// layout); ApplyItemStyle puts it on a row.
    const SampleItemStyle& GetItemStyle() const { return mStyle; }
    SampleItemStyle& ItemStyle() { return mStyle; }
    void CaptureItemStyle(bool all);
    void ApplyItemStyle(NewSampleBrowserItem& row);
    /// The scrolling container the rows are shown in (found when the GUI is loaded; may be null).
    ZoomableComponent* GetZoomableParent() const;
    void SetZoomableParent(ZoomableComponent* parent);
    /// Asks the scrolling container to bring `row` into view: its centre within half a row of an
    /// edge scrolls by at most the list's height.
    void ScrollRowIntoView(const NewSampleBrowserItem& row);
    juce::Colour GetSelectedTextColour() const { return mSelectedText; }

protected:
    /// Whether the scrolling container is a must (the first-generation lists).
    virtual bool NeedsZoomableParent() const { return false; }
    /// What SelectItemByName compares with the given name: the whole component name here.
    virtual std::string SelectionKey(const NewSampleBrowserItem& row) const { return row.GetComponentName(); }
    /// Appends a row as a visible child that reports its clicks to the list.
    NewSampleBrowserItem* AddRow(std::unique_ptr<NewSampleBrowserItem> row);
    /// The same at `position` (the rows below move down).
    NewSampleBrowserItem* InsertRow(std::size_t position, std::unique_ptr<NewSampleBrowserItem> row);
    /// Takes row `position` away and deletes it.
    void RemoveRow(std::size_t position);
    /// The row index, the row height and the gap give the row bounds; the height the list needs.
    int LayoutRows(int rowHeight, int gap, int rightMargin);
    /// Grabs the keyboard focus for the list unless it has it (its setting comes back on loss).
    void GrabFocusForList();
    /// The row height from "item-height" (times the zoom) or `fallback`.
    float ItemHeight(float fallback) const;
    float PaddingX(float fallback) const;
    float PaddingY(float fallback) const;

    virtual void FillItems() = 0;
    virtual int LayoutItems() = 0;
    virtual void RemoveItem(const std::string& name) = 0;
    virtual void ActivateItem(NewSampleBrowserItem* row) = 0;
    virtual std::string GetRemoveConfirmationText(const std::string& name) const = 0;
    virtual void ForgetItem(NewSampleBrowserItem*) {}

    /// The selected or the normal colours on a row.
    void ApplyColours(NewSampleBrowserItem& row, bool selected);
    juce::Colour SelectedBorderColour() const { return mSelectedBorder; }
    /// Without "bg-color-selected" the selected row keeps the list's background.
    bool mSelectionKeepsBackground = false;

    DeclarativeUI::SShared& mShared;

private:

    std::vector<std::unique_ptr<NewSampleBrowserItem>> mRows;
    std::string mFolder;
    std::string mSelectedName;
    std::size_t mSelectedIndex = kNone;
    juce::Colour mSelectedText {0xFFFFFFFF};
    juce::Colour mSelectedBackground {kUnsetColour};
    juce::Colour mSelectedBorder {kUnsetColour};
    float mItemHeight = 0.0f;
    float mPaddingX = -1.0f;
    float mPaddingY = -1.0f;
    bool mSavedWantsFocus = false;
    bool mFilling = false;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPopup;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mZoomable;
    SampleItemStyle mStyle;
    bool mJustifyGiven = false;
    bool mHoverGiven = false;
};
} // namespace Korvane::JuceKorvaneLib
