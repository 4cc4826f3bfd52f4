#include "hardware/QuartonyxPresetBrowserController.h"

#include "hardware/QuartonyxHardwareComponentList.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <sysex/HWHandler.h>

#include <juce_events/juce_events.h>

#include <algorithm>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::DatabaseCaller;
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::RunGuardingDatabase;

namespace
{
constexpr const char* kShowLegacyFactoryBanks = "ShowLegacyFactoryBanks";
constexpr const char* kShowOtherSynthBanksQX12 = "ShowOtherSynthBanksQX12";
constexpr const char* kShowOtherSynthBanksQX6 = "ShowOtherSynthBanksQX6";
constexpr const char* kPresetRevision = "Quartonyx_Preset_Revision";
} // namespace

/// The message thread's timer behind StartTimer(kSyncTimerId, ...): fires once.
struct QuartonyxPresetBrowserController::SyncTimer : juce::Timer
{
    explicit SyncTimer(QuartonyxPresetBrowserController& owner) : mOwner(owner) {}
    void timerCallback() override
    {
        stopTimer();
        mOwner.timerCallback(kSyncTimerId);
    }
    QuartonyxPresetBrowserController& mOwner;
};

QuartonyxPresetBrowserController::QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                                                   const std::string& projectsFolder)
    : QuartonyxPresetBrowserController(presetManager, std::string(), std::vector<std::string>(), projectsFolder)
{
}

QuartonyxPresetBrowserController::QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                                                   std::string databasePath,
                                                                   std::vector<std::string> instrumentNames,
                                                                   const std::string& projectsFolder)
    : PresetBrowserController(std::move(databasePath), std::move(instrumentNames)), mPresetManager(presetManager),
      mPopupMenuHelper(presetManager)
{
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
    mHardwareController = std::make_unique<QuartonyxHardwareController>(presetManager, this, true);
    mProjectController = std::make_unique<QuartonyxProjectController>(presetManager, this, true, projectsFolder);
    mSecondProjectController = std::make_unique<QuartonyxProjectController>(presetManager, this, true, projectsFolder);
    mProjectController->SetOtherProjectController(mSecondProjectController.get());
    mSecondProjectController->SetOtherProjectController(mProjectController.get());
    // The writes' answers run on the message thread, and not once this controller is gone.
    mEditBufferWriter = std::make_unique<EditBufferWriter>([alive = mAlive](std::function<void()> task) {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;
        juce::MessageManager::callAsync([alive, task = std::move(task)] {
            if (alive->load())
                task();
        });
    });
}

void QuartonyxPresetBrowserController::CompleteInitialization()
{
    PresetBrowserController::CompleteInitialization();
    AdoptProjects();
}

void QuartonyxPresetBrowserController::OnPresetsScanned()
{
    PresetBrowserController::OnPresetsScanned();
    // A scan writes the presets it finds as shown: the factory packs' visibility again.
    UpdateFactoryBanksVisibility();
    AdoptProjects();
}

void QuartonyxPresetBrowserController::AdoptProjects()
{
    if (!HasDatabase() || mProjectController->UsesLibrary())
        return;
    if (const int32_t converted = mProjectController->AdoptLibrary(true); converted > 0)
        KLOG("playlists", kLogInfo, converted, " projects of the old layout were converted");
    mSecondProjectController->AdoptLibrary(false);
    mSecondProjectController->RefreshPlaylists();
}

std::string QuartonyxPresetBrowserController::DefaultProjectsFolder()
{
    return GetUserDataHome() + "/Quartonyx Connect/Projects/";
}

