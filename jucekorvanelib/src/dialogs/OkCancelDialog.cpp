#include "dialogs/OkCancelDialog.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "dialogs/NameInput.h"

#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kOkCancelWidth = 600;
constexpr int kOkCancelHeight = 130;
constexpr int kOkCancelPadding = 20;
constexpr int kDescriptionHeight = 50;
constexpr int kFieldHeight = 25;

std::string OrDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }
} // namespace

OkCancelDialog::OkCancelDialog(const std::string& name, const std::string& description, ButtonCallback okCallback,
                               const std::string& okText, const std::string& cancelText, bool showExtraButton,
                               ButtonCallback extraCallback, const std::string& extraText)
    : KorvaneDialog(name, kOkCancelWidth, kOkCancelHeight, nullptr, true)
{
    KorvaneDialog::SetDescription(description, kDescriptionHeight);
    mPaddingW = kOkCancelPadding;
    AddButton(OrDefault(extraText, "Don't show this again"), std::move(extraCallback));
    AddButton(OrDefault(cancelText, "Cancel"), [](KorvaneDialog&) { return true; });
    AddButton(OrDefault(okText, "Ok"), std::move(okCallback));
    GetBottomButton(kExtraButton)->setVisible(showExtraButton);
}

std::unique_ptr<OkCancelDialog> OkCancelDialog::Create(const rapidxml::xml_node<char>& node, const std::string& name)
{
    const auto* title = node.first_attribute("window-title");
    RequireAttribute(title, "jucekorvanelib/src/dialogs/OkCancelDialog", __LINE__, "window-title");
    const auto* label = node.first_attribute("label");
    auto dialog = std::make_unique<OkCancelDialog>(
        name, label != nullptr ? std::string(label->value(), label->value_size()) : std::string(),
        [](KorvaneDialog&) { return true; }, "", "", false, [](KorvaneDialog&) { return true; });
    dialog->SetTitle(std::string(title->value(), title->value_size()));
    return dialog;
}

void OkCancelDialog::Register()
{
    ComponentFactory::AddComponent("okcanceldialog", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title);
    });
}

void OkCancelDialog::AddTextField(const std::string& name, const std::string& label, const std::string& initialText)
{
    AddTextEditor(name, label, initialText, kFieldHeight, kFieldMaximumLength, [](KorvaneDialog&) { return true; },
                  false);
}

void OkCancelDialog::SetDescription(const std::string& text, int /*height*/)
{
    KorvaneDialog::SetDescription(text, kDescriptionHeight);
    mPaddingW = kOkCancelPadding;
}

void OkCancelDialog::SetErrorMessage(const std::string& text, bool okEnabled)
{
    GetBottomButton(kOkButton)->setEnabled(okEnabled);
    KorvaneDialog::SetErrorMessage(text, okEnabled);
}

bool OkCancelDialog::ValidateName(const std::string& text)
{
    std::string message;
    if (CheckTypedName(text, mEditLength, message))
        return true;
    SetErrorMessage(message, false);
    return false;
}

void OkCancelDialog::buttonClicked(juce::Button* button)
{
    const int index = IndexOfButton(button);
    if (index == kOkButton)
    {
        CollectValues();
        for (int i = 0; i < GetTextFieldCount(); ++i)
            if (!SkipValidation()[static_cast<std::size_t>(i)] &&
                !ValidateName(GetTextField(i)->getText().toStdString()))
                return;
    }
    RunButtonCallback(index);
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    if (!editor.getText().isEmpty())
        GetBottomButton(kOkButton)->setEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getText().isEmpty())
        return;
    juce::TextButton* ok = GetBottomButton(kOkButton);
    ok->setEnabled(true);
    ok->triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor& /*editor*/)
{
    GetBottomButton(kCancelButton)->triggerClick();
}

} // namespace Korvane::JuceKorvaneLib
