#include "widgets/samplebrowser/NewSampleBrowserList.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/WidgetGuard.h"
#include "widgets/lists/ZoomableComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kListGuard = "sample list";
/// The remove glyph of the rows (in the look's glyph font).
constexpr const char* kRemoveGlyph = "\xEE\xA8\x8A";

juce::Colour ColourAttribute(const rapidxml::xml_node<char>& node, const char* name, DeclarativeUI::SShared& shared,
                             juce::Colour fallback)
{
    const std::string text = XMLUtils::GetAttributeString(name, &node, nullptr, shared.mStringConstants);
    if (text.empty())
        return fallback;
    const juce::Colour colour = AColour::ParseColour(shared, text);
    return colour.getARGB() == SmartComponent::kUnsetColour ? fallback : colour;
}
} // namespace

NewSampleBrowserItem::NewSampleBrowserItem(const std::string& name, const std::string& text, bool factory,
                                           bool isDefault, bool removable, NewSampleBrowserList* container)
    : SmartComponent(name), MouseEnterGroup(this), mFactory(factory), mDefault(isDefault), mContainer(container)
{
    SetText(text);
    mJustification = juce::Justification::centredLeft;
    if (removable)
    {
        mRemove = std::make_unique<SmartComponent>(name + "_Remove");
        mRemove->mFont = ALookAndFeel::GetInstance()->GetIconFont();
        mRemove->SetText(kRemoveGlyph);
        mRemove->AddListener(this);
        addChildComponent(mRemove.get());
    }
}

NewSampleBrowserItem::~NewSampleBrowserItem()
{
    if (mRemove)
        removeChildComponent(mRemove.get());
}

void NewSampleBrowserItem::SetColours(juce::Colour text, juce::Colour background, juce::Colour border)
{
    SetTextColour(text);
    mBackgroundColour = background;
    mHoverColour = background;
    SetBorderColour(border);
    // The icon wears the row's colour, the remove glyph a little lighter.
    if (mIcon)
        mIcon->SetTextColour(text);
    if (mRemove)
        mRemove->SetTextColour(text.withAlpha(static_cast<juce::uint8>(0xB2)));
    repaint();
}

void NewSampleBrowserItem::SetIcon(const std::string& glyph)
{
    if (glyph.empty())
    {
        if (mIcon)
            removeChildComponent(mIcon.get());
        mIcon.reset();
        UpdateLayout();
        return;
    }
    if (!mIcon)
    {
        mIcon = std::make_unique<SmartComponent>(GetComponentName() + "_Icon");
        mIcon->mFont = ALookAndFeel::GetInstance()->GetIconFont();
        mIcon->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(mIcon.get());
    }
    mIcon->SetText(glyph);
    mIcon->SetTextColour(GetTextColour());
    UpdateLayout();
    repaint();
}

int NewSampleBrowserItem::IconWidth() const
{
    return mIcon ? static_cast<int>(std::trunc(mIconRatio * static_cast<float>(getHeight()))) : 0;
}

void NewSampleBrowserItem::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int h = getHeight();
    const int w = getWidth();
    // The glyphs follow the row height once the row has one (a glyph sized for no height would
    // stay that small).
    const float glyphHeight = std::clamp(0.6f * static_cast<float>(h), 0.1f, 10000.0f);
    if (mIcon && h > 0)
    {
        mIcon->setBounds(0, 0, h, h);
        mIcon->SetFont(mIcon->mFont.withHeight(glyphHeight));
        mIcon->SetTextColour(GetTextColour());
    }
    if (mRemove && h > 0)
    {
        mRemove->setBounds(w - h, 0, h, h);
        mRemove->SetFont(mRemove->mFont.withHeight(glyphHeight));
    }
    // The text starts after the indent and the icon and ends before the remove button.
    if (w > 0 && mNormalised)
    {
        const int icon = IconWidth();
        const int button = mRemove ? h : 0;
        const float width = static_cast<float>(std::max(w, 1));
        mTextX = static_cast<float>(mTextIndent + icon) / width;
        mTextW = static_cast<float>(std::max(w - button - icon - mTextIndent, 0)) / width;
    }
}

void NewSampleBrowserItem::onGroupMouseEnter(const juce::MouseEvent&)
{
    if (mRemove)
        mRemove->setVisible(true);
    repaint();
}

void NewSampleBrowserItem::onGroupMouseExit(const juce::MouseEvent&)
{
    if (mRemove)
        mRemove->setVisible(false);
    repaint();
}

void NewSampleBrowserItem::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mRemove.get() && mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

