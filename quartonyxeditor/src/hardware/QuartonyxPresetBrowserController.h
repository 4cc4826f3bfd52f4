#pragma once
// The product's preset browser controller: it owns the synthesizer's preset transfer (the
// hardware preset I/O with its converter) and the memory librarian, and brings presets that the
// synthesizer loaded into the plug-in.

#include "controller/InstanceState.h"
#include "controller/PresetConverter.h"
#include "hardware/EditBufferWriter.h"
#include "hardware/HardwarePresetIO.h"
#include "hardware/QuartonyxBrowserPopupMenuHelper.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxProjectController.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <chrono>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// One per plug-in instance, created by the synthesizer controller and installed in its preset
/// manager, which owns it. Message thread, except where a function says otherwise.
class QuartonyxPresetBrowserController : public JuceKorvaneLib::PresetBrowserController,
                                         public JuceKorvaneLib::IPresetManager::IListener,
                                         public ILibrarianPreferences
{
public:
    /// Which factory packs of the library the browser lists for the attached model.
    enum class PresetsToShow : int32_t
    {
        IncludeOtherModel = 0, ///< the factory packs of both models
        CurrentModelOnly = 1   ///< only the attached model's factory pack
    };
    /// The factory packs whose visibility follows the model and the settings.
    static constexpr const char* kSixVoiceFactoryPack = "Factory 3.0";
    static constexpr const char* kTwelveVoiceFactoryPack = "Quartonyx 12 Factory";
    static constexpr const char* kLegacyFactoryPacks[] = {"Factory", "Factory 2.0"};
    /// The product's instrument key in the preset database.
    static constexpr int kInstrumentKey = 48;

    /// Listens to the preset manager and creates the memory librarian and the project controller
    /// of the projects in `projectsFolder`.
    explicit QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                              const std::string& projectsFolder = DefaultProjectsFolder());
    /// The same over the preset database file `databasePath` listing the presets of
    /// `instrumentNames` (what the plug-in's initialisation gives every browser).
    QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager, std::string databasePath,
                                     std::vector<std::string> instrumentNames,
                                     const std::string& projectsFolder = DefaultProjectsFolder());
    ~QuartonyxPresetBrowserController() override;

    /// Takes ownership of the transfer objects (the creator makes them; earlier ones are deleted).
    void SetHardwarePresetIO(std::unique_ptr<HardwarePresetIO> io) { mHardwarePresetIO = std::move(io); }
    void SetPresetConverter(std::unique_ptr<PresetConverter> converter) { mPresetConverter = std::move(converter); }
    HardwarePresetIO* GetHardwarePresetIO() const { return mHardwarePresetIO.get(); }
    PresetConverter* GetPresetConverter() const { return mPresetConverter.get(); }
    QuartonyxHardwareController* GetHardwareController() const { return mHardwareController.get(); }
    /// The project controller of the projects (the primary one).
    QuartonyxProjectController* GetProjectController() const { return mProjectController.get(); }
    /// The projects are the browser's playlists: its playlist filter, stepping through a playlist
    /// and the instance state's current playlist work on the primary project controller.
    JuceKorvaneLib::IPlaylistController* GetPlaylistController() const override;
    /// A project bundle (".qxproject") imported through the toolbar becomes a project of the
    /// primary project controller; the second one lists it too.
    void ImportPlaylist(const std::string& path, std::function<void(bool imported)> done) override;
    /// The second project controller over the same projects (the split view's second project).
    QuartonyxProjectController* GetSecondProjectController() const { return mSecondProjectController.get(); }
    /// Once the library is ready both project controllers move into it; the primary converts the
    /// projects of the old layout.
    void CompleteInitialization() override;
    /// The library is ready after its scan: the projects move into it then too, also when no
    /// browser view ever completed the initialisation.
    void OnPresetsScanned() override;
    /// Both project controllers move into the library once it is ready (the primary converts the
    /// projects of the old layout); nothing before, nothing a second time. The librarian's views
    /// call it when they are built, so that what they make goes into the library.
    void AdoptProjects();
    std::string GetInitPresetName() const override { return "Init"; }
    /// Where the projects live: "<user data folder>/Quartonyx Connect/Projects/".
    static std::string DefaultProjectsFolder();
    JuceKorvaneLib::IPresetManager* GetPresetManager() const { return mPresetManager; }
    /// The slots' context menu with its save forms and the clipboard the memory and project
    /// matrices share.
    QuartonyxBrowserPopupMenuHelper& GetPopupMenuHelper() { return mPopupMenuHelper; }

    /// The copy of the synthesizer controller's instance state.
    void SetInstanceState(Utils::InstanceState state) { mInstanceState = state; }
    Utils::InstanceState GetInstanceState() const { return mInstanceState; }
    /// Stores the connected model here and in the memory librarian and rebuilds the pack filter
    /// for it; the filter views are refreshed later on the message thread.
    void SetCurrentHwType(Utils::HardwareType type);
    Utils::HardwareType GetCurrentHwType() const { return mHardwareType; }
    /// Whether the other model's factory pack is listed too; rebuilds the pack filter.
    void SetPresetsToShow(PresetsToShow presets);
    PresetsToShow GetPresetsToShow() const { return mPresetsToShow; }
    /// Whether the legacy factory packs ("Factory", "Factory 2.0") are listed; rebuilds the filter.
    void SetLegacyBanksShown(bool shown);
    bool AreLegacyBanksShown() const { return mLegacyBanksShown; }

    //--- The pack filter
    /// Applies the visibility rules of the factory packs for the model and the two settings:
    /// the legacy packs follow their setting; with the other model included both models' packs
    /// show, else only the attached model's. Every decision is kept in the pack filter and sent
    /// to the preset database as one statement.
    void UpdateFactoryBanksVisibility();
    /// Whether the browser lists the factory pack `pack`; packs without a decision are listed.
    bool IsFactoryPackShown(const std::string& pack) const;
    /// The statement that shows or hides the factory packs of the product matching `condition`
    /// (a condition on the packs table built from the pack names above, never from user input).
    static std::string FactoryPacksStatement(bool shown, const std::string& condition);
    /// Where the visibility statements go instead of this browser's own preset database (a test
    /// seam). Without either the pack filter is kept here only.
    using StatementRunner = std::function<bool(const std::string& statement)>;
    void SetStatementRunner(StatementRunner runner) { mRunStatement = std::move(runner); }
    /// Called on the message thread after the pack filter changed, for the filter views, in place
    /// of the browser's own refresh of its filter lists (a test seam).
    void SetFilterViewsRefresh(std::function<void()> refresh) { mRefreshFilterViews = std::move(refresh); }
    /// The filter lists again from the preset database (or the hook above, when set).
    void RefreshFilterViews();

    /// The synthesizer reports that it loaded the preset of (bank, program), 127/127 being its
    /// edit buffer: the edit buffer is read on the writer (ReadEditBuffer) and, on the message
    /// thread, made the plug-in's current preset; a memory slot becomes the selected item of the
    /// memory view. The edit buffer itself only brings its values into the current preset, and
    /// only when its "Quartonyx_Preset_Revision" is greater than the current preset's (which has
    /// one). Any thread; returns at once: false when the read could not be asked for. `done`
    /// gets, on the message thread, whether something was loaded (not called when this
    /// controller is gone first).
    bool SelectPresetLoadedByHardware(int bank, int program, std::function<void(bool loaded)> done = {});
    bool OnHardwarePresetLoaded(int bank, int program) { return SelectPresetLoadedByHardware(bank, program); }
    /// What a read of the edit buffer found; `received` is false when the transfer failed.
    using ReadDone = std::function<void(bool received, JuceKorvaneLib::PresetData preset)>;
    /// Reads the synthesizer's edit buffer on the edit buffer's writer, after the writes asked for
    /// before it (never replaced by a newer write), with `flagsOnly` as ReceivePreset takes it;
    /// `done` gets it on the message thread. Any thread; returns at once: false (nothing asked,
    /// `done` never called) without the transfer objects or once the writer has stopped.
    /// `forReport`: asked, on the message thread, for the synthesizer's report of a program
    /// change that the panel takes now (its read window also keeps the edits made since the
    /// report arrived).
    bool ReadEditBuffer(ReadDone done, bool flagsOnly = false, bool forReport = false);
    /// Asks the synthesizer to load the memory program (bank 0-7, program 0-95) into its edit
    /// buffer (HardwarePresetIO::LoadProgram), on the edit buffer's writer after the writes asked
    /// for before it: a program change taken while a write of the edit buffer runs would be
    /// overwritten by the rest of that write, and its report taken for a move of the
    /// synthesizer's own. Never dropped nor stopped for a newer write. `done` gets, on the
    /// message thread, whether the request went out. Any thread; returns at once: false
    /// (nothing asked, `done` never called) without the transfer objects or once the writer has
    /// stopped.
    bool QueueProgramLoad(int bank, int program, std::function<void(bool sent)> done);
    /// Whether a read asked for has not been answered yet (its answer has neither run nor been
    /// dropped). What the synthesizer sends after the message that asked for it belongs after
    /// the load of what it read: the panel holds it back until then. Any thread.
    bool IsReadingEditBuffer() const { return mReadsWaiting->load(std::memory_order_acquire) > 0; }
    /// After the base's work, a preset saved while a memory slot is selected is also written into
    /// that slot: the edit buffer is received, named as saved, sent back to the edit buffer and,
    /// only when that send worked, the memory view is asked ("save-preset-requested") to store
    /// the edit buffer into the slot. Nothing is written while Memory Protect is on (logged).
    void OnPresetSaved(const JuceKorvaneLib::PresetDataId& request, const std::string& path, bool isNew) override;
    /// The slot write of OnPresetSaved (separate for the product's save flows), on the edit
    /// buffer's writer (never replaced by a newer write): false when it was refused at once
    /// (Memory Protect's refusal is told on the memory view); otherwise true, and `done` gets on
    /// the message thread whether the memory view was asked to store the slot. A transfer that
    /// failed is told on the memory view (the slot was not asked to store anything); one the
    /// writer's stop cut short tells nothing.
    bool WriteSavedPresetToHardware(const JuceKorvaneLib::PresetDataId& request,
                                    std::function<void(bool asked)> done = {});
    /// Sends a preset to the synthesizer's edit buffer; only the active connected instance does.
    /// The write runs on the edit buffer's writer and this returns at once: true when it was
    /// queued, false when it was refused (nothing is sent then). Its result is logged on the
    /// message thread ("Loaded current preset to hardware" or "Problem loading current preset to
    /// hardware"); a newer write that takes its place before it ran leaves it unsent, and one
    /// that takes its place while it runs stops it between two packets (logged as replaced).
    bool SendCurrentPresetToHardware(const JuceKorvaneLib::PresetData& preset) override;
    /// The same, with `done` told the write's result on the message thread after it was logged.
    using WriteDone = std::function<void(EditBufferWriter::Result)>;
    bool SendCurrentPresetToHardware(const JuceKorvaneLib::PresetData& preset, WriteDone done);
    /// Queues the write of `preset` into the synthesizer's edit buffer on the writer and returns
    /// at once (message thread): the values are the preset's as given now; the synthesizer's own
    /// moves and the edits sent to it from here until the write's last acknowledgement are sent
    /// again after it (the write overwrites them there). A replaceable write gives way to a
    /// newer one queued while it waits, or stops between two packets for one queued while it
    /// runs (EditBufferWriter). `done` gets the result on the message thread. False
    /// (nothing queued, `done` never called) without the transfer objects or once the writer
    /// has stopped. Does not look at the instance state: the callers decide.
    bool WriteEditBuffer(JuceKorvaneLib::PresetData preset, WriteDone done, bool replaceable = true);
    /// How a write of the edit buffer ended towards the synthesizer.
    enum class WriteHeard
    {
        Answered,           ///< the synthesizer acknowledged it whole
        Unanswered,         ///< the synthesizer left one of its exchanges unanswered to the bound
        UnansweredReplaced, ///< so, but a newer write had been asked for in its place
        LinkBusy            ///< nothing went out: another exchange held the transfer lock past
                            ///< the write's wait for it
    };
    /// Told, on the message thread, how each write of the edit buffer that ran to its end went,
    /// before the write's own answer; not for a write cut short by the writer's stop. A write
    /// replaced by a newer one is told only when the synthesizer left it unanswered (its wait
    /// for an answer reached the exchange's bound after the newer one was asked for), and the
    /// newer one's end is told in turn. The owner's hook outlives the writer's answers (they are
    /// dropped once it is gone).
    using WriteAnswered = std::function<void(WriteHeard heard)>;
    void SetWriteAnsweredListener(WriteAnswered listener) { mWriteAnswered = std::move(listener); }
    /// The same for the reads of SelectPresetLoadedByHardware (the synthesizer's reports of the
    /// slot it loaded): whether the synthesizer answered the read, with the slot.
    using ReportReadAnswered = std::function<void(int bank, int program, bool answered)>;
    void SetReportReadAnsweredListener(ReportReadAnswered listener) { mReportReadAnswered = std::move(listener); }
    /// Stops the edit buffer's writer: writes still waiting are dropped, the running one ends
    /// and its thread is joined (message thread, before the synthesizer's link goes).
    void StopEditBufferWrites();
    /// The instance closes while it holds the synthesizer: the edit buffer's writes still
    /// waiting go out first (up to `bound`, see EditBufferWriter::Finish), then the writer stops.
    bool FinishEditBufferWrites(std::chrono::milliseconds bound);
    const EditBufferWriter& GetEditBufferWriter() const { return *mEditBufferWriter; }
    /// Keeps `token` until the edit buffer's last write asked for has ended (see
    /// EditBufferWriter::HoldUntilLastWriteEnds): false, the token let go, when none waits or runs.
    bool HoldUntilLastWriteEnds(std::shared_ptr<void> token)
    {
        return mEditBufferWriter != nullptr && mEditBufferWriter->HoldUntilLastWriteEnds(std::move(token));
    }
    /// Opens a window on the synthesizer's own moves for a write of its edit buffer whose values
    /// are read now (message thread); the window closes when the answer goes. The synthesizer
    /// controller sends again what the synthesizer moved inside it (the write overwrote it
    /// there). Without an opener (the default) there is no window.
    using WriteWindowOpener = std::function<std::shared_ptr<void>()>;
    void SetWriteWindowOpener(WriteWindowOpener opener) { mOpenWriteWindow = std::move(opener); }
    const WriteWindowOpener& GetWriteWindowOpener() const { return mOpenWriteWindow; }
    std::shared_ptr<void> OpenWriteWindow() const { return mOpenWriteWindow ? mOpenWriteWindow() : nullptr; }
    /// The same for a read of the edit buffer: the window is held until the read's load is in.
    /// The opener is told whether the read is one for a report of the synthesizer's
    /// (ReadEditBuffer's `forReport`).
    using ReadWindowOpener = std::function<std::shared_ptr<void>(bool forReport)>;
    void SetReadWindowOpener(ReadWindowOpener opener) { mOpenReadWindow = std::move(opener); }
    std::shared_ptr<void> OpenReadWindow(bool forReport) const
    {
        return mOpenReadWindow ? mOpenReadWindow(forReport) : nullptr;
    }
    /// Runs `load`, the load of a preset received from the synthesizer's edit buffer (the start-up
    /// exchange's), as such: the load's OnPresetLoaded does not write it back there. Message thread.
    bool LoadReceivedEditBuffer(const std::function<bool()>& load);
    /// Receives the synthesizer's edit buffer into `preset` (init and model flags of its record).
    bool ReceiveCurrentPresetFromHardware(JuceKorvaneLib::PresetData& preset) override;

    /// The librarian's warning preferences ("Pref_WarnAboutPresetOverwrite",
    /// "Pref_WarnAboutQX12Preset"): 0.0 once the user asked not to be warned. On the message
    /// thread they are the preset manager's named values of slot 0 (kept with the instance's
    /// settings); a copy here answers other threads and managers that store none.
    std::optional<float> GetPreference(const std::string& name) const override;
    void SetPreference(const std::string& name, float value) override;

    //--- Where the current preset came from
    /// After every load: a preset the synthesizer loaded from a memory slot selects that slot in
    /// the memory view, a project preset deselects the memory, a library preset deselects the
    /// memory and both projects; the memory view hears "load-preset-source-changed" (0 library,
    /// 1 project, 2 memory) and the browser's rows lose their selection unless the library is the
    /// source. A preset of the library or of a project goes on to the synthesizer's edit buffer
    /// (one that came from the synthesizer does not go back).
    void OnPresetLoaded(const JuceKorvaneLib::PresetData& preset) override;
    /// The preset read from the synthesizer's edit buffer carries only its name (its bank is
    /// not in the synthesizer's record): while it is the current one and no row holds its own
    /// file, the rows know it by the library file of its name, when one file alone holds that
    /// name, so that the previous and next steps go on from there. Any other preset, and one
    /// whose name several files hold: its own file.
    std::string GetLoadedPresetFilePath(const JuceKorvaneLib::PresetDataId& id) const override;
    bool IsBrowserSelectionActive() const override { return mBrowserSource; }
    /// Whether the last loaded preset came from the synthesizer's memory.
    bool IsHardwareSource() const { return mHardwareSource; }
    /// Saving and adding to a playlist from the browser's menus: only for a library preset.
    bool CanSaveCurrentPreset() const override;
    bool CanAddCurrentPresetToPlaylist() const override;
    /// No user pack to copy a project's or the memory's preset into.
    std::vector<std::string> GetCopyToBankSubMenu() override;
    /// Next and previous step through the memory, or the second project, when one of them has a
    /// current item (page headers are passed, nothing wraps); else the browser's own stepping.
    bool SelectNextPreset() override;
    bool SelectPreviousPreset() override;
    /// Steps `direction` (1 or -1) through the items of `controller` from its current item.
    static bool StepThroughItems(JuceKorvaneLib::IPlaylistController& controller, int32_t direction);

    //--- Settings
    /// The visibility settings of the factory packs ("ShowLegacyFactoryBanks",
    /// "ShowOtherSynthBanksQX12" or "ShowOtherSynthBanksQX6" for the attached model), read from
    /// the preset manager's named values of slot 0; a missing value is 0.
    void LoadBrowserSettings() override;

    //--- The two project controllers in step
    /// The timer that ends the sync guard, and how long after a sync it fires.
    static constexpr int32_t kSyncTimerId = 8;
    static constexpr int32_t kSyncTimerIntervalMs = 200;
    /// A project view changed the project list of one of the two project controllers: the other
    /// one follows (the second one drops projects that are gone and falls back to the primary's
    /// first project when its own is gone). Changes reported while the guard of the last sync is
    /// set (the views' echoes of that sync) are ignored; the guard ends with timer 8, 200 ms
    /// after the sync.
    void OnProjectListChanged(JuceKorvaneLib::IPlaylistController* changed);
    bool IsSyncGuardSet() const { return mSyncGuard; }
    /// Timer 8 ends the sync guard; the others are the browser's.
    void timerCallback(int32_t timerId) override;
    void StartTimer(int32_t timerId, int32_t intervalMs) override;

    /// A changed current preset ends a pending selection of the memory view.
    void OnCurrentPresetChanged() override;
    void OnPresetManagerStateChanged() override {}

