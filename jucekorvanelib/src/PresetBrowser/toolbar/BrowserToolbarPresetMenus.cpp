// The preset toolbar's menus (preset information, settings), the import of files and the export
// of a bank or of the current preset.

#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"

#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/toolbar/PresetMenuIcons.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <iterator>
#include <cctype>
#include <ctime>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Item ids of the preset information menu.
constexpr int kInfoSave = 1;
constexpr int kInfoSaveAs = 2;
constexpr int kInfoSaveAsPart1 = 3;
constexpr int kInfoSaveAsPart2 = 4;
constexpr int kInfoDelete = 5;
constexpr int kInfoControllerEntry = 6;
constexpr int kInfoFirstTag = 8;

// Item ids of the settings menu.
constexpr int kSettingsSave = 1;
constexpr int kSettingsSaveAs = 2;
constexpr int kSettingsNewPreset = 3;
constexpr int kSettingsImport = 4;
constexpr int kSettingsExportPreset = 5;
constexpr int kSettingsOpeningPreset = 6;
constexpr int kSettingsAudio = 7;
constexpr int kSettingsAbout = 8;
constexpr int kSettingsTutorial = 10;
constexpr int kSettingsSoundDesigner = 12;
constexpr int kSettingsSoundDesignWindow = 13;
constexpr int kSettingsTutoEditor = 14;
constexpr int kSettingsDebugWindow = 15;
constexpr int kSettingsNks2 = 17;
constexpr int kSettingsZoomIn = 19;
constexpr int kSettingsZoomOut = 20;
constexpr int kSettingsFirstRunning = 22;

/// The settings menu's renderer entries, in their order.
constexpr RendererRequest kRenderers[] = {RendererRequest::Automatic, RendererRequest::OpenGL, RendererRequest::Software};

/// The settings menu's name of a renderer request.
const char* RendererMenuText(RendererRequest request)
{
    switch (request)
    {
    case RendererRequest::OpenGL:
        return "OpenGL";
    case RendererRequest::Software:
        return "Software";
    case RendererRequest::Automatic:
        break;
    }
    return "Automatic";
}



/// The import-failed message: the fixed text, then why the import failed when that is known.
std::string ImportFailedMessage(const std::string& path, std::string reason)
{
    std::string message = "An error occured while importing " + path;
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    if (!reason.empty())
        message += ". Reason: " + reason + ".";
    return message;
}

/// What an exception of the import says to the user: its message without the source place a
/// CException adds ("(file.cpp:12)").
std::string ReasonOf(const std::exception& e)
{
    std::string text = e.what();
    if (dynamic_cast<const CException*>(&e) != nullptr && !text.empty() && text.back() == ')')
        if (const std::size_t open = text.rfind('('); open != std::string::npos)
            text.erase(open);
    return text;
}

/// Why a file the import did not take failed, as far as the file itself tells: the system's
/// reason when it cannot be reached, else that it holds no preset that could be read.
std::string ImportFailureReason(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return error.message();
    if (!fs::is_regular_file(status))
        return "It is not a file";
    return "It holds no preset that could be read";
}
} // namespace

std::string BrowserToolbarPreset::FormatExportTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%d_%Hh%M", &local);
    return text;
}

// ----- Preset information menu --------------------------------------------------------------------

