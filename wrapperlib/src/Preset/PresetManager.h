#pragma once
// The plug-in's preset manager: loading in two steps, the controller's side of the preset core,
// the sound-design flag file and the session's usage statistics.

#include "Preset/AsyncPresetLoader.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/presets/ControllerPresetManager.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class BaseController;
class OutputHWManager;

/// The preset manager of a plug-in instance, created by the controller's initialise and kept for
/// the instance's life. A load runs in two steps: step 1 (the values) on the calling thread,
/// which is the loader's worker for asynchronous requests, and step 2 (instruments, processors,
/// undo, host, GUI, browser) on the message thread. The message thread never waits for the
/// worker, and only the newest load completes. Message thread, except `Load`.
class PresetManager : public JuceKorvaneLib::IPresetManager, public IControllerPresetManager
{
public:
    /// `controller` may be null: the operations that need it answer their neutral value. Starts
    /// the loader's worker (std::system_error when it cannot).
    explicit PresetManager(BaseController* controller);
    /// The loader stops first: its worker may still be loading through this manager.
    ~PresetManager() override;

    // ----- Loading -----
    /// Admission and step 1 on the calling thread; step 2 at once on the message thread, else
    /// posted there. False when the preset was not loaded: the values could not be written, it
    /// was saved by a newer version, a load is already running its step 2 on the message thread,
    /// or (message thread) step 2 failed. True for a load handed to the message thread and for
    /// one that a newer request replaced.
    bool Load(JuceKorvaneLib::PresetData& preset, const JuceKorvaneLib::PresetToLoadInfo& info) override;
    /// Whether the preset was saved by a version not newer than this one (major and minor).
    bool IsPresetVersionSupported(const JuceKorvaneLib::PresetData& preset, int instrumentId);
    AsyncPresetLoader& GetLoader() const { return static_cast<AsyncPresetLoader&>(*mPresetLoader); }
    bool IsLoadPending() const { return mLoadPending.load(); }
    /// How long an asynchronous load waits for the previous load's step 2 (posted to the message
    /// thread) before it gives up, logged.
    static constexpr std::chrono::milliseconds kStepTwoWait {10000};
    bool IsStepTwoRunning() const { return mStep2Running.load(); }
    /// Whether an asynchronous load (on the loader's worker) waits for the previous step 2 now.
    bool IsWaitingForStepTwo() const { return mWaitingForStepTwo.load(); }
    /// The clock kStepTwoWait is measured on: the steady clock unless another is handed in.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// Hands in the clock (null: the steady clock again); any thread, before the loads it bounds.
    void SetClock(Clock clock);
    /// The clock handed in moved on: a load waiting for the previous step 2 looks at it again.
    void ClockStepped() { WakeStepTwoWait(); }

