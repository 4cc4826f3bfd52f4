#include "PresetBrowser/toolbar/BrowserCombobox.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"
#include "widgets/text/TextBox.h"

#include <CException.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kAllowedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";


juce::MouseEvent MakeEvent(juce::Component& target, bool down)
{
    const juce::Point<float> centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre,
                            down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(), 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &target, &target, now, centre, now, 1, false);
}
} // namespace

BrowserCombobox::BrowserCombobox(const std::string& name, IPresetManager& presetManager, bool fixedButtonWidth)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager),
      mController(presetManager.GetPresetBrowserController()), mFixedButtonWidth(fixedButtonWidth)
{
    RegisterSlot<void()>("SetEllipsis", e_void_void, [this] { SetEllipsis(true); });
    RegisterSlot<void()>("SetNoEllipsis", e_void_void, [this] { SetEllipsis(false); });
    RegisterSignal("TextIsEditable", e_void_int, &mTextIsEditable);
}

BrowserCombobox::~BrowserCombobox()
{
    if (mTextBox != nullptr)
        mTextBox->RemoveListener(this);
    if (mButton != nullptr)
        mButton->RemoveListener(this);
}

std::unique_ptr<BrowserCombobox> BrowserCombobox::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         IPresetManager& presetManager, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* fixed = XMLUtils::FindAttributeWithFallback("fixed-button-w", &node, style);
    const bool fixedWidth = fixed != nullptr && XmlTools::GetBoolAttribute(fixed, node.name(), shared.mNumericConstants);
    auto combobox = std::make_unique<BrowserCombobox>(name, presetManager, fixedWidth);
    const auto* itemType = XMLUtils::FindAttributeWithFallback("item-type", &node, style);
    if (itemType == nullptr)
        throw CException("Attribute (item-type) required not defined", "PresetBrowser/BrowserCombobox", 321);
    const std::string kind(itemType->value(), itemType->value_size());
    combobox->mItemType = kind == "Types" ? kTypes : kind == "Packs" ? kPacks : kUnset;
    return combobox;
}

void BrowserCombobox::Register()
{
    ComponentFactory::AddComponent("browsercombobox", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        if (c.shared.mPresetManager == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return Create(c.node, c.title, *c.shared.mPresetManager, c.shared);
    });
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (const ChildEntry& entry : GetChildEntries())
    {
        if (entry.name.find("text") != std::string::npos)
        {
            mTextBox = dynamic_cast<TextBox*>(entry.child.get());
            if (mTextBox == nullptr)
                throw std::runtime_error("TextBox is nullptr");
            mTextBox->SetInputRestriction(0, kAllowedCharacters);
            mTextBox->mStartEditingOnOpen = false;
            mTextBox->SetEnabled(true);
            mTextBox->AddListener(this);
        }
        else if (entry.name.find("button") != std::string::npos)
        {
            mButton = dynamic_cast<Button*>(entry.child.get());
            if (mButton == nullptr)
                throw std::runtime_error("button is nullptr");
            mButton->AddListener(this);
        }
    }
    // A layout without either child would leave a widget that cannot show or choose anything.
    if (mTextBox == nullptr)
        throw std::runtime_error("TextBox is nullptr");
    if (mButton == nullptr)
        throw std::runtime_error("button is nullptr");
    SetClickOnReturnKey(false);
    mTextBox->SetClickOnReturnKey(false);
}

std::vector<std::string> BrowserCombobox::GetSubtypesOfType(PresetDatabase* database, const std::string& type,
                                                            int32_t instrument)
{
    std::vector<std::string> subtypes;
    if (database != nullptr)
        subtypes = database->QueryTexts(
            {"SELECT DISTINCT st.name FROM Subtypes_V2 st JOIN Types_V2 t ON t.key_id = st.type_key JOIN Preset_Id pi "
             "ON pi.subtype_v2 = st.key_id WHERE t.name = ? AND st.name <> '' ORDER BY LOWER(st.name)",
             {type}});
    const PresetVocabulary& vocabulary = GetPresetVocabulary(UsesEffectVocabulary(instrument));
    if (const auto found = vocabulary.mTypes.find(type); found != vocabulary.mTypes.end())
        for (const std::string& subtype : found->second)
            if (std::find(subtypes.begin(), subtypes.end(), subtype) == subtypes.end())
                subtypes.push_back(subtype);
    return subtypes;
}

