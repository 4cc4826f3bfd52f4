#include "hardware/QuartonyxHardwareController.h"

#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "PresetBrowser/controller/NameValidity.h"

#include <CLog.h>
#include <StringFunctions.h>
#include <ThreadAssert.h>

#include <juce_events/juce_events.h>

#include "Preset/files/PresetArchive.h"

#include <algorithm>
#include <fstream>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <future>
#include <thread>
#include <utility>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::SPlaylistItem;
using JuceKorvaneLib::SSongInfo;
using JuceKorvaneLib::SSongPresetInfo;

namespace
{
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

bool OnMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

bool IsNotRead(const SSongPresetInfo& record) { return record.placeholder && record.name.empty(); }

std::string Percent(float fraction)
{
    return std::to_string(static_cast<int>(std::floor(100.0f * fraction + 0.5f))) + " %";
}

bool IsStopped(const TransferStop* stop) { return stop != nullptr && stop->IsRequested(); }

constexpr const char* kStoppedMessage = "The transfers with the synthesizer's memory have stopped: the instance closes";
} // namespace

/// The progress of one transfer: each step posts the share done before it to the progress bar.
struct QuartonyxHardwareController::Progress
{
    const QuartonyxHardwareController& owner;
    std::string prefix;
    int generation;
    float done = 0.0f;

    void Step(float amount)
    {
        Post(true, prefix + Percent(done), done);
        done += amount;
    }
    /// Posts the progress to the message thread. With `wait` (the last message of a worker) it
    /// waits, up to 2 s, until the message thread has shown it, and with it every earlier
    /// message. False (logged when waited for) when the message could not be posted or was not
    /// shown within the wait: the bar may still show an earlier state.
    bool Post(bool visible, const std::string& text, float value, bool wait = false) const
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return false;
        // The bar is looked up on the message thread, where the views come and go.
        const QuartonyxHardwareController* self = &owner;
        std::weak_ptr<std::atomic<bool>> alive = owner.mAlive;
        auto current = owner.mProgressGeneration;
        const int mine = generation;
        auto shown = std::make_shared<std::promise<void>>();
        auto future = shown->get_future();
        const bool posted = juce::MessageManager::callAsync([self, alive, current, mine, visible, text, value, shown] {
            const auto flag = alive.lock();
            // A message of a transfer that has ended must not open the bar again.
            if (flag != nullptr && *flag && current->load() == mine && self->mProgressBar != nullptr)
                self->mProgressBar->SetProgress(visible, text, value);
            shown->set_value();
        });
        if (!posted)
        {
            if (wait)
                KLOG("Preset Transfer", kLogWarning, "[Progress] \"", text, "\" could not be posted: the message loop has ended");
            return false;
        }
        if (!wait || OnMessageThread())
            return true;
        if (future.wait_for(std::chrono::seconds(2)) == std::future_status::ready)
            return true;
        KLOG("Preset Transfer", kLogWarning, "[Progress] \"", text, "\" was not shown within 2 s");
        return false;
    }
};

QuartonyxHardwareController::QuartonyxHardwareController(JuceKorvaneLib::IPresetManager* presetManager,
                                                         QuartonyxPresetBrowserController* owner, bool fileFlag)
    : PlaylistController(presetManager, owner, fileFlag), mPresetBrowserOwner(owner)
{
}

QuartonyxHardwareController::~QuartonyxHardwareController()
{
    *mAlive = false;
    StopTransfers();
}

void QuartonyxHardwareController::RequestTransferStop()
{
    mStop.Request();
}

void QuartonyxHardwareController::StopTransfers()
{
    RequestTransferStop();
    if (mSendWorker.joinable())
        mSendWorker.join();
    StorePendingPrograms();
}

void QuartonyxHardwareController::StorePendingPrograms()
{
    if (!OnMessageThread())
        return;
    for (;;)
    {
        std::function<void()> store;
        {
            std::lock_guard<std::mutex> lock(mStoresLock);
            if (mPendingStores.empty())
                return;
            store = std::move(mPendingStores.front());
            mPendingStores.pop_front();
        }
        store();
    }
}

void QuartonyxHardwareController::LogCutShort(const std::string& what)
{
    KLOG("Preset Transfer", kLogWarning, "[QuartonyxHardwareController] ", what,
         " was cut short: the transfers with the synthesizer's memory stop");
}

int32_t QuartonyxHardwareController::PageOfItem(int32_t item)
{
    return item % kItemsPerPage == 0 ? item / kItemsPerPage : (item - 1) / kItemsPerPage;
}

std::string QuartonyxHardwareController::GetLastError() const
{
    std::lock_guard<std::mutex> lock(mErrorLock);
    return mLastError;
}

void QuartonyxHardwareController::SetLastError(const std::string& error) const
{
    {
        std::lock_guard<std::mutex> lock(mErrorLock);
        mLastError = error;
    }
    if (!error.empty())
        KLOG("playlists", kLogError, "[QuartonyxHardwareController] ", error);
}

std::string QuartonyxHardwareController::GetCurrentPlaylistInfo() const
{
    // A memory shown unread (no synthesizer held, or a read that failed) tells no date: nothing
    // of it was read then.
    if (mCurrentPlaylist.empty() || mLastUpdateTime.load() == 0)
        return {};
    std::string text = "Last updated on ";
    try
    {
        const std::time_t time = static_cast<std::time_t>(mLastUpdateTime.load());
        std::tm local {};
        if (localtime_r(&time, &local) == nullptr)
            throw std::runtime_error("no local time");
        char buffer[64] = {};
        if (std::strftime(buffer, sizeof buffer, "%d/%m/%Y - %H:%M", &local) == 0)
            throw std::runtime_error("the date does not fit");
        text += buffer;
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "GetCurrentPlaylistInfo: ",
             "[PlaylistController] Error : GetCurrentPlaylistInfo() could not get the right time ", e.what());
    }
    return text;
}

bool QuartonyxHardwareController::IsMemoryProtected() const
{
    const HardwarePresetIO* io = PresetIO();
    return io != nullptr && io->IsMemoryProtected();
}

void QuartonyxHardwareController::ShowMemoryProtectError() const
{
    SetLastError("The Quartonyx Memory Protect switch is On. Presets could not be written in memory.");
    if (OnMessageThread())
    {
        if (mHardwareList != nullptr)
            mHardwareList->ShowMemoryProtectError();
        return;
    }
    // A worker's refusal is told on the message thread, to the list shown then.
    PostWhileAlive([this] {
        if (mHardwareList != nullptr)
            mHardwareList->ShowMemoryProtectError();
    });
}

void QuartonyxHardwareController::PostWhileAlive(std::function<void()> task) const
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    juce::MessageManager::callAsync([alive, task = std::move(task)] {
        const auto flag = alive.lock();
        if (flag != nullptr && *flag)
            task();
    });
}

