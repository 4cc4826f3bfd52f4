#include "widgets/columnbrowser/MCBBrowserListContainer.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/IMCBBrowser.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;
namespace MCBNames = ColumnBrowserNames;

namespace
{
/// The content of a column: the column places its items and separators itself.
class ColumnContent : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void UpdateLayout() override {}
};

int Scaled(int value, float scale)
{
    return static_cast<int>(std::floor(static_cast<float>(value) * scale));
}
} // namespace

MCBBrowserListContainer::MCBBrowserListContainer(const std::string& name, uint64_t columnsPerRow)
    : ZoomableComponent(name, name + "_viewport", "", false, false, false, false),
      mColumnsPerRow(std::max<uint64_t>(columnsPerRow, 1))
{
    auto content = std::make_unique<ColumnContent>(name + "_viewport");
    content->setBounds(0, 0, getWidth(), 100);
    mContent = content.get();
    addAndMakeVisible(mContent);
    AddChildComponent(std::move(content));
}

MCBBrowserListContainer::~MCBBrowserListContainer() = default;

std::unique_ptr<MCBBrowserListContainer> MCBBrowserListContainer::Create(const rapidxml::xml_node<char>& node,
                                                                         const std::string& name,
                                                                         DeclarativeUI::SShared& shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const int columns = XMLUtils::ReadBoundedIntAttributeNoConstants(MCBNames::kNumberOfColumn, &node, nullptr, 1, INT_MAX);
    auto container = std::make_unique<MCBBrowserListContainer>(name, columns < 1 ? 1u : static_cast<uint64_t>(columns));
    container->SetAttributes(node, shared, style);
    return container;
}

void MCBBrowserListContainer::SetBrowser(IMCBBrowser* browser, int64_t columnNumber)
{
    mBrowser = browser;
    mColumnNumber = columnNumber;
}

IMCBBrowser* MCBBrowserListContainer::GetBrowser() const
{
    return dynamic_cast<IMCBBrowser*>(mBrowser.getComponent());
}

void MCBBrowserListContainer::SetSeparatorTemplate(std::unique_ptr<MCBSeparator> separator)
{
    if (separator == nullptr)
        return;
    (separator->mVertical ? mVerticalTemplate : mHorizontalTemplate) = std::move(separator);
}

int MCBBrowserListContainer::ScaledItemHeight() const
{
    return mItemTemplate != nullptr ? Scaled(mItemTemplate->getHeight(), GetZoomFactor()) : 0;
}

int MCBBrowserListContainer::ScaledItemWidth() const
{
    return mItemTemplate != nullptr ? Scaled(mItemTemplate->getWidth(), GetZoomFactor()) : 0;
}

int MCBBrowserListContainer::ScaledSeparatorHeight() const
{
    return mHorizontalTemplate != nullptr ? Scaled(mHorizontalTemplate->getHeight(), GetZoomFactor()) : 0;
}

int MCBBrowserListContainer::ScaledSeparatorWidth() const
{
    return mVerticalTemplate != nullptr && mColumnsPerRow >= 2 ? Scaled(mVerticalTemplate->getWidth(), GetZoomFactor())
                                                               : 0;
}

int MCBBrowserListContainer::RowHeight() const
{
    return ScaledItemHeight() + ScaledSeparatorHeight();
}

int64_t MCBBrowserListContainer::RowsPerPage() const
{
    const int row = RowHeight();
    // A zero-high row (no template yet, or a zoom to nothing) shows one row.
    return row > 0 ? std::max<int64_t>(getHeight() / row, 1) : 1;
}

void MCBBrowserListContainer::UpdateAfterChildrenLoading()
{
    ZoomableComponent::UpdateAfterChildrenLoading();
    mCheckBounds = false;
    mAdaptToChildrenHeight = false;
    mAdaptToChildrenWidth = false;
    GetViewport().setScrollBarsShown(true, false, true, false);
    ClearItems();
}

void MCBBrowserListContainer::InitAfterAllGUILoaded()
{
    if (mColumnsPerRow >= 2)
        if (IMCBBrowser* browser = GetBrowser())
            browser->mKeyNavigation = false;
}

void MCBBrowserListContainer::Open()
{
    setVisible(true);
}

void MCBBrowserListContainer::Close()
{
    ClearItems();
    setVisible(false);
}

