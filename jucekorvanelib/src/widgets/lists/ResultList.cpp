#include "widgets/lists/ResultList.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/lists/ListWidgetNames.h"

#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

void ReadResultListAttributes(SResultListInfos& infos, const rapidxml::xml_node<char>& node, const std::string& name,
                              SShared& shared)
{
    infos = SResultListInfos {};
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto colour = [&](std::string_view attribute) {
        const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style);
        RequireAttribute(found, __FILE__, __LINE__, attribute, name);
        return AColour::GetColourFromAttribute(found, shared);
    };
    auto required = [&](std::string_view attribute) {
        return XMLUtils::ReadRequiredFloatAttribute(attribute, &node, style, shared.mNumericConstants, FLT_MAX, name);
    };
    infos.titleColour = colour(GenNames::kTitleColor);
    infos.headerColour = colour(GenNames::kHeaderColor);
    infos.barColour = colour(GenNames::kBarColor);
    infos.font = XMLUtils::GetRequiredAttributeString(GenNames::kFont, &node, style, shared.mStringConstants, name);
    infos.titleFont = XMLUtils::GetAttributeString(GenNames::kFontTitle, &node, style, shared.mStringConstants, infos.font);
    infos.titleFontSize = required(GenNames::kFontSizeTitle);
    infos.fontSize = required(GenNames::kFontSize);
    infos.scrollbarWidth = required(GenNames::kScrollbarWidth);
    infos.rowHeight = required(GenNames::kRowHeight);
    infos.bgHoverColour = colour(GenNames::kBgHoverColor);
    infos.bgActiveColour = colour(GenNames::kBgActiveColor);
    infos.textHoverColour = colour(GenNames::kTextHoverColor);
    infos.textActiveColour = colour(GenNames::kTextActiveColor);
    infos.textGreyColour = colour(GenNames::kTextColorGrey);
    infos.paddingX = XMLUtils::ReadFloatAttribute(GenNames::kPaddingX, &node, style, shared.mNumericConstants, 0.0f, FLT_MAX);
    infos.nonClickableIcon =
        XMLUtils::GetAttributeString(GenNames::kNonClickableIcon, &node, style, shared.mStringConstants);
    if (const auto* display = node.first_attribute(GenNames::kDisplayTitle.data(), GenNames::kDisplayTitle.size()))
        infos.displayTitle = XmlTools::ParseBool(XMLUtils::AttributeText(display), XMLUtils::NodeName(node),
                                                 GenNames::kDisplayTitle);
}

void LayOutResultListColumns(std::vector<SResultListColumn>& columns, int width, int padding)
{
    const int usable = width - 2 * padding;
    int x = padding;
    for (auto& column : columns)
    {
        column.width = static_cast<int>(column.widthFraction * static_cast<float>(usable));
        const int inset = static_cast<int>(column.textInsetFraction * static_cast<float>(usable));
        column.x = x;
        column.textX = x + inset;
        column.textWidth = column.width - inset;
        x += column.width;
    }
}

juce::Colour ParseColourSlotText(const std::string& text)
{
    // The standard conversion: leading blanks, an optional sign and "0x", then hexadecimal digits.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE)
        return juce::Colour(SmartComponent::kUnsetColour);
    return juce::Colour(static_cast<uint32_t>(value & 0xFFFFFFFFull));
}

ResultList::ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows)
    : SmartComponent(name),
      mRowSource(rows),
      mTextHoverColour(infos.textHoverColour),
      mTextActiveColour(infos.textActiveColour),
      mTextGreyColour(infos.textGreyColour),
      mBgHoverColour(infos.bgHoverColour),
      mBgActiveColour(infos.bgActiveColour),
      mFontName(infos.font),
      mFontSize(infos.fontSize),
      mRowHeight(infos.rowHeight),
      mPadding(infos.paddingX),
      mNonClickableIcon(infos.nonClickableIcon)
{
    RegisterSignal(GenNames::kListChanged, e_void_void, &mListChanged);
    RegisterSignal(GenNames::kListDoubleClicked, e_void_void, &mListDoubleClicked);
    auto colourSlot = [this](std::string_view slot, juce::Colour ResultList::*member) {
        RegisterSlot<void(const std::string&)>(slot, e_void_string, [this, member](const std::string& text) {
            this->*member = ParseColourSlotText(text);
            repaint();
        });
    };
    colourSlot(GenNames::kSetTextHoverColor, &ResultList::mTextHoverColour);
    colourSlot(GenNames::kSetTextActiveColor, &ResultList::mTextActiveColour);
    colourSlot(GenNames::kSetBgActiveColor, &ResultList::mBgActiveColour);
    setWantsKeyboardFocus(true);
}

