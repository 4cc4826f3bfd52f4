#include "widgets/lists/ResultListHeader.h"

#include "widgets/buttons/Button.h"
#include "widgets/lists/ListWidgetNames.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

ResultListHeader::ResultListHeader(const std::string& name, const SResultListInfos& infos)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mDisplayTitle(infos.displayTitle),
      mTitleColour(infos.titleColour),
      mHeaderColour(infos.headerColour),
      mBarColour(infos.barColour),
      mTextActiveColour(infos.textActiveColour),
      mTextGreyColour(infos.textGreyColour),
      mTitleFontName(infos.titleFont),
      mFontName(infos.font),
      mTitleFontSize(infos.titleFontSize),
      mFontSize(infos.fontSize),
      mScrollbarWidth(infos.scrollbarWidth),
      mPadding(infos.paddingX)
{
    auto colourSlot = [this](std::string_view slot, juce::Colour ResultListHeader::*member) {
        RegisterSlot<void(const std::string&)>(slot, e_void_string, [this, member](const std::string& text) {
            this->*member = ParseColourSlotText(text);
            repaint();
        });
    };
    colourSlot(GenNames::kSetTitleColor, &ResultListHeader::mTitleColour);
    colourSlot(GenNames::kSetTextActiveColor, &ResultListHeader::mTextActiveColour);
}

ResultListHeader::~ResultListHeader()
{
    for (auto& column : mColumns)
        for (SmartComponent* part : {static_cast<SmartComponent*>(column.sortButton),
                                     static_cast<SmartComponent*>(column.selectionButton), column.headerComponent})
            if (part != nullptr)
                part->RemoveListener(this);
}

void ResultListHeader::UpdateAfterChildrenLoading()
{
    if (getWidth() > 0)
    {
        mTitleFontSize /= static_cast<float>(getWidth());
        mFontSize /= static_cast<float>(getWidth());
    }
    const std::string& name = GetComponentName();
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        auto& column = mColumns[i];
        const std::string n = std::to_string(i + 1);
        column.sortButton = dynamic_cast<Button*>(GetChildComponent(name + " Sort Button " + n, true));
        column.selectionButton = dynamic_cast<Button*>(GetChildComponent(name + " Sel Button " + n, true));
        column.headerComponent = GetChildComponent(name + " Header Component " + n, true);
        for (SmartComponent* part : {static_cast<SmartComponent*>(column.sortButton),
                                     static_cast<SmartComponent*>(column.selectionButton), column.headerComponent})
            if (part != nullptr)
                part->AddListener(this);
    }
    SetActiveColumn(0);
    mLoaded = true;
}

void ResultListHeader::SetActiveColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return;
    mActiveColumn = static_cast<std::size_t>(column);
    for (std::size_t j = 0; j < mColumns.size(); ++j)
    {
        auto& c = mColumns[j];
        const juce::Colour colour = j == mActiveColumn ? GetTextColour() : mTextGreyColour;
        if (c.sortButton != nullptr)
        {
            c.sortButton->SetStateTextColours(colour, colour);
            if (c.headerComponent != nullptr)
                c.sortButton->setVisible(j == mActiveColumn);
            c.sortButton->repaint();
        }
        if (c.headerComponent != nullptr)
        {
            c.headerComponent->SetTextColour(colour);
            c.headerComponent->repaint();
        }
    }
}

void ResultListHeader::NotifySortChanged(std::size_t column)
{
    const auto& c = mColumns[column];
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnSortChanged(static_cast<int>(column), static_cast<int>(c.selectedValue), c.sortState);
}

void ResultListHeader::NotifyValueChosen(std::size_t column, int value)
{
    for (auto* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnColumnValueChosen(static_cast<int>(column), value, true);
}

void ResultListHeader::SetSortState(int column, bool state)
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return;
    auto& c = mColumns[static_cast<std::size_t>(column)];
    c.sortState = state;
    if (c.sortButton != nullptr)
        c.sortButton->SetIconText(SortGlyph(state));
    SetActiveColumn(column);
    NotifySortChanged(static_cast<std::size_t>(column));
}

void ResultListHeader::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    for (auto& column : mColumns)
        for (Button* button : {column.sortButton, column.selectionButton})
            if (button != nullptr)
                button->UpdateLayout();
    LayOutResultListColumns(mColumns, getWidth(), static_cast<int>(static_cast<float>(getWidth()) * mPadding));
}