QuartonyxPresetBrowserController::~QuartonyxPresetBrowserController()
{
    // A project import's worker uses this browser's database and the project controllers'
    // overrides: it ends before any of them goes.
    for (QuartonyxProjectController* projects : {mProjectController.get(), mSecondProjectController.get()})
        if (projects != nullptr)
            projects->StopImport();
    // The edit buffer's writer sends through the preset I/O and the converter: it ends first,
    // with the memory's transfer asked to stop before (the writer may wait for its lock).
    if (mHardwareController != nullptr)
        mHardwareController->RequestTransferStop();
    StopEditBufferWrites();
    // The library's population pass calls this browser's virtual functions: it ends while they
    // are still this class's and its members are all there.
    StopBackgroundWork();
    // The hardware controller's transfer worker reads through the preset I/O and the converter,
    // members that go before the hardware controller itself: it ends first.
    if (mHardwareController != nullptr)
        mHardwareController->StopTransfers();
    mSyncTimer.reset();
    mAlive->store(false);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

JuceKorvaneLib::IPlaylistController* QuartonyxPresetBrowserController::GetPlaylistController() const
{
    return mProjectController.get();
}

void QuartonyxPresetBrowserController::ImportPlaylist(const std::string& path, std::function<void(bool imported)> done)
{
    // The second project view lists the new playlist too.
    PresetBrowserController::ImportPlaylist(path, [this, alive = mAlive, done = std::move(done)](bool imported) {
        if (imported && alive->load())
            mSecondProjectController->RefreshPlaylists();
        done(imported);
    });
}

void QuartonyxPresetBrowserController::SetCurrentHwType(Utils::HardwareType type)
{
    mHardwareType = type;
    mHardwareController->SetTwelveVoiceDevice(type == Utils::HardwareType::TwelveVoice);
    UpdateFactoryBanksVisibility();
    PostFilterViewsRefresh();
}

void QuartonyxPresetBrowserController::SetPresetsToShow(PresetsToShow presets)
{
    mPresetsToShow = presets;
    UpdateFactoryBanksVisibility();
    PostSettingWrite(mHardwareType != Utils::HardwareType::SixVoice ? kShowOtherSynthBanksQX12 : kShowOtherSynthBanksQX6,
                     presets == PresetsToShow::CurrentModelOnly ? 0.0f : 1.0f);
}

void QuartonyxPresetBrowserController::SetLegacyBanksShown(bool shown)
{
    mLegacyBanksShown = shown;
    UpdateFactoryBanksVisibility();
    PostSettingWrite(kShowLegacyFactoryBanks, shown ? 1.0f : 0.0f);
}

void QuartonyxPresetBrowserController::LoadBrowserSettings()
{
    const auto read = [this](const char* name) {
        float value = 0.0f;
        return mPresetManager != nullptr && mPresetManager->GetSlotStateValue(name, value, 0) ? value : 0.0f;
    };
    mLegacyBanksShown = read(kShowLegacyFactoryBanks) != 0.0f;
    const char* otherModel =
        mHardwareType != Utils::HardwareType::SixVoice ? kShowOtherSynthBanksQX12 : kShowOtherSynthBanksQX6;
    mPresetsToShow = read(otherModel) == 0.0f ? PresetsToShow::CurrentModelOnly : PresetsToShow::IncludeOtherModel;
    // What was just read is not written back: read before the instance's stored values are in,
    // it would replace them with the defaults.
    UpdateFactoryBanksVisibility();
    PostFilterViewsRefresh();
}

void QuartonyxPresetBrowserController::PostSettingWrite(std::string name, float value)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync([this, alive = mAlive, name = std::move(name), value] {
        if (!alive->load())
            return;
        RunGuardingDatabase("QuartonyxPresetBrowserController::PostSettingWrite", DatabaseCaller::kUser, [&] {
            if (mPresetManager != nullptr)
                mPresetManager->SetSlotStateValue(name, value, 0);
            RefreshFilterViews();
        });
    });
}

void QuartonyxPresetBrowserController::RefreshFilterViews()
{
    if (mRefreshFilterViews)
        mRefreshFilterViews();
    else
        UpdateSmartFilledControllers(true);
}

void QuartonyxPresetBrowserController::UpdateFactoryBanksVisibility()
{
    SetFactoryPacksShown(mLegacyBanksShown, {std::begin(kLegacyFactoryPacks), std::end(kLegacyFactoryPacks)});
    std::vector<std::string> show;
    std::vector<std::string> hide;
    const Utils::HardwareType type = mHardwareType;
    if (mPresetsToShow == PresetsToShow::IncludeOtherModel)
        show = {kTwelveVoiceFactoryPack, kSixVoiceFactoryPack};
    else if (type == Utils::HardwareType::TwelveVoice)
    {
        show = {kTwelveVoiceFactoryPack};
        hide = {kSixVoiceFactoryPack};
    }
    else if (type == Utils::HardwareType::SixVoice)
    {
        show = {kSixVoiceFactoryPack};
        hide = {kTwelveVoiceFactoryPack};
    }
    for (const std::string& pack : show)
        SetFactoryPacksShown(true, {pack});
    for (const std::string& pack : hide)
        SetFactoryPacksShown(false, {pack});
}

bool QuartonyxPresetBrowserController::IsFactoryPackShown(const std::string& pack) const
{
    const auto found = mFactoryPacksShown.find(pack);
    return found == mFactoryPacksShown.end() || found->second;
}

std::string QuartonyxPresetBrowserController::FactoryPacksStatement(bool shown, const std::string& condition)
{
    return std::string("UPDATE Preset_Id") + " SET hide_in_browser = " + (shown ? "0" : "1") +
           " WHERE pack IN (SELECT key_id FROM Packs WHERE " + condition + " AND Packs.factory = 1)" +
           " AND instrument_key = " + std::to_string(kInstrumentKey) + ";";
}