bool QuartonyxHardwareController::EraseProgram(int32_t page, int32_t program, const TransferStop* stop) const
{
    const int slot = SlotNumber(page, program);
    // The views hear of it on the message thread, from the list shown then.
    if (OnMessageThread())
    {
        if (mHardwareList != nullptr)
            mHardwareList->Emit("erase-preset-requested", slot);
    }
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        // The worker waits for it, so the views hear of the erases in order and before what
        // follows them (a stopped transfer stops waiting).
        auto done = std::make_shared<std::promise<void>>();
        auto emitted = done->get_future();
        std::weak_ptr<std::atomic<bool>> alive = mAlive;
        juce::MessageManager::callAsync([this, alive, slot, done] {
            const auto flag = alive.lock();
            if (flag != nullptr && *flag && mHardwareList != nullptr)
                mHardwareList->Emit("erase-preset-requested", slot);
            done->set_value();
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (emitted.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready && !IsStopped(stop))
            if (std::chrono::steady_clock::now() > end)
            {
                SetLastError("The erase request of slot " + std::to_string(slot) + " is late");
                break;
            }
    }
    // The synthesizer has no erase of its own: an empty program holds the Init preset. The write
    // is acknowledged frame by frame, so the program is empty once it returns.
    PresetData init;
    init.mId.mName = "Init";
    init.mId.mIsInitPreset = 1;
    return SendProgram(page, program, init, stop);
}

HardwarePresetIO* QuartonyxHardwareController::PresetIO() const
{
    return mPresetBrowserOwner != nullptr ? mPresetBrowserOwner->GetHardwarePresetIO() : nullptr;
}

bool QuartonyxHardwareController::GetTransfer(HardwarePresetIO*& io, PresetConverter*& converter) const
{
    io = PresetIO();
    converter = mPresetBrowserOwner != nullptr ? mPresetBrowserOwner->GetPresetConverter() : nullptr;
    if (io != nullptr && converter != nullptr)
        return true;
    SetLastError("No transfer to the synthesizer");
    return false;
}

bool QuartonyxHardwareController::ReceiveProgram(int32_t page, int32_t program, PresetData& out,
                                                 const TransferStop* stop) const
{
    HardwarePresetIO* io = nullptr;
    PresetConverter* converter = nullptr;
    if (!GetTransfer(io, converter))
        return false;
    std::vector<uint8_t> bytes;
    if (!io->ReceivePreset(page, program, out, *converter, bytes, false, stop))
    {
        SetLastError("Could not read program " + std::to_string(program + 1) + " of page " + std::to_string(page + 1) +
                     ": " + io->GetLastError());
        return false;
    }
    return true;
}

bool QuartonyxHardwareController::SendProgram(int32_t page, int32_t program, const PresetData& preset,
                                              const TransferStop* stop) const
{
    HardwarePresetIO* io = nullptr;
    PresetConverter* converter = nullptr;
    if (!GetTransfer(io, converter))
        return false;
    // From its first packet on, the program may change, whatever the synthesizer answers.
    mProgramSent = true;
    std::vector<uint8_t> bytes;
    if (!io->SendPreset(page, program, preset, *converter, bytes, "", stop))
    {
        SetLastError("Could not write program " + std::to_string(program + 1) + " of page " +
                     std::to_string(page + 1) + ": " + io->GetLastError());
        return false;
    }
    return true;
}

void QuartonyxHardwareController::HideProgress() const
{
    ++*mProgressGeneration;
    if (mProgressBar != nullptr && OnMessageThread())
        mProgressBar->SetProgress(false, "", 0.0f);
}

bool QuartonyxHardwareController::RefuseDuringTransfer() const
{
    if (!mTransferRunning)
        return false;
    SetLastError("Another transfer with the synthesizer is running");
    if (OnMessageThread() && mHardwareList != nullptr)
        mHardwareList->ShowTransferRunningError();
    else
        KLOG("Preset Transfer", kLogWarning, "A change of the memory was refused: a transfer is running");
    return true;
}

bool QuartonyxHardwareController::MayReloadItems()
{
    if (mTransferRunning)
    {
        KLOG("playlists", kLogInfo,
             "[QuartonyxHardwareController] The memory view is read again once the transfer ends");
        mReloadQueued = true;
        return false;
    }
    if (mPrepared.has_value() && mPrepared->name == mCurrentPlaylist)
        return true;
    // The view keeps what it shows until the worker's read comes back and is shown instead.
    StartRead(mCurrentPlaylist);
    return false;
}

bool QuartonyxHardwareController::IsSynthesizerReachable() const
{
    const HardwarePresetIO* io = PresetIO();
    return mInstanceState == Utils::InstanceState::ActiveConnected || (io != nullptr && io->IsSubscribed());
}

const char* QuartonyxHardwareController::UnreachableMessage() const
{
    // The browser follows every change of the instance's state; this controller's copy only while
    // its view is built, from the first change after that.
    const Utils::InstanceState state =
        mPresetBrowserOwner != nullptr ? mPresetBrowserOwner->GetInstanceState() : mInstanceState.load();
    return state == Utils::InstanceState::Inactive ? kInactiveMessage : kDisconnectedMessage;
}

std::string QuartonyxHardwareController::MemoryUnavailableText() const
{
    if (IsSynthesizerReachable() || UnreachableMessage() != kInactiveMessage)
        return {};
    return kInactiveMemoryText;
}

bool QuartonyxHardwareController::StartRead(
    const std::string& name, std::function<void(const std::vector<SSongInfo>&, bool)> then)
{
    // Read for the views in the window they lie in now (none while the editor is closed).
    if (OnMessageThread())
        mReadInWindow = WindowOfViews();
    if (!IsSynthesizerReachable())
    {
        // Only the instance that holds the connected synthesizer (its link subscribed) reaches
        // its memory: another one would only fail, and take that for a disconnection. The view
        // shows the memory unread and reads it once this instance holds the synthesizer.
        KLOG("playlists", kLogInfo,
             "[QuartonyxHardwareController] The memory is read once this instance holds the synthesizer");
        mReadOnConnect = true;
        return true;
    }
    auto read = std::make_shared<PreparedMemory>();
    read->name = name;
    return StartTransfer(
        "Reading presets from Quartonyx : ",
        [this, read](Progress& progress, const TransferStop& stop) {
            ReadMemory(read->name, read->songs, read->readFailed, progress, &stop);
            // A read the synthesizer's failures left unfinished has ended (its unread programs
            // shown as such); a stopped one has not.
            return !stop.IsRequested();
        },
        [this, read, then = std::move(then)](bool) {
            if (!read->name.empty() && read->name == mCurrentPlaylist)
            {
                // The read asked for is shown whatever happened meanwhile.
                mReloadQueued = false;
                mPrepared = *read;
                ReloadItems();
                mPrepared.reset();
            }
            if (then)
                then(read->songs, !read->readFailed);
        });
}

bool QuartonyxHardwareController::MayStartTransfer() const
{
    if (mStop.IsRequested())
    {
        SetLastError(kStoppedMessage);
        return false;
    }
    if (!IsSynthesizerReachable())
    {
        SetLastError(UnreachableMessage());
        return false;
    }
    if (mTransferRunning)
    {
        SetLastError("Another transfer with the synthesizer is running");
        return false;
    }
    return true;
}

bool QuartonyxHardwareController::ReadMemoryAgain(std::function<void(std::vector<SPlaylistItem>, bool)> done)
{
    if (!MayStartTransfer())
        return false;
    return StartRead(mCurrentPlaylist, [done = std::move(done)](const std::vector<SSongInfo>& songs, bool complete) {
        std::vector<SPlaylistItem> items;
        for (const SSongInfo& song : songs)
            JuceKorvaneLib::AppendPlaylistSongItems(song, items);
        if (done)
            done(std::move(items), complete);
    });
}

bool QuartonyxHardwareController::IsShown() const
{
    for (IView* view : mViews)
        if (const auto* component = dynamic_cast<const juce::Component*>(view); component != nullptr && component->isShowing())
            return true;
    return false;
}

namespace
{
/// The window the component lies in (each window the toolkit makes has its own number); 0 in none.
uint32_t WindowOf(const juce::Component& component)
{
    const juce::ComponentPeer* peer = component.getPeer();
    return peer != nullptr ? peer->getUniqueID() : 0;
}
} // namespace

uint32_t QuartonyxHardwareController::WindowOfViews() const
{
    for (IView* view : mViews)
        if (const auto* component = dynamic_cast<const juce::Component*>(view))
            if (const uint32_t window = WindowOf(*component); window != 0)
                return window;
    return 0;
}

void QuartonyxHardwareController::ViewShown(const juce::Component& view)
{
    if (!OnMessageThread() || mCurrentPlaylist.empty())
        return;
    const uint32_t window = WindowOf(view);
    if (window == 0 || window == mReadInWindow)
        return;
    // The editor was closed and opened again on the memory's page, which stayed open: the GUI
    // outlives the editor, so nothing else reads the memory, and the user may have stored programs
    // on the synthesizer meanwhile. The view shows the old read until the new one comes back (the
    // bar shows the read meanwhile).
    KLOG("playlists", kLogInfo,
         "[QuartonyxHardwareController] The memory shows in an editor window it was not read in: it is read again");
    mReadInWindow = window;
    ReadViewAgain();
}

void QuartonyxHardwareController::ReloadIfQueued()
{
    if (!std::exchange(mReloadQueued, false) || mTransferRunning)
        return;
    RecordPlaylistEdit(mCurrentPlaylist);
}

bool QuartonyxHardwareController::StartTransfer(const std::string& prefix,
                                                std::function<bool(Progress&, const TransferStop&)> steps,
                                                std::function<void(bool)> done)
{
    if (!KORVANE_ASSERT_THREAD(OnMessageThread(), "QuartonyxHardwareController::StartTransfer runs on the message thread"))
    {
        SetLastError("A transfer with the synthesizer is started off the message thread: nothing was started");
        return false;
    }
    if (RefuseDuringTransfer())
        return false;
    const int generation = mProgressGeneration->load();
    // The steps' failure ends the transfer as their false does.
    auto run = [this](Progress& progress, const TransferStop& stop,
                      const std::function<bool(Progress&, const TransferStop&)>& transfer) {
        try
        {
            return transfer(progress, stop);
        }
        catch (const std::exception& e)
        {
            SetLastError(std::string("The transfer stopped on an error: ") + e.what());
        }
        return false;
    };
    return StartOnSendWorker([this, prefix, generation, run, steps = std::move(steps),
                              done = std::move(done)](const TransferStop& stop) mutable {
        Progress progress {*this, prefix, generation};
        const bool result = run(progress, stop, steps);
        if (result)
            progress.Post(true, prefix + "100%", 1.0f);
        else if (stop.IsRequested())
            LogCutShort("the transfer \"" + prefix.substr(0, prefix.find(" :")) + "\"");
        PostTransferEnd(result, std::move(done));
    });
}

void QuartonyxHardwareController::PostTransferEnd(bool result, std::function<void(bool)> done)
{
    const bool unanswered = mStop.TakeUnanswered();
    const bool sent = mProgramSent.exchange(false);
    PostWhileAlive([this, result, unanswered, sent, done = std::move(done)] {
        HideProgress();
        mTransferRunning = false;
        mEndUnanswered = unanswered;
        mEndProgramSent = sent;
        if (done)
            done(result);
        mEndUnanswered = false;
        mEndProgramSent = false;
        // The header tells whether the synthesizer answers, as after the sound's exchanges.
        if (mAnswerListener && (unanswered || result))
            mAnswerListener(!unanswered);
        ReloadIfQueued();
    });
}

// ----- reading the memory -----

std::vector<SSongPresetInfo> QuartonyxHardwareController::GetPresetsInSong(const std::string&, int32_t page)
{
    return ReadPage(page, GetSong(page).name, nullptr);
}

namespace
{
/// The header of memory page `page`.
SSongInfo PageHeader(int32_t page)
{
    SSongInfo song;
    song.idx = page;
    song.keyId = page;
    song.name = "Page " + std::to_string(page + 1);
    return song;
}

/// Program `n` of page `page` as shown while it has not been read.
SSongPresetInfo UnreadRecord(int32_t page, int32_t n, const std::string& songName)
{
    SSongPresetInfo record;
    record.idx = n;
    record.songIdx = page;
    record.songName = songName;
    record.placeholder = true;
    return record;
}

/// The memory as shown while it has not been read: every program a record that was never read.
std::vector<SSongInfo> UnreadMemory()
{
    std::vector<SSongInfo> songs;
    for (int32_t page = 0; page < QuartonyxHardwareController::kPages; ++page)
    {
        SSongInfo song = PageHeader(page);
        for (int32_t n = 0; n < QuartonyxHardwareController::kProgramsPerPage; ++n)
            song.presets.push_back(UnreadRecord(page, n, song.name));
        songs.push_back(std::move(song));
    }
    return songs;
}
} // namespace

std::vector<SSongPresetInfo> QuartonyxHardwareController::ReadPage(int32_t page, const std::string& songName,
                                                                   const TransferStop* stop) const
{
    std::vector<SSongPresetInfo> records;
    HardwarePresetIO* io = PresetIO();
    bool failed = io == nullptr;
    for (int32_t n = 0; n < kProgramsPerPage; ++n)
    {
        SSongPresetInfo record = UnreadRecord(page, n, songName);
        HardwareMetadata metadata {};
        // A stopped read (the instance closes) reads nothing more.
        if (!failed && !IsStopped(stop) && io->ReceiveMetadata(page, n, metadata, stop))
        {
            PresetData preset;
            PresetConverter::ReadHardwareMetadata(metadata, preset, false);
            const auto& id = preset.mId;
            record.placeholder = id.mIsInitPreset != 0;
            record.name = record.placeholder ? "Init" : id.mName;
            record.type = id.mType;
            record.subtype = id.mSubtype;
            record.instrument = JuceKorvaneLib::GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), false);
            record.filePath = JuceKorvaneLib::GetPresetFolderPath(id);
            record.uuid = RandomHexFromPattern("%%%%-%%%%-%%%%-%%%%");
        }
        else if (!failed && !IsStopped(stop))
        {
            failed = true;
            SetLastError("Could not read the memory from program " + std::to_string(n + 1) + " of page " +
                         std::to_string(page + 1) + ": " + io->GetLastError());
        }
        records.push_back(std::move(record));
    }
    return records;
}

