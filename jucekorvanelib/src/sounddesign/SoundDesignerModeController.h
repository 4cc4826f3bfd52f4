#pragma once
// The core of the sound designers' content tool: the presets a tool works on (a pack, or the
// preset browser's list or selection), the validation of those presets with its findings, the
// correction and saving of a finding's preset, the status message and progress the window shows,
// and the one worker thread every long tool runs on.

#include "Preset/records/PresetData.h"
#include "Preset/files/PresetPackValidation.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
struct VariationInfo;
class IPresetManager;
class PresetBrowserController;
struct PresetResultRow;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
/// The class of a status message; the info bar shows it in the kind's colour.
enum StatusKind : int32_t
{
    Error = 0,
    Success = 1,
    Working = 2,
    Information = 3,
    Hint = 4,
};
/// The ARGB colour of a status kind (black for a value outside the kinds).
uint32_t StatusColour(int32_t kind);

/// The task machine: a threaded task may start only from Idle; the info bar's timer turns
/// Finished back into Idle after telling the pages.
enum TaskState : int32_t
{
    Idle = 0,
    CancelRequested = 1,
    Running = 2,
    Finished = 3,
};

/// What the pages of the window are told. Called on the message thread only.
class ObserverSoundDesigner
{
public:
    /// The toolbar chose another pack or list.
    virtual void OnSelectionChanged() = 0;
    /// A task or a fix has ended; `currentTab` is the page on show (each page acts only for its
    /// own).
    virtual void OnTaskFinished(const int& currentTab) = 0;

protected:
    ~ObserverSoundDesigner() = default;
};

class BottomInfoBar;

/// The title of a finding code; "Code <n>" for a code without one.
std::string FindingTitle(int32_t code);
/// "[HELP] " and the help text of a code's fix; empty for a code without one.
std::string FindingHelpText(int32_t code);

/// The comparison of the parameter filter: the preset's value on the left.
enum ParameterComparison : int32_t
{
    Equal = 0,
    LessOrEqual = 1,
    GreaterOrEqual = 2,
    Less = 3,
    Greater = 4,
    NotEqual = 5,
};

/// What a conversion to a variation did so far over its listed presets.
struct ConversionCounts
{
    int created = 0;
    int replaced = 0;
    const std::vector<PresetDataId>& presets;
};

/// Owned by the sound-designer window, which destroys it after its pages. The members the pages
/// read while a task runs (status, kind, progress, state) are safe to read from the message
/// thread: the status text is copied out under a lock, the rest is atomic.
class SoundDesignerModeController
{
public:
    /// Instrument id of this synthesizer, the one the window gives.
    static constexpr int32_t kProductInstrumentId = 48;
    static constexpr const char* kFullResultList = "Full Result List";
    static constexpr const char* kFromSelection = "From Selection";
    static constexpr const char* kExportFolderKey = "SoundDesign_export_folder_path";

    SoundDesignerModeController(IPresetManager* presetManager, const int& instrumentId);
    /// Asks a running task to stop and waits for it; a task waiting for the message thread's
    /// lock gives up at once, so closing the window on the message thread never deadlocks.
    virtual ~SoundDesignerModeController();
    SoundDesignerModeController(const SoundDesignerModeController&) = delete;
    SoundDesignerModeController& operator=(const SoundDesignerModeController&) = delete;

    /// The product's own rules for one preset (the base has none).
    virtual void CheckPresetForProduct(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                                       const PresetData& preset, int index);

