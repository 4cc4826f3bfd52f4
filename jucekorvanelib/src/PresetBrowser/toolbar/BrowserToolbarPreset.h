#pragma once
// The editor's preset toolbar ("browser_toolbar_preset"): the current preset's name, previous and
// next with a delayed load, favourite, save and save as, the preset list behind the Preset button,
// the settings and preset information menus, import and export.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/manager/PresetPopupMenu.h"
#include "PresetBrowser/controller/IPresetToolbarView.h"
#include "PresetBrowser/toolbar/SavePopupListener.h"
#include "dialogs/PopupsHelper.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
class TutoEditorWindow;
}

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
class SoundDesignerWindow;
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager

namespace Korvane::JuceKorvaneLib
{
class Button;
class PresetSavePopup;
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

/// The preset toolbar. The main toolbar (slot 0) binds its buttons, registers with the browser's
/// controller and owns the save popup; a slot toolbar (slot 1 or more) sits on one part of a multi
/// preset and only forwards loads. Message thread only.
class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public SavePopupListener,
                             public PopupsHelper,
                             public IPresetToolbarView,
                             public juce::MultiTimer
{
public:
    /// Timer 0 loads the preset the previous and next steps selected.
    static constexpr int kPreviousNextReloadTimer = 0;
    /// Timer 1 tells the user, while the editor shows, what went wrong out of sight (the
    /// process's UserNotices). It runs only while a notice waits to be told: a posted notice
    /// starts it (the main toolbar listens to UserNotices), the tick that tells the last stops it.
    static constexpr int kNoticeTimer = 1;

    struct SSaveRequest
    {
        bool mSaveAs = false;
        int32_t mPart = 0;
    };

    /// Opens a web address in the default browser; tests install their own.
    using UrlOpener = std::function<void(const std::string& url)>;

    BrowserToolbarPreset(const std::string& name, IPresetManager& presetManager, const std::string& extension,
                         bool standalone, int32_t host, unsigned int slot);
    ~BrowserToolbarPreset() override;

    /// The creator of "browser_toolbar_preset" (and, through `make`, of its variants).
    using Maker = std::function<std::unique_ptr<BrowserToolbarPreset>(const std::string& name, IPresetManager&,
                                                                      const std::string& extension, bool standalone,
                                                                      int32_t host, unsigned slot)>;
    static std::unique_ptr<BrowserToolbarPreset> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared,
                                                        DeclarativeUI::UIBuilder* builder, const Maker& make = {});
    /// Registers "browser_toolbar_preset" and "simple_browser_toolbar_preset".
    static void Register();

    // ----- Own operations (virtual where a product or the simple toolbar replaces them) -----
    virtual void ImportBackupFile(const std::string& path) { (void)path; }
    /// The product's own settings menu entries from `firstId`; the base adds none.
    virtual void AddProductSettingsEntries(juce::PopupMenu& menu, int firstId) { (void)menu, (void)firstId; }
    virtual void HandleProductSettingsEntry(int firstId, int chosen) { (void)firstId, (void)chosen; }
    /// The Preset button's list of presets.
    /// Opens the preset list behind the Preset button; the choice is handled when it comes.
    virtual void OpenPresetList();
    virtual void RefreshToolbarState();
    /// After a load: the name, the signals, the buttons.
    virtual void OnPresetLoaded();
    virtual void OnAllPresetsLoaded();
    /// The name shown for the preset manager's change of an element (identity, slot, index).
    virtual void OnCurrentPresetChanged(const PresetDataId& id, int slot, int index);
    /// The result of a finished load: 0 loaded, 1 not found, 2 refused or failed.
    virtual void ShowLoadStatus(int status);
    virtual void UpdateFavoriteButton();
    virtual void RefreshPresetName();