ResultList::~ResultList() { stopTimer(kTextScrollTimer); }

// ----- Selection -----

void ResultList::AddToSelection(int row)
{
    if (std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end())
        return;
    AppendToSelection(row);
}

void ResultList::AppendToSelection(int row)
{
    if (row < 0 || row >= mRowSource.GetNbRows())
        return;
    mSelection.push_back(row);
    UpdateAccessibilityTitle({}, true);
    repaint();
}

void ResultList::RemoveFromSelection(int row)
{
    if (row < 0 || row >= mRowSource.GetNbRows())
        return;
    const auto found = std::find(mSelection.begin(), mSelection.end(), row);
    if (found == mSelection.end())
        return;
    mSelection.erase(found);
    UpdateAccessibilityTitle({}, true);
    repaint();
}

void ResultList::ToggleSelection(int row)
{
    if (std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end())
        RemoveFromSelection(row);
    else
        AddToSelection(row);
}

void ResultList::SelectRange(int row)
{
    if (mSelection.empty())
        return;
    const int anchor = mSelection.back();
    mSelection.clear();
    // The rows come in increasing order into an empty selection, so none of them is selected
    // yet: each is appended without looking for it (a search of the selection per row made a
    // Shift click over thousands of rows grow with the square of the rows).
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        AppendToSelection(r);
    repaint();
}

std::vector<uint8_t> ResultList::SelectedAmong(int first, int last) const
{
    std::vector<uint8_t> selected(static_cast<std::size_t>(std::max(0, last - first)), 0);
    for (const int row : mSelection)
        if (row >= first && row < last)
            selected[static_cast<std::size_t>(row - first)] = 1;
    return selected;
}

void ResultList::SelectFirstRowAndFocus()
{
    if (mRowSource.GetNbRows() > 0)
    {
        SetSelection({0}, true);
        OnRowEvent(kClick, 0, 0, juce::ModifierKeys());
    }
    grabKeyboardFocus();
}

void ResultList::ClearSelectionForClick()
{
    mSelection.clear();
    mMarkedRow = -1;
    repaint();
}

void ResultList::SetSelection(const std::vector<int>& rows, bool scroll)
{
    if (scroll && GetScrollViewport() != nullptr)
    {
        if (rows.size() == 1 && rows != mSelection)
            ScrollToRow(rows.front());
        else if (rows.empty())
            ScrollToRow(-1);
    }
    mSelection = rows;
    if (!mSelection.empty())
        mMarkedRow = -1;
    repaint();
}

void ResultList::SetMarkedRow(int row)
{
    mMarkedRow = row;
    if (row >= 0 && GetScrollViewport() != nullptr)
        ScrollToRow(row);
    repaint();
}

// ----- Listeners -----

void ResultList::NotifyDeleteRequested(const std::vector<int>& rows)
{
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        CallGuarded(GetComponentName(), [&] { listener->OnDeleteRequested(rows); });
}

void ResultList::NotifyRowAction(int a, int b, bool c)
{
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        CallGuarded(GetComponentName(), [&] { listener->OnRowAction(a, b, c); });
}

void ResultList::NotifyRowClicked(int row, int kind)
{
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        CallGuarded(GetComponentName(), [&] { listener->OnRowClicked(row, kind); });
}

void ResultList::NotifySelectionChanged(const std::vector<int>& rows)
{
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        CallGuarded(GetComponentName(), [&] { listener->OnSelectionChanged(rows); });
}

void ResultList::NotifyRowHovered(int row)
{
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        CallGuarded(GetComponentName(), [&] { listener->OnRowHovered(row); });
}

void ResultList::FollowLastClickedRow(int row)
{
    if (row == mLastClickedRow)
        return;
    mLastClickedRow = row;
    mLastClickedRowMoved = true;
}

