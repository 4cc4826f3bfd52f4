#pragma once
// A list of text rows in columns, drawn by its own paint code: hover, single or multiple selection,
// double clicks, popup clicks, keyboard navigation, dragging of the selected rows and scrolling of a
// hovered row's texts that are longer than their column. The base of the lists of presets, MIDI
// assignments and undo history.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
namespace DeclarativeUI
{
class SShared;
}

/// The look of a result list and of its header, read from a layout element.
struct SResultListInfos
{
    juce::Colour titleColour {0}, headerColour {0}, barColour {0};
    std::string titleFont;
    std::string font;
    float titleFontSize = 0.0f;
    float fontSize = 0.0f;
    /// Read and kept; neither the list nor its header uses it.
    float scrollbarWidth = 0.0f;
    /// Pixels at the width that the layout declares for the list.
    float rowHeight = 0.0f;
    /// Fraction of the width kept free on the left (and on the right of the columns).
    float paddingX = 0.0f;
    juce::Colour bgHoverColour {0}, bgActiveColour {0}, textHoverColour {0}, textActiveColour {0}, textGreyColour {0};
    std::string nonClickableIcon;
    bool displayTitle = true;
};

/// One column of a list or of its header. The header fields are null/empty for a list.
struct SResultListColumn
{
    Button* sortButton = nullptr;
    Button* selectionButton = nullptr;
    DeclarativeUI::SmartComponent* headerComponent = nullptr;
    bool sortState = false;
    std::size_t selectedValue = 0;
    std::string title;
    std::vector<std::string> values;
    float widthFraction = 1.0f;
    float textInsetFraction = 0.0f;
    int justification = juce::Justification::centredLeft;
    // Computed by the layout pass.
    int width = 0;
    int x = 0;
    int textX = 0;
    int textWidth = 0;
};

/// Reads the look of a result list from the element, then from its "predefined-style" style
/// ("display-title" from the element only). Throws CException naming the component for a missing
/// required attribute or an unreadable value.
void ReadResultListAttributes(SResultListInfos& infos, const rapidxml::xml_node<char>& node, const std::string& name,
                              DeclarativeUI::SShared& shared);

/// Lays the columns out over a width: the usable width u = width − 2 × padding is shared out by the
/// width fractions, each column's text starts its inset fraction of u to the right of its edge.
void LayOutResultListColumns(std::vector<SResultListColumn>& columns, int width, int padding);

/// The colour of a colour slot's text: a hexadecimal ARGB number (optional "0x"), its low 32 bits;
/// the unset colour 0x00FFFFFF for a text that does not begin with a hexadecimal number.
juce::Colour ParseColourSlotText(const std::string& text);

/// The rows of a result list.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual int GetNbRows() const = 0;
    /// The text of one cell; empty for a row outside the rows.
    virtual std::string GetRowText(int row, int column) const = 0;
    /// The rows changed: the list refreshes itself.
    virtual void OnRowsChanged() = 0;
};

/// Rows kept in a vector; a row type gives its texts through `Row::GetText(column)`.
template <typename Row>
class SRows : public ISRows
{
public:
    int GetNbRows() const override { return static_cast<int>(mRows.size()); }
    std::string GetRowText(int row, int column) const override
    {
        if (row < 0 || row >= GetNbRows())
            return {};
        return mRows[static_cast<std::size_t>(row)].GetText(column);
    }

protected:
    std::vector<Row> mRows;
};

