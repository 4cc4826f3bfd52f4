// The result list: clicks, double clicks, keys, hover and text scrolling, dragging, geometry at
// any width, its colour slots and the attributes of its look.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/lists/ResultList.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using GeneralWidgetTest::MouseAt;

namespace
{
struct TwoTextRow
{
    std::string first, second;
    std::string GetText(int column) const { return column == 0 ? first : second; }
};

/// A list of rows "Row 0" ... with a second column, recording what it reports.
class RecordingList : public SRows<TwoTextRow>, public ResultList, public ResultList::IListener
{
public:
    explicit RecordingList(int rows, const SResultListInfos& infos = Look())
        : ResultList("List", infos, *this)
    {
        for (int i = 0; i < rows; ++i)
            mRows.push_back({"Row " + std::to_string(i), "Second " + std::to_string(i)});
        SResultListColumn a, b;
        a.widthFraction = 0.5f;
        b.widthFraction = 0.5f;
        mColumns = {a, b};
        AddListener(static_cast<ResultList::IListener*>(this));
        setBounds(0, 0, 200, 200);
        UpdateAfterChildrenLoading();
        UpdateLayout();
    }
    static SResultListInfos Look()
    {
        SResultListInfos infos;
        infos.font = "Inter";
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        return infos;
    }
    void OnRowsChanged() override {}
    void OnRowClicked(int row, int kind) override { clicks.push_back({row, kind}); }
    void OnSelectionChanged(const std::vector<int>& rows) override { selections.push_back(rows); }
    void OnRowHovered(int row) override { hovered.push_back(row); }
    void OnDeleteRequested(const std::vector<int>& rows) override { deleted = rows; }
    void StartDrag(juce::DragAndDropContainer&, juce::Image& image, juce::Point<int>&) override
    {
        ++drags;
        dragImageHeight = image.getHeight();
    }
    std::vector<std::pair<int, int>> clicks;
    std::vector<std::vector<int>> selections;
    std::vector<int> hovered;
    std::vector<int> deleted;
    int drags = 0;
    int dragImageHeight = 0;
    std::vector<TwoTextRow>& Data() { return mRows; }
};

/// A release on a row at a time in milliseconds.
void ReleaseOnRow(RecordingList& list, int row, int64_t ms, juce::ModifierKeys modifiers = {})
{
    list.mouseUp(MouseAt(list, {10.0f, row * 20.0f + 5.0f}, modifiers, juce::Time(ms)));
}
} // namespace

TEST(ResultList, ReleasesMakeClicksAndDoubleClicksWithinTheDoubleClickTime)
{
    RecordingList list(5);
    const int64_t t = 1000000;
    ReleaseOnRow(list, 1, t);
    ReleaseOnRow(list, 1, t + 399);
    ReleaseOnRow(list, 1, t + 2000);
    ReleaseOnRow(list, 1, t + 2400);
    const std::vector<std::pair<int, int>> expected {{1, 1}, {1, 0}, {1, 1}, {1, 1}};
    EXPECT_EQ(list.clicks, expected) << "399 ms apart is a double click, 400 ms two clicks";
    EXPECT_EQ(list.GetSelection(), std::vector<int>({1}));

    // A popup click (right button) leaves no row for a double click to complete.
    list.mRightClickEnabled = true;
    list.clicks.clear();
    ReleaseOnRow(list, 2, t + 5000, juce::ModifierKeys::rightButtonModifier);
    ReleaseOnRow(list, 2, t + 5100);
    const std::vector<std::pair<int, int>> popup {{2, 2}, {2, 1}};
    EXPECT_EQ(list.clicks, popup);
}