void ResultList::OnRowEvent(int kind, int row, int x, const juce::ModifierKeys& modifiers)
{
    (void)x;
    if (mRowSource.GetRowText(row, 0).empty())
        return;
    if (kind == kDoubleClick)
    {
        if (IsRowClickable(row))
        {
            NotifyRowClicked(row, kDoubleClick);
            mListDoubleClicked();
        }
        return;
    }
    if (kind == kPopupClick ? !mRightClickEnabled : kind != kClick)
        return;
    if (mMultiSelection && (modifiers.isCommandDown() || (modifiers.isShiftDown() && !mSelection.empty())))
        return;
    if (IsRowClickable(row) && !mRowSource.GetRowText(row, 0).empty())
    {
        mTextScrollElapsed = 0.0f;
        NotifyRowClicked(row, kind);
    }
}

void ResultList::UpdateAccessibilityTitle(const std::string&, bool)
{
    if (mSelection.empty())
        return;
    const int row = mSelection.back();
    std::string title = mRowSource.GetRowText(row, 0);
    for (std::size_t i = 1; i < mColumns.size(); ++i)
        title += ", " + mRowSource.GetRowText(row, static_cast<int>(i));
    if (juce::String(title) != getTitle())
        SetAccessibilityTexts(title, {}, {}, false);
}

int ResultList::GetColumnTextWidth(int column)
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return 0;
    return mColumns[static_cast<std::size_t>(column)].textWidth;
}

void ResultList::UpdateHeight()
{
    const int rows = std::max(1, mRowSource.GetNbRows() + mExtraRows);
    setBounds(getX(), getY(), getWidth(), static_cast<int>(std::min<int64_t>(int64_t {GetRowHeight()} * rows, INT32_MAX)));
}

// ----- Geometry -----

int ResultList::DeclaredWidth() const
{
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        if (const auto* entry = parent->FindChildEntry(this); entry != nullptr && entry->unscaledW > 0.0)
            return static_cast<int>(entry->unscaledW);
    return mLoadedWidth > 0 ? mLoadedWidth : getWidth();
}

int ResultList::GetRowHeight() const
{
    // A narrow or zoomed-out list must not get rows of height 0: the height divides.
    const int declared = DeclaredWidth();
    if (declared <= 0)
        return std::max(1, static_cast<int>(mRowHeight));
    const double h = static_cast<double>(getWidth()) * mRowHeight / declared;
    return std::max(1, static_cast<int>(std::min(h, 1.0e9)));
}

int ResultList::GetRowAt(float y) const
{
    const int row = static_cast<int>(y) / GetRowHeight();
    if (y < 0.0f || row < 0 || row >= mRowSource.GetNbRows() + mExtraRows)
        return -1;
    return row;
}

std::pair<int, int> ResultList::GetVisibleRows() const
{
    const int count = mRowSource.GetNbRows();
    auto* viewport = GetScrollViewport();
    if (viewport == nullptr)
        return {0, count};
    const int h = GetRowHeight();
    const int total = count + mExtraRows;
    // The viewport shows the list itself: its view area is in the list's coordinates.
    const auto area = viewport->getViewArea();
    const int top = area.getY();
    const int f = top / h;
    int first = (f >= 0 && f < total) ? f - 1 : -2;
    first = first < 0 ? 0 : std::min(first, count);
    const int l = (top + area.getHeight() - 1) / h;
    int last = (l >= 0 && l < total) ? l + 1 : 0;
    last = std::min(last, count);
    return {first, last};
}

void ResultList::ScrollToRow(int row, int maxSpeed)
{
    auto* viewport = GetScrollViewport();
    if (viewport == nullptr)
        return;
    const int h = GetRowHeight();
    const int y = (row < 0 || row >= mRowSource.GetNbRows() + mExtraRows) ? 0 : row * h;
    viewport->autoScroll(0 - viewport->getViewPositionX(), y - viewport->getViewPositionY(), 3 * h, maxSpeed);
}

void ResultList::FindScrollViewport()
{
    // The list may be moved into the viewport after it was built: keep the one found first.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* viewport = dynamic_cast<juce::Viewport*>(parent))
        {
            if (viewport->getViewedComponent() == this)
                mViewport = viewport;
            return;
        }
}