    // ----- The controller's view of the toolbar (the main toolbar registers itself) -----
    /// A preset was loaded: the favourite button follows its liked state.
    void Refresh() override { UpdateFavoriteButton(); }
    void RefreshLikedState() override { UpdateFavoriteButton(); }
    /// Whether the preset information view (its background) shows.
    bool IsInfoViewShowing() const override;
    void timerCallback(int timerId) override;
    /// Opens the notice popup (kNoticePopupName, which leaves the editor usable; the message
    /// popup in a layout without one) with the notices not told yet, when the toolbar shows (the
    /// main toolbar only); true when it did.
    bool ShowPendingNotices();
    /// Whether a notice waits to be told (the process's or the browser's database notice).
    bool NoticesWaiting() const;
    static constexpr const char* kNoticePopupName = "Notice MessagePopup";
    /// The save form's answer: a new preset (a new identity), unless it goes over its own file.
    void PopupSaveOk(const PresetDataId& id, bool reveal) override;
    void PopupSaveClose() override { ResetPreviousNextButtons(); }
    virtual void ResetPreviousNextButtons();
    virtual void Save(SSaveRequest& request);
    /// The load parameter of "New Preset...".
    virtual int32_t GetNewPresetLoadValue() { return 0; }
    /// Hooks before a step; true when they handled it.
    virtual bool BeforeNextStep(double& value) { (void)value; return false; }
    virtual bool BeforePreviousStep(double& value) { (void)value; return false; }
    virtual void UpdateBannerText();
    virtual bool OffersImport() const { return true; }
    virtual bool OffersExport() const { return true; }
    virtual bool OffersTutorial() const { return true; }
    /// What the tutorial entry of the settings menu does: emits "TutoClicked".
    void EmitTutoClicked() { mTutoClicked(); }
    virtual void HandleInfoMenuControllerEntry() {}
    virtual void SetInstrumentsImagePath(const std::string& path) { (void)path; }
    virtual void RevealPresetInBrowser(const std::string& path, bool flag);
    /// Opens the preset information menu; returns at once, the choice is handled when it comes.
    virtual void HandlePresetInfoMenu();
    virtual void FocusToolbar();

    void LoadNextPreset(double value);
    void LoadPreviousPreset(double value);
    void ShowSelectedPreset();
    /// Shows the preset type's background image on the preset information view.
    void UpdatePresetInfoBackground(const PresetDataId& id);
    /// Opens the settings menu; returns at once, the choice is handled when it comes.
    void OpenSettingsMenu();
    void Import(const std::string& pattern);
    void onExportPack(const std::string& bank);
    void onExportPreset();
    /// The current local time as "%Y%m%d_%Hh%M".
    static std::string FormatExportTimestamp();
    /// "*.ext;*.backup" of the two extensions (either alone, or empty).
    std::string GetFilePattern() const { return mFilePattern; }
    static std::string BuildFilePattern(const std::string& extension, const std::string& backupExtension);
    /// The file an export writes: `file` with the toolbar's extension added when it does not end
    /// with it already (a name typed without it, or with other dots in it); `file` unchanged
    /// without an extension.
    juce::File WithExportExtension(const juce::File& file) const;
    /// The preset this toolbar shows: child `slot` of a multi on a slot toolbar, else the preset.
    PresetDataId GetConcernedId() const;
    /// The name shown: the concerned preset's name, "*" added while it is modified.
    std::string GetDisplayName() const;
    /// The text that fits `width` in `font`: the name, or its longest prefix followed by "..."
    /// (and "*" while modified); a name of fewer than two characters is kept.
    static std::string FitName(const std::string& name, bool modified, const juce::Font& font, int width);
    /// The variant picked for a preset name among `count` numbered backgrounds (1 to count).
    static uint32_t PickBackgroundVariant(const std::string& presetName, uint32_t count);
    static void SetUrlOpener(UrlOpener opener);

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void InitAfterAllGUILoaded(SmartComponent* root);
    bool keyPressed(const juce::KeyPress& key) override;

    // ISmartComponentListener
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

    // IPresetManager::IListener
    void OnPresetManagerStateChanged() override { RefreshToolbarState(); }
    void OnCurrentPresetChanged() override { OnPresetLoaded(); }
    void OnPresetManagerNotification() override { OnAllPresetsLoaded(); }
    void OnCurrentPresetModified(const PresetDataId& element, int part, int child) override
    {
        OnCurrentPresetChanged(element, part, child);
    }

