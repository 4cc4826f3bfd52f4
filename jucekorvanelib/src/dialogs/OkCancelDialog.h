#pragma once
// A confirmation dialog with optional name fields: a description, text fields whose contents are
// checked as names, and the buttons "Don't show this again" (optional), "Cancel" and "Ok".

#include "dialogs/KorvaneDialog.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// 600 x 130 pixels, centred on the screen, always on top, modal. The run ends with 2 for "Ok",
/// 1 for "Cancel", 0 for the extra button and -1 when the window is closed. "Ok" first checks
/// every field (CheckTypedName): a refused name is shown in red, "Ok" is disabled until a field
/// is edited to a non-empty text, and the dialog stays open. Message thread only.
class OkCancelDialog : public KorvaneDialog
{
public:
    static constexpr int kExtraButton = 0;
    static constexpr int kCancelButton = 1;
    static constexpr int kOkButton = 2;
    static constexpr int kFieldMaximumLength = 32;

    OkCancelDialog(const std::string& name, const std::string& description, ButtonCallback okCallback,
                   const std::string& okText = {}, const std::string& cancelText = {}, bool showExtraButton = false,
                   ButtonCallback extraCallback = nullptr, const std::string& extraText = {});

    /// The creator of "okcanceldialog": "window-title" is required; "label" is the description.
    static std::unique_ptr<OkCancelDialog> Create(const rapidxml::xml_node<char>& node, const std::string& name);
    /// Registers "okcanceldialog" with the component factory (once).
    static void Register();

    /// A checked name field of 25 pixels and at most 32 characters.
    void AddTextField(const std::string& name, const std::string& label, const std::string& initialText);
    /// Checks a name; a refused one shows its message in red with "Ok" disabled.
    bool ValidateName(const std::string& text);

    /// Always 50 pixels high; the fields' padding becomes 20.
    void SetDescription(const std::string& text, int height) override;
    void SetErrorMessage(const std::string& text, bool okEnabled) override;

    // juce
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
};

} // namespace Korvane::JuceKorvaneLib