/// The list. A derived class is also an ISRows and hands that part to the constructor. Clicks:
/// a plain click selects the row and reports it (kind 1); a Cmd click (Ctrl on Linux and Windows)
/// toggles the row in a multiple selection, Shift extends it; the popup click (the right button,
/// and Ctrl-click on macOS) reports kind 2 when enabled; two releases on one row within 399 ms
/// report a double click (kind 0). Message thread only.
class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum ClickKind
    {
        kDoubleClick = 0,
        kClick = 1,
        kPopupClick = 2
    };
    static constexpr int kTextScrollTimer = 1;
    static constexpr int64_t kDoubleClickMs = 399;
    static constexpr int kDragThreshold = 7;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnRowClicked(int row, int kind) { (void)row, (void)kind; }
        virtual void OnDeleteRequested(const std::vector<int>& rows) { (void)rows; }
        virtual void OnRowAction(int a, int b, bool c) { (void)a, (void)b, (void)c; }
        virtual void OnSelectionChanged(const std::vector<int>& rows) { (void)rows; }
        /// −1 when no data row is under the mouse.
        virtual void OnRowHovered(int row) { (void)row; }
    };

    class ResultListAH : public SmartComponentAH
    {
    public:
        explicit ResultListAH(ResultList& list) : SmartComponentAH(list, juce::AccessibilityRole::listItem) {}
    };

    ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows);
    ~ResultList() override;

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    using SmartComponent::AddListener;
    using SmartComponent::RemoveListener;

    // Selection.
    void AddToSelection(int row);
    void RemoveFromSelection(int row);
    void ToggleSelection(int row);
    /// Selects every row between the last selected one and `row`; nothing on an empty selection.
    void SelectRange(int row);
    void SelectFirstRowAndFocus();
    const std::vector<int>& GetSelection() const { return mSelection; }
    int GetHoverRow() const { return mHoverRow; }
    int GetMarkedRow() const { return mMarkedRow; }

    // Geometry.
    /// The painted row height: the declared row height scaled to the current width, at least 1.
    int GetRowHeight() const;
    /// The row under a y coordinate; −1 outside the data rows and the extra rows.
    int GetRowAt(float y) const;
    /// The rows painted now: [first, last).
    std::pair<int, int> GetVisibleRows() const;
    const std::vector<SResultListColumn>& GetColumns() const { return mColumns; }
    std::vector<SResultListColumn>& GetColumns() { return mColumns; }
    /// The viewport that scrolls the list (the nearest one that shows it), or null.
    juce::Viewport* GetScrollViewport() const { return mViewport.getComponent(); }
    /// The auto-scroll's speed that sets no limit.
    static constexpr int kUnlimitedScrollSpeed = 2147483647;
    /// Scrolls the viewport toward the row (see the class comment of the container).
    void ScrollToRow(int row, int maxSpeed = kUnlimitedScrollSpeed);
    const std::vector<int>& GetTextOffsets() const { return mTextOffsets; }
    int GetScrolledRow() const { return mScrolledRow; }
    float GetTextScrollDuration() const { return mTextScrollDuration; }

    // Virtual operations of the list.
    virtual void OnRowEvent(int kind, int row, int x, const juce::ModifierKeys& modifiers);
    virtual bool IsRowClickable(int row) { (void)row; return true; }
    virtual void NotifyDeleteRequested(const std::vector<int>& rows);
    virtual void NotifyRowAction(int a, int b, bool c);
    virtual void NotifyRowClicked(int row, int kind);
    virtual void NotifySelectionChanged(const std::vector<int>& rows);
    virtual void NotifyRowHovered(int row);
    virtual void SetSelection(const std::vector<int>& rows, bool scroll);
    virtual void SetMarkedRow(int row);
    virtual void UpdateAccessibilityTitle(const std::string& text, bool flag);
    virtual int GetColumnTextWidth(int column);
    virtual void GetRowColours(juce::Colour& text, juce::Colour& second, int row) { (void)text, (void)second, (void)row; }
    virtual void UpdateHeight();
    virtual int GetMaxDraggedRows() { return 128; }
    virtual void StartDrag(juce::DragAndDropContainer& container, juce::Image& image, juce::Point<int>& offset)
    {
        (void)container, (void)image, (void)offset;
    }

    /// The drag image of the drag rows and its offset from the mouse-down point.
    juce::Image CreateDragImage(juce::Point<int> mouseDown, juce::Point<int>& offset);
    const std::vector<int>& GetDragRows() const { return mDragRows; }

    // juce::Component
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;

    // juce::MultiTimer
    void timerCallback(int timerId) override;

    bool mMultiSelection = true;
    bool mSelectionLocked = false;
    bool mDeleteKeyEnabled = true;
    int mExtraRows = 1;
    bool mSuppressAutoScroll = false;
    bool mScrollLongTexts = false;
    bool mRightClickEnabled = false;
    bool mDragEnabled = false;