    // State read by tests and by the product's toolbar.
    IPresetManager& GetPresetManager() const { return mPresetManager; }
    Button* GetPresetButton() const { return mPresetButton; }
    Button* GetNextButton() const { return mNextButton; }
    Button* GetPreviousButton() const { return mPreviousButton; }
    Button* GetFavoriteButton() const { return mFavoriteButton; }
    Button* GetSettingsButton() const { return mSettingsButton; }
    PresetSavePopup* GetSavePopup() const { return mSavePopup; }
    const std::string& GetSelectedPresetPath() const { return mSelectedPresetPath; }
    PresetPopupMenu& GetPresetPopupMenu() { return mPresetPopupMenu; }
    unsigned int GetSlot() const { return mSlot; }
    int32_t GetPresetLoadDelay() const { return mPresetLoadDelay; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    const juce::File& GetExportFolder() const { return mExportFolder; }
    const std::unordered_map<std::string, uint32_t>& GetPresetBackgroundCounts() const { return mPresetBackgroundCounts; }
    const std::string& GetPresetBackgroundRoot() const { return mPresetBackgroundRoot; }
    const std::array<std::unique_ptr<juce::DrawableText>, 12>& GetMenuIcons() const { return mMenuIcons; }

    /// The sound designers' window, owned by the toolbar (a new opening replaces it); created
    /// through the factory, which a product's toolbar overrides for its own window.
    virtual std::unique_ptr<SoundDesignManager::SoundDesignerWindow> CreateSoundDesignerWindow(float width, float height);
    /// Opens it centred on the main display (3/8 of its width, 7/8 of its height); the close
    /// button destroys it.
    void OpenSoundDesignWindow();
    SoundDesignManager::SoundDesignerWindow* GetSoundDesignWindow() const { return mSoundDesignWindow.get(); }

    /// Opens the tutorial editor window when none is open, over the builder's tutorial player and
    /// zone overlay, in the lower right corner of the main display; its controller then hears the
    /// clicks of every component of the GUI until the window closes. Nothing without a builder.
    void OpenTutoEditorWindow();
    /// Takes the editor's controller off the GUI and deletes the window (nothing when none is open);
    /// with `save`, the loaded tutorial is written to its file first.
    void CloseTutoEditorWindow(bool save = false);
    TutoEditor::TutoEditorWindow* GetTutoEditorWindow() const { return mTutoEditorWindow.get(); }

    bool mInlineDelete = false;
    bool mUsingPlaylists = true;
    bool mEnableSave = true;
    bool mUpdateFiltersAfterImport = true;
    bool mShowSubtypeInPopup = false;
    std::vector<std::string> mPopupSubtypeTypes;
    std::string mBackupExtension;

protected:
    /// Opens a chooser (LaunchFileChooserAsync); `chosen` gets the file, or an empty file when the
    /// user cancels, only while the toolbar exists. `save`: a save dialog with an overwrite warning.
    void LaunchFileChooser(const std::string& title, const juce::File& start, const std::string& patterns, bool save,
                           std::function<void(const juce::File&)> chosen);
    static void OpenUrl(const std::string& url);
    /// The import of the chosen file by its extension (with its dot, lower case).
    void ImportChosenFile(const std::string& path, const std::string& extension, const std::string& playlistExtension);
    /// The message popup with an import's result; `success` gives "Ok" the "ImportSuccessful"
    /// signal; `details` (one line per preset) unfolds the details box.
    void ShowImportResult(const std::string& title, const std::string& message, bool success, const std::string& details);
    /// Writes the bank's presets into `file` (empty: the user cancelled).
    void ExportBankTo(const std::string& bank, const juce::File& file);
    /// Selects (and loads after the delay) the preset chosen in the preset list.
    void OnPresetListChoice(int32_t result);
    /// Asks before the current preset becomes the opening preset at `defaultPreset`.
    void ConfirmOpeningPreset(const std::string& defaultPreset);
    bool IsSavePopupShowing() const;
    /// The tags of the library in their order: (name, display name, colour).
    struct TagEntry
    {
        std::string name;
        std::string displayName;
        std::string colour;
    };

    IPresetManager& mPresetManager;
    SmartComponent* mPresetBrowser = nullptr;
    Button* mPresetButton = nullptr;
    Button* mSettingsButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    Button* mFavoriteButton = nullptr;
    Button* mLibButton = nullptr;
    SmartComponent* mBanner = nullptr;
    SmartComponent* mInfoBackground = nullptr;
    SmartComponent* mPopupContainer = nullptr;
    std::string mSelectedPresetPath;
    /// A step (previous, next) shows the row it selected from the click until a load comes in:
    /// the preset asked for, which the user's edits meanwhile are made over (marked once one
    /// is made).
    struct ShownStep
    {
        bool pending = false;
        bool edited = false;
        std::string name;
    } mShownStep;
    int32_t mSavePart = 0;
    unsigned int mSlot = 0;
    std::string mExtension;
    std::string mFilePattern;
    juce::File mExportFolder;
    bool mStandalone = false;
    std::string mDebugModeName = "debug";
    bool mAudioSettingsEnabled = false;
    PresetSavePopup* mSavePopup = nullptr;
    /// The layout's notice popup, when it has one.
    MessagePopup* mNoticePopup = nullptr;
    /// What the notice popup shows now.
    std::string mNoticeText;
    bool mNameAnnounced = false;
    std::unordered_map<std::string, uint32_t> mPresetBackgroundCounts;
    std::string mImagesRoot;
    std::string mPresetBackgroundRoot;
    PresetPopupMenu mPresetPopupMenu;
    std::array<std::unique_ptr<juce::DrawableText>, 12> mMenuIcons;
    DeclarativeUI::UIBuilder* mBuilder = nullptr;
    std::unique_ptr<SoundDesignManager::SoundDesignerWindow> mSoundDesignWindow;
    std::unique_ptr<TutoEditor::TutoEditorWindow> mTutoEditorWindow;
    int32_t mPresetLoadDelay = 10;
    int32_t mHost = 0;

    DeclarativeUI::IntSignal mCustomItemClicked;
    DeclarativeUI::VoidSignal mLoadAnyPreset, mLoadPreset, mLoadPresetMulti;
    DeclarativeUI::StringSignal mChangeCurrentPresetName, mChangeCurrentPresetMultiName;
    DeclarativeUI::VoidSignal mStartLoadPresetMulti, mStopLoadPresetMulti, mStartLoadPreset, mStopLoadPreset;
    DeclarativeUI::VoidSignal mOpenAudioSettings, mOpenAbout;
    DeclarativeUI::IntSignal mIsPreviewMode;
    DeclarativeUI::VoidSignal mImportSuccessful;
    DeclarativeUI::IntSignal mSaveSignal;
    DeclarativeUI::VoidSignal mSaveDone, mTutoClicked, mZoomIn, mZoomOut, mPresetLoadedAllDone;
    DeclarativeUI::VoidSignal mDeletePreset, mDeletePlaylistPreset;
    DeclarativeUI::IntSignal mIsStandalone;
    DeclarativeUI::VoidSignal mCreateNewPlaylist, mPresetSelectedInToolbar;

private:
    /// Saves the current preset under `id` and makes it current (the list, the panel follow).
    void SaveIdentity(const PresetDataId& id, bool reveal);
    /// Hears of posted notices on any thread and has the main toolbar look on the message thread.
    class NoticeWatch;
    /// The notice timer runs while a notice waits (main toolbar only), else it rests.
    void WatchNotices();
    void RegisterSignalsAndSlots();
    void NewPresetToLoad(const std::string& path, int slot);
    void SetPresetButtonText(const std::string& text, bool announce);

    std::unique_ptr<NoticeWatch> mNoticeWatch;
};
} // namespace Korvane::JuceKorvaneLib