void QuartonyxPresetBrowserController::SetFactoryPacksShown(bool shown, const std::vector<std::string>& packs)
{
    if (packs.empty())
        return;
    std::string condition;
    for (const std::string& pack : packs)
    {
        mFactoryPacksShown[pack] = shown;
        std::string quoted;
        for (const char c : pack)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        condition += (condition.empty() ? "" : " OR ") + std::string("Packs.name = '") + quoted + "'";
    }
    if (packs.size() > 1)
        condition = "(" + condition + ")";
    if (!RunStatement(FactoryPacksStatement(shown, condition)))
        KLOG("preset", kLogError, "The visibility of the factory packs could not be changed (", condition, ")");
}

bool QuartonyxPresetBrowserController::RunStatement(const std::string& statement)
{
    if (mRunStatement)
        return mRunStatement(statement);
    // The plug-in's own preset database; before it is ready the pack filter alone keeps the
    // decisions, and the scan that makes it ready applies them (OnPresetsScanned).
    if (!HasDatabase())
        return true;
    try
    {
        // Each instance shows the factory banks of its own synthesizer itself: the others need
        // not reload for it.
        const JuceKorvaneLib::PresetDatabase::QuietWrite quiet(GetDatabase());
        GetDatabase().execute(statement);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "[QuartonyxPresetBrowserController] ", e.what());
        return false;
    }
}

void QuartonyxPresetBrowserController::PostFilterViewsRefresh()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync([this, alive = mAlive] {
        if (alive->load())
            RunGuardingDatabase("QuartonyxPresetBrowserController::PostFilterViewsRefresh", DatabaseCaller::kUser,
                                [this] { RefreshFilterViews(); });
    });
}

bool QuartonyxPresetBrowserController::SelectPresetLoadedByHardware(int bank, int program,
                                                                   std::function<void(bool loaded)> done)
{
    if (mPresetManager == nullptr)
        return false;
    return ReadEditBuffer([this, bank, program, done = std::move(done)](bool received, PresetData preset) {
        bool loaded = false;
        if (mReportReadAnswered)
            mReportReadAnswered(bank, program, received);
        if (!received)
            KLOG("Preset Transfer", kLogError, "Problem getting current hardware preset: ",
                 mHardwarePresetIO->GetLastError());
        else
            RunGuardingDatabase("QuartonyxPresetBrowserController::SelectPresetLoadedByHardware", DatabaseCaller::kUser,
                                [&] { loaded = ApplyPresetLoadedByHardware(bank, program, std::move(preset)); });
        if (done)
            done(loaded);
    }, false, true);
}

bool QuartonyxPresetBrowserController::ReadEditBuffer(ReadDone done, bool flagsOnly, bool forReport)
{
    if (!mHardwarePresetIO || !mPresetConverter)
        return false;
    HardwarePresetIO* io = mHardwarePresetIO.get();
    PresetConverter* converter = mPresetConverter.get();
    // Counted from here until its answer has run or was dropped with the writer's queue.
    struct Waiting
    {
        std::shared_ptr<std::atomic<int>> count;
        explicit Waiting(std::shared_ptr<std::atomic<int>> c) : count(std::move(c)) { count->fetch_add(1); }
        ~Waiting() { count->fetch_sub(1); }
    };
    auto waiting = std::make_shared<Waiting>(mReadsWaiting);
    auto read = std::make_shared<PresetData>();
    EditBufferWriter::Write write;
    write.replaceable = false;
    write.transfer = [io, converter, read, flagsOnly](const TransferStop& stop) {
        std::vector<uint8_t> bytes;
        return io->ReceivePreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram, *read,
                                 *converter, bytes, flagsOnly, &stop);
    };
    // What the plug-in sends while the read runs may be missed by it: counted until its load
    // is in (see EditBufferWriteWatch::OpenForRead).
    std::shared_ptr<void> window = OpenReadWindow(forReport);
    write.done = [read, waiting, window, done = std::move(done)](EditBufferWriter::Result result) mutable {
        if (done)
            done(result == EditBufferWriter::Result::Written, std::move(*read));
        window.reset();
        // The load of what was read is in: the panel takes what came after it.
        waiting.reset();
    };
    return mEditBufferWriter->Queue(std::move(write));
}

