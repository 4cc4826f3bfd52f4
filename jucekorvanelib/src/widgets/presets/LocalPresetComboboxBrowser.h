#pragma once
// The "localpresetcombobrowser" widget: a combo box over the local presets of one target of a
// "localpresetmanager" action (load, delete, save, save as, a custom entry), and its variant whose
// target follows a discrete parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "actions/presets/LocalPresetManager.h"
#include "widgets/choices/Combobox.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
class TextInputPopup;
namespace DeclarativeUI
{
class SShared;
}

class LocalPresetPopupItem;

/// The menu of one mouse press and the look its entries share; it lives until the choice is
/// handled (the entries point at it).
struct LocalPresetPopup
{
    juce::PopupMenu menu;
    juce::Font font;
    juce::Colour textColour;
    juce::Colour highlightedTextColour;
    juce::Colour highlightedBackground;
    int itemHeight = 0;
    bool deleteRequested = false;
    int nextId = 1;
    std::string lastFolder;
    std::vector<std::unique_ptr<LocalPresetPopupItem>> items;
    int saveId = 0;
    int saveAsId = 0;
    int customId = 0;
};

/// One preset of the popup: its text, a delete mark at its right end for a user preset (a press
/// there asks for deletion), the current preset lightly highlighted.
class LocalPresetPopupItem : public DeclarativeUI::SmartComponent
{
public:
    LocalPresetPopupItem(const std::string& text, bool deletable, bool current, LocalPresetPopup& popup);
    void mouseDown(const juce::MouseEvent& event) override;
    bool IsDeletable() const { return mDeletable; }
    bool IsCurrent() const { return mCurrent; }
    /// Whether a press at `x` (of `width`) asks for deletion.
    bool IsDeleteZone(float x, int width) const;

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    juce::Font mIconFont;
    bool mDeletable;
    bool mCurrent;
    juce::Colour mHighlightedText;
    LocalPresetPopup* mPopup;
};

/// Shows the current local preset of its target and offers the target's presets in a popup.
/// Slots "UnselectPreset", "CloseSavePopup", "ReloadCurrentPreset", "SaveGlobal", "LoadGlobal",
/// "SetNextItem", "SetPreviousItem"; signals "CustomItemClicked" and "GlobalPresetClicked".
/// The popup runs asynchronously: the widget may go while it is open. Message thread only.
class LocalPresetComboboxBrowser : public ComboboxView, public LocalPresetManager::GuiHandler
{
public:
    static constexpr const char* kGlobal = "Global";

    explicit LocalPresetComboboxBrowser(const std::string& name);
    ~LocalPresetComboboxBrowser() override;

    static std::unique_ptr<LocalPresetComboboxBrowser> Create(const Node& node, const std::string& name,
                                                              DeclarativeUI::SShared& shared);
    /// Registers "localpresetcombobrowser" and "localpresetcombobrowser_controlled".
    static void Register();
    /// Reads the browser's attributes (node, then its predefined style).
    void ReadAttributes(const Node& node, DeclarativeUI::SShared& shared);

    void OnPresetNameChanged(std::size_t target, const std::string& name) override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool RegisterSignalImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    /// Throws CException without a manager and std::runtime_error without the popups.
    void InitAfterAllGUILoaded() override;

    /// The popup of a press, built from the freshly scanned lists (the press shows it).
    std::shared_ptr<LocalPresetPopup> BuildPopup();
    /// One preset of the lists as an entry of the popup: a "folder/name" first adds the folder's
    /// header (once per run of that folder) and shows the name alone; user presets are deletable
    /// (but "Global" with "use-global"); the entry of the current index is marked current.
    void AddPresetEntry(LocalPresetPopup& popup, const std::string& listed, bool fromUser);
    /// Handles the popup's choice (0: dismissed).
    void HandleChoice(const LocalPresetPopup& popup, int result);
    void UpdateDisplayedPresetName(bool targetChanged);
    bool SaveLocalPreset(const std::string& name, bool mustBeNew);
    /// Deletes the preset whose deletion was confirmed, found again by its name.
    bool DeletePendingPreset();
    void ShowPresetError();

    void UnselectPreset();
    void ReloadCurrentPreset();
    void SaveGlobal();
    void LoadGlobal();
    void SetNextItem();
    void SetPreviousItem();

    std::size_t GetTarget() const { return mTarget; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::string& GetDisplayedPresetName() const { return mDisplayedName; }
    const std::string& GetPendingDeletion() const { return mPendingDeletion; }

    juce::Colour mBrowserTextColour {0u};
    juce::Colour mBrowserHoverColour {0u};
    std::string mHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItem;
    bool mUseGlobal = false;
    TextInputPopup* mTextInputPopup = nullptr;
    MessagePopup* mMessagePopup = nullptr;

protected:
    void PaintOverlay(juce::Graphics&) override {}
    void SetDisplayedText(const std::string& name);
    /// The global index of the first preset named exactly `name` (factory, then user), -1 when none.
    int IndexOfName(const std::string& name) const;
    bool LoadChosen(int index);
    /// One preset forwards or backwards, wrapping; nothing without presets.
    void Step(int delta);
    void AskDeletion(int index);

    std::string mDisplayedName;
    int mCurrentIndex = -1;
    std::size_t mTarget = 0;
    /// The full listed name (folder/name) and user-list position of the preset awaiting "Ok".
    std::string mPendingDeletion;
    std::unique_ptr<DeclarativeUI::VoidSignal> mCustomItemClicked;
    std::unique_ptr<DeclarativeUI::IntSignal> mGlobalPresetClicked;
};

/// The browser whose target is the item of a discrete parameter minus "target-id-offset".
class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser, public DeclarativeUI::IViewControlled
{
public:
    LocalPresetComboboxBrowserControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                         uint32_t paramId);
    /// Throws CException for a continuous parameter.
    static std::unique_ptr<LocalPresetComboboxBrowserControlled> Create(const Node& node, const std::string& name,
                                                                        DeclarativeUI::SShared& shared);
    void UpdateViewFromModel(uint32_t paramId) override;

    int mTargetOffset = 0;
};
} // namespace Korvane::JuceKorvaneLib