NewSampleBrowserList::NewSampleBrowserList(const std::string& name, DeclarativeUI::SShared& shared)
    : SmartComponent(name), mShared(shared)
{
    // The selected colours can change at run time; they show at the next selection change.
    auto colourSlot = [this](const char* slot, juce::Colour NewSampleBrowserList::*colour) {
        RegisterSlot<void(const std::string&)>(slot, DeclarativeUI::e_void_string, [this, colour](const std::string& text) {
            RunWidgetGuarded(kListGuard, GetComponentName(), "colour", [&] { this->*colour = AColour::ParseColour(mShared, text); });
        });
    };
    colourSlot("SetTextColorSelected", &NewSampleBrowserList::mSelectedText);
    colourSlot("SetBorderColorSelected", &NewSampleBrowserList::mSelectedBorder);
    colourSlot("SetBgColorSelected", &NewSampleBrowserList::mSelectedBackground);
}

NewSampleBrowserList::~NewSampleBrowserList()
{
    for (auto& row : mRows)
        removeChildComponent(row.get());
}

void NewSampleBrowserList::ReadListAttributes(const rapidxml::xml_node<char>& node)
{
    mSelectedText = ColourAttribute(node, "text-color-selected", mShared, mSelectedText);
    mSelectedBackground = ColourAttribute(node, "bg-color-selected", mShared, mSelectedBackground);
    mSelectedBorder = ColourAttribute(node, "border-color-selected", mShared, mSelectedBorder);
    const auto& numbers = mShared.mNumericConstants;
    mItemHeight = static_cast<float>(XMLUtils::ReadDoubleAttribute("item-height", &node, nullptr, numbers, 0.0, 1e6));
    mPaddingX = static_cast<float>(XMLUtils::ReadDoubleAttribute("item-padding-x", &node, nullptr, numbers, -1.0, 1e6));
    mPaddingY = static_cast<float>(XMLUtils::ReadDoubleAttribute("item-padding-y", &node, nullptr, numbers, -1.0, 1e6));
    mJustifyGiven = node.first_attribute("text-justify") != nullptr;
    mHoverGiven = node.first_attribute("hover-color") != nullptr;
    const std::string icon = XMLUtils::GetAttributeString("display-icon", &node, nullptr, mShared.mStringConstants);
    if (!icon.empty())
        mStyle.displayIcon = icon != "0" && icon != "false";
    const std::string sample = XMLUtils::GetAttributeString("sample-icon", &node, nullptr, mShared.mStringConstants);
    if (!sample.empty())
        mStyle.sampleIcon = sample;
    const std::string folder = XMLUtils::GetAttributeString("folder-icon", &node, nullptr, mShared.mStringConstants);
    if (!folder.empty())
        mStyle.folderIcon = folder;
}

void NewSampleBrowserList::CaptureItemStyle(bool all)
{
    if (all)
    {
        if (mJustifyGiven)
            mStyle.justification = mJustification;
        // The theme's hover colour of every component is not the list's choice for its rows.
        if (mHoverGiven)
            mStyle.hover = GetHoverColour();
    }
    mStyle.font = GetFont();
    const float w = static_cast<float>(mWidth);
    // A whole number of pixels: the small error of the relative form is not cut off.
    mStyle.textIndent = mNormalised ? static_cast<int>(std::trunc((mRelX + mTextX) * w + 0.001f)) : static_cast<int>(mTextX);
    mStyle.borderThickness = GetAbsoluteThickness();
    mStyle.cornerSize = mNormalised ? GetAbsoluteRadius() : mCornerSize;
}

void NewSampleBrowserList::ApplyItemStyle(NewSampleBrowserItem& row)
{
    row.SetFont(mStyle.font);
    row.mJustification = mStyle.justification;
    // A row measures its border and corners relative to its own width once it has one.
    const float scale = row.mNormalised && row.getWidth() > 0 && row.mRelW > 0.0f
                            ? static_cast<float>(row.getWidth()) * row.mRelW
                            : 1.0f;
    if (mStyle.borderThickness > 0.0f)
    {
        row.mBorder = true;
        row.mBorderThickness = row.mBorderResize ? mStyle.borderThickness / scale : mStyle.borderThickness;
    }
    if (mStyle.cornerSize > 0.0f)
    {
        row.mRoundedCorners = ADrawable::All;
        row.mCornerSize = mStyle.cornerSize / scale;
    }
    row.SetTextIndent(mStyle.textIndent);
    row.setRepaintsOnMouseActivity(row.mHoverColour.getAlpha() != 0);
    row.UpdateLayout();
}

void NewSampleBrowserList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    CaptureItemStyle(true);
}