void MCBBrowserListContainer::ClearItems()
{
    if (mContent != nullptr)
        mContent->RemoveAllChildComponents();
    mItems.clear();
    mSelectedRow = mPreselectedRow = -1;
}

void MCBBrowserListContainer::SetItemCount(int64_t count)
{
    if (count == kFewerByOne)
        count = mItems.empty() ? 0 : static_cast<int64_t>(mItems.size()) - 1;
    count = std::max<int64_t>(count, 0);
    ClearItems();
    const auto columns = static_cast<int64_t>(mColumnsPerRow);
    // Whole rows: a last row that is not full still takes its height.
    const int64_t rows = (count + columns - 1) / columns;
    const int itemHeight = ScaledItemHeight();
    const int64_t height = rows * itemHeight + std::max<int64_t>(rows - 1, 0) * ScaledSeparatorHeight();
    const int64_t width = static_cast<int64_t>(ScaledItemWidth()) * columns + ScaledSeparatorWidth() * (columns - 1);
    if (mContent != nullptr)
        mContent->setBounds(0, 0, static_cast<int>(std::min<int64_t>(std::max<int64_t>(width, getWidth()), INT_MAX)),
                            static_cast<int>(std::min<int64_t>(height, INT_MAX / 2)));
    mItems.assign(static_cast<std::size_t>(count), nullptr);
    CreateItemsAround(0);
    repaint();
}

IMCBBrowserItem* MCBBrowserListContainer::GetItem(int64_t row) const
{
    return row >= 0 && row < static_cast<int64_t>(mItems.size()) ? mItems[static_cast<std::size_t>(row)] : nullptr;
}

void MCBBrowserListContainer::CreateItemsAround(int64_t row)
{
    IMCBBrowser* browser = GetBrowser();
    if (mItemTemplate == nullptr || mContent == nullptr || mItems.empty())
        return;
    const auto columns = static_cast<int64_t>(mColumnsPerRow);
    const int64_t pageItems = RowsPerPage() * columns;
    const int64_t first = std::max<int64_t>(row - pageItems, 0);
    const int64_t last = std::min<int64_t>(first + 3 * pageItems, static_cast<int64_t>(mItems.size()));
    const int itemHeight = ScaledItemHeight(), itemWidth = ScaledItemWidth();
    const int separatorHeight = ScaledSeparatorHeight(), separatorWidth = ScaledSeparatorWidth();
    // The delete icons follow the sound-design mode, read once per fill.
    const bool soundDesign = mItemTemplate->GetShared() != nullptr &&
                             mItemTemplate->GetShared()->mPresetManager != nullptr &&
                             mItemTemplate->GetShared()->mPresetManager->IsSoundDesignMode();
    for (int64_t r = first; r < last; ++r)
    {
        if (mItems[static_cast<std::size_t>(r)] != nullptr)
            continue;
        if (r > 0)
        {
            const bool newRow = r % columns == 0;
            const MCBSeparator* separatorTemplate = newRow ? mHorizontalTemplate.get() : mVerticalTemplate.get();
            if (separatorTemplate != nullptr)
            {
                auto separator = MCBSeparator::CopyOf(*separatorTemplate, r - 1, GetZoomFactor());
                separator->SetContext(GetContext());
                const juce::Rectangle<int> next = IMCBBrowserItem::PlaceInColumn(
                    static_cast<uint64_t>(r), mColumnsPerRow, itemWidth, itemHeight, separatorWidth, separatorHeight);
                // Between the rows above the item, or between the items of its row.
                if (newRow)
                    separator->setTopLeftPosition(Scaled(separatorTemplate->getX(), GetZoomFactor()),
                                                  next.getY() - separatorHeight);
                else
                    separator->setTopLeftPosition(next.getX() - separatorWidth, next.getY());
                MCBSeparator* raw = separator.get();
                mContent->addAndMakeVisible(raw);
                mContent->AddChildComponent(std::move(separator));
            }
        }
        const TreeNode* node = browser != nullptr ? browser->FindNode(mColumnNumber, r) : nullptr;
        const std::string label = node != nullptr ? node->GetLabel() : std::string();
        const bool factory = node == nullptr || node->mFactory;
        std::unique_ptr<IMCBBrowserItem> item = mItemTemplate->CloneWithLabel(label);
        item->SetContext(GetContext());
        item->SetOwner(this, static_cast<uint64_t>(r));
        item->mFactory = factory;
        item->CopyFromTemplate(*mItemTemplate, static_cast<uint64_t>(r));
        item->SetItemText(label);
        item->SetUpFromTemplate(*mItemTemplate, !factory || soundDesign);
        item->setBounds(IMCBBrowserItem::PlaceInColumn(static_cast<uint64_t>(r), mColumnsPerRow, itemWidth, itemHeight,
                                                       separatorWidth, separatorHeight));
        IMCBBrowserItem* raw = item.get();
        mContent->addAndMakeVisible(raw);
        mContent->AddChildComponent(std::move(item));
        mItems[static_cast<std::size_t>(r)] = raw;
        if (r == mSelectedRow || r == mPreselectedRow)
            ApplyState(r, (r == mSelectedRow ? 2 : 0) | (r == mPreselectedRow ? 1 : 0));
    }
}

