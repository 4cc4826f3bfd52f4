#pragma once
// What every message-type popup shares (the message, progress-bar, text-input and pack-choice
// popups): the standard children found by name, title and message, up to three buttons with
// their callbacks and close rules, an optional checkbox, and a height that follows the message.

#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;

/// The popup's children are named after it: name + " Title" and name + " Message" (required),
/// name + " Separator", name + " Checkbox" with name + " Checkbox Text", and the buttons
/// name + " Buttons 1" to " Buttons 3". The popup's name must contain its class's type name.
/// Owners reset it, set title, message, buttons and checkbox, then open it; the answer arrives
/// later through the button callbacks (nothing waits). Message thread only.
class MessagePopupBase : public ATopLevelComponent, public DeclarativeUI::IMessagePopup
{
public:
    static constexpr int kButtonCount = 3;
    /// The info glyph of the icon font that a title button shows after a reset.
    static constexpr const char* kInfoGlyph = "\xEE\xA4\x8E";

    MessagePopupBase(const std::string& name, uint8_t flags);
    ~MessagePopupBase() override;

    /// The class's type name, which the popup's name must contain.
    virtual std::string GetPopupTypeName() const = 0;
    /// Binds the children and resets. Throws CException when the name lacks the type name or the
    /// title or message child is missing.
    virtual void InitFromChildren();

    // IMessagePopup
    /// Also gives Escape back the layout's effect (a content may have let it close the popup).
    void Reset() override;
    void SetTitle(const std::string& title) override;
    void SetMessage(const std::string& message) override;
    void FitToText() override;
    /// Index above 2: std::out_of_range. A button the layout does not have: nothing.
    void SetButton(int index, const std::string& text, std::function<bool()> callback, bool visible,
                   bool closes) override;

    /// Shows the checkbox with its text and tick; while it is ticked, a click on a button whose
    /// index is in `triggers` runs `callback` (after the button's own). Without the checkbox
    /// children: a warning in the log, nothing else.
    void SetCheckbox(const std::string& text, std::function<bool()> callback, std::vector<int> triggers,
                     bool ticked);
    /// Re-fits the message to `text`: its height becomes the text's height (laid out with its font
    /// on lines as wide as the message) plus 15 % of the popup's fixed part; the popup grows or
    /// shrinks with it, keeping its buttons at their distance from the bottom edge.
    void FitToText(const std::string& text);
    /// A click on `component`: when it is one of the buttons, runs its callback, then the
    /// checkbox's when it is ticked and the button triggers it, and closes the popup when the
    /// button closes and the callback answered true, unless the callback gave the popup a new
    /// content meanwhile (a callback may reset, re-fill and re-open the same popup).
    void OnButtonClicked(DeclarativeUI::SmartComponent* component);
    /// Whether the content shown is being answered: the callback of a button that closes the
    /// popup runs, and has given it no new content yet. What that answer shows may then take the
    /// content's place; anything else would take it from the reader.
    bool IsAnswering() const { return mAnswering && mAnsweredContent == mContentGeneration; }

    DeclarativeUI::SmartComponent* GetTitleComponent() const { return mTitle; }
    DeclarativeUI::SmartComponent* GetMessageComponent() const { return mMessage; }
    DeclarativeUI::SmartComponent* GetSeparator() const { return mSeparator; }
    /// The button of an index (0 to 2), null when the layout has none.
    Button* GetButton(int index) const { return mButtons.at(static_cast<std::size_t>(index)).button; }
    Button* GetCheckbox() const { return mCheckbox; }
    DeclarativeUI::SmartComponent* GetCheckboxText() const { return mCheckboxText; }
    bool IsCheckboxShown() const { return mCheckboxShown; }
    /// The popup's height less the message's, as last measured.
    int GetFixedHeight() const { return mFixedHeight; }

    // SmartComponent
    /// The layout of every message popup: nothing while fitting; else the top-level layout, then
    /// the fixed part measured again.
    void UpdateLayout() override;

    // ISmartComponentListener
    /// Every click goes to OnButtonClicked; a failing callback is logged, nothing leaves the click.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

protected:
    struct PopupButton
    {
        Button* button = nullptr;
        std::function<bool()> callback;
        bool closes = true;
    };

    /// Runs OnButtonClicked and keeps exceptions inside (a click is a toolkit callback).
    void HandleClickSafely(DeclarativeUI::SmartComponent* component);
    /// While set, layout passes leave the popup's children where they are (it re-places them
    /// itself).
    void SetLayoutGuard(bool on) { mFitting = on; }

private:
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    Button* mTitleButton = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<PopupButton, kButtonCount> mButtons;
    bool mCheckboxShown = false;
    Button* mCheckbox = nullptr;
    DeclarativeUI::SmartComponent* mCheckboxText = nullptr;
    std::function<bool()> mCheckboxCallback;
    std::vector<int> mCheckboxTriggers;
    bool mFitting = false;
    int mFixedHeight = 0;
    /// The layout's close-on-escape, which Reset gives back.
    bool mLayoutClosesOnEscape = false;
    /// Counts new contents (reset, title, message): a click closes only the content it answered.
    uint64_t mContentGeneration = 0;
    /// While a closing button's callback runs: set, with the content it answers.
    bool mAnswering = false;
    uint64_t mAnsweredContent = 0;
};

} // namespace Korvane::JuceKorvaneLib
