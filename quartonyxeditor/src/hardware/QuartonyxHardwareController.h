#pragma once
// The synthesizer's preset memory shown as one project of the playlist framework: 8 pages of
// 96 programs, every playlist operation of the memory view turned into reads and writes of the
// synthesizer's memory.

#include "controller/InstanceState.h"

#include "UserPresets/PlaylistController.h"

#include <sysex/TransferStop.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
class Component;
}

namespace Korvane::QuartonyxEditor
{
class HardwarePresetIO;
class ModalProgressBar;
class PresetConverter;
class QuartonyxHardwareComponentList;
class QuartonyxPresetBrowserController;
class QuartonyxProjectController;

/// The memory librarian. Every operation runs on the message thread (InsertPresets and the
/// transfers assert it and refuse elsewhere); another thread drops presets by PostInsertPresets.
/// Reads of the memory view and writes into the memory run on the
/// transfer's worker and return at once: the worker works on copies, tells its progress and its
/// end to the message thread by posted messages, and the view is read again afterwards. No
/// message loop runs inside any of them.
class QuartonyxHardwareController : public JuceKorvaneLib::PlaylistController, public Utils::IInstanceStateListener
{
public:
    static constexpr int32_t kPages = 8;
    static constexpr int32_t kProgramsPerPage = 96;
    static constexpr int32_t kItemsPerPage = kProgramsPerPage + 1;
    /// What the user is told when an action needs the synthesizer and none is reachable.
    static constexpr const char* kDisconnectedMessage =
        "Device was disconnected. Please plug in your device to try again.";
    /// What the user is told when the action needs the synthesizer and this instance does not
    /// hold it (the header's own text while the instance is inactive).
    static constexpr const char* kInactiveMessage = "Inactive: another instance or none uses the synthesizer";
    /// What the memory's views show in place of the memory while this instance does not hold the
    /// synthesizer.
    static constexpr const char* kInactiveMemoryText =
        "Another instance or none uses the synthesizer, so its memory is not shown here. Click Connect in "
        "this instance's header to use the synthesizer and show its memory.";

    QuartonyxHardwareController(JuceKorvaneLib::IPresetManager* presetManager, QuartonyxPresetBrowserController* owner,
                                bool fileFlag);
    ~QuartonyxHardwareController() override;

    // ----- memory model -----
    /// Page of an item: its own page for a header (a multiple of 97), else (i - 1) / 97.
    static int32_t PageOfItem(int32_t item);
    static int32_t ItemOfProgram(int32_t page, int32_t program) { return kItemsPerPage * page + 1 + program; }
    static int32_t SlotNumber(int32_t page, int32_t program) { return page * kProgramsPerPage + program; }

    // ----- playlist behaviour -----
    std::string GetPlaylistWord(bool plural) const override { return plural ? "Projects" : "Project"; }
    std::string GetSongWord(bool plural) const override { return plural ? "Pages" : "Page"; }
    bool GetSongsInPlaylist(const std::string& name, std::vector<JuceKorvaneLib::SSongInfo>& songs) override;
    bool HasFixedLayout() const override { return true; }
    std::optional<int32_t> GetFixedSongCount() const override { return kPages; }
    std::optional<int32_t> GetFixedPresetCount() const override { return kProgramsPerPage; }
    std::string GetCurrentPlaylistInfo() const override;
    bool RenamePreset(const std::string& playlist, const std::string& oldName, const std::string& uuid,
                      const std::string& newName, std::string& error) override;
    /// Message thread only: a drop of presets onto the memory view, written from `target` on
    /// (after the 12-voice question when one is due) by WritePresets.
    void InsertPresets(std::vector<JuceKorvaneLib::PresetData> presets, const std::string& playlist,
                           int32_t target) override;
    /// Message thread: the write of InsertPresets once the presets may go, without its question:
    /// starts the transfer and returns at once. Once the write has ended the memory view (when
    /// one is shown) is read again, and then `done` gets, on the message thread, whether all
    /// went. A write the synthesizer left unanswered is told to the user instead (whether the
    /// slots changed is not known) and the view is not read again then. False (nothing started,
    /// `done` never called) for target -1, while Memory Protect is on, when the presets do not
    /// fit in the page or another transfer runs.
    bool WritePresets(std::vector<JuceKorvaneLib::PresetData> presets, int32_t target,
                      std::function<void(bool)> done = {});
    /// Any thread: InsertPresets runs with these on the message thread (nothing once the
    /// controller or the message loop has gone).
    void PostInsertPresets(std::vector<JuceKorvaneLib::PresetData> presets, const std::string& playlist,
                           int32_t target);
    bool PasteCopiedElements(int32_t target, const std::string& playlist) override;
    void DeleteItems(const std::set<int32_t>& items) override;
    bool SetCurrentItem(int32_t index, bool withoutLoading) override;
    std::vector<JuceKorvaneLib::SSongPresetInfo> GetPresetsInSong(const std::string& playlist, int32_t page) override;
    void RemovePresets(const std::string& playlist, const std::vector<JuceKorvaneLib::SSongPresetInfo>& presets) override;

