#include "dialogs/TextInputPopup.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "dialogs/NameInput.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <CException.h>
#include <CLog.h>

#include <cctype>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

namespace
{
std::string TrimBlanks(const std::string& text)
{
    const auto isBlank = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 128 && std::isspace(byte) != 0;
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}
} // namespace

juce::TextEditor* FindInnerTextEditor(juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* editor = dynamic_cast<juce::TextEditor*>(component))
        return editor;
    for (juce::Component* child : component->getChildren())
        if (juce::TextEditor* editor = FindInnerTextEditor(child))
            return editor;
    return nullptr;
}

TextBox* FindInnerTextBox(juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* box = dynamic_cast<TextBox*>(component))
        return box;
    for (juce::Component* child : component->getChildren())
        if (TextBox* box = FindInnerTextBox(child))
            return box;
    return nullptr;
}

TextInputPopup::TextInputPopup(const std::string& name) : MessagePopupBase(name, kInitialFlags) {}

TextInputPopup::~TextInputPopup()
{
    if (auto* box = mField.Box())
        box->RemoveListener(static_cast<juce::TextEditor::Listener*>(this));
    if (auto* editor = mField.PlainEditor())
        editor->removeListener(this);
    if (mTextBox != nullptr)
        mTextBox->RemoveListener(this);
}

juce::TextEditor* TextInputPopup::GetEditor() const
{
    return mField.GetEditor();
}

std::unique_ptr<TextInputPopup> TextInputPopup::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder)
{
    auto popup = std::make_unique<TextInputPopup>(name);
    popup->ReadAttributes(node, name, shared, builder);
    return popup;
}

void TextInputPopup::Register()
{
    ComponentFactory::AddComponent("text-input-popup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, &c.builder);
    });
}

void TextInputPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitFromChildren();
    mTextBox = GetChildComponent(GetComponentName() + " Text Entry", true);
    if (mTextBox == nullptr || !mField.Find(mTextBox))
        KORVANE_THROW("Missing mandatory TextBox in TextInputPopup");
    SetButton(0, "Ok", [this] { return ConfirmTrimmed(); }, true, true);
    SetButton(1, "Cancel", [] { return true; }, true, true);
    mTextBox->AddListener(this);
    if (auto* box = mField.Box())
        box->AddListener(static_cast<juce::TextEditor::Listener*>(this));
    else
        mField.PlainEditor()->addListener(this);
    SetEditable(false);
}

void TextInputPopup::Setup(OkCallback okCallback, const std::string& initialText, const std::string& title,
                           const std::string& titleSymbol, int maximumLength)
{
    SetTitle(title);
    if (auto* titleButton = dynamic_cast<Button*>(GetTitleComponent()))
    {
        titleButton->SetIconText(titleSymbol);
        titleButton->UpdateLayout();
    }
    mMaximumLength = maximumLength;
    mField.Restrict(maximumLength, kAllowedNameCharacters);
    if (auto* box = mField.Box())
        box->SetTextBoxText(initialText);
    else if (auto* editor = mField.PlainEditor())
    {
        editor->setText(juce::String::fromUTF8(initialText.c_str()), false);
        mTextBox->SetText(initialText);
    }
    mOkCallback = std::move(okCallback);
    if (mCancelCallback)
        SetCancelCallback(nullptr);
}

void TextInputPopup::SetCancelCallback(std::function<void()> callback)
{
    mCancelCallback = std::move(callback);
    SetButton(1, "Cancel",
              [this] {
                  if (const std::function<void()> cancel = mCancelCallback)
                      cancel();
                  return true;
              },
              true, true);
}

bool TextInputPopup::Confirm(const std::string& text)
{
    if (!mOkCallback)
        return true;
    std::string refusal;
    if (!CheckTypedName(text, mMaximumLength, refusal))
    {
        KLOG("gui", kLogWarning, "TextInputPopup ", GetComponentName(), ": name refused: ", refusal);
        SetMessage(refusal);
        return false;
    }
    // The function may set up the popup again: call a copy.
    const OkCallback callback = mOkCallback;
    return callback(text);
}

bool TextInputPopup::ConfirmTrimmed()
{
    return Confirm(TrimBlanks(mField.Text()));
}

void TextInputPopup::ConfirmAsTyped()
{
    juce::Component::SafePointer<TextInputPopup> self(this);
    const bool accepted = Confirm(mField.Text());
    if (self != nullptr && accepted)
        Close();
}

void TextInputPopup::Open()
{
    // Opened from a menu item, the field takes the keyboard back once from the control the
    // editor's window gives it to on its return from the menu's window.
    mWindowFocusWait.Open([this] {
        MessagePopupBase::Open();
        // The field holds the keyboard as the popup shows: keys typed at once go to it, and
        // nothing takes the keyboard back later from where the user has put it.
        FocusField();
    });
}

void TextInputPopup::Close()
{
    mWindowFocusWait.Stop();
    MessagePopupBase::Close();
    SetEditable(false);
}

void TextInputPopup::SetEditable(bool editable)
{
    if (auto* box = mField.Box())
    {
        box->SetEditable(editable);
        return;
    }
    juce::TextEditor* editor = mField.PlainEditor();
    if (editor == nullptr)
        return;
    editor->setReadOnly(!editable);
    editor->setCaretVisible(editable);
}

void TextInputPopup::FocusField()
{
    SetEditable(true);
    TextBox* box = mField.Box();
    juce::TextEditor* editor = box == nullptr ? mField.PlainEditor() : box->IsEditable() ? &box->GetEditor() : nullptr;
    if (editor != nullptr && mTextBox != nullptr && mTextBox->IsEnabledWithAncestors() && editor->isEnabled())
    {
        editor->moveCaretToEnd(false);
        if (editor->isShowing())
            editor->grabKeyboardFocus();
        // The release of the click that opened the popup is no click outside the field.
        if (box != nullptr)
            box->KeepEditingThroughOpeningClick();
        mTextBox->repaint();
    }
}

void TextInputPopup::textEditorReturnKeyPressed(juce::TextEditor& /*editor*/)
{
    // A text box reports its Return to its listeners (onSmartComponentTextEditEnded).
    if (mField.Box() == nullptr)
        ConfirmAsTyped();
}

void TextInputPopup::onSmartComponentTextEditEnded(SmartComponent* component)
{
    if (component != nullptr && component == mTextBox)
        ConfirmAsTyped();
}

void TextInputPopup::textEditorEscapeKeyPressed(juce::TextEditor& /*editor*/)
{
    Close();
}

bool TextInputPopup::onSmartComponentEscapeKeyPressed(SmartComponent* /*component*/)
{
    Close();
    return true;
}

} // namespace Korvane::JuceKorvaneLib
