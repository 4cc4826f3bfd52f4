#include "dialogs/BrowserComboboxMessagePopup.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "dialogs/NameInput.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/text/TextBox.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

BrowserComboboxMessagePopup::BrowserComboboxMessagePopup(const std::string& name)
    : MessagePopupBase(name, kInitialFlags)
{
}

BrowserComboboxMessagePopup::~BrowserComboboxMessagePopup()
{
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

std::unique_ptr<BrowserComboboxMessagePopup> BrowserComboboxMessagePopup::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                                                 DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder)
{
    auto popup = std::make_unique<BrowserComboboxMessagePopup>(name);
    popup->ReadAttributes(node, name, shared, builder);
    return popup;
}

void BrowserComboboxMessagePopup::Register()
{
    ComponentFactory::AddComponent("combobox-popup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, &c.builder);
    });
}

void BrowserComboboxMessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitFromChildren();
    mSelector = GetChildComponent(kSelectorName, true);
    if (mSelector == nullptr)
        KORVANE_THROW("Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup");
    mField.Find(mSelector);
    SetButton(0, "Ok", [this] { return Confirm(); }, true, true);
    SetButton(1, "Cancel", [] { return true; }, true, true);
    mSelector->AddListener(this);
    mField.Restrict(kMaximumLength, kAllowedNameCharacters);
    if (auto* box = mField.Box())
        box->SetOnReturnKey([this] { ConfirmAndClose(); });
    else if (auto* editor = mField.PlainEditor())
        editor->onReturnKey = [this] { ConfirmAndClose(); };
}

juce::TextEditor* BrowserComboboxMessagePopup::GetEditor() const
{
    return mField.GetEditor();
}

std::string BrowserComboboxMessagePopup::GetChosenText() const
{
    return mField.Text();
}

bool BrowserComboboxMessagePopup::Confirm()
{
    const std::string chosen = GetChosenText();
    const std::string text = chosen.empty() ? mDefaultText : chosen;
    std::string refusal;
    if (!CheckTypedName(text, kMaximumLength, refusal))
    {
        KLOG("gui", kLogWarning, "BrowserComboboxMessagePopup ", GetComponentName(), ": name refused: ", refusal);
        SetMessage(refusal);
        return false;
    }
    if (const OkCallback callback = mOkCallback)
        callback(text);
    return true;
}

void BrowserComboboxMessagePopup::ConfirmAndClose()
{
    juce::Component::SafePointer<BrowserComboboxMessagePopup> self(this);
    if (Confirm() && self != nullptr)
        Close();
}

void BrowserComboboxMessagePopup::onSmartComponentTextEditEnded(SmartComponent* component)
{
    if (component == this || component == mSelector)
        ConfirmAndClose();
}

void BrowserComboboxMessagePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != nullptr && (component == GetButton(0) || component == GetButton(1)))
        MessagePopupBase::onSmartComponentClicked(component, event);
}

bool BrowserComboboxMessagePopup::keyPressed(const juce::KeyPress& key)
{
    const bool plain = !key.getModifiers().isAnyModifierKeyDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain && (GetFlags() & kCloseOnEscape) != 0)
        Close();
    else if (key.getKeyCode() == juce::KeyPress::returnKey && plain)
        ConfirmAndClose();
    else
        SmartComponent::keyPressed(key);
    return true;
}

void BrowserComboboxMessagePopup::Open()
{
    MessagePopupBase::Open();
    // Writable and holding the keyboard as it shows: keys typed at once reach the popup.
    if (mSelector == nullptr)
        return;
    if (auto* editor = mField.PlainEditor())
        editor->setReadOnly(false);
    if (isShowing())
        grabKeyboardFocus();
}

} // namespace Korvane::JuceKorvaneLib
