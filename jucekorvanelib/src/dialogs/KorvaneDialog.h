#pragma once
// A dialog shown in a desktop window of its own: a description, text fields and a row of buttons
// with callbacks. Layouts declare one with the element "dialog"; code builds one, runs it and
// reads the entered values back by field name.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// While open, a panel covers the dialog's layout parent (darkened with "darkening-parent"). A
/// modal dialog holds the keyboard in its window until a button whose callback answers true, the
/// window's close button or Escape ends it; the result (the button's index, -1 otherwise) reaches
/// the function given to RunModal later, from the message loop: nothing waits, so the editor may
/// be closed meanwhile, and a dialog deleted before it ends calls nothing. A non-modal dialog
/// stays open while its callbacks run and takes its window down, from the message queue, once
/// the window is hidden. Message thread only.
class KorvaneDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    using ButtonCallback = std::function<bool(KorvaneDialog&)>;
    using FieldCallback = std::function<bool(KorvaneDialog&)>;
    using ResultCallback = std::function<void(int result)>;
    static constexpr uint32_t kModalBackground = 0xff27272d;

    /// The temporary desktop window that shows the dialog; it never owns it.
    class TempDialog : public juce::DialogWindow
    {
    public:
        TempDialog(KorvaneDialog& dialog, juce::Colour background);
        void paint(juce::Graphics& g) override;
        void closeButtonPressed() override;

    private:
        KorvaneDialog* mDialog;
    };

    KorvaneDialog(const std::string& name, int width, int height, juce::Component* centreComponent, bool alwaysOnTop);
    ~KorvaneDialog() override;

    /// The creator of "dialog": "window-title" is required; "padding-w", "edit-length",
    /// "darkening-parent" and "modal" are read on the node.
    static std::unique_ptr<KorvaneDialog> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared, bool standalone);
    /// Registers "dialog" with the component factory (once).
    static void Register();

    /// The description above the fields; height -1 reaches down to the button row.
    virtual void SetDescription(const std::string& text, int height);
    /// The description in bold red (it stays so); `okEnabled` is for the OK/cancel dialog.
    virtual void SetErrorMessage(const std::string& text, bool okEnabled);
    /// Appends a bottom button; a click runs `callback`, whose true answer ends a modal run with
    /// the button's index. An empty callback acts as one that answers true.
    void AddButton(const std::string& text, ButtonCallback callback);
    /// Appends a text field of at most `maximumLength` characters with a label on its left;
    /// `callback` runs on every change, Return and Escape in it.
    void AddTextEditor(const std::string& name, const std::string& label, const std::string& initialText, int height,
                       int maximumLength, FieldCallback callback, bool skipValidation);

    /// Opens the dialog modally whatever "modal" says; `onResult` (may be empty) receives the
    /// index of the button that ended it, or -1. The values are collected before it runs.
    void RunModal(ResultCallback onResult);
    /// Copies every field's text under the field's name.
    void CollectValues();
    /// The collected value of a field; "" (and an error in the log) when there is none.
    std::string GetAttributeValue(const std::string& name) const;

    bool IsModal() const { return mModal; }
    void SetModal(bool modal) { mModal = modal; }
    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    juce::Label& GetDescriptionLabel() { return mDescriptionLabel; }
    juce::TextButton* GetBottomButton(int index) const;
    int GetBottomButtonCount() const { return static_cast<int>(mBottomButtons.size()); }
    juce::TextEditor* GetTextField(int index) const;
    int GetTextFieldCount() const { return static_cast<int>(mTextFields.size()); }
    /// The window while the dialog is open, else null.
    TempDialog* GetWindow() const { return mWindow.get(); }
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return mTransparentPanel; }
    int GetPaddingW() const { return mPaddingW; }
    int GetEditLength() const { return mEditLength; }

    // SmartComponent
    /// Binds the layout parent and puts the hidden panel there. Throws CException when the parent
    /// is not a SmartComponent.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    /// Modal: RunModal without a result function. Else: the window, on top, focused.
    void Open() override;
    /// Emits "ButtonClosePressed" and ends the dialog (-1 for a modal one).
    void Close() override;

    // juce
    void visibilityChanged() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void handleMessage(const juce::Message& message) override;
    void comboBoxChanged(juce::ComboBox*) override {}

protected:
    /// Runs the callbacks of the field `editor` (their answers are not used).
    virtual void OnTextEditorEvent(juce::TextEditor& editor);
    /// The index of a bottom button, -1 for another button.
    int IndexOfButton(const juce::Button* button) const;
    /// Runs the callback of bottom button `index`; on true a modal run ends with the index.
    void RunButtonCallback(int index);
    /// The text field entries in the order they were added, with their skip-validation flags.
    const std::vector<bool>& SkipValidation() const { return mSkipValidation; }

    int mDescriptionMargin = 10;
    int mButtonGap = 20;
    int mPaddingW = 100;
    int mVerticalMargin = 5;
    int mButtonRowHeight = 32;
    bool mModal = true;
    std::string mTitle;
    int mEditLength = 128;

private:
    struct BottomButton
    {
        std::unique_ptr<juce::TextButton> button;
        ButtonCallback callback;
    };
    struct TextField
    {
        std::unique_ptr<juce::TextEditor> editor;
        FieldCallback callback;
    };
    struct CloseNonModalMessage : juce::Message
    {
    };

    /// Shows the panel, makes the window and puts the dialog in it.
    void CreateWindow(juce::Colour background);
    /// Takes the window down (the dialog and panel hidden); emits "IsNotVisible" when asked.
    void TearDownWindow(bool emit);
    void EndModal(int result);

    std::vector<BottomButton> mBottomButtons;
    juce::Label mDescriptionLabel {"DialogDescription", ""};
    std::vector<TextField> mTextFields;
    std::vector<bool> mSkipValidation;
    std::vector<std::unique_ptr<juce::Label>> mFieldLabels;
    juce::Component* mCentreComponent;
    std::vector<juce::TextEditor*> mFieldOrder;
    std::unordered_map<std::string, std::string> mValues;
    std::unique_ptr<TempDialog> mWindow;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    DeclarativeUI::SmartComponent mTransparentPanel;
    bool mAlwaysOnTop;
    bool mRunningModal = false;
    ResultCallback mOnResult;
    std::unique_ptr<DeclarativeUI::VoidSignal> mButtonClosePressedSignal;
};

} // namespace Korvane::JuceKorvaneLib