void BrowserToolbarPreset::HandlePresetInfoMenu()
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const bool editable = controller.IsCurrentPresetEditable();
    const bool preview = mPresetManager.IsPreviewMode();
    const bool soundDesign = mPresetManager.IsSoundDesignMode();
    std::vector<int32_t> selectedRows = controller.GetSelectedResultRows();
    const bool multiSelection = selectedRows.size() > 1;
    const PresetDataId current = mPresetManager.GetCurrentPreset().mId;
    const bool playlistPreset = current.mPlaylistPreset != 0;

    juce::PopupMenu menu;
    if (editable)
        menu.addItem(kInfoSave, "Save", !preview && (mPresetManager.IsModified() || soundDesign));
    menu.addItem(kInfoSaveAs, "Save As", !multiSelection && !preview);
    if (!current.mRuntimeFlag2 && editable)
        menu.addItem(kInfoDelete, "Delete Preset");

    std::vector<std::string> paths =
        multiSelection ? controller.GetFilePathsOfRows(selectedRows) : std::vector<std::string> {controller.FindLibraryPresetFile(current)};
    paths.erase(std::remove(paths.begin(), paths.end(), std::string()), paths.end());

    std::vector<TagRow> tags;
    std::vector<bool> ticked;
    if (controller.HasDatabase() && !paths.empty())
    {
        menu.addSeparator();
        tags = controller.GetTagRows(false);
        for (std::size_t i = 0; i < tags.size(); ++i)
        {
            bool has = false;
            for (const std::string& path : paths)
            {
                const std::vector<std::string> presetTags = controller.GetPresetTagsOfPath(path);
                has = has || std::find(presetTags.begin(), presetTags.end(), tags[i].mName) != presetTags.end();
            }
            ticked.push_back(has);
            juce::PopupMenu::Item item(tags[i].mDisplayName);
            item.itemID = kInfoFirstTag + static_cast<int>(i);
            item.isTicked = has;
            item.image = CreateTagMenuIcon(tags[i].mColor, has);
            menu.addItem(std::move(item));
        }
    }
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    if (mUsingPlaylists && !playlistPreset)
    {
        menu.addSeparator();
        juce::PopupMenu playlists;
        if (controller.HasDatabase())
            for (const std::string& name : controller.GetDatabase().GetPlaylistNames(48))
                playlists.addItem(name, [alive, paths, name] {
                    if (alive != nullptr)
                        if (auto& add = alive->mPresetManager.GetPresetBrowserController().mAddPresetsToPlaylist)
                            add(paths, name);
                });
        playlists.addSeparator();
        playlists.addItem("+ New Playlist", [alive] {
            if (alive != nullptr)
                alive->mCreateNewPlaylist();
        });
        menu.addSubMenu("Add To Playlist", playlists);
    }

    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withMousePosition(),
                       [alive, tags, ticked, paths, playlistPreset](int chosen) {
        if (alive == nullptr || chosen <= 0)
            return;
        BrowserToolbarPreset& self = *alive;
        SSaveRequest request;
        switch (chosen)
        {
        case kInfoSave:
            self.mSaveSignal(1);
            return;
        case kInfoSaveAs:
        case kInfoSaveAsPart1:
        case kInfoSaveAsPart2:
            request = {true, chosen - kInfoSaveAs};
            self.Save(request);
            return;
        case kInfoDelete:
            if (playlistPreset)
                self.mDeletePlaylistPreset();
            else
                self.mDeletePreset();
            return;
        case kInfoControllerEntry:
            self.HandleInfoMenuControllerEntry();
            return;
        default:
            break;
        }
        const int tagIndex = chosen - kInfoFirstTag;
        if (tagIndex >= 0 && static_cast<std::size_t>(tagIndex) < tags.size())
            self.mPresetManager.GetPresetBrowserController().TagPresets(
                tags[static_cast<std::size_t>(tagIndex)].mName, paths, !ticked[static_cast<std::size_t>(tagIndex)]);
    });
}

// ----- Settings menu -----------------------------------------------------------------------------