juce::Font ResultList::ListFont(float heightFactor) const
{
    juce::Font font(juce::String(mFontName), 12.0f, juce::Font::plain);
    const float height = mLoaded ? mFontSize * static_cast<float>(getWidth()) : mFontSize;
    return font.withHeight(std::max(1.0f, height * heightFactor));
}

int ResultList::TextWidth(const std::string& text) const
{
    return static_cast<int>(std::ceil(ListFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str()))));
}

void ResultList::RepaintRow(int row)
{
    if (row < 0)
        return;
    const int h = GetRowHeight();
    repaint(juce::Rectangle<int>(0, row * h, getWidth(), h).getIntersection(getLocalBounds()));
}

// ----- Life cycle and layout -----

void ResultList::UpdateAfterChildrenLoading()
{
    mLoadedWidth = getWidth();
    if (getWidth() > 0)
        mFontSize /= static_cast<float>(getWidth());
    mLoaded = true;
}

void ResultList::InitAfterAllGUILoaded() { FindScrollViewport(); }

void ResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FindScrollViewport();
}

void ResultList::UpdateLayout()
{
    UpdateHeight();
    SmartComponent::UpdateLayout();
    if (!mSuppressAutoScroll && GetScrollViewport() != nullptr)
        ScrollToRow(mSelection.empty() ? -1 : mSelection.front());
    LayOutResultListColumns(mColumns, getWidth(), static_cast<int>(static_cast<float>(getWidth()) * mPadding));
}

// ----- Painting -----

void ResultList::PaintContent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int w = getWidth();
    const int h = GetRowHeight();
    const int p = static_cast<int>(static_cast<float>(w) * mPadding);
    g.fillAll(mBackgroundColour);
    const auto [first, last] = GetVisibleRows();
    const auto clip = g.getClipBounds();
    // The selection is walked once for the rows shown, not once per row shown.
    const std::vector<uint8_t> shownSelected = SelectedAmong(first, last);
    auto selected = [&](int r) { return shownSelected[static_cast<std::size_t>(r - first)] != 0; };
    auto rowArea = [&](int r) { return juce::Rectangle<int>(p, r * h, w, h); };

    for (int r = first; r < last; ++r)
        if (rowArea(r).intersects(clip))
        {
            if (selected(r))
                g.setColour(mBgActiveColour);
            else if (r == mHoverRow || r == mMarkedRow)
                g.setColour(mBgHoverColour);
            else
                continue;
            g.fillRect(rowArea(r));
        }

    const juce::Colour textColour = GetTextColour();
    const auto separatorAlpha = static_cast<juce::uint8>(std::min(255, juce::roundToInt(textColour.getAlpha() * 0.1)));
    g.setColour(textColour.withAlpha(separatorAlpha));
    for (int r = first; r < last; ++r)
        if (rowArea(r).intersects(clip))
            g.drawRect(juce::Rectangle<float>(static_cast<float>(p), static_cast<float>((r + 1) * h - 1),
                                              static_cast<float>(w), 1.0f),
                       1.0f);

    const juce::Font font = ListFont();
    for (int r = first; r < last; ++r)
    {
        if (!rowArea(r).intersects(clip))
            continue;
        g.setFont(font);
        juce::Colour text = textColour;
        juce::Colour second = mTextGreyColour;
        GetRowColours(text, second, r);
        if (selected(r))
            text = second = mTextActiveColour;
        else if (r == mHoverRow || r == mMarkedRow)
            text = second = mTextHoverColour;
        const bool clickable = IsRowClickable(r);
        if (!clickable)
        {
            const int a = std::min(255, juce::roundToInt(text.getAlpha() * 0.5));
            text = text.withAlpha(static_cast<juce::uint8>(a));
            second = text.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(a * 0.5))));
            if (!mNonClickableIcon.empty() && !mColumns.empty())
            {
                g.setColour(text);
                g.setFont(juce::Font("fontawesome-webfont.ttf", 12.0f, juce::Font::plain)
                              .withHeight(std::max(1.0f, mFontSize * 1.3f * static_cast<float>(w))));
                g.drawText(juce::String::fromUTF8(mNonClickableIcon.c_str()),
                           juce::Rectangle<int>(mColumns[0].textX, r * h, GetColumnTextWidth(0) - h / 2, h),
                           juce::Justification::centredRight, false);
                g.setFont(font);
            }
        }
        for (std::size_t i = 0; i < mColumns.size(); ++i)
        {
            const auto& column = mColumns[i];
            int tw = GetColumnTextWidth(static_cast<int>(i));
            if (i == 0 && !clickable)
                tw -= h;
            const bool ellipsis = i == 0 || !mScrollLongTexts;
            g.setColour(i == 0 ? text : second);
            const auto cell = juce::String::fromUTF8(mRowSource.GetRowText(r, static_cast<int>(i)).c_str());
            const int offset = (r == mScrolledRow && i < mTextOffsets.size()) ? mTextOffsets[i] : 0;
            if (offset == 0)
            {
                g.drawText(cell, juce::Rectangle<int>(column.textX, r * h, std::max(0, tw), h),
                           juce::Justification(column.justification), ellipsis);
                continue;
            }
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(juce::Rectangle<int>(column.textX, r * h, std::max(0, tw), h));
            g.drawText(cell, juce::Rectangle<int>(column.textX + offset, r * h, std::max(0, tw - offset), h),
                       juce::Justification(column.justification), !mScrollLongTexts);
        }
    }
}