    /// Runs a tool: with `inThread` on the worker thread (refused with a message while another
    /// task runs or before the pages were told about the last one), else at once on the caller's
    /// thread (refused likewise while a threaded task runs). A task that throws ends with its
    /// message as an Error status.
    void RunTask(const std::function<void()>& task, bool inThread);
    /// The validation task: every selected preset read from its file and checked; the findings
    /// fill mErrors and mWarnings. Stops before the next preset on a cancel.
    void ValidatePack();
    /// The presets a tool works on: the browser list (whole or its selected rows) or the chosen
    /// pack's presets of the product's instrument; "Please select a pack" (Error) without either.
    std::vector<PresetDataId> GetSelectedPresets();
    /// The folder the tools write into (the stored setting, else the desktop).
    std::string GetExportFolder();
    /// Stores another export folder in the plug-in's settings.
    void SetExportFolder(const std::string& folder);
    /// The info bar shows the status again and animates it.
    void RefreshInfoBar();
    void AddObserver(ObserverSoundDesigner* observer);
    /// Tells every page that a task or a fix has ended.
    void NotifyTaskFinished();
    /// Writes the finding's corrected preset back to the library through the preset manager:
    /// the new file first, the old file and its rows removed only after that succeeded and when
    /// the path changed; a preset under the new name that is another preset is never replaced.
    /// On success the finding leaves both containers (and the preset's other findings follow the
    /// saved copy); a failed save keeps it. With `report` the status says which and the pages
    /// are told.
    bool SaveFixedPreset(const PresetCheckResult& finding, bool report);
    /// Corrects the finding's preset copy and target path by its code; true when the correction
    /// reached its goal or the code needs none. Writes nothing.
    static bool ApplyAutomaticFix(PresetCheckResult& finding);
    // ----- Pack exports (worker thread; files in the export folder, named after the pack) -----

    /// "<pack>_info.yml": the pack's metadata template (designers, presets, type, instrument and
    /// host counts; editorial fields "TBD").
    void ExportPackInfo();
    /// "<pack>_InApp/<date>_<hour>h<minute>/": the presets (newer records converted in the copy
    /// only, the library untouched), their samples and the pack's bundle, then the ZIP of the
    /// in-app folder.
    void ExportPackToInAppFormat();
    /// "<pack>.csv": one line per preset.
    void ExportPackToCsv();
    /// "<pack>_COMMENTS.txt": every preset's comment.
    void ExportComments();
    /// "preset_spell_issues.txt": the spelling findings of the last validation.
    void ExportSpellIssues();
    /// The pack name as a file name: characters outside the allowed set become "_", and a name
    /// of dots alone or an empty one becomes "_".
    static std::string SafeFileName(const std::string& name);

    // ----- Bank imports (worker thread) -----

    /// The bundle mImportFile, holding one preset, as the factory preset "Default".
    void ImportAsDefaultBank();
    /// The bundle mImportFile as the factory pack mImportPackName, its samples repaired.
    void ImportAsFactoryBank();

    // ----- Bulk edits (worker thread unless said otherwise) -----

    /// Adds (`add`) or removes the first occurrence of `affix` as a prefix or suffix of every
    /// listed preset's name.
    void ChangeAffix(bool prefix, bool add, const std::string& affix);
    /// "WARM PAD" -> "Warm Pad": capitals after the first of a word are lowered.
    void FormatPresetNames();
    /// The default names of macro `macroIndex` + 1 (or all four), written in place.
    void RenameMacros(int macroIndex, bool onlyOne);
    /// Removes the macros (all four, or macro `macroIndex` with `onlyOne`) of every listed
    /// preset and has the editor build them anew where it has to (two-part multis, one macro);
    /// the editor's own preset is put back afterwards. Message thread.
    void ResetMacros(int macroIndex, bool onlyOne);
    /// Copies every listed preset into the pack of one variation of the product's effect, its
    /// variation parameter set; a copy already there is replaced. Stops on a cancel.
    void ConvertToVariation(const std::string& variation);
    /// "(Presets :<created> created, <replaced> replaced, <left> left)".
    static std::string DescribeConversionCounts(const ConversionCounts& counts);
    /// The variations of the product's instrument a conversion may target; false (with the
    /// reason's message) when it has none: not an effect, no variations, or variations the
    /// browser shows as instruments of their own.
    bool GetConvertibleVariations(VariationInfo& variations, std::string& reason) const;
    /// Moves every listed preset to another instrument id.
    void SetInstrumentId(const int& instrumentId);
    /// Sets a parameter (a number 0..1, or a text parameter the preset has) in every listed
    /// preset; `addMissing` adds a missing number parameter.
    void SetParameterValue(const std::string& parameter, const std::string& value, bool addMissing);
    /// Lists the presets whose parameter compares true with `value` in the browser and in
    /// "<parameter>.csv"; `slot` (1 or 2) names the part of multi presets.
    void FilterByParameterValue(int slot, const std::string& parameter, const ParameterComparison& comparison,
                                float value);
    /// Lists the product's presets of one designer ("ALL": every one) in the browser.
    void FilterByDesigner(const std::string& designer);
    /// Sets mSameInstrument (and mMultiInstrument for instrument 60). Message thread.
    void CheckSameInstrument();
    /// Every preset of the product, pack by pack.
    std::vector<PresetDataId> GetAllPresets();