void BrowserCombobox::LoadItems()
{
    if (mItemType == kPacks)
        mItems = mController.GetPacks(mPresetManager.IsSoundDesignMode() ? 2 : 1);
    else if (mItemType == kTypes)
        mItems = GetVocabularyTypeNames();
}

juce::PopupMenu BrowserCombobox::BuildMenu()
{
    LoadItems();
    juce::PopupMenu menu;
    mSubtypes.clear();
    if (mItemType != kTypes)
    {
        const std::string current = mTextBox != nullptr ? mTextBox->GetText() : std::string();
        for (std::size_t i = 0; i < mItems.size(); ++i)
            menu.addItem(static_cast<int>(i) + 1, mItems[i], true, mItems[i] == current);
        return menu;
    }
    std::vector<std::vector<std::string>> perType;
    PresetDatabase* database = mController.HasDatabase() ? &mController.GetDatabase() : nullptr;
    for (const std::string& type : mItems)
    {
        perType.push_back(GetSubtypesOfType(database, type, 48));
        mSubtypes.insert(mSubtypes.end(), perType.back().begin(), perType.back().end());
    }
    int subtypeId = 1;
    int newId = static_cast<int>(mSubtypes.size()) + 1;
    for (std::size_t t = 0; t < mItems.size(); ++t)
    {
        juce::PopupMenu sub;
        for (const std::string& subtype : perType[t])
            sub.addItem(subtypeId++, subtype);
        sub.addItem(newId++, kNewEntry);
        menu.addSubMenu(mItems[t], sub);
    }
    return menu;
}

void BrowserCombobox::OpenMenu(bool fromTextBox)
{
    const juce::PopupMenu menu = BuildMenu();
    juce::Component::SafePointer<BrowserCombobox> alive(this);
    const auto options =
        juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth()).withMaximumNumColumns(1);
    ShowPopupMenuAsync(menu, options, [alive, fromTextBox](int chosen) {
        if (alive == nullptr)
            return;
        alive->ApplyMenuChoice(chosen);
        if (fromTextBox && alive->mItemType == kTypes && alive->mNewSubtype)
            alive->EnableTyping();
    });
}

void BrowserCombobox::ApplyMenuChoice(int chosen)
{
    if (chosen <= 0)
        return;
    if (mItemType != kTypes)
    {
        if (static_cast<std::size_t>(chosen) > mItems.size())
            return;
        mSelectedPackIndex = chosen - 1;
        mTextBox->SetTextBoxText(mItems[static_cast<std::size_t>(chosen - 1)]);
        EndEditCommitted();
        return;
    }
    const auto subtypeCount = static_cast<int>(mSubtypes.size());
    if (chosen <= subtypeCount)
    {
        // The type whose sub-menu holds the chosen position.
        PresetDatabase* database = mController.HasDatabase() ? &mController.GetDatabase() : nullptr;
        int first = 1;
        for (const std::string& type : mItems)
        {
            const auto count = static_cast<int>(GetSubtypesOfType(database, type, 48).size());
            if (chosen < first + count)
            {
                mChosenType = type;
                break;
            }
            first += count;
        }
        mNewSubtype = false;
        mTextBox->SetTextBoxText(mSubtypes[static_cast<std::size_t>(chosen - 1)]);
        EndEditCommitted();
        return;
    }
    const int typeIndex = chosen - subtypeCount - 1;
    if (typeIndex >= 0 && static_cast<std::size_t>(typeIndex) < mItems.size())
        StartNewSubtype(mItems[static_cast<std::size_t>(typeIndex)]);
}

void BrowserCombobox::StartNewSubtype(const std::string& type)
{
    mPreviousType = mChosenType;
    mChosenType = type;
    mTextBox->SetTextBoxText("");
    mNewSubtype = true;
    EnableTyping();
}

void BrowserCombobox::EnableTyping()
{
    mTextBox->SetEnabled(true);
    mTextIsEditable(1);
    if (mItemType == kTypes)
    {
        mTextBox->SetEditable(true);
        mTextBox->StartEditing();
    }
}

