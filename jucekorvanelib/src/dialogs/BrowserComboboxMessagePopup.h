#pragma once
// The popup that asks for a pack (layout element "combobox-popup"): an editable choice of the
// preset browser between the message and the buttons; "Ok" hands the chosen text to the owner.

#include "dialogs/MessagePopupBase.h"
#include "dialogs/PopupTextField.h"

#include <rapidxml.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

namespace DeclarativeUI
{
class SShared;
class UIBuilder;
}

/// Its name ends with "BrowserComboboxMessagePopup"; its choice child is named
/// "BrowserComboboxMessagePopup Save Pack Selector", and its text is the text of the editable
/// text inside that child (empty without one). It closes on Escape, darkens and centres. "Ok" and
/// Return hand the text, or the default text when it is empty, to the OK function, unless the
/// name rule refuses it (the popup then stays open and says why). The text is editable and the
/// popup holds the keyboard as it opens. Message thread only.
class BrowserComboboxMessagePopup : public MessagePopupBase
{
public:
    static constexpr const char* kTypeName = "BrowserComboboxMessagePopup";
    static constexpr const char* kSelectorName = "BrowserComboboxMessagePopup Save Pack Selector";
    static constexpr uint8_t kInitialFlags = kCloseOnEscape | kDarkenParent | kCentreInParent;
    static constexpr int kMaximumLength = 32;
    using OkCallback = std::function<void(const std::string&)>;

    explicit BrowserComboboxMessagePopup(const std::string& name);
    ~BrowserComboboxMessagePopup() override;

    static std::unique_ptr<BrowserComboboxMessagePopup> Create(const rapidxml::xml_node<char>& node,
                                                               const std::string& name, DeclarativeUI::SShared& shared,
                                                               DeclarativeUI::UIBuilder* builder);
    /// Registers "combobox-popup" with the component factory (once).
    static void Register();

    std::string GetPopupTypeName() const override { return kTypeName; }
    /// The owner's set-up before opening: the text used when the choice is empty, the OK function.
    void SetDefaultText(const std::string& text) { mDefaultText = text; }
    void SetOkCallback(OkCallback callback) { mOkCallback = std::move(callback); }
    /// Hands the chosen text over; answers whether the popup may close.
    bool Confirm();
    /// The text of the choice ("" when it has no editable text).
    std::string GetChosenText() const;
    DeclarativeUI::SmartComponent* GetSelector() const { return mSelector; }
    /// The choice's toolkit editor (a text box's made for its entry when it has none).
    juce::TextEditor* GetEditor() const;

    // SmartComponent
    /// Throws CException "Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup"
    /// without the choice child.
    void UpdateAfterChildrenLoading() override;
    void Open() override;
    bool keyPressed(const juce::KeyPress& key) override;

    // ISmartComponentListener
    /// Only clicks on "Ok" and "Cancel" count.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentTextEditEnded(DeclarativeUI::SmartComponent* component) override;

private:
    void ConfirmAndClose();

    std::string mDefaultText;
    DeclarativeUI::SmartComponent* mSelector = nullptr;
    PopupTextField mField;
    OkCallback mOkCallback;
};

} // namespace Korvane::JuceKorvaneLib