void BrowserToolbarPreset::OpenSettingsMenu()
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const bool soundDesign = mPresetManager.IsSoundDesignMode();
    const bool editable = !mPresetManager.IsPreviewMode();
    const bool multiSelection = controller.GetSelectedResultRows().size() > 1;

    int nextId = kSettingsFirstRunning;
    const std::vector<std::string> banks = controller.HasDatabase() ? controller.GetPackNames(soundDesign ? 2 : 1, 2, 48)
                                                                     : std::vector<std::string>();
    const int firstBank = nextId;
    nextId += static_cast<int>(banks.size());

    const bool shortcutTexts = mStandalone || mHost == 1;
    juce::PopupMenu resize;
    resize.addItem(kSettingsZoomOut, std::string("Zoom Out") + (shortcutTexts ? " (Ctrl -)" : ""));
    resize.addItem(kSettingsZoomIn, std::string("Zoom In") + (shortcutTexts ? " (Ctrl +)" : ""));
    std::vector<std::string> resolutions;
    const int firstResolution = nextId;
    if (mBuilder != nullptr)
        for (const Resolution& resolution : mBuilder->GetShared().mResolutions)
        {
            resize.addItem(nextId++, resolution.name, true, resolution.name == mBuilder->GetShared().mCurrentResolution);
            resolutions.push_back(resolution.name);
        }
    std::vector<std::string> themes;
    const int firstTheme = nextId;
    juce::PopupMenu theme;
    if (mBuilder != nullptr && mBuilder->GetShared().mSkins.size() >= 2)
        for (const SkinRecord& skin : mBuilder->GetShared().mSkins)
        {
            theme.addItem(nextId++, skin.displayName, true, skin.fileName == mBuilder->GetShared().mCurrentSkin);
            themes.push_back(skin.fileName);
        }
    // The renderer of the editor, the user's choice kept in the preferences.
    auto* viewComp = findParentComponentOfClass<ViewComp>();
    const int firstRenderer = nextId;
    juce::PopupMenu renderer;
    if (viewComp != nullptr)
        for (RendererRequest request : kRenderers)
            renderer.addItem(nextId++, RendererMenuText(request), true, viewComp->GetRendererPreference() == request);
    const int userManualId = nextId++;
    const int faqId = nextId++;
    const int productFirstId = nextId;

    juce::PopupMenu menu;
    const std::string defaultPreset = controller.GetDefaultPresetPath();
    std::error_code error;
    if (!defaultPreset.empty() && fs::exists(defaultPreset, error))
    {
        menu.addItem(kSettingsNewPreset, "New Preset...");
        menu.addSeparator();
    }
    if (mEnableSave)
    {
        const bool mayBeSaved = !mPresetManager.GetCurrentPreset().mId.mIsFactory || soundDesign;
        menu.addItem(kSettingsSave, soundDesign ? "Save (SD)" : "Save Preset",
                     mayBeSaved && (mPresetManager.IsModified() || soundDesign));
        menu.addItem(kSettingsSaveAs, "Save Preset As...", editable && !multiSelection);
        if (!mStandalone)
            menu.addItem(kSettingsOpeningPreset, "Save as Opening Preset", editable && !multiSelection);
        if (OffersImport())
            menu.addItem(kSettingsImport, "Import...", editable);
        if (OffersExport())
        {
            juce::PopupMenu exportMenu;
            exportMenu.addItem(kSettingsExportPreset, "Export Preset...", editable);
            juce::PopupMenu bankMenu;
            for (std::size_t i = 0; i < banks.size(); ++i)
                bankMenu.addItem(firstBank + static_cast<int>(i), banks[i], editable);
            exportMenu.addSubMenu("Export Bank", bankMenu, editable);
            menu.addSubMenu("Export", exportMenu);
        }
        menu.addSeparator();
    }
    menu.addSubMenu("Resize Window", resize);
    if (!themes.empty())
        menu.addSubMenu("Theme", theme);
    if (viewComp != nullptr)
        menu.addSubMenu("Renderer", renderer);
    if (mAudioSettingsEnabled)
        menu.addItem(kSettingsAudio, "Audio Midi Settings");
    menu.addSeparator();
    if (OffersTutorial())
        menu.addItem(kSettingsTutorial, "Tutorial");
    juce::PopupMenu help;
    help.addItem(userManualId, "User Manual");
    help.addItem(faqId, "FAQ");
    menu.addSubMenu("Help", help);
    menu.addItem(kSettingsAbout, "About");
    menu.addSeparator();
    if (mPresetManager.IsSoundDesignFilePresent())
    {
        menu.addSeparator();
        menu.addItem(kSettingsSoundDesigner, "Sound Designer Mode ", true, soundDesign);
    }
    if (mPresetManager.IsSoundDesignerModeOn() || mPresetManager.IsValidatorMode())
        menu.addItem(kSettingsSoundDesignWindow, "Open Sound Design Window ");
    if (mBuilder != nullptr)
    {
        if (UIBuilder::ReadModeFile("tutoeditor"))
            menu.addItem(kSettingsTutoEditor, "Open Tuto Editor Window ");
        if (UIBuilder::ReadModeFile("nks2"))
            menu.addItem(kSettingsNks2, "NKS2 Viewer");
        if (UIBuilder::ReadModeFile(mDebugModeName))
            menu.addItem(kSettingsDebugWindow, "Open Debug Window ");
    }
    AddProductSettingsEntries(menu, productFirstId);

    if (mSettingsButton != nullptr)
        mSettingsButton->SetToggleState(true);
    juce::PopupMenu::Options options;
    if (mSettingsButton != nullptr)
        options = options.withTargetComponent(mSettingsButton);
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    ShowPopupMenuAsync(menu, options, [alive, defaultPreset, banks, firstBank, resolutions, firstResolution, themes,
                                       firstTheme, firstRenderer, userManualId, faqId, productFirstId](int chosen) {
        if (alive == nullptr)
            return;
        BrowserToolbarPreset& self = *alive;
        if (self.mSettingsButton != nullptr)
            self.mSettingsButton->SetToggleState(false);
        if (chosen <= 0)
            return;
        PresetBrowserController& browser = self.mPresetManager.GetPresetBrowserController();
        SSaveRequest request {true, 0};
        switch (chosen)
        {
        case kSettingsSave:
            self.mSaveSignal(1);
            return;
        case kSettingsSaveAs:
            self.Save(request);
            return;
        case kSettingsNewPreset:
            browser.LoadPresetFromPath(0, false, defaultPreset, self.GetNewPresetLoadValue());
            return;
        case kSettingsImport:
            // The chooser answers later: the import itself shows the filters it selects.
            self.Import(self.mFilePattern);
            return;
        case kSettingsExportPreset:
            self.onExportPreset();
            return;
        case kSettingsOpeningPreset:
            self.ConfirmOpeningPreset(defaultPreset);
            return;
        case kSettingsAudio:
            self.mOpenAudioSettings();
            return;
        case kSettingsAbout:
            self.mOpenAbout();
            return;
        case kSettingsTutorial:
            self.mTutoClicked();
            return;
        case kSettingsZoomIn:
            self.mZoomIn();
            return;
        case kSettingsZoomOut:
            self.mZoomOut();
            return;
        case kSettingsSoundDesigner:
        {
            self.mPresetManager.SetSoundDesignerModeOn(!self.mPresetManager.IsSoundDesignerModeOn());
            // The editor's view is built again with the mode's widgets, once this menu is gone.
            juce::Timer::callAfterDelay(200, [alive] {
                if (alive == nullptr || alive->mBuilder == nullptr || alive->mBuilder->GetView() == nullptr)
                    return;
                alive->mBuilder->RequestRebuild(*alive->mBuilder->GetView());
            });
            return;
        }
        case kSettingsSoundDesignWindow:
            self.OpenSoundDesignWindow();
            return;
        case kSettingsTutoEditor:
            self.OpenTutoEditorWindow();
            return;
        case kSettingsNks2:
            return;
        case kSettingsDebugWindow:
            if (self.mBuilder != nullptr)
                self.mBuilder->OpenDebugWindow(true);
            return;
        default:
            break;
        }
        if (chosen >= firstBank && chosen < firstBank + static_cast<int>(banks.size()))
            self.onExportPack(banks[static_cast<std::size_t>(chosen - firstBank)]);
        else if (chosen >= firstResolution && chosen < firstResolution + static_cast<int>(resolutions.size()))
            self.mBuilder->SetResolution(resolutions[static_cast<std::size_t>(chosen - firstResolution)]);
        else if (chosen >= firstTheme && chosen < firstTheme + static_cast<int>(themes.size()))
            self.mBuilder->ChangeSkin(themes[static_cast<std::size_t>(chosen - firstTheme)], true);
        else if (chosen >= firstRenderer && chosen < firstRenderer + static_cast<int>(std::size(kRenderers)))
        {
            if (auto* view = self.findParentComponentOfClass<ViewComp>())
                view->ChangeRendererPreference(kRenderers[chosen - firstRenderer]);
        }
        else if (chosen == userManualId)
            self.OpenUrl(browser.GetProductUrl("ResourcesUrl"));
        else if (chosen == faqId)
            self.OpenUrl(browser.GetProductUrl("FAQUrl"));
        else
            self.HandleProductSettingsEntry(productFirstId, chosen);
    });
}