    /// Starts moving programs of the memory view to the slots from `target` on (a drop inside the
    /// list) on the transfer's worker; the view is read again once it ended.
    /// Every source is read before anything is written, so overlapping ranges lose nothing.
    void MoveDroppedPresets(const std::vector<JuceKorvaneLib::SSongPresetInfo>& presets, const std::string& playlist,
                            int32_t target);
    /// Starts writing a whole project into the synthesizer's memory and returns at once: slot
    /// (p, n) takes the preset file of the source's item 97 p + 1 + n, an empty slot of the
    /// project erases the program (one the synthesizer already holds empty is left as it is).
    /// The transfer runs on its own worker with the progress bar following each acknowledged
    /// slot; it stops at the first file that cannot be read or write that fails, then reads the
    /// memory back and calls `finished` (whether every slot went) on the message thread. False,
    /// nothing started and `finished` never called: no source or project, no synthesizer
    /// reachable, memory protected, or another transfer running.
    bool TransferAllPresetsFromPlaylists(const JuceKorvaneLib::PlaylistController* source,
                                         std::function<void(bool)> finished = {});
    /// Creates a new project of the project controller and starts copying the whole memory into
    /// it, returning at once: a name in use is made unique (written back into `project`). Each of
    /// the 768 programs is received on the transfer's worker with the progress bar following and
    /// stored into its slot of the project on the message thread; empty programs keep the
    /// project's "Init" slot. Stops at the first program that cannot be received (what was
    /// received before it is stored), then calls `finished` (whether every program came) on the
    /// message thread. False, with nothing started, no project made and `finished` never called:
    /// no project controller, no synthesizer reachable, another transfer running, or the project
    /// cannot be created.
    /// A copy that stops leaves a report (GetCopyReport) before `finished` runs: a copy that
    /// read no program takes its project away again (unless something else was put in it
    /// meanwhile, or projects cannot be deleted here) and the project shown before is shown
    /// again; otherwise the project keeps what was read and the report says it is incomplete.
    bool TransferAllPresetsToPlaylists(std::string& project, std::function<void(bool)> finished = {});
    /// Message thread: what the last copy into a project that stopped left, for the user ("" when
    /// the last copy went through).
    std::string GetCopyReport() const { return mCopyReport; }
    /// Message thread: receives the programs of the items for a drag out of the memory view, a
    /// page copy or a paste on the transfer's worker, returning at once: the bar shows the
    /// receive and the memory view refuses changes meanwhile, saying so. The programs are taken
    /// from the view now; `done` runs on the message thread with the received copies (fewer than
    /// asked when a receive failed), never once the controller has gone. False (said to the user,
    /// `done` never called) while another transfer runs.
    bool ReadPresetsFromHardware(const std::set<int32_t>& items,
                                 std::function<void(std::vector<JuceKorvaneLib::PresetData>)> done);
    /// Message thread: reads the whole memory again on the transfer's worker, returning at once,
    /// with the bar showing the read. Once read, the memory view (when it shows the memory) is
    /// rebuilt from it and `done` gets the memory as read, laid out as the view's items (97 per
    /// page, headers first; a program that could not be read stays an unread record), and
    /// whether every program was read; never called once the controller has gone. False (nothing
    /// started, `done` never called, the last error says why): no synthesizer reachable, or
    /// another transfer running.
    bool ReadMemoryAgain(std::function<void(std::vector<JuceKorvaneLib::SPlaylistItem>, bool)> done);
    /// Whether the memory is in sight: one of its views shows on screen.
    bool IsShown() const;
    /// Message thread: `view`, a view of the memory, shows on screen now (its shown state set).
    /// When it shows in another window than the one the memory was last read in (the editor
    /// closed and opened again on the memory's page, which stays open), the memory is read again:
    /// the user may have stored programs on the synthesizer meanwhile. Nothing is read while no
    /// memory is current, nor for a view shown again in the same window (its page or the list
    /// opened: the Librarian button reads when the page opens).
    void ViewShown(const juce::Component& view);

