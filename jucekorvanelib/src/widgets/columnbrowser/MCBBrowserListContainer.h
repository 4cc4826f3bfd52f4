#pragma once
// One column of a multi-column browser: a scrolling container whose content holds one item per
// child of the folder the column shows, with separators between rows (and between the items of
// a grid's row). Items and separators are copies of templates the browser gives the column,
// made only for a window of rows around what is looked at. Message thread only.

#include "widgets/columnbrowser/IMCBBrowserItem.h"
#include "widgets/columnbrowser/MCBSeparator.h"
#include "widgets/lists/ZoomableComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IMCBBrowser;

/// "MCBBrowserlistcontainer". Row states: 0 plain, 1 pre-selected, 2 selected, 3 both.
class MCBBrowserListContainer : public ZoomableComponent
{
public:
    static constexpr int64_t kFewerByOne = -3;

    MCBBrowserListContainer(const std::string& name, uint64_t columnsPerRow);
    ~MCBBrowserListContainer() override;

    static std::unique_ptr<MCBBrowserListContainer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared);

    void SetBrowser(IMCBBrowser* browser, int64_t columnNumber);
    IMCBBrowser* GetBrowser() const;
    int64_t GetColumnNumber() const { return mColumnNumber; }
    uint64_t GetColumnsPerRow() const { return mColumnsPerRow; }
    void SetItemTemplate(std::unique_ptr<IMCBBrowserItem> item) { mItemTemplate = std::move(item); }
    IMCBBrowserItem* GetItemTemplate() const { return mItemTemplate.get(); }
    void SetSeparatorTemplate(std::unique_ptr<MCBSeparator> separator);

    /// Empties the column and makes room for `count` rows (kFewerByOne: one fewer than now).
    void SetItemCount(int64_t count);
    std::size_t GetItemCount() const { return mItems.size(); }
    /// Creates the missing items of the window of rows around `row`.
    void CreateItemsAround(int64_t row);
    void SetSelectedRow(int64_t row, bool alsoPreselect);
    void SetPreselectedRow(int64_t row);
    void ClearItemState(int64_t row);
    void ScrollToPreselectedItem(bool centre, bool backwards);
    void RepaintItems();
    int64_t GetSelectedRow() const { return mSelectedRow; }
    int64_t GetPreselectedRow() const { return mPreselectedRow; }
    /// The item of a row, or null when it was not made yet.
    IMCBBrowserItem* GetItem(int64_t row) const;
    /// Rows shown in the container's height (at least 1).
    int64_t RowsPerPage() const;
    /// The height of a row with its separator, at the zoom factor.
    int RowHeight() const;
    DeclarativeUI::SmartComponent* GetContent() const { return mContent; }

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void Open() override;
    void Close() override;
    void mouseEnter(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    void ClearItems();
    void ApplyState(int64_t row, int state);
    int ScaledItemHeight() const;
    int ScaledItemWidth() const;
    int ScaledSeparatorHeight() const;
    int ScaledSeparatorWidth() const;

    DeclarativeUI::SmartComponent* mContent = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBrowser;
    std::unique_ptr<IMCBBrowserItem> mItemTemplate;
    std::unique_ptr<MCBSeparator> mHorizontalTemplate, mVerticalTemplate;
    uint64_t mColumnsPerRow = 1;
    int64_t mSelectedRow = -1, mPreselectedRow = -1;
    int64_t mColumnNumber = -1;
    std::vector<IMCBBrowserItem*> mItems;
};
} // namespace Korvane::JuceKorvaneLib
