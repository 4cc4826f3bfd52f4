#pragma once
// The text box: a value shown and edited in an inner toolkit text editor made for the entry, with
// data types and their input filters, an editing state, validation by Return, Escape or a click
// outside, and an optional shortening of the shown text.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "textbox" (and, for the developer tools, "codebox"). The value is the drawable text; the
/// box changes it only through `FilterInputText`, which applies the data type, and tells
/// `EncodeText` of every change (where the parameter-bound box writes its parameter). An edit
/// starts with a click, a double click, keyboard focus or "OpenEditor" and ends with Return
/// (validated), Escape (not validated) or a click elsewhere (validated once the editor loses
/// focus). The toolkit editor exists only while the box edits or the editor holds the keyboard
/// (each toolkit editor keeps the toolkit's pointer poll running for its whole life): at rest the
/// box paints its value as that editor would, from the settings it keeps for it, and drops the
/// editor once an entry has ended. Message thread only.
class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    using Node = rapidxml::xml_node<char>;

    enum DataType : int32_t
    {
        String = 0,
        Filename = 1,
        LimitedString = 2,
        Dec = 3,
        Hex = 4
    };

    /// The attributes of a text box node.
    struct STextBoxAttribute
    {
        DataType mDataType = String;
        bool mEditable = false;
        bool mShowScrollbar = false;
        int32_t mScrollbarWidth = -1;
        bool mMultiline = false;
        bool mReturnStartsNewLine = false;
        bool mImmediateTextUpdate = true;
        juce::juce_wchar mPasswordChar = 0;
        int32_t mMaxLength = 0;
        juce::Colour mHighlightColour {kUnsetColour};
        juce::Colour mHighlightedTextColour {kUnsetColour};
        juce::Colour mFocusedBorderColour {kUnsetColour};
        std::string mEmptyText;
        int32_t mDiscreteOffset = 0;
        bool mEllipsize = false;
        bool mJustifyTextEditor = false;
        bool mHideEditorIfNotFocused = false;
        bool mDontEditOnSimpleClick = false;
        bool mFitToText = false;
    };

    /// The accessibility handler of text boxes: the component handler under the editable-text role.
    class TextBoxAH : public SmartComponentAH
    {
    public:
        explicit TextBoxAH(TextBox& box) : SmartComponentAH(box, juce::AccessibilityRole::editableText) {}
    };

    /// Removes a set of characters and keeps at most a number of characters (whole characters).
    class RemoveCharactersFilter : public juce::TextEditor::InputFilter
    {
    public:
        RemoveCharactersFilter(juce::String removed, int maxLength) : mRemoved(std::move(removed)), mMaxLength(maxLength) {}
        juce::String filterNewText(juce::TextEditor& editor, const juce::String& input) override;

    private:
        juce::String mRemoved;
        int mMaxLength;
    };

    /// Ends the edit of its box when the mouse is released anywhere else, unless the release ends
    /// the click that opened the box's popup (KeepEditingThroughOpeningClick).
    class GlobalMouseHandler : public juce::MouseListener
    {
    public:
        explicit GlobalMouseHandler(TextBox* owner) : mOwner(owner) {}
        void mouseUp(const juce::MouseEvent& event) override;

    private:
        juce::Component::SafePointer<TextBox> mOwner;
    };

    /// The toolkit editor, with its undo transactions reachable.
    class InnerEditor : public juce::TextEditor
    {
    public:
        using juce::TextEditor::TextEditor;
        using juce::TextEditor::newTransaction;
    };

    TextBox(const std::string& name, const STextBoxAttribute& attributes);
    ~TextBox() override;

    /// The creator of "textbox": a parameter-bound box when the node names a "param". Throws
    /// CException for an unknown data type, a bad password character or a colour left unset.
    static std::unique_ptr<TextBox> Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    static void Register();
    static void GetTextBoxAttribute(STextBoxAttribute& record, const Node& node, const DeclarativeUI::SShared& shared);

    /// The number of a "dec" or "hex" text: the leading digits (base 16 for "hex", a "0x" prefix
    /// accepted), at most 4294967295; nothing when the text holds no number. `tooBig` tells when
    /// the digits overflowed 64 bits.
    static std::optional<uint32_t> ParseNumber(const std::string& text, bool hex, bool& tooBig);
    /// "1f" → "0x1f" for hex, the decimal digits otherwise.
    static std::string FormatNumber(uint64_t value, bool hex);
    /// The longest start of `text` (whole characters) followed by "..." that `fits` accepts,
    /// found by halving; `text` itself when it fits.
    static std::string Ellipsized(const juce::String& text, const std::function<bool(const juce::String&)>& fits);

    // Own virtual operations
    virtual void SetTextBoxText(const std::string& text);
    virtual void SetClickedOutside(bool clicked) { mClickedOutside = clicked; }
    virtual void NotifyTextValidated(bool validated);
    virtual void UpdateEditorTitle();
    virtual void FilterInputText(const std::string& text);
    virtual void EncodeText();

    void SetEditable(bool editing);
    void SetEnabled(bool editable);
    bool IsEditable() const;
    bool IsEditing() const { return mEditing; }
    /// Whether the box listens for clicks anywhere (only while it edits or its editor has the
    /// focus: a click outside then ends the edit).
    bool IsWatchingClicksOutside() const { return mWatchingClicksOutside; }
    void StartEditing();
    /// The popup holding the box has just opened it for editing: the release of the press made
    /// last (the click that opened the popup, under way or just released) is no click outside and
    /// leaves the edit on. A press made after it ends the edit on its release as any other does.
    void KeepEditingThroughOpeningClick();
    void StopEditing();
    void SelectAll();
    void ApplyEditorText();
    void SetInputRestriction(int maxLength, const std::string& allowed);
    /// Listeners of the inner editor (the component's own listeners keep their overloads).
    void AddListener(juce::TextEditor::Listener* listener);
    void RemoveListener(juce::TextEditor::Listener* listener);
    using SmartComponent::AddListener;
    using SmartComponent::RemoveListener;
    void SetEmptyText(const std::string& text);
    void UpdateEditorBounds();
    void SetMultiLine(bool multiline);

    /// The entry's editor, made (from the box's settings) when none exists. The box drops it when
    /// the entry ends: keep no reference past it, and set what must outlast it through the box.
    juce::TextEditor& GetEditor() { return EnsureEditor(); }
    /// The editor while one exists (an entry under way or just ended), else nullptr.
    juce::TextEditor* GetLiveEditor() const { return mEditor.get(); }
    /// The text the editor shows (or would show at rest): the value, shortened or as typed.
    juce::String GetEditorText() const;
    /// A colour of the editor (a juce::TextEditor or juce::CaretComponent colour id).
    void SetEditorColour(int colourId, juce::Colour colour);
    juce::Colour GetEditorColour(int colourId) const;
    /// Whether the editor keeps Return and Escape from the components above it.
    void SetEscapeAndReturnKeysConsumed(bool consumed);
    /// Replaces the filter of typed text (the data type's one at first).
    void SetInputFilter(std::unique_ptr<juce::TextEditor::InputFilter> filter);
    /// Key listeners of the editor, kept across editors.
    void AddEditorKeyListener(juce::KeyListener* listener);
    void RemoveEditorKeyListener(juce::KeyListener* listener);
    /// The editor's accessible title.
    void SetEditorTitle(const juce::String& title);
    /// Run after the editor's listeners have heard of Return (the toolkit editor's onReturnKey).
    void SetOnReturnKey(std::function<void()> action);
    bool IsMultiLine() const { return mLook.multiline; }
    DataType GetDataType() const { return mDataType; }
    bool IsEllipsized() const { return mEllipsized; }
    /// Whether the box shortens texts that do not fit with "..." (its "ellipsize" attribute).
    bool IsEllipsizing() const { return mEllipsize; }
    const std::string& GetFullText() const { return mFullText; }

    bool mStartEditingOnOpen = true;
    bool mStartEditingOnFocus = true;
    /// A click that starts the edit (the editor did not hold the keyboard) leaves the whole text
    /// selected, to be typed over, as the product's name fields do; a click in the box already
    /// edited puts the caret where it is. Off: every click puts the caret where it is.
    bool mSelectAllOnFocus = false;

    // juce::TextEditor::Listener
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    /// At rest: the value as the editor would paint it.
    void paint(juce::Graphics& g) override;

    // SmartComponent
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetTextColour(const juce::Colour& colour) override;
    void SetFont(const juce::Font& font) override;
    const AttributesMap& GetAttributesMap() const override;

