#include "widgets/columnbrowser/IMCBBrowserItem.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/IMCBBrowser.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"

#include <CLog.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;
namespace MCBNames = ColumnBrowserNames;

IMCBBrowserItem::IMCBBrowserItem(const std::string& name, DeclarativeUI::SShared* shared, std::string label)
    : Button(name, 1), mShared(shared), mLabel(std::move(label))
{
}

IMCBBrowserItem::~IMCBBrowserItem()
{
    if (mDeleteIcon != nullptr)
        mDeleteIcon->RemoveListener(this);
}

void IMCBBrowserItem::ReadAttributes(const rapidxml::xml_node<char>& node)
{
    mListNames = XMLUtils::GetAttributeList(MCBNames::kListNames, &node, nullptr, mShared->mStringConstants, ";");
    if (mListNames.empty())
        KLOG("GUI", kLogDebug, "Mandatory attribute ", MCBNames::kListNames, " not found or is empty for component : ",
             GetComponentName());
    mToggle = GetToggleAttribute(node, *mShared);
    SetToggleAttributes(*this, mToggle);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, *mShared);
    auto colour = [&](std::string_view name, juce::Colour& target) {
        const auto* attribute = node.first_attribute(name.data(), name.size());
        if (attribute == nullptr && style != nullptr)
            attribute = style->first_attribute(name.data(), name.size());
        if (attribute != nullptr)
            target = AColour::GetColourFromAttribute(attribute, *mShared);
    };
    colour(MCBNames::kTextColorPreSelected, mPreSelectedText);
    colour(MCBNames::kBgColorPreSelected, mPreSelectedBackground);
    colour(MCBNames::kBorderColorPreSelected, mPreSelectedBorder);
    const juce::Colour unset(kUnsetColour);
    mHasPreSelectedColours = mPreSelectedText != unset || mPreSelectedBackground != unset || mPreSelectedBorder != unset;
    const std::string element(node.name(), node.name_size());
    if (element == "icon-button" || XMLUtils::ReadBoolAttribute("is-icon", &node, style, false, mShared->mNumericConstants))
        SetIconAttributes(*this, GetIconAttribute(node, *mShared));
}

void IMCBBrowserItem::UpdateAfterChildrenLoading()
{
    mSubMenuTemplate = GetChildComponent(GetComponentName() + std::string(MCBNames::kSubMenuIconSuffix), true);
    mDeleteTemplate = GetChildComponent(GetComponentName() + std::string(MCBNames::kDeleteIconSuffix), true);
    mClickOnMouseDown = true;
    Button::UpdateAfterChildrenLoading();
}

void IMCBBrowserItem::CopyTemplateSettingsInto(IMCBBrowserItem& clone) const
{
    clone.CopyAttributesFrom(*this);
    clone.setSize(getWidth(), getHeight());
    clone.mListNames = mListNames;
    clone.mToggle = mToggle;
    clone.mHasPreSelectedColours = mHasPreSelectedColours;
    clone.mPreSelectedText = mPreSelectedText;
    clone.mPreSelectedBackground = mPreSelectedBackground;
    clone.mPreSelectedBorder = mPreSelectedBorder;
    clone.mSubMenuTemplate = mSubMenuTemplate;
    clone.mDeleteTemplate = mDeleteTemplate;
    clone.mClickOnMouseDown = true;
}

void IMCBBrowserItem::CopyFromTemplate(const IMCBBrowserItem& itemTemplate, uint64_t row)
{
    const std::string name = row == kNoRow ? itemTemplate.GetComponentName()
                                           : itemTemplate.GetComponentName() + "_" + std::to_string(row);
    SetName(name);
    setName(juce::String::fromUTF8(name.c_str()));
    SetToggleAttributes(*this, itemTemplate.mToggle);
    // The copied colours become the copy's "off" look, as the layout's do for a declared button.
    Button::UpdateAfterChildrenLoading();
    mClickOnMouseDown = true;
    mSubMenuTemplate = itemTemplate.mSubMenuTemplate;
    mDeleteTemplate = itemTemplate.mDeleteTemplate;
}

juce::Rectangle<int> IMCBBrowserItem::PlaceInColumn(uint64_t row, uint64_t columns, int width, int height,
                                                    int separatorWidth, int separatorHeight)
{
    if (columns < 2)
        return {0, static_cast<int>(row) * (height + separatorHeight), width, height};
    const auto c = static_cast<int>(row % columns);
    const auto r = static_cast<int>(row / columns);
    return {c * (width + separatorWidth), r * (height + separatorHeight), width, height};
}

SmartComponent* IMCBBrowserItem::CloneDecoration(const std::string& suffix, const SmartComponent& decoration)
{
    auto clone = std::make_unique<SmartComponent>(GetComponentName() + suffix);
    clone->setBounds(decoration.getBounds());
    clone->CopyAttributesFrom(decoration);
    clone->SetContext(GetContext());
    SmartComponent* raw = clone.get();
    addChildComponent(raw);
    AddChildComponent(std::move(clone));
    return raw;
}