TEST(ResultList, CommandAndShiftClicksChangeOnlyTheSelection)
{
    RecordingList list(6);
    ReleaseOnRow(list, 1, 1000);
    ReleaseOnRow(list, 4, 3000, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(list.GetSelection(), std::vector<int>({1, 2, 3, 4}));
    ReleaseOnRow(list, 2, 5000, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(list.GetSelection(), std::vector<int>({1, 3, 4}));
    EXPECT_EQ(list.clicks.size(), 1u) << "only the plain click is reported as a click";
    EXPECT_EQ(list.selections.size(), 3u);

    // Shift on an empty selection selects the row as a plain click does.
    RecordingList other(3);
    ReleaseOnRow(other, 2, 1000, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(other.GetSelection(), std::vector<int>({2}));
    EXPECT_EQ(other.selections.size(), 1u);
}

TEST(ResultList, ArrowKeysWrapAndDeleteReportsTheSelection)
{
    RecordingList list(4);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({0})) << "an empty selection goes to row 0";
    list.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({3}));
    list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(list.deleted, std::vector<int>({0}));
    list.mDeleteKeyEnabled = false;
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));

    RecordingList empty(0);
    list.selections.clear();
    empty.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_TRUE(empty.GetSelection().empty());
}

TEST(ResultList, TheExtraRowIsHoveredAsNoRowAndItsClickDoesNothing)
{
    RecordingList list(3);
    EXPECT_EQ(list.getHeight(), 4 * 20) << "one empty row after the data";
    list.mouseMove(MouseAt(list, {10.0f, 65.0f}));
    list.mouseMove(MouseAt(list, {10.0f, 25.0f}));
    list.mouseExit(MouseAt(list, {10.0f, 25.0f}));
    EXPECT_EQ(list.hovered, std::vector<int>({-1, 1, -1}));
    ReleaseOnRow(list, 3, 1000);
    EXPECT_TRUE(list.clicks.empty());
    EXPECT_TRUE(list.GetSelection().empty());
}

TEST(ResultList, RowsKeepAtLeastOnePixelAtAnyWidth)
{
    RecordingList list(3);
    // The declared width is the width at loading (200): at 4 pixels a 20-pixel row would be 0.4.
    list.setSize(4, 10);
    EXPECT_EQ(list.GetRowHeight(), 1);
    EXPECT_EQ(list.GetRowAt(2.0f), 2);
    list.setSize(0, 10);
    ReleaseOnRow(list, 0, 1000);
    list.mouseMove(MouseAt(list, {1.0f, 1.0f}));
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    list.PaintContent(g);
    SUCCEED() << "no division by a zero row height";
}

TEST(ResultList, AHoveredLongTextScrollsAfterAPauseAndHolds)
{
    RecordingList list(2);
    list.mScrollLongTexts = true;
    // Column 1 is 100 pixels wide; make its text 100 pixels too wide.
    const int columnWidth = list.GetColumnTextWidth(1);
    std::string text = "W";
    const juce::Font font = juce::Font("Inter", 12.0f, juce::Font::plain).withHeight(12.0f);
    while (std::ceil(font.getStringWidthFloat(juce::String(text))) < columnWidth + 100)
        text += "W";
    list.Data()[0].second = text;
    list.mouseMove(MouseAt(list, {10.0f, 5.0f}));
    const int overflow = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String(text)))) - columnWidth;
    EXPECT_FLOAT_EQ(list.GetTextScrollDuration(), static_cast<float>(overflow) * 20.0f);
    EXPECT_TRUE(list.isTimerRunning(ResultList::kTextScrollTimer));
    // 17 ticks of 30 ms: still within the 500 ms pause.
    for (int i = 0; i < 17; ++i)
        list.timerCallback(ResultList::kTextScrollTimer);
    EXPECT_EQ(list.GetTextOffsets().at(1), 0);
    const int ticksToEnd = static_cast<int>(std::ceil((500.0f + list.GetTextScrollDuration()) / 30.0f)) - 17 + 1;
    for (int i = 0; i < ticksToEnd; ++i)
        list.timerCallback(ResultList::kTextScrollTimer);
    EXPECT_EQ(list.GetTextOffsets().at(1), -overflow) << "the end of the text is in view";
    list.mouseExit(MouseAt(list, {10.0f, 5.0f}));
    EXPECT_FALSE(list.isTimerRunning(ResultList::kTextScrollTimer));
}