ZoomableComponent* NewSampleBrowserList::GetZoomableParent() const
{
    return dynamic_cast<ZoomableComponent*>(mZoomable.getComponent());
}

void NewSampleBrowserList::SetZoomableParent(ZoomableComponent* parent)
{
    mZoomable = parent;
}

void NewSampleBrowserList::ScrollRowIntoView(const NewSampleBrowserItem& row)
{
    ZoomableComponent* zoom = GetZoomableParent();
    if (zoom == nullptr)
        return;
    // The container scrolls its attached content: the point is given in the content's frame.
    juce::Component* content = zoom->GetAttached();
    juce::Point<int> centre(row.getX(), row.getY() + row.getHeight() / 2);
    if (content != nullptr && content != this)
        centre = content->getLocalPoint(this, centre);
    zoom->AutoScroll(centre.x, centre.y, row.getHeight() / 2, std::max(getHeight(), 1));
}

void NewSampleBrowserList::SetShown(bool shown)
{
    // Coming into view (or going), the selected row is brought inside the visible area.
    if (ZoomableComponent* zoom = GetZoomableParent(); zoom != nullptr && mSelectedIndex < mRows.size())
    {
        const int h = mRows.front()->getHeight();
        juce::Point<int> point(0, h * static_cast<int>(mSelectedIndex));
        if (juce::Component* content = zoom->GetAttached(); content != nullptr && content != this)
            point = content->getLocalPoint(this, point);
        zoom->AutoScroll(point.x, point.y, 3 * h, std::numeric_limits<int>::max());
    }
    SmartComponent::SetShown(shown);
}

void NewSampleBrowserList::SetFolder(const std::string& folder, bool force)
{
    if (folder == mFolder && !force)
        return;
    mFolder = folder;
    for (auto& row : mRows)
    {
        ForgetItem(row.get());
        removeChildComponent(row.get());
    }
    while (!mRows.empty())
        mRows.pop_back();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec)))
        return;
    FillItems();
    mFilling = true;
    const int height = LayoutItems();
    // Growing to the rows' height must not grow the list's font (the rows' style).
    const juce::Font font = GetFont();
    setSize(getWidth(), height);
    SetFont(font);
    mFilling = false;
    if (mSelectedIndex != kNone && mSelectedIndex >= mRows.size())
        mSelectedIndex = kNone;
}

void NewSampleBrowserList::ApplyColours(NewSampleBrowserItem& row, bool selected)
{
    if (selected)
        row.SetColours(mSelectedText,
                       mSelectionKeepsBackground && mSelectedBackground.getARGB() == kUnsetColour ? mBackgroundColour
                                                                                                 : mSelectedBackground,
                       mSelectedBorder);
    else
    {
        row.SetColours(GetTextColour(), mBackgroundColour, mBorderColour);
        if (mStyle.hover.getAlpha() != 0)
            row.mHoverColour = mStyle.hover;
    }
    row.setRepaintsOnMouseActivity(row.mHoverColour.getAlpha() != 0);
}

void NewSampleBrowserList::SelectItemByName(const std::string& name)
{
    if (name.empty())
    {
        ClearSelection();
        return;
    }
    mSelectedName.clear();
    mSelectedIndex = kNone;
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        const bool match = SelectionKey(*mRows[i]) == name;
        if (match)
        {
            mSelectedName = name;
            mSelectedIndex = i;
        }
        ApplyColours(*mRows[i], match);
    }
    // The list's own marks (the lines of the sample list) move with the selection.
    repaint();
}

void NewSampleBrowserList::ClearSelection()
{
    if (mSelectedIndex == kNone)
        return;
    if (mSelectedIndex < mRows.size())
        ApplyColours(*mRows[mSelectedIndex], false);
    mSelectedIndex = kNone;
    mSelectedName.clear();
    repaint();
}

void NewSampleBrowserList::ActivateCurrentItem()
{
    if (mRows.empty())
        return;
    const std::size_t index = mSelectedIndex == kNone ? 0 : mSelectedIndex % mRows.size();
    ActivateItem(mRows[index].get());
    mSelectedIndex = index;
}

NewSampleBrowserItem* NewSampleBrowserList::FindItem(const std::string& name) const
{
    for (const auto& row : mRows)
        if (row->GetComponentName() == name)
            return row.get();
    return nullptr;
}