void IMCBBrowserItem::SetUpFromTemplate(const IMCBBrowserItem&, bool deleteAllowed)
{
    if (mSubMenuTemplate != nullptr)
        mSubMenuIcon = CloneDecoration(std::string(MCBNames::kSubMenuIconSuffix), *mSubMenuTemplate);
    if (mDeleteTemplate != nullptr && deleteAllowed)
    {
        mDeleteIcon = CloneDecoration(std::string(MCBNames::kDeleteIconSuffix), *mDeleteTemplate);
        mDeleteIcon->AddListener(this);
    }
    for (SmartComponent* icon : {mSubMenuIcon, mDeleteIcon})
        if (icon != nullptr)
            icon->setVisible(false);
}

void IMCBBrowserItem::SetSelected(bool selected)
{
    SetToggleState(selected);
    mSelected = selected;
}

void IMCBBrowserItem::ApplyState(const IMCBBrowserItem& itemTemplate, int state)
{
    if (mSubMenuIcon != nullptr)
        mSubMenuIcon->setVisible(false);
    if ((state & 2) != 0)
    {
        SetToggleAttributes(*this, itemTemplate.mToggle);
        if (GetToggleState())
            SetToggleState(false);
        if (!mToggle.textActive.empty())
            SetText(mToggle.textActive);
        UpdateLayout();
        if (mSubMenuIcon != nullptr)
            mSubMenuIcon->setVisible(state == 3);
        SetSelected(true);
    }
    else if (state == 1)
    {
        if (!itemTemplate.mHasPreSelectedColours)
            return;
        ToggleAttribute look = itemTemplate.mToggle;
        const juce::Colour unset(kUnsetColour);
        if (itemTemplate.mPreSelectedText != unset)
            look.textOn = itemTemplate.mPreSelectedText;
        if (itemTemplate.mPreSelectedBackground != unset)
            look.backgroundOn = itemTemplate.mPreSelectedBackground;
        if (itemTemplate.mPreSelectedBorder != unset)
            look.borderOn = itemTemplate.mPreSelectedBorder;
        SetToggleAttributes(*this, look);
        if (GetToggleState())
            Button::SetToggleState(false);
        if (mSubMenuIcon != nullptr)
            mSubMenuIcon->setVisible(true);
        Button::SetToggleState(true);
        if (!mSelected && !mToggle.textActive.empty())
        {
            SetText(mShownText);
            UpdateLayout();
        }
    }
    else
    {
        if (!mToggle.textActive.empty())
            SetText(mShownText);
        UpdateLayout();
        SetSelected(false);
    }
    repaint();
}

void IMCBBrowserItem::SetOwner(MCBBrowserListContainer* column, uint64_t row)
{
    mColumn = column;
    mRow = row;
}

IMCBBrowser* IMCBBrowserItem::GetBrowser() const
{
    return mColumn != nullptr ? mColumn->GetBrowser() : nullptr;
}

void IMCBBrowserItem::mouseEnter(const juce::MouseEvent& event)
{
    if (mDeleteIcon != nullptr)
        mDeleteIcon->setVisible(true);
    if (mColumn != nullptr)
        mColumn->mouseEnter(event.getEventRelativeTo(mColumn.getComponent()));
    Button::mouseEnter(event);
}

void IMCBBrowserItem::mouseExit(const juce::MouseEvent& event)
{
    if (mDeleteIcon != nullptr)
    {
        const auto at = event.getEventRelativeTo(this).getPosition();
        if (mDeleteIcon->getBounds().contains(at))
            return;
        mDeleteIcon->setVisible(false);
    }
    Button::mouseExit(event);
}

void IMCBBrowserItem::mouseDown(const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() >= 2)
        return;
    SmartComponent::mouseDown(event);
}

void IMCBBrowserItem::mouseUp(const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() >= 2)
        return;
    IMCBBrowser* browser = GetBrowser();
    if (browser == nullptr || mColumn == nullptr)
        return;
    // The click may refill the column, and so destroy this item: only safe pointers after it.
    juce::Component::SafePointer<IMCBBrowserItem> self(this);
    const int64_t column = mColumn->GetColumnNumber();
    const auto row = static_cast<int64_t>(mRow);
    browser->OnItemClicked(column, row);
    if (self != nullptr)
        SmartComponent::mouseUp(event);
}

void IMCBBrowserItem::mouseDoubleClick(const juce::MouseEvent&)
{
    if (IMCBBrowser* browser = GetBrowser())
        browser->OnItemDoubleClicked();
}

void IMCBBrowserItem::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr || component != mDeleteIcon || event.mouseWasDraggedSinceMouseDown())
        return;
    if (IMCBBrowser* browser = GetBrowser(); browser != nullptr && mColumn != nullptr)
        browser->DeleteItem(mColumn->GetColumnNumber(), static_cast<int64_t>(mRow));
}

void IMCBBrowserItem::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mDeleteIcon)
        mForcedHover = true;
}

void IMCBBrowserItem::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr || component != mDeleteIcon)
        return;
    mForcedHover = false;
    mouseExit(event);
}
} // namespace Korvane::JuceKorvaneLib