TEST(ResultList, DraggingStartsFromAContainerAndNeverWithTooManyRows)
{
    struct Container : juce::Component, juce::DragAndDropContainer
    {
    } container;
    RecordingList list(200);
    list.mDragEnabled = true;
    container.addAndMakeVisible(list);
    auto drag = [&](float fromY, float toY) {
        list.mouseDrag(MouseAt(list, {10.0f, toY}, juce::ModifierKeys::leftButtonModifier, juce::Time::getCurrentTime(),
                               juce::Point<float>(10.0f, fromY)));
    };
    drag(5.0f, 8.0f);
    EXPECT_EQ(list.drags, 0) << "below the 7-pixel threshold";
    drag(25.0f, 40.0f);
    EXPECT_EQ(list.drags, 1);
    EXPECT_EQ(list.GetDragRows(), std::vector<int>({1})) << "the row pressed, not the one the pointer reached";
    EXPECT_EQ(list.dragImageHeight, list.GetRowHeight());
    ReleaseOnRow(list, 5, 1000);
    EXPECT_TRUE(list.clicks.empty()) << "the release that ends a drag is ignored";

    std::vector<int> many;
    for (int i = 0; i < 129; ++i)
        many.push_back(i);
    list.SetSelection(many, false);
    drag(25.0f, 40.0f);
    EXPECT_EQ(list.drags, 1) << "129 rows are more than a drag takes";
    container.removeChildComponent(&list);
}

TEST(ResultList, ColourSlotTextsAreHexadecimalOrUnset)
{
    const struct
    {
        const char* text;
        uint32_t argb;
    } cases[] = {{"ff00ff00", 0xff00ff00u}, {"0xFF102030", 0xff102030u}, {"1ff00ff00", 0xff00ff00u},
                 {"zz", 0x00ffffffu},       {"", 0x00ffffffu},           {"12zz", 0x12u}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseColourSlotText(c.text).getARGB(), c.argb) << c.text;
}

TEST(ResultList, ColumnsShareTheWidthInsideThePadding)
{
    std::vector<SResultListColumn> columns(2);
    columns[0].widthFraction = 0.25f;
    columns[0].textInsetFraction = 0.1f;
    columns[1].widthFraction = 0.75f;
    LayOutResultListColumns(columns, 220, 10);
    EXPECT_EQ(columns[0].x, 10);
    EXPECT_EQ(columns[0].width, 50);
    EXPECT_EQ(columns[0].textX, 30);
    EXPECT_EQ(columns[0].textWidth, 30);
    EXPECT_EQ(columns[1].x, 60);
    EXPECT_EQ(columns[1].width, 150);
}

TEST(ResultList, InAViewportOnlyTheRowsInViewAndOneAboveArePainted)
{
    juce::Viewport viewport;
    viewport.setBounds(0, 0, 200, 100);
    RecordingList list(100);
    viewport.setViewedComponent(&list, false);
    list.InitAfterAllGUILoaded();
    ASSERT_EQ(list.GetScrollViewport(), &viewport);
    viewport.setViewPosition(0, 400);
    EXPECT_EQ(list.GetVisibleRows(), std::make_pair(19, 25));
    viewport.setViewPosition(0, 0);
    EXPECT_EQ(list.GetVisibleRows(), std::make_pair(0, 5));
    // Selecting a row far below scrolls towards it.
    list.SetSelection({90}, true);
    EXPECT_GT(viewport.getViewPositionY(), 0);
    viewport.setViewedComponent(nullptr, false);
}

