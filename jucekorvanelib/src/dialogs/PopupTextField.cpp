#include "dialogs/PopupTextField.h"

#include "dialogs/TextInputPopup.h"
#include "widgets/text/TextBox.h"

namespace Korvane::JuceKorvaneLib
{
bool PopupTextField::Find(juce::Component* component)
{
    mBox = FindInnerTextBox(component);
    mEditor = mBox == nullptr ? FindInnerTextEditor(component) : nullptr;
    return mBox != nullptr || mEditor != nullptr;
}

TextBox* PopupTextField::Box() const
{
    return mBox.getComponent();
}

juce::TextEditor* PopupTextField::PlainEditor() const
{
    return mEditor.getComponent();
}

juce::TextEditor* PopupTextField::GetEditor() const
{
    if (auto* box = mBox.getComponent())
        return &box->GetEditor();
    return mEditor.getComponent();
}

std::string PopupTextField::Text() const
{
    if (auto* box = mBox.getComponent())
        return box->GetEditorText().toStdString();
    return mEditor != nullptr ? mEditor->getText().toStdString() : std::string();
}

void PopupTextField::Restrict(int maximumLength, const char* allowed)
{
    if (auto* box = mBox.getComponent())
        box->SetInputRestriction(maximumLength, allowed);
    else if (mEditor != nullptr)
        mEditor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maximumLength, allowed), true);
}

} // namespace Korvane::JuceKorvaneLib