    void InstanceStateChanged(Utils::InstanceState state) override;

    // ----- views and model -----
    void SetHardwareList(QuartonyxHardwareComponentList* list) { mHardwareList = list; }
    /// The product's browser controller that owns this one (null without one).
    QuartonyxPresetBrowserController* GetPresetBrowserOwner() const { return mPresetBrowserOwner; }
    QuartonyxHardwareComponentList* GetHardwareList() const { return mHardwareList; }
    void SetProgressBar(ModalProgressBar* bar) { mProgressBar = bar; }
    ModalProgressBar* GetProgressBar() const { return mProgressBar; }
    void SetTwelveVoiceDevice(bool twelveVoice) { mIsTwelveVoiceDevice = twelveVoice; }
    bool IsTwelveVoiceDevice() const { return mIsTwelveVoiceDevice; }
    Utils::InstanceState GetInstanceState() const { return mInstanceState; }
    /// Whether this instance reaches the synthesizer's memory: it holds the connected synthesizer
    /// (its link subscribed). Otherwise the memory is never read nor written from here.
    bool IsSynthesizerReachable() const;
    /// Why the synthesizer is not reachable: kInactiveMessage while the instance is inactive
    /// (another instance, or none, holds the synthesizer), else kDisconnectedMessage. The state is
    /// the owning browser's (it follows every change), else this controller's copy.
    const char* UnreachableMessage() const;
    /// The text the memory's views show in place of the memory: kInactiveMemoryText while this
    /// instance does not hold the synthesizer (it reads the memory once it does), else empty.
    /// Message thread.
    std::string MemoryUnavailableText() const;
    int64_t GetLastUpdateTime() const { return mLastUpdateTime; }
    /// How long a selection may wait for its preset: past it the wait ends as failed (logged,
    /// told on the view) and a new selection is allowed again.
    void SetSelectionTimeout(std::chrono::milliseconds timeout) { mSelectionTimeout = timeout; }
    /// The receiver of the view's "load-preset-requested" (the layout connects it): asks the
    /// synthesizer to load the program of slot number `slot` (page x 96 + program), after the
    /// writes of its edit buffer asked for before (QueueProgramLoad of the owner); the program
    /// then arrives as the synthesizer reports the load, and ends the selection's wait. Refused
    /// (false, logged) while this instance does not hold the connected synthesizer or the request
    /// cannot go out: a selection waiting for that slot then ends as failed, told on the
    /// view. Message thread.
    bool LoadProgramOnHardware(int32_t slot);
    /// Ends (false) or starts the selection's wait for its preset, as the base's. A read of the
    /// view that a change of the memory asked for while the wait ran is made once it ends.
    void SetSelectionInProgress(bool inProgress) override;
    /// The clock of that time limit (the steady clock unless a test steps its own).
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { mClock = std::move(clock); }
    /// Told on the message thread as each transfer with the memory ends: false when the
    /// synthesizer left one of its exchanges unanswered to that exchange's bound, true when it
    /// ran through answered (a transfer refused or stopped before its end tells nothing).
    using AnswerListener = std::function<void(bool answered)>;
    void SetAnswerListener(AnswerListener listener) { mAnswerListener = std::move(listener); }
    /// True while a transfer of many presets runs; a second one is refused meanwhile.
    bool IsTransferRunning() const { return mTransferRunning; }
    /// While a transfer runs, the memory view is not read again (the worker's read-back, or the
    /// one queued here, follows the transfer). Otherwise the memory is read on the worker and the
    /// view, unchanged meanwhile, is rebuilt from that read when it comes back.
    bool MayReloadItems() override;