void ResultListHeader::PaintContent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const float w = static_cast<float>(getWidth());
    const int W = getWidth();
    const int H = getHeight();
    const float zoom = GetZoomFactor();
    const int p = static_cast<int>(mPadding * w);
    const int t = mTitleText.empty() ? 0 : H / 4;
    const int top = 2 * t;
    g.fillAll(mBackgroundColour);
    auto font = [](const std::string& name, float height) {
        return juce::Font(juce::String(name), 12.0f, juce::Font::plain).withHeight(std::max(1.0f, height));
    };
    if (mDisplayTitle)
    {
        if (!mTitleText.empty())
        {
            g.setFont(font(mTitleFontName, mTitleFontSize * w));
            g.setColour(mTitleColour);
            g.drawText(juce::String::fromUTF8(mTitleText.c_str()), juce::Rectangle<int>(p, t, W - 2 * p, top - t),
                       juce::Justification::centredLeft, false);
        }
        if (!mInfoText.empty())
        {
            g.setFont(font(mFontName, mTitleFontSize * w));
            g.setColour(mTextActiveColour);
            const int x = static_cast<int>(static_cast<float>(W - 2 * p) * 0.25f);
            g.drawText(juce::String::fromUTF8(mInfoText.c_str()), juce::Rectangle<int>(x, t, W - 2 * p - x, top - t),
                       juce::Justification::centredLeft, false);
        }
    }
    g.setFont(font(mFontName, mFontSize * w));
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        auto& column = mColumns[i];
        if (column.headerComponent != nullptr)
        {
            if (column.headerComponent->GetText() != column.title)
                column.headerComponent->SetText(column.title);
            continue;
        }
        g.setColour(i == mActiveColumn ? GetTextColour() : mHeaderColour);
        g.drawText(juce::String::fromUTF8(column.title.c_str()),
                   juce::Rectangle<int>(column.textX, top, column.textWidth, H - top),
                   juce::Justification(column.justification), false);
    }
    g.setColour(mBackgroundColour);
    if (mColumns.size() >= 2 && top < H)
        for (std::size_t i = 1; i < mColumns.size(); ++i)
            g.fillRect(juce::Rectangle<float>(static_cast<float>(mColumns[i].x), static_cast<float>(top), 1.0f,
                                              static_cast<float>(H - top)));
    if (p < W)
    {
        g.setColour(mBarColour);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(p), static_cast<float>(static_cast<int>(H - 4 * zoom)),
                                          static_cast<float>(W - p), 1.0f));
    }
}

void ResultListHeader::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    for (auto& column : mColumns)
        if (column.headerComponent != nullptr && column.headerComponent == component)
        {
            component->SetTextColour(GetTextColour());
            component->repaint();
        }
}

void ResultListHeader::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    for (std::size_t i = 0; i < mColumns.size(); ++i)
        if (mColumns[i].headerComponent != nullptr && mColumns[i].headerComponent == component)
        {
            component->SetTextColour(i == mActiveColumn ? GetTextColour() : mTextGreyColour);
            component->repaint();
        }
}

void ResultListHeader::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        auto& column = mColumns[i];
        if (component == column.sortButton)
        {
            if (i == mActiveColumn)
                column.sortState = !column.sortState;
            column.sortButton->SetIconText(SortGlyph(column.sortState));
            NotifySortChanged(i);
            SetActiveColumn(static_cast<int>(i));
            return;
        }
        if (component == column.selectionButton)
        {
            if (column.values.size() >= 2)
                OpenKeyMenu(i);
            return;
        }
        if (component == column.headerComponent)
        {
            if (i == mActiveColumn)
            {
                column.sortState = !column.sortState;
                if (column.sortButton != nullptr)
                    column.sortButton->SetIconText(SortGlyph(column.sortState));
            }
            else
            {
                // The column sorts by the key its title shows: the one chosen last, not its first.
                SetActiveColumn(static_cast<int>(i));
                NotifyValueChosen(i, static_cast<int>(column.selectedValue));
            }
            NotifySortChanged(i);
            repaint();
            return;
        }
    }
}

void ResultListHeader::OpenKeyMenu(std::size_t column)
{
    auto& c = mColumns[column];
    juce::PopupMenu menu;
    for (std::size_t j = 0; j < c.values.size(); ++j)
        menu.addItem(static_cast<int>(j) + 1, juce::String::fromUTF8(c.values[j].c_str()), true, j == c.selectedValue);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(c.selectionButton)
                             .withStandardItemHeight(static_cast<int>(mFontSize * static_cast<float>(getWidth())));
    // The menu does not block the message thread: its answer comes later, and only while the
    // header still exists.
    juce::Component::SafePointer<ResultListHeader> self(this);
    menu.showMenuAsync(options, [self, column](int chosen) {
        if (auto* header = self.getComponent())
            header->ApplyMenuChoice(static_cast<int>(column), chosen);
    });
}

void ResultListHeader::ApplyMenuChoice(int columnIndex, int chosen)
{
    if (chosen <= 0 || columnIndex < 0 || columnIndex >= static_cast<int>(mColumns.size()))
        return;
    const auto column = static_cast<std::size_t>(columnIndex);
    auto& c = mColumns[column];
    const auto key = static_cast<std::size_t>(chosen - 1);
    c.selectedValue = 0;
    if (key < c.values.size())
    {
        c.selectedValue = key;
        c.title = c.values[key];
    }
    NotifyValueChosen(column, static_cast<int>(key));
    if (column != mActiveColumn)
    {
        SetActiveColumn(columnIndex);
        NotifySortChanged(column);
    }
    repaint();
}
} // namespace Korvane::JuceKorvaneLib