void NewSampleBrowserList::onItemRemoved(NewSampleBrowserItem* row)
{
    auto* popup = dynamic_cast<MessagePopup*>(mPopup.getComponent());
    if (row == nullptr || popup == nullptr)
        return;
    const std::string name = row->GetComponentName();
    juce::Component::SafePointer<SmartComponent> self(this);
    popup->Reset();
    popup->SetTitle("Warning");
    popup->SetMessage(GetRemoveConfirmationText(name));
    popup->SetButton(0, "Ok", [self, name] {
        if (auto* list = dynamic_cast<NewSampleBrowserList*>(self.getComponent()))
            RunWidgetGuarded(kListGuard, list->GetComponentName(), "remove", [&] { list->RemoveItem(name); });
        return true;
    }, true, true);
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->Open();
}

void NewSampleBrowserList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    OnRowClicked(dynamic_cast<NewSampleBrowserItem*>(component));
}

void NewSampleBrowserList::OnRowClicked(NewSampleBrowserItem* row)
{
    if (row == nullptr || row->GetComponentName() == mSelectedName)
        return;
    RunWidgetGuarded(kListGuard, GetComponentName(), "click", [&] { ActivateItem(row); });
}

void NewSampleBrowserList::InitAfterAllGUILoaded()
{
    SmartComponent* popup = mShared.FindComponent("MessagePopup");
    if (dynamic_cast<MessagePopup*>(popup) == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    mPopup = popup;
    SmartComponent* ancestor = nullptr;
    for (juce::Component* up = getParentComponent(); up != nullptr && ancestor == nullptr; up = up->getParentComponent())
        ancestor = dynamic_cast<SmartComponent*>(up);
    mZoomable = dynamic_cast<ZoomableComponent*>(ancestor);
    if (mZoomable == nullptr && NeedsZoomableParent())
        throw std::runtime_error("Parent of SampleBrowserList \"" + GetComponentName() + "\" should be a zoomablecomponent");
}

void NewSampleBrowserList::SetMessagePopup(MessagePopup* popup)
{
    mPopup = popup;
}

void NewSampleBrowserList::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mFilling)
        return;
    CaptureItemStyle(false);
    if (!mRows.empty())
        LayoutItems();
}

void NewSampleBrowserList::focusLost(FocusChangeType cause)
{
    setWantsKeyboardFocus(mSavedWantsFocus);
    SmartComponent::focusLost(cause);
}

NewSampleBrowserItem* NewSampleBrowserList::AddRow(std::unique_ptr<NewSampleBrowserItem> row)
{
    return InsertRow(mRows.size(), std::move(row));
}

NewSampleBrowserItem* NewSampleBrowserList::InsertRow(std::size_t position, std::unique_ptr<NewSampleBrowserItem> row)
{
    // A new row wears the list's colours and look at once, whatever is selected or not.
    ApplyColours(*row, false);
    ApplyItemStyle(*row);
    row->AddListener(this);
    addAndMakeVisible(row.get());
    position = std::min(position, mRows.size());
    mRows.insert(mRows.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    return mRows[position].get();
}

void NewSampleBrowserList::RemoveRow(std::size_t position)
{
    if (position >= mRows.size())
        return;
    NewSampleBrowserItem* row = mRows[position].get();
    ForgetItem(row);
    row->RemoveListener(this);
    removeChildComponent(row);
    if (row->GetComponentName() == mSelectedName && mSelectedIndex == position)
        mSelectedName.clear();
    mRows.erase(mRows.begin() + static_cast<std::ptrdiff_t>(position));
}

int NewSampleBrowserList::LayoutRows(int rowHeight, int gap, int rightMargin)
{
    const int step = std::max(rowHeight, 1) + std::max(gap, 0);
    for (std::size_t k = 0; k < mRows.size(); ++k)
    {
        mRows[k]->setBounds(0, static_cast<int>(k) * step, std::max(getWidth() - rightMargin, 0), rowHeight);
        ApplyItemStyle(*mRows[k]);
    }
    return step * static_cast<int>(mRows.size() + 1);
}

void NewSampleBrowserList::GrabFocusForList()
{
    if (hasKeyboardFocus(false))
        return;
    mSavedWantsFocus = getWantsKeyboardFocus() && isEnabled();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

float NewSampleBrowserList::ItemHeight(float fallback) const
{
    return mItemHeight != 0.0f ? GetZoomFactor() * mItemHeight : fallback;
}

float NewSampleBrowserList::PaddingX(float fallback) const
{
    return mPaddingX >= 0.0f ? GetZoomFactor() * mPaddingX : fallback;
}

float NewSampleBrowserList::PaddingY(float fallback) const
{
    return mPaddingY >= 0.0f ? GetZoomFactor() * mPaddingY : fallback;
}
} // namespace Korvane::JuceKorvaneLib