void QuartonyxHardwareController::ReadMemory(const std::string& name, std::vector<SSongInfo>& songs, bool& readFailed,
                                             Progress& progress, const TransferStop* stop)
{
    for (int32_t page = 0; page < kPages; ++page)
    {
        progress.Step(1.0f / kPages);
        const SSongInfo song = PageHeader(page);
        songs.push_back(song);
        if (readFailed || IsStopped(stop))
        {
            readFailed = true;
            for (int32_t n = 0; n < kProgramsPerPage; ++n)
                songs.back().presets.push_back(UnreadRecord(page, n, song.name));
            continue;
        }
        // The page's own name: the worker does not read the lists the message thread may change.
        for (SSongPresetInfo& record : ReadPage(page, song.name, stop))
        {
            readFailed = readFailed || IsNotRead(record);
            songs.back().presets.push_back(std::move(record));
        }
    }
}

bool QuartonyxHardwareController::GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs)
{
    if (mPrepared.has_value() && mPrepared->name == name)
    {
        // A worker has just read the memory: its read stands for this one.
        PreparedMemory prepared = std::move(*mPrepared);
        mPrepared.reset();
        songs.insert(songs.end(), prepared.songs.begin(), prepared.songs.end());
        mLastUpdateTime = prepared.readFailed ? 0 : Now();
        if (prepared.readFailed && mHardwareList != nullptr)
        {
            // "Retry" reads the memory again later, from the message loop, when it is still shown;
            // while a slot's load waits for its preset (which holds every read of the view back),
            // once that wait has ended.
            mHardwareList->ShowPresetLoadFailedPopup(true, mInstanceState, [this, name] {
                PostWhileAlive([this, name] {
                    if (GetCurrentPlaylistName() != name)
                        return;
                    if (mSelectionInProgress)
                        mReloadAfterSelection = true;
                    else
                        RecordPlaylistEdit(name);
                });
            });
        }
        return true;
    }
    // The memory is read on the transfer's worker; the view shows it unread until the read comes
    // back (a posted message), then reads it again from what the worker prepared.
    const std::vector<SSongInfo> unread = UnreadMemory();
    songs.insert(songs.end(), unread.begin(), unread.end());
    mLastUpdateTime = 0;
    if (mTransferRunning)
    {
        KLOG("playlists", kLogInfo, "[QuartonyxHardwareController] The memory view is read once the transfer ends");
        mReloadQueued = true;
        return true;
    }
    return StartRead(name);
}

