#pragma once
// The preset manager: the preset being edited and its part and child model, the listeners that
// hear about its changes, its loader and parameter wrapper, and what the controller, the editor,
// the preset browser and the librarian ask of it.

#include "Preset/files/FileToExport.h"
#include "Preset/files/FileToImport.h"
#include "Preset/manager/IPresetParamWrapper.h"
#include "Preset/records/PresetData.h"
#include "Preset/manager/PresetLoader.h"

#include <CException.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
class PresetCheckResultContainer;
class IUndoSystem;
class IUndoSystemGetter;
namespace DeclarativeUI
{
class UIBuilder;
}

/// The answer of `IPresetManager::CheckPresetBeforeSave`: `ok`, or the title and message to show.
struct PresetSaveCheck
{
    bool ok = true;
    std::string title;
    std::string message;
};

/// The preset manager of a plug-in instance or of the stand-alone widget editor. A class with
/// state: every operation has a neutral default so that each implementation overrides what it
/// uses. Message thread, except `PostNotification` (any thread) and the parts of `Load` that the
/// plug-in's loader runs on its worker.
class IPresetManager
{
public:
    /// The preset being edited and whether it was changed since it was loaded or saved.
    struct SPresetState
    {
        PresetData preset;
        bool modified = false;
    };

    /// Hears about changes of the preset being edited; always called on the message thread. A
    /// listener adds itself and removes itself in its destructor; the manager never deletes one.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        /// Notification 2: the manager's state changed (also the preview mode of the controller).
        virtual void OnPresetManagerStateChanged() = 0;
        /// Notification 1: the preset being edited was replaced or converted.
        virtual void OnCurrentPresetChanged() = 0;
        /// A preset load ended.
        virtual void OnPresetManagerNotification() {}
        /// Notification 0: an element of the edited preset (`part` 0 whole, 1 and 2 the parts;
        /// `child` -1 for none) was modified.
        virtual void OnCurrentPresetModified(const PresetDataId& element, int part, int child)
        {
            (void)element; (void)part; (void)child;
        }
    };

    /// Notification codes of `PostNotification`.
    static constexpr int kElementModified = 0;
    static constexpr int kPresetChanged = 1;
    static constexpr int kStateChanged = 2;

    /// Takes the loader over (a base loader when none is given).
    explicit IPresetManager(std::unique_ptr<PresetLoader> loader = {});
    /// The browser controller goes first: it leaves the listeners while they still exist.
    /// Notifications still queued for this manager are dropped.
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // ----- The preset being edited -----
    /// The current preset (message thread).
    PresetData& GetCurrentPreset() { return mPresetState.preset; }
    const PresetData& GetCurrentPreset() const { return mPresetState.preset; }
    const SPresetState& GetPresetState() const { return mPresetState; }
    bool IsModified() const { return mPresetState.modified; }
    /// A load was asked for over which the user's edits made from now on are made again once it
    /// is in (the newest ask counts from its own moment on). Until `ForgetLoadAsked`, a preset
    /// that came in unmarked still shows marked when an edit followed the ask: the edit counter,
    /// not the order in which the load and the edits' making again arrive, tells which came last.
    void NoteLoadAsked() { mLoadAskedAt = mEditCount; }
    /// The load no longer waits (in, failed or withdrawn): an edit that followed its ask leaves
    /// the preset marked, also when the edit was not made again over it.
    void ForgetLoadAsked();
    /// Whether what shows the flag (the toolbar's "*") marks the preset: modified, or an edit
    /// came after the load asked for and is still to be made again over it.
    bool IsShownModified() const { return mPresetState.modified || (mLoadAskedAt && mEditCount != *mLoadAskedAt); }
    /// Set, the tutorials do not ask their first-start question; clear after construction.
    uint8_t mSuppressFirstStartQuestion = 0;
    /// Sets the flag alone; `MarkCurrentPresetModified` also tells the listeners.
    void SetModified(bool modified) { mPresetState.modified = modified; }
    /// The current id becomes a copy of `id`; for the two-part instruments (1, 50, 60) the
    /// preset is made a single of that instrument with `id` as its first child.
    void SetCurrentPresetId(const PresetDataId& id, unsigned instrumentId);
    /// Replaces the children of the edited preset (the group of the edited part of a two-part
    /// preset); marks the preset modified.
    void SetCurrentChildren(const std::vector<PresetDataId>& children);
    /// Renames child `child` of part `part` (0: the children, p: group p-1).
    void RenameChild(const std::string& name, unsigned part, unsigned child);
    /// Marks the preset modified; listeners hear notification 0 with the current id.
    void MarkCurrentPresetModified(int part);
    /// Sets the flag either way and tells the listeners as a modification does, so that what
    /// shows the flag (the toolbar's "*") follows it.
    void SetCurrentPresetModified(bool modified);
    /// The preset loader's name of the same.
    void NotifyPresetModified(int part) { MarkCurrentPresetModified(part); }
    int GetCurrentPart() const { return mCurrentPart; }
    int GetLastSetPart() const { return mLastSetPart; }
    const PresetDataId& GetLastChangedId() const { return mLastChangedId; }

    // ----- Listeners and notifications -----
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    /// Delivers at once on the message thread (or where no message thread exists); elsewhere
    /// posts the code to the message thread, where it is dropped when the manager is gone.
    void PostNotification(int code);
    /// Calls `OnPresetManagerStateChanged` on every listener directly (message thread).
    void NotifyStateChanged();
    /// Calls `OnCurrentPresetChanged` on every listener directly (message thread).
    void NotifyCurrentPresetChanged();
    /// Calls `OnPresetManagerNotification` on every listener (message thread).
    void NotifyLoadEnded();
    /// A preset became current in `slot`, whatever started its load (the list, a step, the
    /// keyboard, the console, a host state): the browser controller hears of it at once, and on
    /// the message thread its list and info panel follow the current preset. `loadRequest` is the
    /// browser's id of the request that started the load (0 for none). Any thread.
    void AnnouncePresetLoaded(const PresetData& preset, unsigned slot, uint64_t loadRequest = 0);
    /// Posts `call` to the message thread; it runs only while this manager still exists. Runs it
    /// at once on the message thread or where there is none. Any thread.
    void CallOnMessageThread(std::function<void()> call);
    /// True on the message thread, and where no message thread exists.
    static bool IsOnMessageThread();

    // ----- Owned parts -----
    /// Throws std::runtime_error when there is no browser controller yet.
    PresetBrowserController& GetPresetBrowserController() const;
    /// The preset browser's controller; null until the browser is created.
    virtual PresetBrowserController* FindPresetBrowserController() const { return mPresetBrowserController.get(); }
    /// Takes over the browser controller, replacing (and deleting) the previous one.
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller);
    PresetLoader& GetPresetLoader() const { return *mPresetLoader; }
    IPresetParamWrapper* GetPresetParamWrapper() const { return mPresetParamWrapper.get(); }
    /// Throws CException when no parameter wrapper is set.
    void CheckPresetParamWrapper() const;
    /// ExtractChildPreset of this manager: a single preset of one child of the edited part.
    PresetData BuildChildPresetData(const PresetDataId& id, int32_t child);
    const std::string& GetPresetsRoot() const { return mPresetsRoot; }
    void SetPresetsRoot(std::string root) { mPresetsRoot = std::move(root); }
    const std::string& GetBankImageName() const { return mBankImageName; }

    // ----- Virtual operations (base behaviour; the plug-in's manager overrides most) -----
    /// The editor's UI builder; null without an editor.
    virtual DeclarativeUI::UIBuilder* GetUIBuilder() const { return nullptr; }
    /// A UI builder of the manager's own (for the preset browser's windows); null in the base.
    virtual std::unique_ptr<DeclarativeUI::UIBuilder> CreatePresetUIBuilder();
    virtual bool CanOverwritePreset(const PresetDataId& id) { return !id.mIsFactory || IsSoundDesignMode(); }
    virtual bool CanLoadPreset(const PresetDataId& id, int part, int child, bool flag)
    {
        (void)id; (void)part; (void)child; (void)flag;
        return true;
    }
    /// Whether a row of the preset browser may be used (loaded, dragged); the base allows all.
    virtual bool CanUsePresetBrowserRow(int64_t presetKey) const
    {
        (void)presetKey;
        return true;
    }
    /// While true, saving is refused.
    virtual bool IsPreviewMode() const { return false; }
    /// JSON merge patch into the usage statistics; the base keeps none.
    virtual void MergeStats(const nlohmann::json& patch) { (void)patch; }
    /// Appends a usage event with its JSON content; the base keeps none.
    virtual void AddStatEvent(const std::string& category, const std::string& event, const nlohmann::json& content,
                              int revision)
    {
        (void)category; (void)event; (void)content; (void)revision;
    }
    virtual void AddStatEvent(const std::string& category, const std::string& event, int revision)
    {
        (void)category; (void)event; (void)revision;
    }
    virtual void RefreshBrowserFromController() {}
    virtual bool IsSoundDesignMode() const { return false; }
    virtual void SetSoundDesignMode(bool on) { (void)on; }
    virtual bool IsSoundDesignFilePresent() const { return false; }
    virtual bool IsValidatorMode() const { return false; }
    /// The sound-designer mode's answers under their menu's names.
    bool IsSoundDesignerModeAvailable() const { return IsSoundDesignFilePresent(); }
    bool IsSoundDesignerModeOn() const { return IsSoundDesignMode(); }
    void SetSoundDesignerModeOn(bool on) { SetSoundDesignMode(on); }
    /// A text setting of the plug-in kept for a slot (the plug-in's preferences); false when
    /// there is none. The plain manager keeps them in memory.
    /// Adds the findings about the preset's samples (the plain manager and this plug-in, whose
    /// presets hold no samples, add none).
    virtual void CheckPresetSamples(PresetCheckResultContainer& errors, const PresetData& preset, int32_t index)
    {
        (void)errors, (void)preset, (void)index;
    }
    virtual bool GetStringPreference(uint32_t slot, const std::string& key, std::string& value) const;
    virtual void SetStringPreference(uint32_t slot, const std::string& key, const std::string& value);
    /// Sets the reserved "Hardware ClavixMk2 Filter Mode".
    virtual void SetHardwareFilterMode(float value) { (void)value; }
    /// Sets the reserved "Hardware ClavixMk2 Filter Display" to entry `index` of its names.
    virtual void SetHardwareFilterDisplay(int index) { (void)index; }
    /// Shows two lines on the controller keyboard's display; the base has none.
    virtual void SendToHardwareDisplay(const std::string& top, const std::string& bottom)
    {
        (void)top; (void)bottom;
    }
    virtual double GetMapControllerTab() const { return 0.0; }
    /// The normalised value of the current slot's slot-selection parameter (0, 0.5 or 1 for slots
    /// 0, 1 and 2): the value of "MapControllerTab".
    virtual float GetCurrentSlotValue() const { return static_cast<float>(GetMapControllerTab()); }
    /// Whether factory presets may be edited (sound-design mode).
    virtual bool IsFactoryEditAllowed() const { return IsSoundDesignMode(); }
    /// False when the current preset cannot be saved; otherwise true for a preset that is not a
    /// factory preset, or when factory presets may be edited.
    virtual bool CanOverwriteCurrentPreset() const
    {
        return CanSaveCurrentPreset() && (!GetCurrentPreset().mId.mIsFactory || IsFactoryEditAllowed());
    }
    /// Set by the controller once it restored its state from preset data.
    bool IsStateRestored() const { return mStateRestored; }
    void SetStateRestored(bool restored) { mStateRestored = restored; }
    virtual bool IsStateLoading() const { return false; }
    /// The preset loader's name of the same.
    bool IsRestoringState() const { return IsStateLoading(); }
    virtual bool IsPresetLoading() const { return false; }
    /// Whether the audio processing is switching the engine of a slot (false without a controller).
    virtual bool IsEngineLoading() const { return false; }
    virtual bool IsAnyLoading() const { return false; }
    /// Callers bracket every change of live parameters by a preset operation with (true, part)
    /// ... (false, part).
    virtual void SetPresetLoading(bool loading, int part) { (void)loading; (void)part; }
    virtual int GetPresetManagerMode() const { return mManagerMode; }
    virtual void SetPresetManagerMode(int mode) { mManagerMode = mode; }
    /// Called after every conversion with the current part.
    virtual void SelectEditedPart(int part) { (void)part; }
    virtual bool IsPartSelectionLocked() const { return false; }
    /// Hands the request unchanged to the loader.
    virtual int RequestPresetLoad(const PresetToLoadInfo& info) { return mPresetLoader->LoadFromInfo(info); }
    /// The name the toolbar, the drop zones and the import load by.
    int LoadPresetFromInfo(const PresetToLoadInfo& info) { return RequestPresetLoad(info); }
    /// Makes `preset` the current preset (part 0, or a single into a part) or merges a multi
    /// preset's part into it; listeners hear notification 1.
    virtual void SetCurrentPreset(const PresetData& preset, unsigned part);
    virtual void SetCurrentPresetLiked(bool liked) { mPresetState.preset.mId.mIsLiked = liked; }
    virtual void ClearCurrentPresetComment() { mPresetState.preset.mId.mComment.clear(); }
    /// Marks the preset modified; listeners hear notification 0 with the modified element.
    virtual void MarkPresetElementModified(unsigned paramId, int part, int child);
    /// A parameter action changed a parameter of `slot` after a load (a preset lock put its
    /// value back): the preset of that slot counts as edited; listeners hear notification 0.
    void SetPresetEdited(unsigned paramId, int slot, int child) { MarkPresetElementModified(paramId, slot, child); }
    /// Writes the preset into the parameters and makes it current. False when it was not loaded.
    virtual bool Load(PresetData& preset, const PresetToLoadInfo& info);
    /// Saves the preset (or one part of it) into the library; with `makeCurrent` it becomes the
    /// current preset. The Init preset saved while shown modified is saved as a sound, not as
    /// the Init (its Init flag 0).
    virtual bool SaveCurrentPreset(const PresetData& preset, unsigned part, bool makeCurrent);
    virtual bool ConvertCurrentPresetToMulti();
    virtual bool ConvertCurrentPresetToSingle(int removedPart);
    virtual void SetCurrentPart(int part) { mCurrentPart = part; }
    /// Has the macros of the current slot generated (all, or only `index`); true in the base.
    virtual bool GenerateMacros(int32_t index, bool onlyThisIndex)
    {
        (void)index; (void)onlyThisIndex;
        return true;
    }
    /// Has the mappings and macros of the current slot loaded; true in the base.
    virtual bool LoadCurrentSlotMappings() { return true; }
    virtual bool ApplyPresetToController(const PresetData& preset) { (void)preset; return true; }
    /// The sound-designer tools' name of the same: the editor's parameters, parts and macro
    /// mappings take the preset's values; false (nothing done) without a controller.
    bool ApplyPresetData(const PresetData& preset) { return ApplyPresetToController(preset); }
    /// Has the macros of mapping slot `slot` generated anew (all, or only `macroIndex` with
    /// `onlyOne`); nothing without a controller.
    virtual void GenerateSlotMacros(int slot, int macroIndex, bool onlyOne)
    {
        (void)slot; (void)macroIndex; (void)onlyOne;
    }
    /// Has the mappings and macros of mapping slot `slot` (0, 1 or 2) loaded again (the default
    /// macros: all, or only `macroIndex` with `onlyOne`); false (nothing done) without a
    /// controller.
    virtual bool ReloadSlotMacros(int slot, int macroIndex, bool onlyOne)
    {
        (void)slot; (void)macroIndex; (void)onlyOne;
        return false;
    }
    /// The editor's current preset with the values read back from the editor; an empty record
    /// without a controller (or a parameter wrapper).
    virtual PresetData GetEditedPresetData()
    {
        return mPresetParamWrapper != nullptr ? GetCurrentPresetData() : PresetData();
    }
    virtual PresetData CreateInitPresetData() { return {}; }
    /// Three questions about a slot that the controller answers; true in the base.
    virtual bool SlotQueryA(int slot) const { (void)slot; return true; }
    virtual bool SlotQueryB(int slot) const { (void)slot; return true; }
    virtual bool SlotQueryC(int slot) const { (void)slot; return true; }
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool copyParameters);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    /// Loads the library preset `id` into child `targetChild` of the edited part.
    bool LoadPresetIntoChild(const PresetDataId& id, int sourceChild, unsigned targetChild, bool clearAccessMode);
    virtual PresetData GetCurrentPresetData() { return GetCurrentPresetDataOfPart(0); }
    virtual PresetData GetCurrentPresetDataOfPart(int part);
    // ----- Temporary preset files: <root>/tmp/<preset name>, root the library's -----
    /// The edited preset with its live values. Needs the parameter wrapper.
    virtual bool WriteCurrentPresetToTemporaryFile(std::filesystem::path& out);
    /// The same for the tutorial editor's step presets: the path as text, false (logged) when
    /// the preset could not be built or written.
    bool SaveCurrentPresetToTempFile(std::string& out);
    /// One part of the edited preset, as the single it holds. Needs the parameter wrapper.
    virtual bool WriteCurrentPartToTemporaryFile(std::filesystem::path& out, int part);
    /// One part of the preset file `source`, as the single it holds; false, `out` unchanged,
    /// when the file does not read.
    virtual bool WritePresetFilePartToTemporaryFile(std::filesystem::path& out, int part,
                                                    const std::filesystem::path& source, bool keepName);
    virtual bool WritePresetToTemporaryFile(std::filesystem::path& out, const PresetData& preset);
    /// Removes "tmp" under the presets root with all it holds; true when anything was removed.
    bool RemoveTemporaryPresetsFolder();

    /// Reads the presets of a SysEx bank; the base has no bank reader and reads none.
    virtual void ImportSysexFile(const std::filesystem::path& source, std::vector<PresetData>& presets,
                                 const std::string& packName)
    {
        (void)source; (void)presets; (void)packName;
    }
    virtual int HasSysexBankReader() const { return 0; }
    /// The number stored under the name in the slot's state store; false when none is stored.
    virtual bool GetSlotStateValue(const std::string& name, float& value, int slot) const
    {
        (void)name; (void)value; (void)slot;
        return false;
    }
    virtual void SetSlotStateValue(const std::string& name, float value, int slot)
    {
        (void)name; (void)value; (void)slot;
    }
    /// Writes the slot's state store to the user's preferences now rather than when the instance
    /// ends (a value that must outlive a crash); the base has no store and writes nothing.
    virtual void StoreSlotStateNow(int slot) { (void)slot; }
    /// Moves the text stored under the name from one slot's store to another's.
    virtual void MoveSlotStateText(const std::string& name, int fromSlot, int toSlot)
    {
        (void)name; (void)fromSlot; (void)toSlot;
    }
    virtual bool IsParamValuePositive(uint32_t id) const { (void)id; return false; }
    virtual int GetControllerValueC() const { return 0; }
    /// Writes the parameter names for the NKS2 format; the base writes nothing.
    virtual void ExportParamNamesAsNKS2() {}
    /// Hands a text to the processing manager; the base has none.
    virtual void SendTextToProcessingManager(const std::string& text) { (void)text; }
    virtual void StopAudioStreamer(int slot) { (void)slot; }
    virtual bool GetSlotStateText(const std::string& name, std::string& text, int slot) const
    {
        (void)name; (void)text; (void)slot;
        return false;
    }
    /// Stores the text under the name in the slot's state store; `refresh` stores the slot's
    /// values there as well.
    virtual void SetSlotStateText(const std::string& name, const std::string& text, bool refresh, int slot)
    {
        (void)name; (void)text; (void)refresh; (void)slot;
    }
    virtual std::string TranslateName(const std::string& name) const { return name; }
    /// Adds the files that travel with an exported preset (its samples); the base adds none.
    virtual void CollectFilesToExport(PresetData& preset, std::vector<FileToExport>& files, bool inApp) const
    {
        (void)preset; (void)files; (void)inApp;
    }
    /// Places the files of an imported preset; the base places none, so none is written.
    virtual void ImportAdditionalFiles(PresetData& preset, std::vector<FileToImport>& files, bool inApp) const
    {
        (void)preset; (void)files; (void)inApp;
    }
    std::string GetParamName(unsigned id) const;
    /// The name of the parameter's descriptor, which presets store its value under (for
    /// example "Vcfs_MasterCutoff_B"; the wrapper's key, not its display name); empty without a
    /// parameter wrapper.
    std::string GetParameterName(uint32_t id) const { return GetParamKey(id); }
    /// The ids of the parameters presets store, in the wrapper's order: every slot's for
    /// `slotSelector` 0, else slot `slotSelector`'s; none without a parameter wrapper.
    virtual std::vector<uint32_t> GetPresetParameterIds(int slotSelector) const;
    std::string GetParamKey(unsigned id) const;
    std::vector<uint32_t> GetPartParamIds(int part) const;
    /// The parameter ids of a part as the parameter wrapper lists them; none without a wrapper.
    virtual std::vector<uint32_t> GetParamIds(int part) const
    {
        return mPresetParamWrapper != nullptr ? GetPartParamIds(part) : std::vector<uint32_t> {};
    }
    std::vector<uint32_t> RefreshPartParamIds(int part) const;
    virtual IUndoSystem* GetUndoSystem() const { return nullptr; }
    /// The plug-in snapshots the edited preset as the state an undo step returns to.
    virtual void BeginPresetChange(int part) { (void)part; }
    /// The plug-in records the change from the snapshot to the present preset as one step.
    virtual void EndPresetChange() {}
    /// The plug-in drops a pending preset change.
    virtual void CancelPresetChange() {}

    // ----- Saving -----
    /// The first rule the id breaks, as the title and message the save dialog shows.
    PresetSaveCheck CheckPresetBeforeSave(const PresetDataId& id) const;
    /// Whether the id's file lies in the library (user or factory by the id's flag).
    bool PresetFileExists(const PresetDataId& id) const;
    /// The file the edited preset was loaded from (a playlist preset is saved back there); empty
    /// when it came from no file.
    const std::string& GetCurrentPresetFilePath() const { return mCurrentPresetFilePath; }
    void SetCurrentPresetFilePath(std::string path) { mCurrentPresetFilePath = std::move(path); }

    /// The archive of the manager's state: the edited preset, then the modified flag.
    static std::string WritePresetStateToString(const SPresetState& state);
    /// Throws as the preset reader does; `state` is then unchanged.
    static void ReadPresetStateFromString(SPresetState& state, const std::string& text);

    // ----- Bundles and the library on disk -----
    /// Reads a bundle (PresetData::Import with this manager's placement); when it read, the
    /// presets go into the library (AddPresetsToDataBase). Exceptions of the reader pass.
    bool Import(const std::filesystem::path& bundle, std::vector<PresetData>& presets, std::vector<PresetDataId>& ids);
    /// Saves imported presets into the library under one pack name; when any of them is there
    /// already, the pack gets a free name ("Pads", "Pads_1", ...) and clashing presets a
    /// numbered name, so nothing in the library is overwritten. The imported pack image takes
    /// the pack's name.
    void AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersionTexts);
    /// The name without a numbered suffix: "Lead_12" gives "Lead"; a name without one (logged)
    /// is returned whole.
    static std::string GetNameBase(const std::string& name);
    /// Writes a bundle of the presets; the one being edited goes with its live values.
    PresetData::ExportResult Export(const std::filesystem::path& bundle, std::vector<PresetData> presets);
    /// Writes a preset into the library: the root, the instrument's folder, "User" or
    /// "Factory", the pack, the name. False (logged) when it could not be written.
    virtual bool SavePresetFileAndUpdatePresetList(const PresetData& preset, int part, bool keepVersionTexts,
                                                   bool refreshFlag);
    /// The next SavePresetFileAndUpdatePresetList leaves the browser's query alone (a run of saves
    /// refreshes the browser once at its end).
    void SuppressNextBrowserRefresh() { mSuppressBrowserRefresh = true; }
    /// Where the library lies (the presets root).
    virtual std::string GetLibraryRoot() const;
    /// The save form's name for the save check.
    using SaveCheck = PresetSaveCheck;
    SaveCheck CanSavePreset(const PresetDataId& id) const { return CheckPresetBeforeSave(id); }
    /// Saves the preset (part 0: whole, 1 and 2: a part) with the parameter values of the edited
    /// preset (when a parameter wrapper reads them) and updates the library; with `makeCurrent`
    /// the saved preset becomes the current one. False when the file was not written.
    virtual bool SavePresetData(PresetData preset, int part, bool makeCurrent);
    /// Converts the presets of a SysEx file into `presets`, in a user pack named from `name`
    /// followed by "_Sysex", and stores them; the base has no converter and converts nothing.
    virtual void ImportSysex(const std::string& path, std::vector<PresetData>& presets, const std::string& name)
    {
        (void)path, (void)presets, (void)name;
    }
    virtual bool CanImportSysex() const { return false; }
    /// Import of a bundle into the library; `written` receives the file each imported preset
    /// was saved to (empty for one that could not be written). Exceptions of the reader pass.
    bool ImportBundle(const std::string& bundle, std::vector<PresetData>& presets, std::vector<PresetDataId>& rejected,
                      std::vector<std::string>& written);
    /// The file the identity is saved to.
    std::string GetPresetFilePathOf(const PresetDataId& id) const;

    // ----- What the GUI, the controller and the keyboard ask beside the preset core -----
    /// The instance's undo history, as the undo widgets reach it; null without one.
    virtual IUndoSystemGetter* GetUndoSystemGetter() const { return nullptr; }
    /// The text stored under the key for the slot; false when nothing is stored.
    virtual bool GetGuiValue(const std::string& key, std::string& value, int slot) const
    {
        return GetSlotStateText(key, value, slot);
    }
    /// Stores the text under the key for the slot.
    virtual void SetGuiValue(const std::string& key, const std::string& value, bool notify, int slot)
    {
        SetSlotStateText(key, value, notify, slot);
    }
    /// The instrument entries (texts holding numbers); null when the manager has none.
    virtual const std::vector<std::string>* GetInstrumentEntries() const { return nullptr; }
    /// True while a preset is being applied.
    bool IsLoadingPreset() const { return IsAnyLoading(); }
    /// True on the loader's worker while it fills the loading set of the parameters.
    virtual bool IsLoaderFillingBackground() const { return false; }
    /// The load mode of the request that the loader executes; 0 without one.
    virtual int32_t GetLoaderMode() const { return mPresetLoader->GetExecutingLoadMode(); }
    /// Whether the controller's loading set serves asynchronous loads at all.
    virtual bool UsesAlternateSlotRecords() const { return false; }
    /// A request that the plug-in controller passes on unchanged; 0 when the manager does not
    /// know it.
    virtual int32_t HandleControllerRequest(int32_t request, int32_t slot, int32_t value, float number,
                                            const std::string& text)
    {
        (void)request; (void)slot; (void)value; (void)number; (void)text;
        return 0;
    }
    /// The state of a multi preset's conversion (0: none running).
    virtual int32_t GetMultiConversionState() const { return 0; }
    /// The file a preset record was read from or is stored in; empty when it has none.
    virtual std::string GetPresetFilePath(const PresetData& preset) const
    {
        (void)preset;
        return {};
    }
    /// Set while the undo history reloads a preset.
    void SetLoadingFromHistory(bool loading) { mLoadingFromHistory = loading; }
    bool IsLoadingFromHistory() const { return mLoadingFromHistory; }
    /// Runs after a preset was loaded from a file (releases what the load kept).
    virtual void CleanUpAfterLoad() {}
    /// A message to the preset browser's views, a list of texts such as {"Playlist", "Add",
    /// name}; a manager without views drops it.
    virtual void SendBrowserMessage(const std::vector<std::string>& message) { (void)message; }
    /// Records a usage-statistics event (category "HW" for the controller keyboard).
    virtual void RecordUsage(const std::string& category, const std::string& action,
                             const std::vector<std::string>& values)
    {
        (void)category; (void)action; (void)values;
    }
    /// Whether the current preset may be saved at all.
    virtual bool CanSaveCurrentPreset() const { return true; }
    /// Whether an unmodified preset may still be saved.
    virtual bool CanSaveUnmodifiedPreset() const { return false; }
    /// The instance's session data: the JSON text of an object with the member "session_data".
    void SetSessionData(const std::string& json) { mSessionData = json; }
    const std::string& GetSessionData() const { return mSessionData; }
    /// The first set-up of the preset browser controller once the plug-in is initialised.
    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" when the
    /// manager has none.
    virtual void InitBrowser() { (void)GetPresetBrowserController(); }
    /// The multi editing state: editing mode (1 = multi), kind of the edited preset (1 and 60
    /// are the two-part kinds) and whether each of its two part entries is set.
    struct MultiEditingState
    {
        int32_t mEditingMode = 0;
        int32_t mEditedKind = 0;
        bool mPartSet[2] = {false, false};
    };
    virtual MultiEditingState GetMultiEditingState() const { return {}; }
    /// The numeric preset ids of the current preset's part entries; empty when it has none.
    virtual std::vector<int32_t> GetCurrentPartPresetIds() const { return {}; }
    /// The slot (0: the main one, 1 and 2: the parts) that the user is editing.
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    void SetCurrentSlot(uint32_t slot) { mCurrentSlot = slot; }
    /// Whether a part that took another instrument outside a preset load wants its GUI built
    /// again (the controller sets it; never while a two-part preset is edited in multi mode).
    void SetPartGuiRebuildWanted(bool wanted) { mPartGuiRebuildWanted = wanted; }
    bool IsPartGuiRebuildWanted() const { return mPartGuiRebuildWanted; }
    /// State that a GUI action keeps across rebuilds of the editor, by key (the action's kind
    /// and title); null when none is kept. The manager outlives every editor of the instance.
    std::shared_ptr<void> GetActionState(const std::string& key) const
    {
        const auto found = mActionStates.find(key);
        return found != mActionStates.end() ? found->second : nullptr;
    }
    void KeepActionState(const std::string& key, std::shared_ptr<void> state) { mActionStates[key] = std::move(state); }
    /// A state number the manager keeps for the editor's widgets (0 at start).
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }

protected:
    /// The edited element and, for `children`, its children: the current id, or child p-1 of a
    /// two-part preset whose part p is edited.
    PresetDataId& EditedElement();
    std::vector<PresetDataId>& EditedChildren();
    /// The library's folder of the id's instrument.
    std::string GetLibraryFolder(const PresetDataId& id) const;
    /// Whether the library holds a preset (user, or also factory) or a pack of the id's name.
    bool PresetExistsInLibrary(const PresetDataId& id, bool factoryToo) const;
    bool PackExistsInLibrary(const PresetDataId& id) const;
    /// Takes the wrapper over; a wrapper made without a manager answers to this one.
    void SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> wrapper)
    {
        mPresetParamWrapper = std::move(wrapper);
        if (mPresetParamWrapper != nullptr && mPresetParamWrapper->GetPresetManager() == nullptr)
            mPresetParamWrapper->SetPresetManager(this);
    }

    std::string mBankImageName = "__Bank_Image";
    std::set<IListener*> mListeners;
    std::string mPresetsRoot = "./";
    std::map<std::pair<uint32_t, std::string>, std::string> mStringPreferences;
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    std::unique_ptr<PresetLoader> mPresetLoader;
    SPresetState mPresetState;
    /// Counts the marks of the current preset modified (the user's edits); see NoteLoadAsked.
    uint64_t mEditCount = 0;
    std::optional<uint64_t> mLoadAskedAt;
    int mLastSetPart = 0;
    int mCurrentPart = 0;
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    bool mSuppressBrowserRefresh = false;
    PresetDataId mLastChangedId;
    int mLastChangedPart = 0;
    int mLastChangedChild = -1;
    int mManagerMode = 0;
    bool mStateRestored = false;
    std::string mResourcesFolder;

private:
    /// <root>/tmp/<name> for a temporary file; empty (logged) for a name that is no plain name.
    std::filesystem::path TemporaryFilePath(const std::string& name) const;
    bool WriteTemporaryFile(std::filesystem::path& out, PresetData& preset);

    std::string mCurrentPresetFilePath;
    void Deliver(int code);
    void PostElementModified(const PresetDataId& element, int part, int child);

    struct MessageListener;
    std::unique_ptr<MessageListener> mMessageListener;
    std::string mSessionData;
    bool mPartGuiRebuildWanted = false;
    int32_t mState = 0;
    std::map<std::string, std::shared_ptr<void>> mActionStates;
    bool mLoadingFromHistory = false;
    uint32_t mCurrentSlot = 0;
};
} // namespace Korvane::JuceKorvaneLib