void MCBBrowserListContainer::ApplyState(int64_t row, int state)
{
    if (IMCBBrowserItem* item = GetItem(row); item != nullptr && mItemTemplate != nullptr)
        item->ApplyState(*mItemTemplate, state);
}

void MCBBrowserListContainer::SetSelectedRow(int64_t row, bool alsoPreselect)
{
    ApplyState(mSelectedRow, 0);
    if (alsoPreselect)
    {
        ApplyState(mPreselectedRow, 0);
        mSelectedRow = mPreselectedRow = row;
    }
    else
        mSelectedRow = row;
    if (row >= 0 && row < static_cast<int64_t>(mItems.size()))
    {
        if (GetItem(row) == nullptr)
            CreateItemsAround(row);
        ApplyState(row, row == mPreselectedRow ? 3 : 2);
    }
}

void MCBBrowserListContainer::SetPreselectedRow(int64_t row)
{
    if (mPreselectedRow != mSelectedRow)
        ApplyState(mPreselectedRow, 0);
    mPreselectedRow = row;
    if (GetItem(row) == nullptr && row >= 0 && row < static_cast<int64_t>(mItems.size()))
        CreateItemsAround(row);
    ApplyState(row, row == mSelectedRow ? 3 : 1);
    if (mSelectedRow != row)
        ApplyState(mSelectedRow, 2);
}

void MCBBrowserListContainer::ClearItemState(int64_t row)
{
    ApplyState(row, 0);
}

void MCBBrowserListContainer::ScrollToPreselectedItem(bool centre, bool backwards)
{
    IMCBBrowserItem* item = GetItem(mPreselectedRow);
    if (item == nullptr)
        return;
    const int64_t rows = RowsPerPage();
    const int64_t offset = centre ? rows / 2 + 1 : backwards ? -(rows / 4) : rows / 4 + 1;
    if (centre)
    {
        // The row in the middle of the view, as far as the content's ends allow.
        const int target = item->getY() + item->getHeight() / 2 - GetViewport().getViewHeight() / 2;
        GetViewport().setViewPosition(0, std::max(0, target));
    }
    else
        AutoScroll(0, static_cast<int>(item->getY() + offset * RowHeight()), 0, mContent->getHeight());
    repaint();
}

void MCBBrowserListContainer::RepaintItems()
{
    for (IMCBBrowserItem* item : mItems)
        if (item != nullptr)
            item->repaint();
    if (mContent != nullptr)
        mContent->repaint();
}

void MCBBrowserListContainer::OnVisibleAreaChanged(const juce::Rectangle<int>& area)
{
    ZoomableComponent::OnVisibleAreaChanged(area);
    const int row = RowHeight();
    if (row > 0)
        CreateItemsAround(static_cast<int64_t>(area.getY() / row) * static_cast<int64_t>(mColumnsPerRow));
}

void MCBBrowserListContainer::mouseEnter(const juce::MouseEvent& event)
{
    if (IMCBBrowser* browser = GetBrowser())
        browser->mouseEnter(event);
    SmartComponent::mouseEnter(event);
}

bool MCBBrowserListContainer::keyPressed(const juce::KeyPress& key)
{
    SmartComponent::keyPressed(key);
    IMCBBrowser* browser = GetBrowser();
    return browser != nullptr && browser->keyPressed(key);
}
} // namespace Korvane::JuceKorvaneLib