TEST(ResultList, KeysMoveTheSelectionToEveryRowAndKeepItInView)
{
    // A view of five rows of 20 pixels over 100 rows: a page is four rows.
    juce::Viewport viewport;
    viewport.setScrollBarsShown(true, false);
    viewport.setBounds(0, 0, 200, 100);
    RecordingList list(100);
    viewport.setViewedComponent(&list, false);
    list.InitAfterAllGUILoaded();
    const auto shown = [&](int row) {
        const auto area = viewport.getViewArea();
        return row * 20 >= area.getY() && (row + 1) * 20 <= area.getBottom();
    };
    const struct
    {
        int key;
        int row;
    } steps[] = {{juce::KeyPress::endKey, 99},     {juce::KeyPress::pageUpKey, 95}, {juce::KeyPress::homeKey, 0},
                 {juce::KeyPress::pageDownKey, 4}, {juce::KeyPress::pageDownKey, 8}, {juce::KeyPress::upKey, 7}};
    for (const auto& step : steps)
    {
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(step.key)));
        EXPECT_EQ(list.GetSelection(), std::vector<int>({step.row})) << "key " << step.key;
        EXPECT_TRUE(shown(step.row)) << "row " << step.row << " is out of view";
    }
    // Scrolled away from the selection (the wheel, the scroll bar), the next step brings it back.
    viewport.setViewPosition(0, 1500);
    list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({8}));
    EXPECT_TRUE(shown(8));
    // Paging stops at the ends; each move is reported as a click on its row.
    list.keyPressed(juce::KeyPress(juce::KeyPress::endKey));
    list.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({99}));
    EXPECT_EQ(list.clicks.back(), std::make_pair(99, 1));
    viewport.setViewedComponent(nullptr, false);
}

TEST(ResultList, ReturnOpensTheSelectedRowAsADoubleClickDoes)
{
    RecordingList list(40);
    ReleaseOnRow(list, 2, 1000);
    for (int i = 0; i < 30; ++i)
        list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    list.clicks.clear();
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    const std::vector<std::pair<int, int>> opened {{32, 0}};
    EXPECT_EQ(list.clicks, opened) << "Return opens the selected row, not the one clicked first nor row 0";
    EXPECT_EQ(list.GetSelection(), std::vector<int>({32}));

    RecordingList none(3);
    EXPECT_TRUE(none.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(none.clicks.empty() && none.GetSelection().empty()) << "Return without a selection opens nothing";
}

TEST(ResultList, ARangeRunsFromTheLastSelectedRowInIncreasingOrder)
{
    struct Case
    {
        std::vector<int> before;
        int row;
        std::vector<int> expected;
        const char* why;
    };
    const Case cases[] {
        {{1}, 4, {1, 2, 3, 4}, "down from the anchor"},
        {{4}, 1, {1, 2, 3, 4}, "up from the anchor, still in increasing order"},
        {{5, 2}, 4, {2, 3, 4}, "the anchor is the last selected row; the others leave"},
        {{2, 3}, 2, {2, 3}, "rows selected before are added once"},
        {{3}, 9, {3, 4, 5}, "rows past the list are left out"},
        {{}, 3, {}, "nothing on an empty selection"},
    };
    for (const Case& c : cases)
    {
        RecordingList list(6);
        list.SetSelection(c.before, false);
        list.SelectRange(c.row);
        EXPECT_EQ(list.GetSelection(), c.expected) << c.why;
        if (!c.expected.empty())
        {
            const std::string last = std::to_string(c.expected.back());
            EXPECT_EQ(list.getTitle().toStdString(), "Row " + last + ", Second " + last)
                << c.why << ": the accessible title is the last row added";
        }
    }
}

TEST(ResultList, TheSelectedRowsInViewArePaintedActive)
{
    SResultListInfos infos = RecordingList::Look();
    infos.bgActiveColour = juce::Colours::red;
    RecordingList list(5, infos);
    list.InitAfterAllGUILoaded();
    list.SetSelection({3, 1}, false);
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        list.PaintContent(g);
    }
    for (int row = 0; row < 5; ++row)
    {
        const bool selected = row == 1 || row == 3;
        EXPECT_EQ(image.getPixelAt(95, row * 20 + 10) == juce::Colours::red, selected) << "row " << row;
    }
}