bool QuartonyxPresetBrowserController::QueueProgramLoad(int bank, int program, std::function<void(bool sent)> done)
{
    if (!mHardwarePresetIO || !mEditBufferWriter)
        return false;
    HardwarePresetIO* io = mHardwarePresetIO.get();
    EditBufferWriter::Write write;
    write.replaceable = false;
    write.transfer = [io, bank, program](const TransferStop& stop) {
        if (stop.IsRequested())
            return false;
        if (io->LoadProgram(bank, program))
            return true;
        KLOG("Preset Transfer", kLogError, "The load of program ", program + 1, " of bank ", bank + 1,
             " was not asked of the synthesizer: ", io->GetLastError());
        return false;
    };
    write.done = [done = std::move(done)](EditBufferWriter::Result result) {
        if (done)
            done(result == EditBufferWriter::Result::Written);
    };
    return mEditBufferWriter->Queue(std::move(write));
}

bool QuartonyxPresetBrowserController::ApplyPresetLoadedByHardware(int bank, int program, PresetData received)
{
    JuceKorvaneLib::PresetToLoadInfo info;
    info.mInstrument = 48;
    const bool memorySlot = HardwarePresetIO::IsValidTarget(bank, program) && bank != HardwarePresetIO::kEditBufferBank;
    if (!memorySlot)
    {
        // The synthesizer's edit buffer replaces the values of the current preset only when it
        // is a newer revision of it (not the echo of what was sent there); the current preset
        // keeps its identity and its file.
        const PresetData& current = mPresetManager->GetCurrentPreset();
        const auto mine = current.mValues.find(kPresetRevision);
        const auto theirs = received.mValues.find(kPresetRevision);
        if (mine == current.mValues.end() || theirs == received.mValues.end() || !(theirs->second > mine->second))
            return false;
        PresetData merged = current;
        merged.mValues = received.mValues;
        merged.mTextValues = received.mTextValues;
        received = std::move(merged);
        info.mPath = mPresetManager->GetCurrentPresetFilePath();
    }
    mReceiving = true;
    // The load ends in OnPresetLoaded, which selects the slot.
    mHardwareSelectionPending = memorySlot;
    mPendingPage = memorySlot ? bank : -1;
    mPendingSlot = memorySlot ? program : -1;
    mPresetManager->GetPresetLoader().ResetKeptRequest();
    const bool applied = mPresetManager->Load(received, info);
    mHardwareSelectionPending = false;
    mPendingPage = mPendingSlot = -1;
    mReceiving = false;
    // The preset has arrived, whether or not the memory view asked for it.
    mHardwareController->SetSelectionInProgress(false);
    return applied;
}

std::string QuartonyxPresetBrowserController::GetLoadedPresetFilePath(const JuceKorvaneLib::PresetDataId& id) const
{
    std::string path = PresetBrowserController::GetLoadedPresetFilePath(id);
    {
        std::lock_guard<std::mutex> lock(mReadPresetLock);
        if (mReadPresetName.empty() || id.mName != mReadPresetName)
            return path;
    }
    const std::vector<JuceKorvaneLib::PresetResultRow>& rows = GetResultRows();
    if (std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.mFilePath == path; }))
        return path;
    const auto isNamed = [&](const JuceKorvaneLib::PresetResultRow& row) {
        return !row.mFilePath.empty() && row.mId.mName == id.mName && row.mId.mInstrumentId == id.mInstrumentId;
    };
    const auto named = std::find_if(rows.begin(), rows.end(), isNamed);
    if (named == rows.end())
        return path;
    // The name alone tells the file only when one file of the library holds it (the rows may
    // list one bank of several): of two banks' files of that name, either may be another sound
    // than the synthesizer's, and the preset keeps its own file.
    const bool severalInRows = std::find_if(std::next(named), rows.end(), isNamed) != rows.end();
    const bool severalInLibrary =
        HasDatabase() && GetDatabase().QueryInteger({"SELECT COUNT(*) FROM Preset_Id WHERE name = ? AND "
                                                     "instrument_key = ? AND hide_in_browser = 0",
                                                     {id.mName, int64_t {id.mInstrumentId}}}) > 1;
    return severalInRows || severalInLibrary ? path : named->mFilePath;
}

bool QuartonyxPresetBrowserController::IsCurrentPresetFromProject() const
{
    return mPresetManager != nullptr && mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0;
}