void BrowserToolbarPreset::ConfirmOpeningPreset(const std::string& defaultPreset)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Default Preset");
    mMessagePopup->SetMessage("Are you sure you want to change the opening preset ?");
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    mMessagePopup->SetButton(0, "Overwrite", [alive, defaultPreset] {
        if (alive == nullptr || defaultPreset.empty())
            return true;
        PresetData preset = alive->mPresetManager.GetCurrentPreset();
        std::error_code ignored;
        fs::create_directories(fs::path(defaultPreset).parent_path(), ignored);
        return WritePresetFile(defaultPreset, preset);
    }, true, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Open();
}

// ----- Import ------------------------------------------------------------------------------------

void BrowserToolbarPreset::Import(const std::string& pattern)
{
    const std::string playlistExtension = mPresetManager.GetPresetBrowserController().GetPlaylistFileExtension();
    std::string patterns = "*" + playlistExtension + ";" + pattern + ";";
    if (mPresetManager.CanImportSysex())
        patterns += ";*.syx";
    // Any other file is read as a preset, and a preset file copied out of a library has no
    // extension of its own: the chooser lists every file, the bundles' kinds first.
    patterns += ";*";
    OpenMessagePopup("Import", "Importing, please wait . . .", true);
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    LaunchFileChooser("Import", mExportFolder, patterns, false, [alive, playlistExtension](const juce::File& file) {
        if (alive == nullptr)
            return;
        BrowserToolbarPreset& toolbar = *alive;
        if (file == juce::File())
        {
            if (toolbar.mMessagePopup != nullptr)
                toolbar.mMessagePopup->Close();
            return;
        }
        toolbar.mExportFolder = file.getParentDirectory();
        const std::string path = file.getFullPathName().toStdString();
        const std::string extension = PresetText::Lower(file.getFileExtension().toStdString());
        toolbar.ImportChosenFile(path, extension, playlistExtension);
    });
}