protected:
    void SetRowTextOffsets(int row, int shift);
    /// Forgets the hovered row (refreshes of derived lists).
    void ResetHoverRow() { mHoverRow = -1; }
    void EmitListChanged() { mListChanged(); }
    ISRows& Rows() const { return mRowSource; }
    juce::Font ListFont(float heightFactor = 1.0f) const;
    /// Calls `f` with each list listener (on a copy of the set).
    template <typename F>
    void ForEachListListener(F&& f)
    {
        for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
            f(listener);
    }
    /// For each row from `first` up to `last` (excluded), whether it is selected (1) or not (0),
    /// found in one walk of the selection.
    std::vector<uint8_t> SelectedAmong(int first, int last) const;
    /// For derived lists that paint over the rows.
    bool IsLoaded() const { return mLoaded; }
    bool IsDragging() const { return mDragging; }
    juce::Colour GetTextHoverColour() const { return mTextHoverColour; }
    juce::Colour GetTextActiveColour() const { return mTextActiveColour; }
    float GetPaddingFraction() const { return mPadding; }
    float GetFontSizeFraction() const { return mFontSize; }

    std::vector<SResultListColumn> mColumns;
    std::vector<int> mSelection;
    int mHoverRow = -1;
    int mMarkedRow = -1;

    /// The row of the last click, or -1.
    int GetLastClickedRow() const { return mLastClickedRow; }
    /// Where the row of the last click went when the rows changed (-1: it is gone): a second
    /// click then makes a double click only on the row of the same item, never on the item that
    /// took its place.
    void FollowLastClickedRow(int row);

private:
    /// AddToSelection for a row known not to be selected: no search of the selection.
    void AppendToSelection(int row);
    void FindScrollViewport();
    /// Selects the row alone as a click does and scrolls it into view (the keys' moves), the view
    /// moving at most `maxSpeed` pixels while the row is whole in view.
    void MoveSelectionTo(int row, int maxSpeed = kUnlimitedScrollSpeed);
    int DeclaredWidth() const;
    void RepaintRow(int row);
    void ClearSelectionForClick();
    int TextWidth(const std::string& text) const;

    std::set<IListener*> mListeners;
    ISRows& mRowSource;
    bool mLoaded = false;
    int64_t mLastMouseUpTime = 0;
    int mLastClickedRow = -1;
    /// The rows changed since the last click and its item left its row.
    bool mLastClickedRowMoved = false;
    juce::Colour mTextHoverColour, mTextActiveColour, mTextGreyColour, mBgHoverColour, mBgActiveColour;
    std::string mFontName;
    float mFontSize;
    float mRowHeight;
    float mPadding;
    int mLoadedWidth = 0;
    juce::Component::SafePointer<juce::Viewport> mViewport;
    float mTextScrollPause = 500.0f;
    float mTextScrollTick = 30.0f;
    float mTextScrollTimePerPixel = 20.0f;
    float mTextScrollDuration = 0.0f;
    int mTextScrollDistance = 0;
    int mScrolledRow = -1;
    float mTextScrollElapsed = 0.0f;
    std::vector<int> mTextOffsets;
    std::string mNonClickableIcon;
    std::vector<int> mDragRows;
    bool mDragging = false;
    DeclarativeUI::VoidSignal mListChanged;
    DeclarativeUI::VoidSignal mListDoubleClicked;
};

} // namespace Korvane::JuceKorvaneLib