void QuartonyxPresetBrowserController::OnPresetLoaded(const PresetData& preset)
{
    PresetBrowserController::OnPresetLoaded(preset);
    {
        // A memory slot's preset is shown by the memory view, not by the rows.
        std::lock_guard<std::mutex> lock(mReadPresetLock);
        mReadPresetName = mReceiving && !mHardwareSelectionPending ? preset.mId.mName : std::string();
    }
    // 0: the library, 1: a project, 2: the memory.
    int source = IsCurrentPresetFromProject() ? 1 : 0;
    if (mHardwareSelectionPending)
    {
        source = 2;
        mHardwareController->SetSelectionInProgress(false);
        const int32_t item = QuartonyxHardwareController::ItemOfProgram(mPendingPage, mPendingSlot);
        if (item < static_cast<int32_t>(mHardwareController->GetItems().size()))
            mHardwareController->SetCurrentItem(item, true);
    }
    if (source != 1)
    {
        mProjectController->SetCurrentItem(-1, true);
        mSecondProjectController->SetCurrentItem(-1, true);
    }
    if (source != 2)
        mHardwareController->SetCurrentItem(-1, true);
    if (auto* list = mHardwareController->GetHardwareList())
        list->Emit("load-preset-source-changed", source);
    mBrowserSource = source == 0;
    mHardwareSource = source == 2;
    // The synthesizer plays what the plug-in loaded: its edit buffer takes the values now live.
    if (source != 2 && !mReceiving && mPresetManager != nullptr && JuceKorvaneLib::IPresetManager::IsOnMessageThread())
    {
        try
        {
            SendCurrentPresetToHardware(mPresetManager->GetPresetParamWrapper() != nullptr
                                            ? mPresetManager->GetCurrentPresetDataOfPart(0)
                                            : preset);
        }
        catch (const std::exception& e)
        {
            KLOG("Preset Transfer", kLogError, "The loaded preset could not be sent to the synthesizer: ", e.what());
        }
    }
    if (mBrowserSource)
        return;
    // The memory or a project shows the selection, not the browser's rows.
    ResetSelectedPreset();
    if (JuceKorvaneLib::IPresetBrowserView* view = GetBrowserView())
        view->SelectResultRows(-1, IsBrowserSelectionActive());
}

bool QuartonyxPresetBrowserController::CanSaveCurrentPreset() const
{
    return mBrowserSource && PresetBrowserController::CanSaveCurrentPreset();
}

bool QuartonyxPresetBrowserController::CanAddCurrentPresetToPlaylist() const
{
    return mBrowserSource && PresetBrowserController::CanAddCurrentPresetToPlaylist();
}

std::vector<std::string> QuartonyxPresetBrowserController::GetCopyToBankSubMenu()
{
    if (IsCurrentPresetFromProject() || mHardwareSource)
        return {};
    return PresetBrowserController::GetCopyToBankSubMenu();
}

bool QuartonyxPresetBrowserController::StepThroughItems(JuceKorvaneLib::IPlaylistController& controller,
                                                        int32_t direction)
{
    const auto& items = controller.GetItems();
    const auto count = static_cast<int32_t>(items.size());
    const int32_t from = controller.GetCurrentItem();
    if (from < 0 || (direction > 0 && from >= count - 1) || (direction < 0 && from == 0))
        return false;
    for (int32_t k = from + direction; k >= 0 && k < count; k += direction)
    {
        if (!items[static_cast<size_t>(k)].isSong)
            return controller.SetCurrentItem(k, false);
        // A page header is passed, but the walk stands on it.
        controller.PlaceCurrentItem(k);
        if (k == 0)
            return false;
    }
    return false;
}

bool QuartonyxPresetBrowserController::SelectNextPreset()
{
    if (mHardwareController->GetCurrentItem() >= 0)
        return StepThroughItems(*mHardwareController, 1);
    if (mSecondProjectController->GetCurrentItem() >= 0)
        return StepThroughItems(*mSecondProjectController, 1);
    return PresetBrowserController::SelectNextPreset();
}

bool QuartonyxPresetBrowserController::SelectPreviousPreset()
{
    if (mHardwareController->GetCurrentItem() >= 0)
        return StepThroughItems(*mHardwareController, -1);
    if (mSecondProjectController->GetCurrentItem() >= 0)
        return StepThroughItems(*mSecondProjectController, -1);
    return PresetBrowserController::SelectPreviousPreset();
}

void QuartonyxPresetBrowserController::OnProjectListChanged(JuceKorvaneLib::IPlaylistController* changed)
{
    if (mSyncGuard || changed == nullptr)
        return;
    if (changed == mProjectController.get() && !mSecondProjectController->GetCurrentPlaylistName().empty())
    {
        mSyncGuard = true;
        // The second list is read again from the same projects: those that are gone leave it.
        mSecondProjectController->RefreshPlaylists();
        if (mProjectController->GetPlaylist(mSecondProjectController->GetCurrentPlaylistName()).idx < 0)
            mSecondProjectController->SetPlaylist(mProjectController->GetPlaylist(0).name);
        RebuildMyPlaylistsFilter();
        mSecondProjectController->RecordPlaylistEdit(mSecondProjectController->GetCurrentPlaylistName());
        StartTimer(kSyncTimerId, kSyncTimerIntervalMs);
    }
    else if (changed == mSecondProjectController.get() && !mProjectController->GetCurrentPlaylistName().empty())
    {
        mSyncGuard = true;
        mProjectController->RecordPlaylistEdit(mProjectController->GetCurrentPlaylistName());
        StartTimer(kSyncTimerId, kSyncTimerIntervalMs);
    }
}