void BrowserToolbarPreset::ShowImportResult(const std::string& title, const std::string& message, bool success,
                                            const std::string& details)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    if (success)
    {
        juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
        mMessagePopup->SetButton(0, "Ok", [alive] {
            if (alive != nullptr)
                alive->mImportSuccessful();
            return true;
        }, true, true);
    }
    if (!details.empty())
    {
        if (auto* text = mMessagePopup->GetDetails())
            text->SetText(details);
        mMessagePopup->ShowDetailsText(true);
    }
    mMessagePopup->Open();
}

void BrowserToolbarPreset::ImportChosenFile(const std::string& path, const std::string& extension,
                                            const std::string& playlistExtension)
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const std::string failed = "An error occured while importing " + path;
    const auto showFailed = [&](const std::string& reason) {
        ShowImportResult("Error", ImportFailedMessage(path, reason), false, "");
    };
    if (extension == ".syx")
    {
        std::vector<PresetData> presets;
        std::error_code error;
        if (fs::exists(path, error))
        {
            controller.RecordUsageEvent("Preset", "Import Sysex", "");
            mPresetManager.ImportSysex(path, presets, fs::path(path).parent_path().filename().string());
        }
        if (presets.empty())
        {
            ShowImportResult("Error", "The Sysex file could not be converted.", false, "");
            return;
        }
        ShowImportResult("Import", "Presets imported successfully.", true, "");
        controller.RunFilterQuery(1, true);
        return;
    }
    if (extension == PresetText::Lower(playlistExtension))
    {
        // The playlist is imported on a worker while the popup says so; the result is told once
        // it is in the library.
        juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
        controller.ImportPlaylist(path, [alive, failed](bool imported) {
            if (alive == nullptr)
                return;
            if (!imported)
            {
                alive->ShowImportResult("Error", failed, false, "");
                KLOG("playlist", kLogError, "[Import] ", failed);
                return;
            }
            alive->ShowImportResult("Import", "Presets imported successfully.", true, "");
            alive->mPresetManager.GetPresetBrowserController().RunFilterQuery(1, true);
        });
        return;
    }
    if (!mBackupExtension.empty() && extension == "." + PresetText::Lower(mBackupExtension))
    {
        ImportBackupFile(path);
        return;
    }
    std::vector<PresetData> presets;
    std::vector<PresetDataId> rejected;
    std::vector<std::string> written;
    bool ok = false;
    try
    {
        ok = mPresetManager.ImportBundle(path, presets, rejected, written);
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "[Import] ", failed, " : ", e.what());
        showFailed(ReasonOf(e));
        return;
    }
    if (!ok && rejected.empty())
    {
        showFailed(ImportFailureReason(path));
        return;
    }
    if (ok && mUpdateFiltersAfterImport && !presets.empty())
    {
        std::vector<std::string> packs;
        for (const PresetData& preset : presets)
            packs.push_back(preset.mId.mPackName);
        controller.GetPacksController().SetSelectedItems(packs, true);
        // The chips of the active filters show the new selection, as after a click on the bank.
        controller.UpdateActiveFilters();
        if (IPresetBrowserView* panel = controller.GetBrowserView())
            panel->ShowSelectedPacks(packs);
    }
    if (ok && presets.size() == 1 && written.size() == 1 && !written.front().empty())
    {
        // The file the save wrote: a clashing name was made unique, so the identity alone would
        // name the older preset.
        PresetToLoadInfo info;
        info.mPath = written.front();
        info.mSlot = 0;
        info.mInstrument = mPresetManager.GetCurrentPreset().mId.mInstrumentId;
        info.mReadOptions = 1;
        info.mNotifyListeners = false;
        info.mAsync = 0;
        mPresetManager.LoadPresetFromInfo(info);
    }
    if (!rejected.empty())
    {
        std::string details;
        for (const PresetDataId& id : rejected)
            details += id.mName + "\n";
        ShowImportResult("Warning", failed + ". List of preset in error :", true, details);
        controller.RunFilterQuery(1, true);
        return;
    }
    ShowImportResult("Import", "Presets imported successfully.", true, "");
    controller.RunFilterQuery(1, true);
}