bool QuartonyxHardwareController::ReadPresetsFromHardware(const std::set<int32_t>& items,
                                                          std::function<void(std::vector<PresetData>)> done)
{
    // What the worker reads is taken now: the bank and program of each item, as the view shows it.
    std::vector<std::pair<int32_t, int32_t>> programs;
    for (const int32_t item : items)
    {
        if (item < 0 || item >= static_cast<int32_t>(mItems.size()) || mItems[static_cast<size_t>(item)].isSong)
            continue;
        const SSongPresetInfo& preset = mItems[static_cast<size_t>(item)].preset;
        if (preset.songIdx >= 0 && preset.songIdx < kPages && preset.idx >= 0 && preset.idx < kProgramsPerPage)
            programs.emplace_back(preset.songIdx, preset.idx);
    }
    auto received = std::make_shared<std::vector<PresetData>>();
    return StartTransfer(
        "Receiving presets from Quartonyx : ",
        [this, programs, received](Progress& progress, const TransferStop& stop) {
            const float step = programs.empty() ? 1.0f : 1.0f / static_cast<float>(programs.size());
            for (const auto& [bank, program] : programs)
            {
                progress.Step(step);
                PresetData preset;
                if (!ReceiveProgram(bank, program, preset, &stop))
                    return false;
                received->push_back(std::move(preset));
            }
            return true;
        },
        [received, done = std::move(done)](bool) {
            if (done)
                done(std::move(*received));
        });
}

// ----- writing the memory -----

bool QuartonyxHardwareController::RenamePreset(const std::string&, const std::string& oldName,
                                               const std::string& uuid, const std::string& newName,
                                               std::string& error)
{
    if (oldName == newName)
        return true;
    if (IsMemoryProtected())
    {
        ShowMemoryProtectError();
        return false;
    }
    if (const int code = JuceKorvaneLib::CheckNameValidity(newName))
    {
        error = JuceKorvaneLib::GetNameValidityMessage("Preset", code);
        return false;
    }
    const auto found = std::find_if(mItems.begin(), mItems.end(), [&](const SPlaylistItem& item) {
        return !item.isSong && item.preset.uuid == uuid;
    });
    if (uuid.empty() || found == mItems.end())
    {
        error = "This preset does not exist.";
        return false;
    }
    const int32_t page = found->preset.songIdx;
    const int32_t program = found->preset.idx;
    // The rename runs on the transfer's worker; the memory view is read again once it ended
    // (showing the old name when it failed, the error logged).
    const bool started = StartTransfer(
        "Sending presets to Quartonyx : ",
        [this, page, program, newName](Progress& progress, const TransferStop& stop) {
            progress.Step(1.0f);
            PresetData preset;
            // A program that could not be read is not written back under the new name.
            if (!ReceiveProgram(page, program, preset, &stop))
                return false;
            preset.mId.mName = newName;
            return SendProgram(page, program, preset, &stop);
        },
        [this](bool renamed) { EndMemoryChange(renamed, "the rename of a program of the memory"); });
    if (!started)
        error = GetLastError();
    return started;
}

