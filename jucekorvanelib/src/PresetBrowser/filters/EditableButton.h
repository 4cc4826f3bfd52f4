#pragma once
// The item of the preset browser's filled lists: a toggle button whose text can be replaced in
// place, shortened for display, and which can carry a small glyph button ("editablebutton").

#include "DeclarativeUI/MouseEnterGroup.h"
#include "widgets/buttons/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class TextBox;
namespace DeclarativeUI
{
class SShared;
}

/// A toggle button. When editable, a click opens a text box over its text area; Return or a
/// focus loss replaces the text, Escape keeps it. With a display limit, a longer text is shown
/// as its head, "..." and its tail, cut at character boundaries. Hovering its children counts
/// as hovering the button (the group listens from the first hover or child on). Message thread
/// only.
class EditableButton : public Button, public MouseEnterGroup, public juce::TextEditor::Listener
{
public:
    EditableButton(const std::string& name, bool editable);
    ~EditableButton() override;

    /// "editablebutton": the button's toggle attributes, "editable" and "respect-text-display"
    /// (node, else its style); typed names take at most 20 file-name characters.
    static std::unique_ptr<EditableButton> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    /// Registers "editablebutton" with the component factory.
    static void Register();

    /// The display of a text under a limit of `maxChars` bytes (0 or less: no limit; limits
    /// below 5 count as 5): the head, "..." and the last 4 bytes, never splitting a character.
    static std::string ShortenForDisplay(const std::string& text, int32_t maxChars);

    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    /// The whole text: what `SetText` was given while a display limit is set, else what shows.
    const std::string& GetFullText() const;
    void SetText(std::string_view text) override;
    /// Closes the editor (its text is dropped) and shows the button's text again.
    void EndEditing();
    /// Escape: the editor restores its text, the button keeps its own.
    void CancelEditing();
    /// A glyph button at the right end that lets clicks through to this button (once).
    void AddDeleteButton(const std::string& glyph, float sizeFactor);

    TextBox* GetEditor() const { return mEditor.get(); }
    Button* GetDeleteButton() const { return mDeleteButton.get(); }
    bool IsEditing() const;

    /// An owner that keeps the toggle states and the texts of many buttons (a list), each button
    /// known to it by its index.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /// Applies the state the owner keeps for button `index` to it. The button asks before it
        /// paints, takes a mouse event or a hit test, or changes its state: buttons nobody sees
        /// then cost nothing when the owner's state changes.
        virtual void ApplyOwnerStateTo(std::size_t index) = 0;
        /// The full text of button `index` changed.
        virtual void OnOwnedFullTextChanged(std::size_t index) = 0;
    };
    /// Gives the button its owner and its index there (null: no owner). One pointer and an index
    /// where two callbacks took 64 bytes of each of a list's thousands of items.
    void SetOwner(Owner* owner, std::size_t index)
    {
        mOwner = owner;
        mOwnerIndex = static_cast<uint32_t>(index);
    }
    Owner* GetOwner() const { return mOwner; }
    std::size_t GetOwnerIndex() const { return mOwnerIndex; }
    /// Brings the state up to date with the owner's (nothing without an owner).
    void ApplyOwnerState() const
    {
        if (mOwner != nullptr)
            mOwner->ApplyOwnerStateTo(mOwnerIndex);
    }

    int32_t mMaxDisplayChars = 0;
    int32_t mMaxEditLength = 0;
    std::string mAllowedChars;
    bool mRespectTextDisplay = false;

    void SetToggleState(bool state) override;
    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void childrenChanged() override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateLayout() override;
    void UpdateAfterChildrenLoading() override;

    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { CancelEditing(); }
    void textEditorFocusLost(juce::TextEditor&) override;

private:
    int TextOffset() const;
    void CreateEditor();
    /// The text colour `Button` shows for the state and hover.
    void RestoreStateTextColour();

    std::unique_ptr<Button> mDeleteButton;
    std::string mFullText;
    // What a list's refresh reads of each of its items, side by side.
    std::unique_ptr<TextBox> mEditor;
    Owner* mOwner = nullptr;
    uint32_t mOwnerIndex = 0;
    bool mEditable;
    bool mSettingText = false;
};

} // namespace Korvane::JuceKorvaneLib