    /// Writes a changed preset back through the preset manager: the new file first; the old
    /// file and its rows go only after that succeeded and when the path changed. A new path
    /// where another preset lies is refused (false, both kept). `newPath` receives the path
    /// written. The database is updated; the browser's query is not re-run.
    bool RewritePreset(const std::string& oldPath, const PresetData& preset, std::string& newPath);
    /// Re-runs the browser's query once after a run of rewrites (under the message thread's lock).
    void RefreshBrowser();
    /// The number of browser queries RefreshBrowser ran (the benchmark reads it).
    std::atomic<int> mBrowserRefreshes {0};

    /// The file of a listed preset in the library; empty when it has none.
    std::string FindPresetFile(const PresetDataId& id) const;
    /// Where the preset manager saves a preset of this identity.
    std::string GetLibraryPathOf(const PresetDataId& id) const;

    // ----- Status, progress and the task machine (any thread) -----

    void SetStatus(StatusKind kind, std::string text);
    std::string GetStatusText() const;
    int32_t GetStatusKind() const { return mStatusKind.load(); }
    bool IsCancelRequested() const { return mTaskState.load() == CancelRequested; }
    bool IsTaskActive() const
    {
        const int32_t state = mTaskState.load();
        return state == Running || state == CancelRequested;
    }
    /// The cancel button: a running task stops at its next check (and OnCancelRequested lets a
    /// derived class end what the task waits on).
    void RequestCancel();
    /// Asks a running task to stop and waits for it to end. The destructor does; a derived class
    /// whose own members or overrides a task uses does in its destructor, before they go.
    void StopTask();

    /// Runs `work` holding the message thread's lock; false without running it when the task
    /// was cancelled (or the controller is closing) before the lock was obtained. On the message
    /// thread `work` runs at once.
    bool WithMessageThreadLock(const std::function<void()>& work);

    /// The browser controller; throws std::runtime_error when it does not exist yet.
    PresetBrowserController& Browser() const;

    IPresetManager* mPresetManager;
    int32_t mInstrumentId;
    std::vector<ObserverSoundDesigner*> mObservers;
    BottomInfoBar* mInfoBar = nullptr;
    bool mSameInstrument = false;
    bool mMultiInstrument = false;
    bool mUseBrowserList = false;
    bool mFromSelection = false;
    PresetCheckResultContainer mErrors;
    PresetCheckResultContainer mWarnings;
    std::string mImportFile;
    std::string mImportPackName;
    std::string mPackName;
    std::thread mWorker;
    /// Held by the validation around each preset.
    std::mutex mMutex;
    std::atomic<int32_t> mTaskState {Idle};
    std::atomic<double> mProgress {0.0};
    std::string mExportFolder;
    int32_t mCurrentTab = 0;
    std::unique_ptr<IPresetSpeller> mSpellChecker;
    /// The extension of the pack's export bundle (the preset toolbar's).
    std::string mBundleExtension = "qxbank";

protected:
    /// Called by RequestCancel (the cancel button, StopTask) after the state was set, on the
    /// requesting thread: a derived class whose tasks wait on something of its own (an exchange
    /// with a device) ends that wait here. Must not wait for the task. The base does nothing.
    virtual void OnCancelRequested() {}
    /// The instrument table's category of an instrument and its built-in variations (false
    /// when it has none); tests give other answers.
    virtual int32_t GetInstrumentCategory(uint32_t instrumentId) const;
    virtual bool FindInstrumentVariations(uint32_t instrumentId, VariationInfo& variations) const;
    /// Replaces the browser's result list by these presets (under the message thread's lock)
    /// with the success status "<n> presets match. See the result list".
    void ShowInBrowser(const std::vector<PresetResultRow>& rows);
    /// Adds to the progress of the running task.
    void AddProgress(double step);

private:
    mutable std::mutex mStatusMutex;
    std::string mStatusText;
    std::atomic<int32_t> mStatusKind {Error};
    /// The lock a worker task asks for; the destructor and a cancel abort its wait. One per
    /// threaded task: an abort that found no wait stays pending in the lock and would refuse the
    /// next wait at once. Replaced only once the worker before was joined.
    std::unique_ptr<juce::MessageManager::Lock> mMessageLock = std::make_unique<juce::MessageManager::Lock>();
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
