#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Korvane::JuceKorvaneLib
{
class TextBox;

/// A popup's text field: a layout's text box (which holds its toolkit editor only during an
/// entry), else a plain toolkit editor inside the popup's child. Message thread only.
class PopupTextField
{
public:
    /// Takes the first text box at or below `component`, else its first text editor; false when
    /// it holds neither.
    bool Find(juce::Component* component);
    /// The editor typing goes to now (the text box's, made on demand); null when there is none.
    juce::TextEditor* GetEditor() const;
    /// The text as typed.
    std::string Text() const;
    /// Limits typing to `maximumLength` characters out of `allowed`.
    void Restrict(int maximumLength, const char* allowed);

    /// The text box, when the field is one.
    TextBox* Box() const;
    /// The plain editor, when the field is not a text box.
    juce::TextEditor* PlainEditor() const;

private:
    juce::Component::SafePointer<TextBox> mBox;
    juce::Component::SafePointer<juce::TextEditor> mEditor;
};

} // namespace Korvane::JuceKorvaneLib