void QuartonyxPresetBrowserController::timerCallback(int32_t timerId)
{
    if (timerId == kSyncTimerId)
        mSyncGuard = false;
    else
        PresetBrowserController::timerCallback(timerId);
}

void QuartonyxPresetBrowserController::StartTimer(int32_t timerId, int32_t intervalMs)
{
    if (timerId != kSyncTimerId)
    {
        PresetBrowserController::StartTimer(timerId, intervalMs);
        return;
    }
    // Without a message loop nothing would ever end the guard.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        timerCallback(kSyncTimerId);
        return;
    }
    if (mSyncTimer == nullptr)
        mSyncTimer = std::make_unique<SyncTimer>(*this);
    mSyncTimer->startTimer(intervalMs);
}

void QuartonyxPresetBrowserController::OnPresetSaved(const JuceKorvaneLib::PresetDataId& request,
                                                     const std::string& path, bool isNew)
{
    PresetBrowserController::OnPresetSaved(request, path, isNew);
    // Only a preset of the memory goes back into its slot; never a project's or a multi preset.
    if (request.mPlaylistPreset != 0 || mBrowserSource ||
        (mPresetManager != nullptr && !mPresetManager->GetCurrentPreset().mChildren.empty()))
        return;
    WriteSavedPresetToHardware(request);
}

bool QuartonyxPresetBrowserController::WriteSavedPresetToHardware(const JuceKorvaneLib::PresetDataId& request,
                                                                  std::function<void(bool asked)> done)
{
    const int32_t item = mHardwareController->GetCurrentItem();
    const auto [page, slot] = QuartonyxProjectController::PageAndSlotOfItem(item);
    if (page < 0 || slot < 0 || mPresetManager == nullptr || !mHardwarePresetIO || !mPresetConverter ||
        mInstanceState != Utils::InstanceState::ActiveConnected)
        return false;
    if (mHardwarePresetIO->IsMemoryProtected())
    {
        // The user is told (the view logs the same text), as for every write the switch refuses.
        auto* list = mHardwareController->GetHardwareList();
        if (list != nullptr && JuceKorvaneLib::IPresetManager::IsOnMessageThread())
            list->ShowMemoryProtectError();
        else
            KLOG("Preset Transfer", kLogError, QuartonyxHardwareComponentList::kMemoryProtectMessage);
        return false;
    }
    // The edit buffer is read and written back on the writer, after the writes asked for before
    // the save; what the synthesizer moves meanwhile is overwritten there: sent again after it.
    HardwarePresetIO* io = mHardwarePresetIO.get();
    PresetConverter* converter = mPresetConverter.get();
    // What the writer's thread found, read by the answer on the message thread after it ended.
    struct Outcome
    {
        bool received = false;
        bool linkBusy = false; ///< another exchange kept the transfer lock past the wait: nothing went out
        bool unanswered = false; ///< the synthesizer left one of the exchanges unanswered to its bound
        bool cutShort = false;   ///< the writer stopped it (the instance closes): nothing to tell
        std::string failure;
    };
    auto outcome = std::make_shared<Outcome>();
    EditBufferWriter::Write write;
    write.replaceable = false;
    write.window = OpenWriteWindow();
    write.transfer = [io, converter, outcome, copy = mPresetManager->GetCurrentPresetData(), request, page = page,
                      slot = slot](const TransferStop& stop) mutable {
        std::vector<uint8_t> bytes;
        // How a failure ended, noted whichever return it takes.
        struct Note
        {
            Outcome& outcome;
            const TransferStop& stop;
            ~Note()
            {
                outcome.unanswered = stop.WasUnanswered();
                outcome.cutShort = stop.EndsWaits();
            }
        } note {*outcome, stop};
        // The read and the write back go as one exchange (see WriteEditBuffer).
        const TransferLockHold whole(&stop, "the save's read and write of the edit buffer");
        if (!whole.IsHeld())
        {
            outcome->linkBusy = !stop.IsRequested();
            outcome->failure = "the transfer lock was not had";
            return false;
        }
        if (!io->ReceivePreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram, copy,
                               *converter, bytes, true, &stop))
        {
            outcome->failure = "the edit buffer could not be read";
            return false;
        }
        outcome->received = true;
        copy.mId.mName = request.mName;
        copy.mId.mSoundDesigner = request.mSoundDesigner;
        copy.mId.mType = request.mType;
        if (!io->SendPreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram, copy,
                            *converter, bytes, "", &stop))
        {
            outcome->failure = "it could not be sent: " + io->GetLastError();
            return false;
        }
        return true;
    };
    write.done = [this, outcome, page = page, slot = slot, done = std::move(done)](EditBufferWriter::Result result) {
        bool asked = false;
        if (outcome->received)
            KLOG("Preset Transfer", kLogInfo, "Received current hardware preset");
        else if (result == EditBufferWriter::Result::Failed)
            KLOG("Preset Transfer", kLogError, "Problem getting current hardware preset");
        if (result == EditBufferWriter::Result::Written)
        {
            if (auto* list = mHardwareController->GetHardwareList())
            {
                list->Emit("save-preset-requested", QuartonyxHardwareController::SlotNumber(page, slot));
                asked = true;
            }
        }
        else
        {
            KLOG("Preset Transfer", kLogError, "The saved preset is not written into slot ", slot + 1, " of page ",
                 page + 1, ": ", outcome->failure.empty() ? std::string("the write did not run") : outcome->failure);
            // Another transfer held the link: the user saves again once it has ended. Not sent
            // later by itself: by then the edit buffer may hold another sound than the one saved.
            // Any other failure is told too: the slot was never asked to store the edit buffer,
            // whatever the library now holds.
            auto* list = mHardwareController->GetHardwareList();
            if (list != nullptr && result == EditBufferWriter::Result::Failed && !outcome->cutShort)
            {
                if (outcome->linkBusy)
                    list->ShowTransferRunningError();
                else
                    list->ShowSaveNotWrittenError(outcome->unanswered);
            }
        }
        if (done)
            done(asked);
    };
    return mEditBufferWriter->Queue(std::move(write));
}