    /// The instance closes: asks the running transfer to stop, without waiting for it, and
    /// refuses every transfer from then on. Its exchange with the synthesizer ends at its next
    /// packet, or at once in a wait for the synthesizer's answer (a read is abandoned there), or
    /// as soon as it has the transfer lock it waits for; nothing more is read or written. A
    /// transfer so cut short is logged and ends as failed, never as done: what it had not
    /// finished is neither stored nor written. Any thread.
    void RequestTransferStop();
    /// Message thread, before the synthesizer's link goes (the instance closes): the running
    /// transfer is stopped (RequestTransferStop) and its worker joined. The whole programs a copy
    /// into a project read and handed on for storing are stored then, if the message thread has
    /// not stored them yet: the message that would would never run.
    void StopTransfers();
    /// Runs `task` later on the message thread, unless this controller is gone by then.
    void PostWhileAlive(std::function<void()> task) const;
    /// A preset of the run is made for the 12-voice model and goes to a connected 6-voice one.
    bool IsQX12WarningDue(const std::vector<JuceKorvaneLib::PresetData>& presets) const;
    /// The error of the last operation that failed ("" after a success).
    std::string GetLastError() const;

private:
    struct Progress;
    /// Starts `steps` on the transfer's worker with the progress texts of `prefix` and returns at
    /// once; `steps` works on what it captured (copies), never on the view's lists. Once they
    /// have ended, a posted message hides the bar, ends the transfer, calls `done` (whether they
    /// all went) and runs a read of the memory view refused meanwhile. Message thread only:
    /// elsewhere asserted and refused. False (nothing started, `done` never called) then or when
    /// another transfer runs.
    /// `steps` hand the stop they are given to every exchange with the synthesizer.
    bool StartTransfer(const std::string& prefix, std::function<bool(Progress&, const TransferStop&)> steps,
                       std::function<void(bool)> done);
    /// Runs `work` on the transfer's worker (joined first when an earlier one has ended) with the
    /// stop that RequestTransferStop requests; false when a transfer runs or the transfers were
    /// stopped. `work` ends by posting the message that clears the running flag.
    bool StartOnSendWorker(std::function<void(const TransferStop&)> work);
    /// Logs that `what` ended on its stop.
    static void LogCutShort(const std::string& what);
    void HideProgress() const;
    /// The last step of a transfer, on the worker: posts its end (the bar hidden,
    /// the flag cleared, `done` called, a refused read of the view run) to the message thread.
    void PostTransferEnd(bool result, std::function<void(bool)> done);
    /// Starts reading the memory on the worker; once read, the view `name` is rebuilt from it
    /// (when it is still the one shown) and `then` gets the read.
    bool StartRead(const std::string& name,
                   std::function<void(const std::vector<JuceKorvaneLib::SSongInfo>&, bool)> then = {});
    /// False (the last error says why, nothing said to the user) when no synthesizer is reachable,
    /// another transfer runs or the transfers were stopped.
    bool MayStartTransfer() const;
    /// True (said to the user and logged, the last error set) when a transfer runs: the memory
    /// and its view are not changed meanwhile.
    bool RefuseDuringTransfer() const;
    /// Message thread: the transfer has ended; a read of the memory view refused meanwhile runs now.
    void ReloadIfQueued();
    /// Message thread: the memory view is read again now, or once the selection's wait has ended
    /// when one runs; nothing while no memory is current.
    void ReadViewAgain();
    /// The window the views lie in (0 while none lies in one: the editor is closed).
    uint32_t WindowOfViews() const;
    /// Message thread, in the `done` of a change of the memory (a write, a paste, a move, a
    /// rename, an erase): the memory view is read again, except after a change the synthesizer
    /// left unanswered, which is told to the user instead (whether its slots changed is not
    /// known once a program was sent, the memory unchanged before; a read now would go
    /// unanswered too). `what` names the change in the log.
    void EndMemoryChange(bool changed, const std::string& what);
    bool IsMemoryProtected() const;
    void ShowMemoryProtectError() const;
    /// Empties (page, program) on the synthesizer (the Init preset written there) after telling
    /// the views ("erase-preset-requested"); false when the write failed or was stopped. The
    /// exchanges of this and the functions below end early on `stop` (may be null).
    bool EraseProgram(int32_t page, int32_t program, const TransferStop* stop) const;
    /// Reads the metadata of the 96 programs of a page (records named after `songName`); once
    /// stopped, the programs left stay unread records.
    std::vector<JuceKorvaneLib::SSongPresetInfo> ReadPage(int32_t page, const std::string& songName,
                                                          const TransferStop* stop) const;
    /// Reads the metadata of all 768 programs into `songs` (a worker's body).
    void ReadMemory(const std::string& name, std::vector<JuceKorvaneLib::SSongInfo>& songs, bool& readFailed,
                    Progress& progress, const TransferStop* stop);
    void SetLastError(const std::string& error) const;
    /// The owner's preset transfer; null without an owner.
    HardwarePresetIO* PresetIO() const;
    /// The transfer and the converter of presets; false (with the last error) when either is missing.
    bool GetTransfer(HardwarePresetIO*& io, PresetConverter*& converter) const;
    /// Receives (page, program) into `out`; false when it failed or was stopped.
    bool ReceiveProgram(int32_t page, int32_t program, JuceKorvaneLib::PresetData& out,
                        const TransferStop* stop) const;
    bool SendProgram(int32_t page, int32_t program, const JuceKorvaneLib::PresetData& preset,
                     const TransferStop* stop) const;
    /// Message thread, after the programs a stopped copy read were stored: the copy's project is
    /// taken away when `read` is 0 and it holds no preset (`previous` shown again), and the
    /// copy's report written.
    void EndStoppedCopy(QuartonyxProjectController& projects, const std::string& name, const std::string& previous,
                        int32_t read, const std::string& reason);