void QuartonyxHardwareController::DeleteItems(const std::set<int32_t>& items)
{
    if (IsMemoryProtected())
    {
        ShowMemoryProtectError();
        return;
    }
    // Refused before anything changes: the clipboard keeps what it holds.
    if (RefuseDuringTransfer())
        return;
    const std::vector<SSongPresetInfo> records = GetItemsAt(items);
    for (const SSongPresetInfo& record : records)
        if (record.idx >= 0)
            mClipboard.erase(std::remove_if(mClipboard.begin(), mClipboard.end(),
                                            [&](const SPlaylistItem& item) {
                                                return !item.isSong && !item.preset.placeholder &&
                                                       item.preset.uuid == record.uuid;
                                            }),
                             mClipboard.end());
    StartTransfer(
        "Sending presets to Quartonyx : ",
        [this, records](Progress& progress, const TransferStop& stop) {
            for (const SSongPresetInfo& record : records)
            {
                progress.Step(1.0f / static_cast<float>(records.size()));
                // Page headers carry no program.
                if (record.idx < 0 || record.idx >= kProgramsPerPage || record.songIdx < 0 ||
                    record.songIdx >= kPages)
                    continue;
                if (!EraseProgram(record.songIdx, record.idx, &stop))
                    return false;
            }
            return true;
        },
        [this](bool erased) { EndMemoryChange(erased, "the erase of programs of the memory"); });
}

void QuartonyxHardwareController::RemovePresets(const std::string&, const std::vector<SSongPresetInfo>& presets)
{
    for (const SSongPresetInfo& record : presets)
    {
        if (record.idx < 0 || record.idx >= kProgramsPerPage || record.songIdx < 0 || record.songIdx >= kPages)
            continue;
        if (!EraseProgram(record.songIdx, record.idx, nullptr))
            return;
    }
}

bool QuartonyxHardwareController::SetCurrentItem(int32_t index, bool withoutLoading)
{
    if (index < -1 || index >= static_cast<int32_t>(mItems.size()))
        return false;
    if (mSelectionInProgress)
    {
        // A load that never arrived (the synthesizer went away, the request was lost) must not
        // keep the memory view from selecting for good.
        if (mClock() - mSelectionStart < mSelectionTimeout)
            return false;
        EndSelectionUnmet(true, "the synthesizer did not answer in time");
    }
    if (index == -1)
    {
        mCurrentItem = -1;
        mCurrentUuid.clear();
    }
    else if (!mItems[static_cast<size_t>(index)].isSong)
    {
        const int32_t itemPage = PageOfItem(index);
        if (mHardwareList != nullptr && mHardwareList->GetShownPage() != itemPage)
        {
            mHardwareList->SetShownPage(itemPage);
            mHardwareList->Emit("SwitchPage", itemPage);
        }
        const std::string uuid = mItems[static_cast<size_t>(index)].preset.uuid;
        if (withoutLoading)
        {
            mCurrentItem = index;
            mCurrentUuid = uuid;
        }
        else
        {
            const int32_t page = GetSongIndexOfItem(index);
            const int32_t program = GetPresetOfItem(index).idx;
            // Shown again should the slot's preset never arrive (EndSelectionUnmet).
            mItemBeforeSelection = mCurrentItem;
            mUuidBeforeSelection = mCurrentUuid;
            mCurrentItem = index;
            mCurrentUuid = uuid;
            // Only a request that went out waits for its preset: one that no receiver hears
            // loads nothing, and its wait would hold back every read of the view meanwhile.
            if (mHardwareList != nullptr && page >= 0 && program >= 0)
            {
                const QuartonyxHardwareComponentList::IntSignal* request =
                    mHardwareList->GetSignal("load-preset-requested");
                mSelectionInProgress = request != nullptr && !request->empty();
                mSelectionStart = mClock();
                mSelectionSlot = SlotNumber(page, program);
                if (!mSelectionInProgress)
                    KLOG("playlists", kLogWarning, "[QuartonyxHardwareController] Nothing hears the load of slot ",
                         SlotNumber(page, program), ": the slot is selected, not loaded");
                else
                    WatchSelection(++mSelectionSerial);
                // A receiver that cannot ask the synthesizer ends the wait (LoadProgramOnHardware).
                mHardwareList->Emit("load-preset-requested", SlotNumber(page, program));
            }
        }
    }
    
    NotifyCurrentItem();
    return true;
}

bool QuartonyxHardwareController::LoadProgramOnHardware(int32_t slot)
{
    if (!KORVANE_ASSERT_THREAD(OnMessageThread(), "QuartonyxHardwareController::LoadProgramOnHardware runs on the "
                                                  "message thread"))
        return false;
    const int32_t page = slot / kProgramsPerPage;
    const int32_t program = slot % kProgramsPerPage;
    // The selection this request is for, if one waits for this slot: a refusal ends that wait.
    const uint64_t serial = mSelectionInProgress && mSelectionSlot == slot ? mSelectionSerial : 0;
    const auto refuse = [this, slot, serial](const std::string& why) {
        KLOG("playlists", kLogError, "[QuartonyxHardwareController] Slot ", slot, " was not loaded: ", why);
        if (serial != 0 && mSelectionInProgress && serial == mSelectionSerial)
            EndSelectionUnmet(false, why);
        return false;
    };
    if (slot < 0 || page >= kPages)
        return refuse("there is no such slot");
    // The memory's own gate: only the instance that holds the connected synthesizer asks it.
    if (!IsSynthesizerReachable() || mPresetBrowserOwner == nullptr)
        return refuse(UnreachableMessage());
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    const bool queued = mPresetBrowserOwner->QueueProgramLoad(page, program, [this, alive, refuse](bool sent) {
        const auto flag = alive.lock();
        if (!sent && flag != nullptr && *flag)
            refuse("the request could not go out");
    });
    if (!queued)
        return refuse("no transfer to the synthesizer");
    KLOG("playlists", kLogInfo, "[QuartonyxHardwareController] The synthesizer is asked to load program ",
         program + 1, " of page ", page + 1);
    return true;
}

void QuartonyxHardwareController::SetSelectionInProgress(bool inProgress)
{
    JuceKorvaneLib::PlaylistController::SetSelectionInProgress(inProgress);
    if (inProgress || !mReloadAfterSelection || !OnMessageThread())
        return;
    mReloadAfterSelection = false;
    if (!mCurrentPlaylist.empty())
        RecordPlaylistEdit(mCurrentPlaylist);
}

void QuartonyxHardwareController::WatchSelection(uint64_t serial)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mSelectionTimeout - (mClock() - mSelectionStart));
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    juce::Timer::callAfterDelay(static_cast<int>(std::max<int64_t>(left.count(), 1)), [this, alive, serial] {
        const auto flag = alive.lock();
        if (flag == nullptr || !*flag || !mSelectionInProgress || serial != mSelectionSerial)
            return;
        if (mClock() - mSelectionStart < mSelectionTimeout)
            WatchSelection(serial);
        else
            EndSelectionUnmet(true, "the synthesizer did not answer in time");
    });
}