bool QuartonyxPresetBrowserController::SendCurrentPresetToHardware(const PresetData& preset)
{
    return SendCurrentPresetToHardware(preset, {});
}

bool QuartonyxPresetBrowserController::SendCurrentPresetToHardware(const PresetData& preset, WriteDone done)
{
    if (mReceiving || mSyncGuard || mInstanceState != Utils::InstanceState::ActiveConnected || !mHardwarePresetIO ||
        !mPresetConverter || (mPresetManager != nullptr && mPresetManager->IsStateLoading()))
        return false;
    // A 12-voice preset on a 6-voice synthesizer: the user is told, the send does not wait.
    auto* list = mHardwareController->GetHardwareList();
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (list != nullptr && messages != nullptr && messages->isThisTheMessageThread() &&
        mHardwareController->IsQX12WarningDue({preset}))
        list->ShowQX12Warning(false, [](bool) {});
    return WriteEditBuffer(preset, [done = std::move(done)](EditBufferWriter::Result result) {
        if (result == EditBufferWriter::Result::Written)
            KLOG("Preset Transfer", kLogInfo, "Loaded current preset to hardware");
        else if (result == EditBufferWriter::Result::Failed)
            KLOG("Preset Transfer", kLogError, "Problem loading current preset to hardware");
        else if (result == EditBufferWriter::Result::Replaced)
            KLOG("Preset Transfer", kLogInfo,
                 "The preset's write to hardware was stopped and replaced: a newer preset goes in its place");
        else
            KLOG("Preset Transfer", kLogInfo, "A newer preset goes to the hardware in place of this one");
        if (done)
            done(result);
    });
}