TEST(ResultList, AnArrowStepPullsARowInViewAtMostOneAndAHalfRowsAndOneOutOfViewIntoIt)
{
    // A view of ten rows of 20 pixels over 100 rows, scrolled half a row past a row boundary:
    // the row at its top edge (20) or at its bottom edge (30) shows only its lower or upper half.
    // A row within three rows of an edge is pulled to three rows off it, by at most 30 pixels
    // (one and a half rows) while it is whole in view; a row out of view comes into view at once.
    struct Case
    {
        int clicked;
        int viewAtClick;
        int scrolledTo; // the view's top after the click (the wheel's scroll), -1 to keep it
        int key;
        int reached;
        int viewAfter;
        const char* why;
    };
    const Case cases[] {
        {20, 410, -1, juce::KeyPress::downKey, 21, 380, "Down from the row cut off at the top: back 30, not 50"},
        {30, 410, -1, juce::KeyPress::upKey, 29, 440, "Up from the row cut off at the bottom: on 30"},
        {20, 410, -1, juce::KeyPress::upKey, 19, 320, "Up from the top row, cut off: it comes three rows down"},
        {30, 410, -1, juce::KeyPress::downKey, 31, 480, "Down from the bottom row, cut off: it comes three rows up"},
        {28, 410, -1, juce::KeyPress::downKey, 29, 440, "Down near the bottom edge: the view follows the step"},
        {20, 410, 1000, juce::KeyPress::downKey, 21, 360, "Down after the wheel scrolled the row far away"},
        {30, 410, 0, juce::KeyPress::upKey, 29, 440, "Up after the wheel scrolled back to the top"},
        {99, 1800, 1800, juce::KeyPress::downKey, 0, 0, "Down from the last row wraps to the first"},
    };
    for (const Case& c : cases)
    {
        juce::Viewport viewport;
        viewport.setScrollBarsShown(true, false);
        viewport.setBounds(0, 0, 200 + viewport.getScrollBarThickness(), 200);
        RecordingList list(100);
        viewport.setViewedComponent(&list, false);
        list.InitAfterAllGUILoaded();
        viewport.setViewPosition(0, c.viewAtClick);
        // The click lands on the part of the row in view.
        const int top = c.clicked * 20 - viewport.getViewPositionY();
        const float y = static_cast<float>(c.clicked * 20 + (top < 0 ? 15 : 5));
        list.mouseUp(MouseAt(list, {10.0f, y}, {}, juce::Time(1000)));
        ASSERT_EQ(list.GetSelection(), std::vector<int>({c.clicked})) << c.why;
        ASSERT_EQ(viewport.getViewPositionY(), c.viewAtClick) << c.why << ": a click scrolls nothing";
        if (c.scrolledTo >= 0)
            viewport.setViewPosition(0, c.scrolledTo);
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(c.key)));
        EXPECT_EQ(list.GetSelection(), std::vector<int>({c.reached})) << c.why;
        const auto area = viewport.getViewArea();
        EXPECT_GE(c.reached * 20, area.getY()) << c.why << ": the row reached is whole in view";
        EXPECT_LE((c.reached + 1) * 20, area.getBottom()) << c.why << ": the row reached is whole in view";
        EXPECT_EQ(area.getY(), c.viewAfter) << c.why;
        viewport.setViewedComponent(nullptr, false);
    }
}

TEST(ResultList, AClickOnTheRowAfterTheLastKeepsTheSelectionWhateverItsModifiers)
{
    const struct
    {
        juce::ModifierKeys modifiers;
        const char* why;
    } cases[] {
        {{}, "a plain click"},
        {juce::ModifierKeys::shiftModifier, "a Shift click: no range runs to the blank row"},
        {juce::ModifierKeys::commandModifier, "a Cmd click"},
    };
    for (const auto& c : cases)
    {
        RecordingList list(5);
        ReleaseOnRow(list, 1, 1000);
        ReleaseOnRow(list, 3, 3000, juce::ModifierKeys::shiftModifier);
        ASSERT_EQ(list.GetSelection(), std::vector<int>({1, 2, 3}));
        list.selections.clear();
        list.clicks.clear();
        ReleaseOnRow(list, 5, 5000, c.modifiers);
        EXPECT_EQ(list.GetSelection(), std::vector<int>({1, 2, 3})) << c.why;
        EXPECT_TRUE(list.selections.empty() && list.clicks.empty()) << c.why << ": nothing is reported";
    }
}