void QuartonyxHardwareController::EndSelectionUnmet(bool sent, const std::string& why)
{
    KLOG("playlists", kLogWarning, "[QuartonyxHardwareController] The selected preset never arrived (slot ",
         mSelectionSlot, "): ", why);
    ++mSelectionSerial;
    SetSelectionInProgress(false);
    // Nothing arrived: the view shows as current what it showed before the click, not the slot
    // whose preset the panel does not have. Should the preset still come, its load selects it.
    const int32_t awaited = ItemOfProgram(mSelectionSlot / kProgramsPerPage, mSelectionSlot % kProgramsPerPage);
    if (mSelectionSlot >= 0 && mCurrentItem == awaited)
    {
        const bool known = mItemBeforeSelection >= 0 && mItemBeforeSelection < static_cast<int32_t>(mItems.size());
        mCurrentItem = known ? mItemBeforeSelection : -1;
        mCurrentUuid = known ? mUuidBeforeSelection : std::string();
        NotifyCurrentItem();
    }
    if (mHardwareList != nullptr)
        mHardwareList->ShowUnansweredLoadError(sent);
}

bool QuartonyxHardwareController::IsQX12WarningDue(const std::vector<PresetData>& presets) const
{
    return !mIsTwelveVoiceDevice && mInstanceState == Utils::InstanceState::ActiveConnected &&
           std::any_of(presets.begin(), presets.end(), [](const PresetData& p) { return p.mId.mHardwareVersion == 1; });
}

void QuartonyxHardwareController::InsertPresets(std::vector<PresetData> presets, const std::string& playlist,
                                                    int32_t target)
{
    if (!KORVANE_ASSERT_THREAD(OnMessageThread(), "QuartonyxHardwareController::InsertPresets runs on the message thread"))
    {
        SetLastError("Presets dropped off the message thread: nothing was written");
        return;
    }
    if (IsQX12WarningDue(presets))
    {
        if (mHardwareList != nullptr)
        {
            // The write runs with the presets and the target of the drop, once "Ok" is clicked.
            auto shared = std::make_shared<std::vector<PresetData>>(std::move(presets));
            std::weak_ptr<std::atomic<bool>> alive = mAlive;
            mHardwareList->ShowQX12Warning(true, [this, alive, shared, target](bool goOn) {
                const auto flag = alive.lock();
                if (goOn && flag != nullptr && *flag)
                    WritePresets(std::move(*shared), target);
            });
            return;
        }
    }
    WritePresets(std::move(presets), target);
}

void QuartonyxHardwareController::PostInsertPresets(std::vector<PresetData> presets, const std::string& playlist,
                                                    int32_t target)
{
    auto shared = std::make_shared<std::vector<PresetData>>(std::move(presets));
    PostWhileAlive([this, shared, playlist, target] { InsertPresets(std::move(*shared), playlist, target); });
}

bool QuartonyxHardwareController::WritePresets(std::vector<PresetData> presets, int32_t target,
                                               std::function<void(bool)> done)
{
    if (target == -1)
        return false;
    if (IsMemoryProtected())
    {
        ShowMemoryProtectError();
        return false;
    }
    const int32_t page = std::max(GetSongOfItem(target).idx, 0);
    int32_t start = 0;
    if (target >= 1 && target < static_cast<int32_t>(mItems.size()))
        start = std::max(GetPresetOfItem(target).idx, 0);
    if (start + static_cast<int32_t>(presets.size()) > kProgramsPerPage)
    {
        SetLastError("The presets do not fit in the page: nothing was written");
        return false;
    }
    SetLastError("");
    auto shared = std::make_shared<std::vector<PresetData>>(std::move(presets));
    return StartTransfer(
        "Sending presets to Quartonyx : ",
        [this, shared, page, start](Progress& progress, const TransferStop& stop) {
            const std::vector<PresetData>& sent = *shared;
            for (size_t k = 0; k < sent.size(); ++k)
            {
                progress.Step(1.0f / static_cast<float>(sent.size()));
                const int32_t program = start + static_cast<int32_t>(k);
                if (sent[k].mId.mIsInitPreset == 1 ? !EraseProgram(page, program, &stop)
                                                    : !SendProgram(page, program, sent[k], &stop))
                    return false;
            }
            return true;
        },
        [this, page, start, done = std::move(done)](bool sent) {
            // Whoever dropped the presets.
            EndMemoryChange(sent, "the presets sent to page " + std::to_string(page + 1) + " from program " +
                                      std::to_string(start + 1));
            if (done)
                done(sent);
        });
}

void QuartonyxHardwareController::EndMemoryChange(bool changed, const std::string& what)
{
    if (!changed && mEndUnanswered)
    {
        // Once a program was sent, whether the slots took the change is not known; before, the
        // memory is as it was (the change reads what it needs first). A read of the slots now
        // would go unanswered too: the view keeps what it showed until the memory is read again.
        KLOG("Preset Transfer", kLogError, "[QuartonyxHardwareController] The synthesizer left ", what, " unanswered ",
             mEndProgramSent ? "once programs were sent: whether its slots changed is not known"
                             : "before any program was sent: the memory is unchanged");
        if (mHardwareList != nullptr)
            mHardwareList->ShowUnansweredWriteError(mEndProgramSent);
        return;
    }
    // The view shows what the synthesizer holds now: read again once the change has ended (also
    // one that stopped part way).
    ReadViewAgain();
}

void QuartonyxHardwareController::ReadViewAgain()
{
    // Once the selection's wait has ended when one runs (a read started meanwhile would be left
    // out).
    if (mSelectionInProgress)
        mReloadAfterSelection = true;
    else if (!mCurrentPlaylist.empty())
        RecordPlaylistEdit(mCurrentPlaylist);
}

bool QuartonyxHardwareController::PasteCopiedElements(int32_t target, const std::string& playlist)
{
    if (mClipboard.empty())
        return false;
    if (IsMemoryProtected())
    {
        ShowMemoryProtectError();
        return false;
    }
    if (playlist.empty() && mCurrentPlaylist.empty())
        return false;
    const std::vector<SPlaylistItem> clipboard = mClipboard;
    const int32_t page = GetSongOfItem(target).idx;
    // The memory's layout is fixed: the first program of the paste follows from the target item
    // alone (a page header stands for the page's first program), nothing is read for it.
    const int32_t at = std::max(target, page * kItemsPerPage + 1);
    const int32_t start = page >= 0 && PageOfItem(at) == page && at % kItemsPerPage != 0 ? (at - 1) % kItemsPerPage : -1;
    if (page < 0 || page >= kPages || start < 0 || start + static_cast<int32_t>(clipboard.size()) > kProgramsPerPage)
    {
        SetLastError("The copied presets do not fit in the page: nothing was written");
        return false;
    }
    SetLastError("");
    return StartTransfer(
        "Sending presets to Quartonyx : ",
        [this, clipboard, page, start](Progress& progress, const TransferStop& stop) {
            const float amount = 0.5f / static_cast<float>(clipboard.size());
            // Every source is read before anything is written: a source inside the target range
            // is pasted as it was, and a program that could not be read writes nothing.
            std::vector<PresetData> sources(clipboard.size());
            for (size_t k = 0; k < clipboard.size(); ++k)
            {
                progress.Step(amount);
                if (!ReceiveProgram(clipboard[k].preset.songIdx, clipboard[k].preset.idx, sources[k], &stop))
                    return false;
            }
            for (size_t k = 0; k < clipboard.size(); ++k)
            {
                progress.Step(amount);
                if (!SendProgram(page, start + static_cast<int32_t>(k), sources[k], &stop))
                    return false;
            }
            return true;
        },
        [this](bool pasted) { EndMemoryChange(pasted, "the paste into the memory"); });
}