bool QuartonyxPresetBrowserController::WriteEditBuffer(PresetData preset, WriteDone done, bool replaceable)
{
    if (!mHardwarePresetIO || !mPresetConverter)
        return false;
    HardwarePresetIO* io = mHardwarePresetIO.get();
    PresetConverter* converter = mPresetConverter.get();
    EditBufferWriter::Write write;
    write.replaceable = replaceable;
    // What the synthesizer moves, and what is sent to it, from here until the write has ended is
    // overwritten there by the write (it takes the preset whole at the last packet): sent again
    // after it. The window is held by the write until its transfer ends.
    write.window = JuceKorvaneLib::IPresetManager::IsOnMessageThread() ? OpenWriteWindow() : nullptr;
    // Whether the write ended because the writer stops (the instance closes): that says nothing
    // of the synthesizer's answers. Read by the answer after the transfer ended.
    auto cutShort = std::make_shared<bool>(false);
    // Whether the synthesizer left one of the write's exchanges unanswered to its bound: also
    // for a write a newer one asked to stop, whose wait for the answer on its way runs on.
    auto unanswered = std::make_shared<bool>(false);
    // Whether another exchange kept the transfer lock past the write's wait: nothing was sent,
    // the synthesizer had nothing to answer.
    auto linkBusy = std::make_shared<bool>(false);
    write.transfer = [io, converter, cutShort, unanswered, linkBusy,
                      preset = std::move(preset)](const TransferStop& stop) {
        std::vector<uint8_t> bytes;
        // The preset's blocks (metadata, data, sequence) go as one exchange: no other exchange
        // with the synthesizer (a global setting's request, another instance's) comes between.
        const TransferLockHold whole(&stop, "the write of the edit buffer");
        const bool held = whole.IsHeld();
        const bool written = held && io->SendPreset(HardwarePresetIO::kEditBufferBank,
                                                    HardwarePresetIO::kEditBufferProgram, preset, *converter, bytes,
                                                    "", &stop);
        *cutShort = !written && stop.EndsWaits();
        *unanswered = !written && stop.WasUnanswered();
        *linkBusy = !held && !stop.IsRequested();
        return written;
    };
    write.done = [this, cutShort, unanswered, linkBusy, done = std::move(done)](EditBufferWriter::Result result) {
        // The synthesizer answered the whole write, or left it unanswered, or the write never
        // went out for a link another exchange held: its watch is told. A write a newer one took
        // the place of tells only that the synthesizer left it unanswered, as soon as it did:
        // the newer one may run to its own bound before it tells its end.
        if (mWriteAnswered && !*cutShort && result == EditBufferWriter::Result::Written)
            mWriteAnswered(WriteHeard::Answered);
        else if (mWriteAnswered && !*cutShort && result == EditBufferWriter::Result::Failed)
            mWriteAnswered(*linkBusy ? WriteHeard::LinkBusy : WriteHeard::Unanswered);
        else if (mWriteAnswered && !*cutShort && result == EditBufferWriter::Result::Replaced && *unanswered)
            mWriteAnswered(WriteHeard::UnansweredReplaced);
        if (done)
            done(result);
    };
    return mEditBufferWriter->Queue(std::move(write));
}

bool QuartonyxPresetBrowserController::LoadReceivedEditBuffer(const std::function<bool()>& load)
{
    // The flag is the message thread's during the load; a load that throws clears it too.
    struct Receiving
    {
        std::atomic<bool>& flag;
        const bool before;
        ~Receiving() { flag = before; }
    } receiving {mReceiving, mReceiving.exchange(true)};
    return load();
}

bool QuartonyxPresetBrowserController::FinishEditBufferWrites(std::chrono::milliseconds bound)
{
    return mEditBufferWriter == nullptr || mEditBufferWriter->Finish(bound);
}

void QuartonyxPresetBrowserController::StopEditBufferWrites()
{
    if (mEditBufferWriter != nullptr)
        mEditBufferWriter->Stop();
}

bool QuartonyxPresetBrowserController::ReceiveCurrentPresetFromHardware(PresetData& preset)
{
    if (!mHardwarePresetIO || !mPresetConverter)
        return false;
    std::vector<uint8_t> bytes;
    const bool ok = mHardwarePresetIO->ReceivePreset(HardwarePresetIO::kEditBufferBank,
                                                     HardwarePresetIO::kEditBufferProgram, preset, *mPresetConverter,
                                                     bytes, true);
    if (ok)
        KLOG("Preset Transfer", kLogInfo, "Received current hardware preset");
    else
        KLOG("Preset Transfer", kLogError, "Problem getting current hardware preset");
    return ok;
}

std::optional<float> QuartonyxPresetBrowserController::GetPreference(const std::string& name) const
{
    float stored = 0.0f;
    if (mPresetManager != nullptr && JuceKorvaneLib::IPresetManager::IsOnMessageThread() &&
        mPresetManager->GetSlotStateValue(name, stored, 0))
        return stored;
    std::lock_guard<std::mutex> lock(mPreferencesLock);
    const auto found = mPreferences.find(name);
    return found == mPreferences.end() ? std::nullopt : std::optional<float>(found->second);
}

void QuartonyxPresetBrowserController::SetPreference(const std::string& name, float value)
{
    {
        std::lock_guard<std::mutex> lock(mPreferencesLock);
        mPreferences[name] = value;
    }
    if (mPresetManager != nullptr && JuceKorvaneLib::IPresetManager::IsOnMessageThread())
        mPresetManager->SetSlotStateValue(name, value, 0);
}

void QuartonyxPresetBrowserController::OnCurrentPresetChanged()
{
    mHardwareController->SetSelectionInProgress(false);
}
} // namespace Korvane::QuartonyxEditor