    /// Ends the selection's wait at its bound when its preset has not arrived by then (message
    /// thread; the wait's clock decides, the toolkit's timer only looks again).
    void WatchSelection(uint64_t serial);
    /// The selection's wait ends unmet: logged, told on the view (`sent`: the synthesizer was
    /// asked and did not answer; otherwise the request could not go out); the item current
    /// before the selection is current again while the awaited slot still is.
    void EndSelectionUnmet(bool sent, const std::string& why);

    QuartonyxPresetBrowserController* mPresetBrowserOwner;
    QuartonyxHardwareComponentList* mHardwareList = nullptr;
    ModalProgressBar* mProgressBar = nullptr;
    /// When the memory shown was read whole (seconds since the epoch); 0 while it is shown
    /// unread, or as a read that failed left it.
    std::atomic<int64_t> mLastUpdateTime {0};
    std::atomic<bool> mIsTwelveVoiceDevice {false};
    std::atomic<Utils::InstanceState> mInstanceState {Utils::InstanceState::Inactive};
    std::chrono::milliseconds mSelectionTimeout {5000};
    std::chrono::steady_clock::time_point mSelectionStart {};
    /// The selection whose load is awaited: which one (each selection that waits takes the next
    /// number, so the end of an older one's bound leaves a newer wait alone) and its slot number.
    uint64_t mSelectionSerial = 0; ///< message thread only
    int32_t mSelectionSlot = -1;   ///< message thread only
    /// The current item (and its uuid) before the selection that waits: current again when the
    /// selection's preset never arrives.
    int32_t mItemBeforeSelection = -1;   ///< message thread only
    std::string mUuidBeforeSelection;    ///< message thread only
    /// A change of the memory ended while the selection waited: its read of the view follows
    /// the wait's end.
    bool mReloadAfterSelection = false; ///< message thread only
    std::function<std::chrono::steady_clock::time_point()> mClock = &std::chrono::steady_clock::now;
    mutable std::atomic<bool> mTransferRunning {false};
    bool mReloadQueued = false; ///< message thread only
    /// The window the views lay in when the memory was last read (0: none, the editor closed).
    uint32_t mReadInWindow = 0; ///< message thread only
    std::string mCopyReport;    ///< message thread only
    /// A read of the memory was left out while this instance held no connected synthesizer: it
    /// is made once the instance holds one.
    std::atomic<bool> mReadOnConnect {false};
    /// Progress messages of a transfer that ended are dropped.
    std::shared_ptr<std::atomic<int>> mProgressGeneration = std::make_shared<std::atomic<int>>(0);
    /// Cleared on destruction: posted work and late answers find out that the controller is gone.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
    /// The transfer's worker; joined before the next one and on destruction.
    std::thread mSendWorker;
    /// Requested as the instance closes, seen by the running transfer's exchanges; no transfer
    /// starts once it is.
    TransferStop mStop;
    /// Message thread: told how each transfer went (SetAnswerListener).
    AnswerListener mAnswerListener;
    /// Message thread: while a transfer's `done` runs, whether the synthesizer left one of the
    /// transfer's exchanges unanswered, and whether the transfer had begun to send a program.
    bool mEndUnanswered = false;
    bool mEndProgramSent = false;
    /// Set on the worker as a transfer begins to send a program; taken as the transfer ends.
    mutable std::atomic<bool> mProgramSent {false};
    /// A memory read a worker has already made, taken by the next reload instead of a new read.
    struct PreparedMemory
    {
        std::string name; ///< the memory view's name when the read started
        std::vector<JuceKorvaneLib::SSongInfo> songs;
        bool readFailed = false;
    };
    std::optional<PreparedMemory> mPrepared;
    mutable std::mutex mErrorLock;
    mutable std::string mLastError;
    /// Stores of a copy into a project, in the order they were read, waiting for the message
    /// thread (StorePendingPrograms).
    std::mutex mStoresLock;
    std::deque<std::function<void()>> mPendingStores;
    /// Message thread: runs the stores that wait, oldest first.
    void StorePendingPrograms();
};
} // namespace Korvane::QuartonyxEditor