// ----- Export ------------------------------------------------------------------------------------

void BrowserToolbarPreset::onExportPack(const std::string& bank)
{
    const std::string fileName = GetInstrumentName(48, true) + "_Bank_" + bank + "_" + FormatExportTimestamp();
    const juce::File proposed = WithExportExtension(mExportFolder.getChildFile(juce::String::fromUTF8(fileName.c_str())));
    OpenMessagePopup("Export Bank", "Exporting, please wait . . .", true);
    // The bank's own kind, whatever preset is loaded: outside sound-design mode only the user's
    // banks are offered.
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    bool factory = false;
    if (mPresetManager.IsSoundDesignMode() && controller.HasDatabase())
        try
        {
            factory = !controller.IsUserPack(bank);
        }
        catch (const DatabaseError& e)
        {
            KLOG("database", kLogError, "The kind of the bank ", bank, " cannot be read: ", e.what());
        }
    const std::string title = std::string("Export Bank ") + (factory ? "Factory" : "User") + "/" + bank;
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    LaunchFileChooser(title, proposed, mFilePattern, true, [alive, bank](const juce::File& file) {
        if (alive != nullptr)
            alive->ExportBankTo(bank, alive->WithExportExtension(file));
    });
}

void BrowserToolbarPreset::ExportBankTo(const std::string& bank, const juce::File& file)
{
    if (file == juce::File())
    {
        if (mMessagePopup != nullptr)
            mMessagePopup->Close();
        return;
    }
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    // Every database mode; the user's banks only, factory ones too in sound-design mode.
    const std::vector<PresetDataId> ids = controller.GetPresetsByTypesAndPacks(
        2, bank, mPresetManager.IsSoundDesignMode() ? 2 : 1, "", 48, "", {}, true);
    std::vector<PresetData> presets;
    std::vector<std::string> unreadable;
    for (const PresetDataId& id : ids)
    {
        const std::string path = controller.FindLibraryPresetFile(id);
        PresetData preset;
        // A preset that cannot be read is left out and listed, never exported as a blank one.
        if (path.empty() || !ReadPresetFile(path, preset, 3))
        {
            unreadable.push_back(id.mName);
            continue;
        }
        presets.push_back(std::move(preset));
    }
    mExportFolder = file.getParentDirectory();
    controller.RecordUsageEvent("Preset", "Export Bank", bank);
    const PresetData::ExportResult result =
        presets.empty() && !unreadable.empty() ? PresetData::ExportResult {false, ""}
                                               : mPresetManager.Export(file.getFullPathName().toStdString(), presets);
    if (mMessagePopup == nullptr)
        return;
    if (result.first && unreadable.empty())
    {
        mMessagePopup->Close();
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Bank Export Error");
    std::string message = result.second.empty() ? "An error occured while exporting the bank." : result.second;
    if (result.first)
        message = "The bank was exported without the presets that could not be read.";
    mMessagePopup->SetMessage(message);
    if (!unreadable.empty())
    {
        std::string details;
        for (const std::string& name : unreadable)
            details += name + "\n";
        if (auto* text = mMessagePopup->GetDetails())
            text->SetText(details);
        mMessagePopup->ShowDetailsText(true);
    }
    mMessagePopup->Open();
}

void BrowserToolbarPreset::onExportPreset()
{
    if (mPresetManager.IsPreviewMode())
        return;
    const PresetData& current = mPresetManager.GetCurrentPreset();
    int32_t instrument = current.mId.mInstrumentId;
    if (instrument == 1 || instrument == 50 || instrument == 60)
    {
        const PresetDataId& id = current.mId;
        if (id.mMode == 1 && (instrument == 60 || instrument == 1) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0)
            instrument = 48;
        else if (id.mInstrumentPart1 != 0)
            instrument = id.mInstrumentPart1;
        else if (id.mInstrumentPart2 != 0)
            instrument = id.mInstrumentPart2;
        else if (current.mChildren.size() >= 2)
            instrument = current.mChildren[0].mInstrumentId != 0 ? current.mChildren[0].mInstrumentId
                                                                   : current.mChildren[1].mInstrumentId;
    }
    const std::string instrumentName =
        instrument >= 0 && instrument < 102 ? GetInstrumentName(static_cast<uint32_t>(instrument), true) : std::string();
    const std::string fileName = instrumentName + "_Preset_" + current.mId.mName + "_" + FormatExportTimestamp();
    const juce::File proposed = WithExportExtension(mExportFolder.getChildFile(juce::String::fromUTF8(fileName.c_str())));
    PresetData preset = current;
    const std::string shown = std::string(preset.mId.mIsFactory ? "Factory" : "User") + "/" + preset.mId.mPackName + "/" +
                              preset.mId.mName;
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Export Preset");
        mMessagePopup->SetMessage("Exporting , please wait . . .");
        mMessagePopup->SetButton(0, "Please wait", [] { return true; }, true, false);
        if (Button* wait = mMessagePopup->GetButton(0))
            wait->setEnabled(false);
        mMessagePopup->Open();
    }
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    LaunchFileChooser("Export Preset " + shown, proposed, mFilePattern, true, [alive, preset](const juce::File& chosen) {
        if (alive == nullptr)
            return;
        BrowserToolbarPreset& toolbar = *alive;
        const juce::File file = toolbar.WithExportExtension(chosen);
        if (file == juce::File())
        {
            if (toolbar.mMessagePopup != nullptr)
                toolbar.mMessagePopup->Close();
            return;
        }
        toolbar.mExportFolder = file.getParentDirectory();
        toolbar.mPresetManager.GetPresetBrowserController().RecordUsageEvent("Preset", "Export", preset.mId.mName);
        const PresetData::ExportResult result = toolbar.mPresetManager.Export(file.getFullPathName().toStdString(), {preset});
        if (toolbar.mMessagePopup == nullptr)
            return;
        if (result.first)
        {
            toolbar.mMessagePopup->Close();
            return;
        }
        toolbar.mMessagePopup->Reset();
        toolbar.mMessagePopup->SetTitle("Presets Export Error");
        toolbar.mMessagePopup->SetMessage(result.second.empty() ? "An error occured while exporting the preset(s)."
                                                                : result.second);
        toolbar.mMessagePopup->Open();
    });
}
} // namespace Korvane::JuceKorvaneLib