    // ----- IPresetManager -----
    void AddStatEvent(const std::string& category, const std::string& event, int revision) override
    {
        AddStatEvent(category, event, nullptr, revision);
    }
    bool IsSoundDesignMode() const override { return mSoundDesignMode; }
    void SetSoundDesignMode(bool on) override;
    bool IsSoundDesignFilePresent() const override { return mSoundDesignFilePresent; }
    bool IsValidatorMode() const override { return mValidatorMode; }
    /// The plug-in's preferences of the slot (kept in its preferences file).
    bool GetStringPreference(uint32_t slot, const std::string& key, std::string& value) const override;
    void SetStringPreference(uint32_t slot, const std::string& key, const std::string& value) override;
    void SetHardwareFilterMode(float value) override;
    void SetHardwareFilterDisplay(int index) override;
    double GetMapControllerTab() const override;
    bool IsStateLoading() const override;
    bool IsPresetLoading() const override;
    bool IsEngineLoading() const override;
    bool IsAnyLoading() const override { return IsStateLoading() || IsPresetLoading(); }
    void SetPresetLoading(bool loading, int part) override;
    void SelectEditedPart(int part) override;
    void SetCurrentPreset(const JuceKorvaneLib::PresetData& preset, unsigned part) override;
    bool SaveCurrentPreset(const JuceKorvaneLib::PresetData& preset, unsigned part, bool makeCurrent) override;
    bool ConvertCurrentPresetToMulti() override;
    bool ConvertCurrentPresetToSingle(int removedPart) override;
    /// Then the part being edited is selected again.
    void ConvertCurrentEditedPresetFromSingleToMulti(bool copyParameters) override;
    /// Going back to the whole preset (0) also ends an assignment in progress.
    void SetCurrentPart(int part) override;
    bool GenerateMacros(int32_t index, bool onlyThisIndex) override;
    bool LoadCurrentSlotMappings() override;
    void GenerateSlotMacros(int slot, int macroIndex, bool onlyOne) override;
    bool ReloadSlotMacros(int slot, int macroIndex, bool onlyOne) override;
    JuceKorvaneLib::PresetData GetEditedPresetData() override;
    /// The key of the first parameter of slot 0 shown under that name; empty when none is.
    std::string TranslateName(const std::string& name) const override;
    void StopAudioStreamer(int slot) override;
    bool ApplyPresetToController(const JuceKorvaneLib::PresetData& preset) override;
    JuceKorvaneLib::PresetData CreateInitPresetData() override;
    bool GetSlotStateText(const std::string& name, std::string& text, int slot) const override;
    bool GetSlotStateValue(const std::string& name, float& value, int slot) const override;
    void SetSlotStateValue(const std::string& name, float value, int slot) override;
    void StoreSlotStateNow(int slot) override;
    void MoveSlotStateText(const std::string& name, int fromSlot, int toSlot) override;
    JuceKorvaneLib::DeclarativeUI::UIBuilder* GetUIBuilder() const override;
    /// Shows the two lines on the controller keyboard (its browser screen's first two).
    void SendToHardwareDisplay(const std::string& top, const std::string& bottom) override;
    bool IsParamValuePositive(uint32_t id) const override;

    void ExportParamNamesAsNKS2() override;
    /// The controller keyboard's output; null without a controller.
    OutputHWManager* GetOutputHWManager() const;
    void SetSlotStateText(const std::string& name, const std::string& text, bool refresh, int slot) override;
    void CollectFilesToExport(JuceKorvaneLib::PresetData& preset, std::vector<JuceKorvaneLib::FileToExport>& files,
                              bool inApp) const override;
    void ImportAdditionalFiles(JuceKorvaneLib::PresetData& preset, std::vector<JuceKorvaneLib::FileToImport>& files,
                               bool inApp) const override;
    JuceKorvaneLib::IUndoSystem* GetUndoSystem() const override;
    JuceKorvaneLib::IUndoSystemGetter* GetUndoSystemGetter() const override;
    void BeginPresetChange(int part) override;
    void EndPresetChange() override;
    void CancelPresetChange() override;
    /// True on the loader's worker while it fills the loading set.
    bool IsLoaderFillingBackground() const override;
    /// Set by the loader while its worker runs an asynchronous request.
    void SetFillingBackground(bool filling) { mFillingBackground = filling; }
    int32_t GetLoaderMode() const override;
    bool UsesAlternateSlotRecords() const override { return mAlternateSlotRecords.load(); }
    /// Whether the controller's loading set serves the modifier's look-ups during loads.
    void SetAlternateSlotRecords(bool on) { mAlternateSlotRecords = on; }
    /// The load mode the modifier's look-ups follow (the executing request's unless set here).
    void SetLoaderMode(int32_t mode) { mLoaderMode = mode; }
    /// Removes a part's parameters from the current preset; false when it has no name or pack.
    bool RemoveSlotFromCurrentPreset(int slot);

    // ----- IControllerPresetManager -----
    int32_t GetPartMode() const override { return mPartMode; }
    void SetPartMode(int32_t mode) { mPartMode = mode; }
    std::vector<int32_t> GetSlotInstruments() const override { return mSlotInstruments; }
    void SetSlotInstruments(std::vector<int32_t> instruments) { mSlotInstruments = std::move(instruments); }
    void SelectActivePart(int32_t part) override { mActivePart = part; }
    int32_t GetActivePart() const { return mActivePart; }
    void RefreshSlot(uint32_t slot) override { (void)slot; }
    void StopLoader() override { mPresetLoader->Stop(); }
    /// Merges the session record {"session_data": {"Date": the local time as ctime writes it,
    /// without line feeds, "duration_s": whole seconds since the session started, "rev": 1}}.
    void WriteSessionStatistics() override;
    /// After a load: the controller keyboard shows the current preset, or, while it browses,
    /// the browser's display record. Logged and skipped without a browser controller.
    void RefreshBrowserAfterLoad();