// ----- Mouse -----

void ResultList::mouseUp(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseUp(e);
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const int count = mRowSource.GetNbRows();
    const int row = juce::jlimit(0, std::max(0, count), GetRowAt(e.position.y));
    const int64_t time = e.eventTime.toMilliseconds();
    const int64_t sinceLast = time - mLastMouseUpTime;
    mLastMouseUpTime = time;
    const bool moved = std::exchange(mLastClickedRowMoved, false);
    if (sinceLast <= kDoubleClickMs && row == mLastClickedRow)
    {
        OnRowEvent(kDoubleClick, row, e.x, e.mods);
        return;
    }
    if (sinceLast <= kDoubleClickMs && moved && !e.mods.isPopupMenu())
        KLOG("gui", kLogNotice, GetComponentName(),
             ": the rows changed between the clicks of a double click: nothing is opened");
    if (row >= count)
        return;
    const bool popup = e.mods.isPopupMenu();
    mLastClickedRow = popup ? -1 : row;
    if (!mSelectionLocked)
    {
        if (mMultiSelection && e.mods.isCommandDown())
        {
            ToggleSelection(row);
            NotifySelectionChanged(mSelection);
        }
        else if (mMultiSelection && e.mods.isShiftDown() && !mSelection.empty())
        {
            SelectRange(row);
            NotifySelectionChanged(mSelection);
        }
        else if (IsRowClickable(row))
        {
            if (mRowSource.GetRowText(row, 0).empty())
                return;
            ClearSelectionForClick();
            ToggleSelection(row);
            NotifySelectionChanged(mSelection);
        }
    }
    OnRowEvent(popup ? kPopupClick : kClick, row, e.x, e.mods);
}

void ResultList::mouseMove(const juce::MouseEvent& e)
{
    SmartComponent::mouseMove(e);
    const int count = mRowSource.GetNbRows();
    const int r = GetRowAt(e.position.y);
    const int hovered = juce::jlimit(0, std::max(0, count), r);
    if (hovered == mHoverRow)
        return;
    const int reported = r == count ? -1 : r;
    stopTimer(kTextScrollTimer);
    SetRowTextOffsets(mScrolledRow, 0);
    mScrolledRow = hovered;
    RepaintRow(mHoverRow);
    mHoverRow = hovered;
    RepaintRow(mHoverRow);
    mTextScrollDistance = 0;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
        mTextScrollDistance =
            std::min(mTextScrollDistance, GetColumnTextWidth(static_cast<int>(i)) -
                                              TextWidth(mRowSource.GetRowText(hovered, static_cast<int>(i))));
    if (mTextScrollDistance != 0)
    {
        mTextScrollElapsed = 0.0f;
        mTextScrollDuration = static_cast<float>(-mTextScrollDistance) * mTextScrollTimePerPixel;
        startTimer(kTextScrollTimer, static_cast<int>(mTextScrollTick));
    }
    NotifyRowHovered(reported);
}

