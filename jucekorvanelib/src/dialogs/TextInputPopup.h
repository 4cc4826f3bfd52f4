#pragma once
// The popup that asks for one line of text (layout element "text-input-popup"): a name for a
// new bank or project, a new name, a "Save As" name.

#include "dialogs/MessagePopupBase.h"
#include "dialogs/PopupTextField.h"
#include "dialogs/WindowFocusWait.h"

#include <rapidxml.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class TextBox;

namespace DeclarativeUI
{
class SShared;
class UIBuilder;
}

/// The editable text component of a popup's child: the child itself when it is a text editor,
/// else the first text editor inside it; null when there is none.
juce::TextEditor* FindInnerTextEditor(juce::Component* component);
/// The first text box at or below `component`; nullptr when none.
TextBox* FindInnerTextBox(juce::Component* component);

/// Its name ends with "TextInputPopup"; its text box child is named the popup's name +
/// " Text Entry". Owners call Setup (the OK function, the initial text, the title and its symbol,
/// the maximum length), then open it. Typing is restricted to the allowed name characters and the
/// length. "Ok" hands the text without surrounding blanks to the OK function, Return hands it as
/// typed; either way a name that the name rule refuses (empty, ".", "..", a leading or trailing
/// dot or blank, a reserved name) never reaches the function: the popup stays open and says why
/// in its message. The popup closes when the function answers true; "Cancel" and Escape close it.
/// The text box is editable and holds the keyboard as the popup opens. Message thread only.
class TextInputPopup : public MessagePopupBase, private juce::TextEditor::Listener
{
public:
    static constexpr const char* kTypeName = "TextInputPopup";
    static constexpr uint8_t kInitialFlags = kDarkenParent;
    using OkCallback = std::function<bool(const std::string&)>;

    explicit TextInputPopup(const std::string& name);
    ~TextInputPopup() override;

    /// The creator of "text-input-popup".
    static std::unique_ptr<TextInputPopup> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder);
    /// Registers "text-input-popup" with the component factory (once).
    static void Register();

    std::string GetPopupTypeName() const override { return kTypeName; }
    /// Configures a use: title and its symbol text (empty removes the symbol), the initial text,
    /// the typing restriction and the OK function; clears any cancel function.
    void Setup(OkCallback okCallback, const std::string& initialText, const std::string& title,
               const std::string& titleSymbol, int maximumLength);
    /// What "Cancel" runs before the popup closes (empty: nothing).
    void SetCancelCallback(std::function<void()> callback);

    DeclarativeUI::SmartComponent* GetTextBox() const { return mTextBox; }
    /// The field's toolkit editor (a text box's made for its entry when it has none).
    juce::TextEditor* GetEditor() const;
    int GetMaximumLength() const { return mMaximumLength; }
    /// Confirms as "Ok" does (the trimmed text); answers whether the popup may close.
    bool ConfirmTrimmed();
    /// Confirms as Return does (the text as typed); closes on acceptance.
    void ConfirmAsTyped();

    // SmartComponent
    /// Binds the children and the text box and sets up "Ok" and "Cancel". Throws CException
    /// "Missing mandatory TextBox in TextInputPopup" without an editable text box child.
    void UpdateAfterChildrenLoading() override;
    void Open() override;
    void Close() override;

    // ISmartComponentListener
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component) override;
    /// Return in the text box: the text as typed.
    void onSmartComponentTextEditEnded(DeclarativeUI::SmartComponent* component) override;

private:
    /// Hands `text` to the OK function when the name rule accepts it; answers its result.
    bool Confirm(const std::string& text);
    void SetEditable(bool editable);
    /// Makes the field editable with its caret at the end and gives it the keyboard focus.
    void FocusField();

    // juce::TextEditor::Listener
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

    DeclarativeUI::SmartComponent* mTextBox = nullptr;
    PopupTextField mField;
    OkCallback mOkCallback;
    std::function<void()> mCancelCallback;
    int mMaximumLength = 256;
    /// Gives the field the keyboard again when a menu's window hands it back (see Open).
    WindowFocusWait mWindowFocusWait {*this, [this] { FocusField(); }};
};

} // namespace Korvane::JuceKorvaneLib