protected:
    /// Whether the inner editor or one of its children has keyboard focus.
    bool EditorHasFocus() const;
    /// Gives the inner editor the keyboard when it shows (false otherwise).
    bool GrabEditorKeyboard();
    /// Leaves the editing state (normal border, hide-editor rule).
    void LeaveEditing();
    /// Listens for clicks anywhere while the box edits or its editor has the focus, not otherwise.
    void WatchClicksOutside();
    /// Shows the editor only for an empty value and lets the box draw a filled one.
    void ApplyHideEditorRule();
    void EnterEditingLook();
    /// The editor, made and added behind the box's other children when none exists.
    InnerEditor& EnsureEditor();
    /// Sets the text the editor shows (the live editor's, or the one kept for the rest).
    void ShowEditorText(const juce::String& text, bool notify = false);
    /// Whether the box is in an entry (editing, or its editor holds the keyboard).
    bool InEntry() const { return mEditing || EditorHasFocus(); }
    /// The box keeps its editor for its life (a code box's coloured text, a scrolled box).
    bool mKeepsEditor = false;

    DataType mDataType;
    /// What the box sets on its editor, kept so that an editor made later (or painted at rest)
    /// is the same.
    struct SEditorLook
    {
        std::map<int, juce::Colour> colours;
        juce::Rectangle<int> bounds;
        std::optional<juce::BorderSize<int>> border;
        std::optional<std::pair<int, int>> indents;
        std::optional<juce::Font> font;
        std::optional<juce::Justification> justification;
        bool multiline = false;
        bool returnStartsNewLine = false;
        bool escapeAndReturnConsumed = true;
        bool scrollbars = true;
        int scrollbarThickness = -1;
        juce::juce_wchar passwordChar = 0;
        bool enabled = true;
        bool visible = true;
        juce::String title;
        juce::String emptyText;
        juce::Colour emptyTextColour;
        juce::String text;
        /// The editor's text colour when `text` was set (the colour its characters keep).
        std::optional<juce::Colour> textColour;
        std::unique_ptr<juce::TextEditor::InputFilter> filter;
        std::vector<juce::KeyListener*> keyListeners;
        std::vector<juce::TextEditor::Listener*> listeners;
        std::function<void()> onReturnKey;
    };
    SEditorLook mLook;
    std::unique_ptr<InnerEditor> mEditor;
    /// Where a drag's selection starts (the caret of the press); -1 after a press that selected
    /// the whole text, which a drag leaves selected.
    int mDragAnchor = 0;
    bool mEditable = false;
    bool mShowScrollbar = false;
    int32_t mScrollbarWidth = -1;
    bool mInWheelMove = false;
    std::string mEmptyText;
    std::string mFullText;
    bool mImmediateTextUpdate = true;
    int32_t mDiscreteOffset = 0;
    bool mEllipsized = false;
    bool mEllipsize = false;
    bool mJustifyTextEditor = false;
    bool mHideEditorIfNotFocused = false;
    bool mEditing = false;
    bool mFitToText = false;
    bool mDontEditOnSimpleClick = false;
    bool mClickedOutside = false;
    bool mWatchingClicksOutside = false; ///< mGlobalMouseHandler is a global mouse listener
    /// The time of the press whose release does not end the edit (the click that opened the
    /// box's popup); a press's time tells it from every other press.
    std::optional<juce::Time> mOpeningPress;
    /// The user typed since the text was last validated or cancelled.
    bool mUnvalidatedEdit = false;
    bool mReady = true;
    juce::Colour mFocusedBorderColour {kUnsetColour};
    juce::Colour mNormalBorderColour {kUnsetColour};
    juce::Colour mNormalBackgroundColour {kUnsetColour};
    GlobalMouseHandler mGlobalMouseHandler {this};
    std::unique_ptr<DeclarativeUI::VoidSignal> mReturnKeyPressedSignal;
    std::unique_ptr<DeclarativeUI::VoidSignal> mEscapeKeyPressedSignal;
    std::unique_ptr<DeclarativeUI::StringSignal> mTextValidatedSuccessfully;

private:
    /// Applies the kept settings and text to `editor`.
    void ConfigureEditor(juce::TextEditor& editor) const;
    /// After an entry's end (told by the editor's own message, or at once): drops the editor once
    /// that message has returned, unless another entry started meanwhile.
    void ScheduleEditorDrop();
    void DropEditorIfAtRest();
    bool mDropScheduled = false;
};

/// "codebox": a text box that shows layout snippets with their quotes and markup characters
/// coloured.
class CodeBox : public TextBox
{
public:
    CodeBox(const std::string& name, const STextBoxAttribute& attributes);
    static std::unique_ptr<CodeBox> Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    /// Replaces the editor's content by `text` coloured: quoted segments dark orange, "/", "<",
    /// "=" and ">" grey, the rest light blue; the value becomes `text`.
    void SetHighlightedText(const std::string& text);

    static constexpr uint32_t kPlainColour = 0xFFADD8E6;
    static constexpr uint32_t kQuoteColour = 0xFFFF8C00;
    static constexpr uint32_t kSpecialColour = 0xFF808080;
    const std::string mSpecialChars = "/<=>";
};

} // namespace Korvane::JuceKorvaneLib