void ResultList::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    if (mHoverRow == -1)
        return;
    stopTimer(kTextScrollTimer);
    SetRowTextOffsets(mScrolledRow, 0);
    RepaintRow(mHoverRow);
    mHoverRow = -1;
    NotifyRowHovered(-1);
}

void ResultList::SetRowTextOffsets(int row, int shift)
{
    if (row < 0 || !mScrollLongTexts || row >= mRowSource.GetNbRows())
        return;
    mTextOffsets.resize(mColumns.size(), 0);
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        const int tw = TextWidth(mRowSource.GetRowText(row, static_cast<int>(i)));
        const int aw = GetColumnTextWidth(static_cast<int>(i));
        if (tw >= aw)
            mTextOffsets[i] = std::max(shift, aw - tw);
    }
    RepaintRow(mHoverRow);
}

void ResultList::timerCallback(int timerId)
{
    if (timerId != kTextScrollTimer)
        return;
    const float progress =
        mTextScrollDuration > 0.0f
            ? juce::jlimit(0.0f, 1.0f, (mTextScrollElapsed - mTextScrollPause) / mTextScrollDuration)
            : 1.0f;
    SetRowTextOffsets(mScrolledRow, static_cast<int>(progress * static_cast<float>(mTextScrollDistance)));
    mTextScrollElapsed += mTextScrollTick;
    if (mTextScrollElapsed > 2.0f * mTextScrollPause + mTextScrollDuration)
        mTextScrollElapsed = 0.0f;
}

void ResultList::mouseDrag(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDrag(e);
    if (!mDragEnabled || mDragging)
        return;
    if (juce::roundToInt(e.mouseDownPosition.getDistanceFrom(e.position)) < kDragThreshold)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    const int count = mRowSource.GetNbRows();
    // The row that was pressed: by the time the pointer has moved far enough to start a drag it
    // may lie over the next row, which is not the one the user took.
    const int r = static_cast<int>(e.mouseDownPosition.y) / GetRowHeight();
    if (e.mouseDownPosition.y < 0.0f || r >= count + mExtraRows || r >= count)
        return;
    mDragging = true;
    const std::vector<int> before = mSelection;
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    if (modifiers.isCommandDown())
        ToggleSelection(r);
    else if (modifiers.isShiftDown() && !mSelection.empty())
        SelectRange(r);
    else if (std::find(mSelection.begin(), mSelection.end(), r) == mSelection.end())
    {
        ClearSelectionForClick();
        AddToSelection(r);
    }
    if (mSelection.empty() || static_cast<int>(mSelection.size()) > GetMaxDraggedRows() || count == 0)
        return;
    mDragRows = mSelection;
    std::sort(mDragRows.begin(), mDragRows.end());
    juce::Point<int> offset;
    juce::Image image = CreateDragImage(e.mouseDownPosition.roundToInt(), offset);
    mSelection = before;
    UpdateAccessibilityTitle({}, false);
    StartDrag(*container, image, offset);
}

juce::Image ResultList::CreateDragImage(juce::Point<int> mouseDown, juce::Point<int>& offset)
{
    const int w = getWidth();
    const int h = GetRowHeight();
    const int count = mRowSource.GetNbRows();
    const int m = juce::jlimit(0, std::max(0, count), GetRowAt(static_cast<float>(mouseDown.y)));
    const auto found = std::find(mDragRows.begin(), mDragRows.end(), m);
    const int k = static_cast<int>(found - mDragRows.begin());
    const int c = static_cast<int>(0.025 * w);
    const int imageHeight = static_cast<int>(std::min<int64_t>(int64_t {h} * static_cast<int64_t>(mDragRows.size()), 16384));
    juce::Image image(juce::Image::ARGB, std::max(1, w - c), std::max(1, imageHeight), true);
    offset = {-mouseDown.x, found != mDragRows.end() ? h / 2 - (k + 1) * h : h / 2 - k * h};
    juce::Graphics g(image);
    g.setColour(mBgActiveColour.withMultipliedAlpha(0.5f));
    g.fillAll();
    g.setFont(ListFont());
    g.setColour(mTextActiveColour.withMultipliedAlpha(0.6f));
    for (std::size_t j = 0; j < mDragRows.size(); ++j)
    {
        const int row = mDragRows[j];
        if (row < 0 || row >= count)
            continue;
        const int y = static_cast<int>(j) * h;
        g.drawText(juce::String::fromUTF8(mRowSource.GetRowText(row, 0).c_str()), juce::Rectangle<int>(c, y, w / 2 - c, h),
                   juce::Justification::centredLeft, false);
        g.drawText(juce::String::fromUTF8(mRowSource.GetRowText(row, 1).c_str()),
                   juce::Rectangle<int>(w / 2, y, w / 2 - c, h), juce::Justification::centredLeft, false);
    }
    return image;
}