void BrowserCombobox::EndEditCommitted()
{
    // The text box tells its listeners (this combobox and, through it, the save form).
    mTextBox->NotifyTextValidated(true);
}

void BrowserCombobox::SetText(std::string_view text)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetTextBoxText(std::string(text));
    mTextBox->setBounds(mTextBox->getBounds());
    mTextBox->UpdateLayout();
}

void BrowserCombobox::SetEllipsis(bool on)
{
    if (mTextBox == nullptr || mButton == nullptr || mEllipsis == on || !mTextBox->IsEllipsizing())
        return;
    mEllipsis = on;
    const int h = getHeight();
    mTextBox->SetWidth(mTextBox->getWidth() + (on ? -h : h));
    if (!mFixedButtonWidth)
        mButton->SetWidth(h);
}

void BrowserCombobox::enablementChanged()
{
    if (mTextBox != nullptr && mButton != nullptr)
    {
        const int h = getHeight();
        if (!IsEnabledWithAncestors())
        {
            mTextBox->SetEnabled(false);
            mTextBox->SetEditable(false);
            mButton->setEnabled(false);
            mButton->setVisible(false);
            if (mTextBox->IsEllipsizing())
            {
                mTextBox->SetWidth(mTextBox->getWidth() + h);
                if (!mFixedButtonWidth)
                    mButton->SetWidth(h);
            }
        }
        else
        {
            const bool typing = mItemType != kTypes;
            mTextBox->SetEnabled(typing);
            mTextIsEditable(typing ? 1 : 0);
            mButton->setEnabled(true);
            mButton->setVisible(true);
            if (mTextBox->IsEllipsizing())
            {
                mTextBox->SetWidth(mTextBox->getWidth() - h);
                if (!mFixedButtonWidth)
                    mButton->SetWidth(h);
            }
        }
        mEllipsis = mTextBox->IsEllipsized();
    }
    SmartComponent::enablementChanged();
}

void BrowserCombobox::ClickButton()
{
    if (mButton == nullptr)
        return;
    mButton->mouseDown(MakeEvent(*mButton, true));
    mButton->mForcedHover = true;
    mButton->mouseUp(MakeEvent(*mButton, false));
    mButton->mForcedHover = false;
}

bool BrowserCombobox::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("BrowserCombobox::keyPressed", DatabaseCaller::kUser, true, [&] {
        const juce::ModifierKeys mods = key.getModifiers();
        if (key.getKeyCode() == juce::KeyPress::downKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
            !mods.isAltDown() && !mods.isCommandDown())
        {
            ClickButton();
            return true;
        }
        return SmartComponent::keyPressed(key);
    });
}

bool BrowserCombobox::onSmartComponentArrowKeyPressed(SmartComponent* component, bool up)
{
    if (component == mButton && !up)
    {
        ClickButton();
        return true;
    }
    return false;
}

void BrowserCombobox::focusGained(FocusChangeType)
{
    if (mTextBox != nullptr)
        mTextBox->StartEditing();
    ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentTextEditStarted(this); });
}

void BrowserCombobox::focusLost(FocusChangeType)
{
    if (mTextBox != nullptr)
        mTextBox->StopEditing();
    ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentFocusLost(this); });
}

void BrowserCombobox::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    if (component == mButton)
        OpenMenu(false);
    else if (component == mTextBox && mItemType == kTypes)
    {
        if (mNewSubtype)
            EnableTyping();
        else
            OpenMenu(true);
    }
}

void BrowserCombobox::onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
}

void BrowserCombobox::onSmartComponentTextValidated(SmartComponent* component, bool committed)
{
    if (component != mTextBox)
        return;
    if (mItemType == kTypes && mTextBox->GetText().empty() && !mPreviousType.empty())
        mChosenType = mPreviousType;
    ForEachListener([this, committed](ISmartComponentListener* l) { l->onSmartComponentTextValidated(this, committed); });
    if (mItemType == kTypes)
    {
        mTextBox->SetEnabled(false);
        mTextIsEditable(0);
    }
}
} // namespace Korvane::JuceKorvaneLib
