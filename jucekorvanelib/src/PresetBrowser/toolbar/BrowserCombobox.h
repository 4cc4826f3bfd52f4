#pragma once
// The save form's editable drop-down ("browsercombobox"): a text box and a button from the layout;
// as a pack selector it lists the packs and lets a new pack name be typed; as a type selector it
// lists the types, each a sub-menu of its subtypes with " + New".

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class IPresetManager;
class PresetBrowserController;
class PresetDatabase;
class TextBox;
namespace DeclarativeUI
{
class SShared;
}

/// Message thread only; the menus return at once and apply the choice when it comes.
class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum ItemType : int
    {
        kTypes = 0,
        kPacks = 1,
        kUnset = 2
    };
    static constexpr const char* kNewEntry = " + New";

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
    /// a browser controller.
    BrowserCombobox(const std::string& name, IPresetManager& presetManager, bool fixedButtonWidth);
    ~BrowserCombobox() override;

    /// The creator of "browsercombobox": "fixed-button-w" and the required "item-type" ("Types",
    /// "Packs"; another value leaves the kind unset).
    static std::unique_ptr<BrowserCombobox> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   IPresetManager& presetManager, DeclarativeUI::SShared& shared);
    static void Register();

    /// The subtypes of a type: those the database's presets use (by lower-case name), then the
    /// vocabulary's that are not listed yet.
    static std::vector<std::string> GetSubtypesOfType(PresetDatabase* database, const std::string& type,
                                                      int32_t instrument);

    /// Reloads the packs (user packs, every pack in sound-design mode) or the vocabulary's types.
    void LoadItems();
    /// Builds the menu of the kind (pack entries 1..n; type sub-menus with subtypes numbered in
    /// menu order, then the " + New" entries) and applies the chosen id.
    void OpenMenu(bool fromTextBox);
    /// The menu LoadItems and OpenMenu built last (tests).
    juce::PopupMenu BuildMenu();
    void ApplyMenuChoice(int chosen);
    /// The choice of " + New" of a type: the text is emptied and typed freely.
    void StartNewSubtype(const std::string& type);
    void EnableTyping();

    void SetText(std::string_view text) override;
    void SetEllipsis(bool on);

    TextBox* GetTextBox() const { return mTextBox; }
    Button* GetButton() const { return mButton; }
    int GetItemType() const { return mItemType; }
    const std::vector<std::string>& GetItems() const { return mItems; }
    const std::vector<std::string>& GetSubtypes() const { return mSubtypes; }
    bool IsEllipsisOn() const { return mEllipsis; }

    // Read and written by the save form.
    std::string mChosenType;
    std::string mPreviousType;
    bool mNewSubtype = false;
    int mSelectedPackIndex = -1;
    DeclarativeUI::IntSignal mTextIsEditable;

    // juce::Component / SmartComponent
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void UpdateAfterChildrenLoading() override;

    // ISmartComponentListener
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentTextValidated(SmartComponent* component, bool committed) override;
    bool onSmartComponentArrowKeyPressed(SmartComponent* component, bool up) override;

private:
    void ClickButton();
    void EndEditCommitted();

    IPresetManager& mPresetManager;
    PresetBrowserController& mController;
    TextBox* mTextBox = nullptr;
    Button* mButton = nullptr;
    bool mEllipsis = false;
    std::vector<std::string> mItems;
    std::vector<std::string> mSubtypes;
    int mItemType = kUnset;
    bool mFixedButtonWidth = false;
};
} // namespace Korvane::JuceKorvaneLib