    // ----- Usage statistics: an object whose array "Events" lists the events. Any thread. -----
    /// Appends an event: the content itself when it is an object, else {"content": content} (no
    /// "content" for null), with "ts" (seconds since 1970), "rev", "Event" and "Category". A
    /// document whose "Events" is not an array is left as it was, logged ("stats").
    void AddStatEvent(const std::string& category, const std::string& event, const nlohmann::json& content,
                      int revision) override;
    /// JSON merge patch (RFC 7396) of `patch` into the document.
    void MergeStats(const nlohmann::json& patch) override;
    nlohmann::json GetStats() const;
    void RecordUsage(const std::string& category, const std::string& action,
                     const std::vector<std::string>& values) override;

    /// The flag files of the maker's folder: the sound-design file is present, sound-design mode
    /// is on (its first character is not "0"), validator mode is on.
    struct ModeFlags
    {
        bool mSoundDesignFilePresent = false;
        bool mSoundDesignMode = false;
        bool mValidatorMode = false;
    };
    static ModeFlags ReadModeFlagFiles();

private:
    /// What step 2 needs of a load, copied when step 1 hands it over.
    struct StepTwoRecord
    {
        JuceKorvaneLib::PresetData preset;
        JuceKorvaneLib::PresetToLoadInfo info;
        uint64_t generation = 0;
        /// The loader's request number for the load's slot (PresetLoader::GetRequestNumber).
        uint64_t requestNumber = 0;
    };
    /// Step 2 on the message thread; false when it did not complete (superseded, re-entered or
    /// failed). Reports asynchronous loads to the loader's handler.
    bool RunStepTwo(StepTwoRecord& record, bool posted);
    void SetReservedValue(const std::string& name, float value);

    BaseController* mController;
    std::chrono::system_clock::time_point mSessionStart;
    bool mSoundDesignFilePresent = false;
    bool mSoundDesignMode = false;
    bool mValidatorMode = false;
    /// Sets mLoadPending and wakes an asynchronous load that waits for the previous step 2.
    void SetLoadPending(bool pending);
    /// A posted step 2 has ended, whichever way: its load no longer holds the next one back.
    void EndPendingStepTwo(uint64_t generation);
    /// Wakes the wait for the previous step 2 (the loader stops or drops its requests).
    void WakeStepTwoWait();

    std::mutex mLoadMutex;
    std::atomic<bool> mStep2Running {false};
    /// A step 2 was posted and has not run: the next asynchronous step 1 waits for it (on
    /// mPendingChanged, under mPendingLock) up to kStepTwoWait.
    std::atomic<bool> mLoadPending {false};
    std::mutex mPendingLock;
    std::condition_variable mPendingChanged;
    /// Set, under mPendingLock, while a load waits on mPendingChanged.
    std::atomic<bool> mWaitingForStepTwo {false};
    /// Read and set under mPendingLock.
    Clock mClock;
    /// Every admitted load takes the next number; a step 2 whose number is no longer the last
    /// belongs to a superseded load and is dropped.
    std::atomic<uint64_t> mLoadGeneration {0};
    std::atomic<uint64_t> mPendingGeneration {0};
    mutable std::mutex mStatsLock;
    nlohmann::json mStats = nlohmann::json::object();
    int32_t mPartMode = 0;
    std::vector<int32_t> mSlotInstruments;
    int32_t mActivePart = 1;
    std::atomic<bool> mAlternateSlotRecords {false};
    std::atomic<bool> mFillingBackground {false};
    std::atomic<int32_t> mLoaderMode {-1};
};
} // namespace Korvane::WrapperLib