// ----- Keys and focus -----

bool ResultList::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey && !hasKeyboardFocus(false))
    {
        grabKeyboardFocus();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        if (!mDeleteKeyEnabled)
            return false;
        NotifyDeleteRequested(mSelection);
        return true;
    }
    const int code = key.getKeyCode();
    const int count = mRowSource.GetNbRows();
    if ((code == juce::KeyPress::downKey || code == juce::KeyPress::upKey) && count != 0)
    {
        int target = 0;
        int jump = 0;
        if (!mSelection.empty())
        {
            const int next = mSelection.back() + (code == juce::KeyPress::downKey ? 1 : -1);
            target = next < 0 ? count - 1 : (next >= count ? 0 : next);
            jump = std::abs(target - next);
        }
        // An arrow's step pulls the view at most one and a half rows, or as far as its wrap jumped.
        const double rows = jump >= 2 ? jump : 1.5;
        MoveSelectionTo(target, static_cast<int>(std::min(static_cast<double>(kUnlimitedScrollSpeed), rows * GetRowHeight())));
        return true;
    }
    const bool page = code == juce::KeyPress::pageDownKey || code == juce::KeyPress::pageUpKey;
    if ((page || code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey) && count != 0)
    {
        // A page is the rows the view shows whole, less one kept in view from the last page.
        const auto* viewport = GetScrollViewport();
        const int pageRows = viewport != nullptr ? std::max(1, viewport->getViewHeight() / GetRowHeight() - 1) : count;
        const int anchor = mSelection.empty() ? 0 : mSelection.back();
        int target = code == juce::KeyPress::homeKey ? 0 : count - 1;
        if (page)
            target = juce::jlimit(0, count - 1, anchor + (code == juce::KeyPress::pageDownKey ? pageRows : -pageRows));
        MoveSelectionTo(target);
        return true;
    }
    if (code == juce::KeyPress::returnKey && !key.getModifiers().isAnyModifierKeyDown())
    {
        // Return opens the selected row as a double click on it does; the click on the list's
        // first pixel that other components make of Return would open row 0 instead.
        if (mSelection.size() == 1)
            OnRowEvent(kDoubleClick, mSelection.back(), -1, juce::ModifierKeys());
        return true;
    }
    return SmartComponent::keyPressed(key);
}

void ResultList::MoveSelectionTo(int row, int maxSpeed)
{
    if (const auto* viewport = GetScrollViewport())
    {
        // A step's speed limit holds while the row is whole in view, where the limited pull keeps
        // it whole; a row partly or wholly out of view (the wheel may have scrolled the selection
        // away) is scrolled to without a limit, so the selection always comes into view.
        const int h = GetRowHeight();
        const int y = row * h - viewport->getViewPositionY();
        const bool whole = y >= 0 && y + h <= viewport->getViewHeight();
        ScrollToRow(row, whole ? maxSpeed : kUnlimitedScrollSpeed);
    }
    ClearSelectionForClick();
    ToggleSelection(row);
    NotifySelectionChanged(mSelection);
    OnRowEvent(kClick, row, 0, juce::ModifierKeys());
    repaint();
}

void ResultList::focusGained(FocusChangeType cause)
{
    UpdateAccessibilityTitle({}, false);
    SmartComponent::focusGained(cause);
}

std::unique_ptr<juce::AccessibilityHandler> ResultList::createAccessibilityHandler()
{
    return std::make_unique<ResultListAH>(*this);
}

} // namespace Korvane::JuceKorvaneLib