private:
    struct SyncTimer;
    /// The preset manager's current preset is a project's.
    bool IsCurrentPresetFromProject() const;
    /// The posted half of the settings' changes: the value is stored in the preset manager, the
    /// filter views are refreshed. Dropped when this controller is gone.
    void PostSettingWrite(std::string name, float value);
    /// The message-thread half of SelectPresetLoadedByHardware.
    bool ApplyPresetLoadedByHardware(int bank, int program, JuceKorvaneLib::PresetData received);
    void SetFactoryPacksShown(bool shown, const std::vector<std::string>& packs);
    /// Runs one visibility statement: through the runner when one is set, else on the preset
    /// database once it is ready. False when it failed (logged).
    bool RunStatement(const std::string& statement);
    /// Posts the refresh of the filter views; it is dropped when this controller is gone.
    void PostFilterViewsRefresh();

    JuceKorvaneLib::IPresetManager* mPresetManager;
    std::unique_ptr<QuartonyxHardwareController> mHardwareController;
    std::unique_ptr<QuartonyxProjectController> mProjectController;
    std::unique_ptr<QuartonyxProjectController> mSecondProjectController;
    std::unique_ptr<HardwarePresetIO> mHardwarePresetIO;
    std::unique_ptr<PresetConverter> mPresetConverter;
    /// Uses the two above: declared after them, it goes first (and is stopped before either).
    std::unique_ptr<EditBufferWriter> mEditBufferWriter;
    WriteWindowOpener mOpenWriteWindow;
    ReadWindowOpener mOpenReadWindow;
    WriteAnswered mWriteAnswered;
    ReportReadAnswered mReportReadAnswered;
    std::atomic<Utils::InstanceState> mInstanceState {Utils::InstanceState::ActiveDisconnected};
    std::atomic<Utils::HardwareType> mHardwareType {Utils::HardwareType::SixVoice};
    std::atomic<bool> mReceiving {false};
    /// The name of the preset last loaded from the synthesizer's edit buffer while it is the
    /// current one; empty after any other load. Written on the loading thread.
    mutable std::mutex mReadPresetLock;
    std::string mReadPresetName;
    /// Reads of the edit buffer asked for and not answered yet (see IsReadingEditBuffer).
    std::shared_ptr<std::atomic<int>> mReadsWaiting = std::make_shared<std::atomic<int>>(0);
    /// A preset received from a memory slot is being loaded: its slot is selected afterwards.
    bool mHardwareSelectionPending = false;
    int32_t mPendingPage = -1;
    int32_t mPendingSlot = -1;
    bool mBrowserSource = true;
    bool mHardwareSource = false;
    bool mSyncGuard = false;
    std::unique_ptr<SyncTimer> mSyncTimer;
    QuartonyxBrowserPopupMenuHelper mPopupMenuHelper;
    std::atomic<PresetsToShow> mPresetsToShow {PresetsToShow::CurrentModelOnly};
    std::atomic<bool> mLegacyBanksShown {false};
    std::map<std::string, bool> mFactoryPacksShown;
    mutable std::mutex mPreferencesLock;
    std::map<std::string, float> mPreferences;
    StatementRunner mRunStatement;
    std::function<void()> mRefreshFilterViews;
    /// Cleared on destruction: posted refreshes find out that the controller is gone.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};
} // namespace Korvane::QuartonyxEditor