bool QuartonyxHardwareController::TransferAllPresetsFromPlaylists(const JuceKorvaneLib::PlaylistController* source,
                                                                  std::function<void(bool)> finished)
{
    if (source == nullptr || mPresetBrowserOwner == nullptr || source->GetCurrentPlaylistName().empty())
        return false;
    // Without the synthesizer nothing can be written: no slot is tried.
    if (!IsSynthesizerReachable())
    {
        SetLastError(UnreachableMessage());
        return false;
    }
    if (IsMemoryProtected())
    {
        ShowMemoryProtectError();
        return false;
    }
    // The worker takes the transfer's flag when it starts (StartOnSendWorker).
    if (RefuseDuringTransfer())
    {
        SetLastError("Another transfer with the synthesizer is running");
        return false;
    }
    SetLastError("");
    // The worker works on copies: the project's list and the memory view may change meanwhile.
    std::vector<SPlaylistItem> items = source->GetItems();
    const std::string memory = mCurrentPlaylist;
    const int generation = mProgressGeneration->load();
    return StartOnSendWorker([this, items = std::move(items), memory, generation,
                              finished = std::move(finished)](const TransferStop& stop) mutable {
        const std::string prefix = "Sending Project to Quartonyx : ";
        Progress progress {*this, prefix, generation};
        const float amount = 1.0f / static_cast<float>(kPages * kProgramsPerPage);
        bool sent = true;
        for (int32_t p = 0; p < kPages && sent; ++p)
            for (int32_t n = 0; n < kProgramsPerPage && sent; ++n)
            {
                if (stop.IsRequested())
                {
                    sent = false;
                    break;
                }
                const auto at = static_cast<size_t>(ItemOfProgram(p, n));
                const SSongPresetInfo record = at < items.size() ? items[at].preset : SSongPresetInfo {};
                if (record.placeholder)
                {
                    // A program the synthesizer holds empty already (its metadata says so) needs
                    // no erase: only its 64-byte metadata block is read.
                    progress.Step(amount);
                    HardwareMetadata metadata {};
                    HardwarePresetIO* io = PresetIO();
                    if (io != nullptr && io->ReceiveMetadata(p, n, metadata, &stop))
                    {
                        PresetData flags;
                        PresetConverter::ReadHardwareMetadata(metadata, flags, true);
                        if (flags.mId.mIsInitPreset == 1)
                            continue;
                    }
                    sent = EraseProgram(p, n, &stop);
                    continue;
                }
                progress.Step(amount);
                PresetData preset;
                try
                {
                    std::ifstream file(record.filePath, std::ios::binary);
                    if (!file)
                        throw std::runtime_error("cannot open");
                    JuceKorvaneLib::ReadPresetDataFromStream(preset, file);
                }
                catch (const std::exception&)
                {
                    KLOG("preset", kLogError, "Cannot read preset from file ", record.filePath);
                    SetLastError("A preset file of the project could not be read: " + record.filePath);
                    sent = false;
                    break;
                }
                sent = SendProgram(p, n, preset, &stop);
            }
        if (sent)
            progress.Post(true, prefix + "100%", 1.0f);
        else if (stop.IsRequested())
            LogCutShort("the send of the project");
        // Each program was acknowledged once the synthesizer had stored it: the read-back below
        // finds them all.
        std::vector<SSongInfo> songs;
        bool readFailed = false;
        if (!memory.empty() && !stop.IsRequested())
        {
            Progress reading {*this, "Reading presets from Quartonyx : ", generation};
            ReadMemory(memory, songs, readFailed, reading, &stop);
        }
        PostWhileAlive([this, sent, memory, readFailed, songs = std::move(songs), finished = std::move(finished)]() mutable {
            HideProgress();
            mTransferRunning = false;
            if (!memory.empty() && memory == mCurrentPlaylist)
            {
                mReloadQueued = false;
                mPrepared = PreparedMemory {memory, std::move(songs), readFailed};
                RecordPlaylistEdit(mCurrentPlaylist);
                mPrepared.reset();
            }
            ReloadIfQueued();
            if (finished)
                finished(sent);
        });
    });
}

bool QuartonyxHardwareController::TransferAllPresetsToPlaylists(std::string& project,
                                                                std::function<void(bool)> finished)
{
    QuartonyxProjectController* projects =
        mPresetBrowserOwner != nullptr ? mPresetBrowserOwner->GetProjectController() : nullptr;
    if (projects == nullptr)
        return false;
    // No project is made of a memory that cannot be read, nor while another transfer holds the
    // synthesizer.
    if (!MayStartTransfer())
        return false;
    std::string error;
    // Nothing is read from the synthesizer for a project that could not be created.
    if (!projects->SavePlaylist(project, error, true, {}))
    {
        KLOG("playlists", kLogError, "[QuartonyxHardwareController] The project \"", project,
             "\" could not be created: ", error);
        SetLastError(error);
        return false;
    }
    const std::string previous = projects->GetCurrentPlaylistName();
    projects->SetPlaylist(project);
    SetLastError("");
    mCopyReport.clear();
    const std::string name = project;
    const int generation = mProgressGeneration->load();
    return StartOnSendWorker([this, projects, name, previous, generation,
                              finished = std::move(finished)](const TransferStop& stop) mutable {
        const std::string prefix = "Saving Project from Quartonyx : ";
        Progress progress {*this, prefix, generation};
        const float amount = 1.0f / static_cast<float>(kPages * kProgramsPerPage);
        // Consecutive programs go into the project together, so that the project file is not
        // rewritten for every program; an empty program ends a run and keeps the project's
        // "Init" slot. The project and its views change on the message thread, in the order
        // the runs were read.
        std::vector<PresetData> run;
        int32_t runPage = 0;
        int32_t runStart = 0;
        const auto store = [&] {
            if (run.empty())
                return;
            auto presets = std::make_shared<std::vector<PresetData>>(std::move(run));
            run.clear();
            {
                std::lock_guard<std::mutex> lock(mStoresLock);
                mPendingStores.push_back([projects, presets, name, target = ItemOfProgram(runPage, runStart)] {
                    projects->InsertPresets(std::move(*presets), name, target);
                });
            }
            PostWhileAlive([this] { StorePendingPrograms(); });
        };
        bool saved = true;
        int32_t read = 0;
        for (int32_t p = 0; p < kPages && saved; ++p)
        {
            for (int32_t n = 0; n < kProgramsPerPage; ++n)
            {
                progress.Step(amount);
                PresetData preset;
                // A program whose read was stopped is not stored: only whole programs enter the
                // project, those read before it as a failed copy keeps them.
                if (stop.IsRequested() || !ReceiveProgram(p, n, preset, &stop))
                {
                    saved = false;
                    break;
                }
                ++read;
                if (preset.mId.mIsInitPreset == 1)
                {
                    store();
                    continue;
                }
                if (run.empty())
                {
                    runPage = p;
                    runStart = n;
                }
                run.push_back(std::move(preset));
            }
            store();
        }
        if (saved)
            progress.Post(true, prefix + "100%", 1.0f);
        else
        {
            if (stop.IsRequested())
                LogCutShort("the copy into the project \"" + name + "\"");
            const std::string reason = stop.IsRequested() ? std::string(kStoppedMessage) : GetLastError();
            // After the stores queued before it, in the same queue: also run by the close.
            {
                std::lock_guard<std::mutex> lock(mStoresLock);
                mPendingStores.push_back([this, projects, name, previous, read, reason] {
                    EndStoppedCopy(*projects, name, previous, read, reason);
                });
            }
            PostWhileAlive([this] { StorePendingPrograms(); });
        }
        PostTransferEnd(saved, std::move(finished));
    });
}

void QuartonyxHardwareController::EndStoppedCopy(QuartonyxProjectController& projects, const std::string& name,
                                                 const std::string& previous, int32_t read, const std::string& reason)
{
    const auto holdsAPreset = [&] {
        std::vector<SSongInfo> songs;
        projects.GetSongsInPlaylist(name, songs);
        for (const SSongInfo& song : songs)
            for (const SSongPresetInfo& preset : song.presets)
                if (!preset.placeholder)
                    return true;
        return false;
    };
    // Nothing read: the empty project the copy made goes again, unless something was put in
    // it meanwhile (the old projects' folder, used until the library is ready, deletes none).
    if (read == 0 && projects.UsesLibrary() && projects.PlaylistExists(name) && !holdsAPreset() &&
        projects.DeletePlaylist(name))
    {
        if (projects.GetCurrentPlaylistName() == name || projects.GetCurrentPlaylistName().empty())
            projects.SetPlaylist(!previous.empty() && projects.PlaylistExists(previous) ? previous : std::string());
        mCopyReport = "No project was made: the copy from the synthesizer stopped before its first program (" +
                      reason + ")";
    }
    else
        mCopyReport = "The project \"" + name + "\" is incomplete: the copy from the synthesizer stopped after " +
                      std::to_string(read) + " of " + std::to_string(kPages * kProgramsPerPage) + " programs (" +
                      reason + ")";
    SetLastError(mCopyReport);
}

bool QuartonyxHardwareController::StartOnSendWorker(std::function<void(const TransferStop&)> work)
{
    if (mTransferRunning.exchange(true))
    {
        SetLastError("Another transfer with the synthesizer is running");
        return false;
    }
    if (mStop.IsRequested())
    {
        mTransferRunning = false;
        SetLastError(kStoppedMessage);
        return false;
    }
    if (mSendWorker.joinable())
        mSendWorker.join();
    // What an earlier transfer's exchanges noted is not this one's.
    mStop.TakeUnanswered();
    mProgramSent = false;
    mSendWorker = std::thread([this, work = std::move(work)] { work(mStop); });
    return true;
}

void QuartonyxHardwareController::MoveDroppedPresets(const std::vector<SSongPresetInfo>& presets,
                                                     const std::string&, int32_t target)
{
    if (IsMemoryProtected())
    {
        ShowMemoryProtectError();
        return;
    }
    const int32_t page = GetSongOfItem(target).idx;
    int32_t header = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].isSong && mItems[i].song.idx == page)
        {
            header = static_cast<int32_t>(i);
            break;
        }
    const int32_t start = GetPresetOfItem(std::max(target, header + 1)).idx;
    if (page < 0 || page >= kPages || start < 0 || start + static_cast<int32_t>(presets.size()) > kProgramsPerPage)
    {
        SetLastError("The moved presets do not fit in the page: nothing was written");
        return;
    }
    if (std::any_of(presets.begin(), presets.end(), IsNotRead))
    {
        SetLastError("Programs that were never read cannot be moved: nothing was written");
        return;
    }
    SetLastError("");
    StartTransfer(
        "Sending presets to Quartonyx : ",
        [this, presets, page, start](Progress& progress, const TransferStop& stop) {
            const float amount = presets.empty() ? 0.0f : 1.0f / (2.0f * static_cast<float>(presets.size()));
            auto same = [&](size_t k) {
                return presets[k].songIdx == page && presets[k].idx == start + static_cast<int32_t>(k);
            };
            // Read every source first, so that overlapping ranges lose nothing and a program that
            // could not be read stops the move before anything is written or erased.
            std::vector<PresetData> sources(presets.size());
            for (size_t k = 0; k < presets.size(); ++k)
            {
                progress.Step(amount);
                if (same(k) || presets[k].placeholder)
                    continue;
                if (!ReceiveProgram(presets[k].songIdx, presets[k].idx, sources[k], &stop))
                    return false;
            }
            std::set<int32_t> written;
            for (size_t k = 0; k < presets.size(); ++k)
            {
                progress.Step(amount);
                const int32_t program = start + static_cast<int32_t>(k);
                written.insert(SlotNumber(page, program));
                if (same(k))
                    continue;
                if (presets[k].placeholder ? !EraseProgram(page, program, &stop) : !SendProgram(page, program, sources[k], &stop))
                    return false;
            }
            // Sources that did not receive a moved program are left empty.
            for (const SSongPresetInfo& record : presets)
            {
                if (record.placeholder || written.count(SlotNumber(record.songIdx, record.idx)) != 0)
                    continue;
                if (!EraseProgram(record.songIdx, record.idx, &stop))
                    return false;
            }
            return true;
        },
        [this](bool moved) { EndMemoryChange(moved, "the move inside the memory"); });
}

void QuartonyxHardwareController::InstanceStateChanged(Utils::InstanceState state)
{
    mInstanceState = state;
    if (state == Utils::InstanceState::ActiveConnected && mReadOnConnect.exchange(false))
        PostWhileAlive([this] {
            if (!mCurrentPlaylist.empty())
                RecordPlaylistEdit(mCurrentPlaylist);
        });
    if (mHardwareList != nullptr)
    {
        if (state == Utils::InstanceState::ActiveConnected)
        {
            mHardwareList->Emit("send-to-right-panel", 0);
            mHardwareList->Emit("send-to-right-panel", 1);
        }
        else
            mHardwareList->Emit("send-to-right-panel", 0);
    }
    if (mPresetBrowserOwner != nullptr)
        mPresetBrowserOwner->SetInstanceState(state);
    // The views show the memory, or why it is not shown, as the new state has it.
    PostWhileAlive([this] {
        for (IView* view : mViews)
            if (auto* component = dynamic_cast<juce::Component*>(view))
                component->repaint();
    });
}
} // namespace Korvane::QuartonyxEditor
