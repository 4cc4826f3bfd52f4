#include "PresetBrowser/controller/PresetBrowserController.h"

#include "PresetBrowser/database/LibraryScan.h"

#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/LibraryChangeNotice.h"
#include "PresetBrowser/controller/SearchFilters.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// A pass finished by another instance less than this long ago is not run again.
constexpr int64_t kRecentPassSeconds = 10;
/// A "running" mark older than this is taken for the trace of an instance that died.
constexpr int64_t kStaleRunningMarkSeconds = 121;

/// Whether the last population pass ended without getting through (its instance went while it
/// ran, or it failed): the library may lack what it had still to write.
bool LastPassUnfinished(PresetDatabase& database)
{
    std::string value;
    int64_t time = 0;
    return database.GetStatus(PresetBrowserController::kUnfinishedPassStatus, value, time) == 0 && value == "1";
}

/// The library is ready (this instance's pass ended, or the one it waited for): logged, then the
/// owner's hook. The line is what a check of a start waits for.
void TellLibraryReady(const PresetBrowserHooks& hooks)
{
    KLOG("database", kLogNotice, "The preset library is ready");
    if (hooks.mOnLibraryReady)
        hooks.mOnLibraryReady();
}

int64_t SecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

/// Timer 0 of the browser: the database watch, on the message thread. Beside it the notice of
/// the database file's writes brings the next look forward to within LibraryChangeNotice's delay
/// (another program's change is listed at once, not at the next period).
struct PresetBrowserController::WatchTimer : juce::Timer
{
    explicit WatchTimer(PresetBrowserController& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.timerCallback(0); }
    /// Watches the database file from now on (once).
    void WatchFile(const std::string& databasePath)
    {
        if (mNotice != nullptr || databasePath.empty())
            return;
        mNotice = std::make_unique<LibraryChangeNotice>(databasePath, [this] { LookSoon(); });
    }
    void StopWatchingFile() { mNotice.reset(); }
    /// A write to the database: the look comes within the delay, unless it comes sooner anyway
    /// or the watch was stopped.
    void LookSoon()
    {
        if (mOwner.mWatchTimerInterval <= LibraryChangeNotice::kLookDelayMs)
            return;
        mOwner.mWatchTimerInterval = LibraryChangeNotice::kLookDelayMs;
        startTimer(LibraryChangeNotice::kLookDelayMs);
    }
    PresetBrowserController& mOwner;
    std::unique_ptr<LibraryChangeNotice> mNotice;
};

PresetBrowserController::PresetBrowserController() : mScan(std::make_unique<LibraryScan>(*this)) {}

PresetBrowserController::PresetBrowserController(std::string databasePath, std::vector<std::string> instrumentNames)
    : mScan(std::make_unique<LibraryScan>(*this)), mLibraryFile(std::move(databasePath), std::move(instrumentNames))
{
    std::random_device device("/dev/urandom");
    mModel.SeedShuffle(device());
    std::vector<std::string> instrumentKeys;
    for (const std::string& name : mLibraryFile.InstrumentNames())
        if (const uint32_t id = GetInstrumentIdByName(name); id != 0)
            instrumentKeys.push_back(std::to_string(id));
    if (instrumentKeys.empty())
        instrumentKeys.push_back(std::to_string(mInstrumentId));
    mModel.SetInstrumentKeys(std::move(instrumentKeys));
    mModel.OpenDatabase(mLibraryFile.Path());
    if (mModel.GetDatabase() == nullptr)
        return;
    // An existing file is checked (and its tables completed) now; a new one is made by the first
    // start-up that updates the library.
    if (mLibraryFile.Existed())
        mLibraryFile.CheckExisting(*mModel.GetDatabase());
}

PresetBrowserController::~PresetBrowserController()
{
    StopBackgroundWork();
    if (PresetDatabase* database = mModel.GetDatabase())
        database->SetChangeListener({});
}

void PresetBrowserController::StopBackgroundWork()
{
    StopWatchTimer();
    mScan->Pass().Stop();
}

void PresetBrowserController::StartWatchTimer(int32_t intervalMs)
{
    mWatchTimerInterval = intervalMs;
    // Without a message loop (a headless instance) the owner drives timerCallback itself.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    if (mWatchTimer == nullptr)
        mWatchTimer = std::make_unique<WatchTimer>(*this);
    mWatchTimer->startTimer(intervalMs);
    if (HasDatabase())
        mWatchTimer->WatchFile(mModel.GetDatabasePath());
}

void PresetBrowserController::StopWatchTimer()
{
    mWatchTimerInterval = 0;
    if (mWatchTimer != nullptr)
    {
        mWatchTimer->stopTimer();
        mWatchTimer->StopWatchingFile();
    }
}

std::string PresetBrowserController::GetLibraryFolder() const
{
    return std::filesystem::path(mModel.GetDatabasePath()).parent_path().string();
}

void PresetBrowserController::InitFilterCategories()
{
    PresetBrowserController* owner = this;
    FilterCategoryDescriptor packs = MakeFilterCategoryDescriptor("Packs", "pack", "Banks", "p");
    packs.mSorted = false;
    mPacksController.Init(packs, owner);
    mTypesController.Init(MakeFilterCategoryDescriptor("Types_V2", "type_v2", "Types", "t"), owner);
    mSubtypesController.Init(MakeFilterCategoryDescriptor("Subtypes_V2", "subtype_v2", "Subtypes", "st"), owner);
    mVariationsController.Init(
        MakeFilterCategoryDescriptor("Variations", "instrument_variation_key_id", "Instruments", "v"), owner);
    std::vector<std::string> variations;
    mVariationsController.mCategoryEnabled =
        InstrumentVariations::Get().Find(static_cast<uint32_t>(kOwnBrowserInstrumentId), variations);
    mArtistsController.Init(MakeFilterCategoryDescriptor("Artists", "artist", "Artists", "a"), owner);
    FilterCategoryDescriptor characteristics = MakeFilterCategoryDescriptor("Characteristics", "", "Styles", "c");
    characteristics.mMultiSelection = true;
    mCharacteristicsController.Init(characteristics, owner);
    FilterCategoryDescriptor designers =
        MakeFilterCategoryDescriptor("Sound_Designers", "sound_designer", "Sound Designers", "sd");
    designers.mSorted = false;
    mDesignersController.Init(designers, owner);
    mPacksController2.Init(packs, owner);
}

void PresetBrowserController::Initialize(bool updateDatabase, bool runAsynchronously, bool exportFavorites)
{
    mUpdateRunning = runAsynchronously;
    if (updateDatabase && mModel.GetDatabase() != nullptr && !mLibraryFile.IsReady() && !mLibraryFile.IsRefused())
    {
        // A new library starts with the factory presets (files the user has are kept); a
        // database rebuilt for a library that exists brings none back that the user removed.
        // The database is made only once they are all there: until then the library is new, and
        // the next start fills in what is missing.
        std::string unfilled;
        if (!mLibraryFile.Existed() && !mLibraryFile.WasSetAside())
        {
            const FactoryInstall install = InstallFactoryLibrary();
            if (install.copied != 0)
                KLOG("init", kLogInfo, "Factory library installed: ", install.copied, " files");
            unfilled = install.failure;
        }
        if (unfilled.empty())
            mLibraryFile.MakeReady();
        else
        {
            KLOG("init", kLogError, "The factory library could not be installed into ", GetLibraryFolder(), " (",
                 unfilled, "): the library is filled at the next start");
            mLibraryFile.SetUnfilled(unfilled);
        }
    }
    if (HasDatabase())
        LoadBrowserSettings();
    if (exportFavorites && HasDatabase())
    {
        try
        {
            MigrateFavorites();
        }
        catch (const DatabaseError& e)
        {
            KLOG("database", kLogError, "Cannot carry the liked factory presets over: ", e.what());
        }
    }
    if (updateDatabase && HasDatabase())
        DecideStartUp(runAsynchronously, exportFavorites);
    else
    {
        mUpdateRunning = false;
        mLibraryReady = true; // no pass to wait for
    }
    // From now on every change of the library this instance commits (a save into any bank, a
    // rename, a move, a delete, an import, a like...) is told to the other instances at its
    // commit: the writes go through many paths, their commits through one. The start-up's own
    // writes above are no change for them (a pass tells its changes itself).
    if (HasDatabase())
    {
        // What the other instances told before this one read the library is no change for it: the
        // counter as it stands now is the one its rows follow (else its first look would reload
        // its lists, dropping the user's first selection, for changes it has already read).
        std::string counter;
        int64_t time = 0;
        if (GetDatabase().GetStatus("UpdateCounter", counter, time) == 0 && !counter.empty())
            mLastUpdateCounter = counter;
        GetDatabase().SetChangeListener([this] { TellLibraryChangedToOthers(); });
    }
    try
    {
        InitFilterCategories();
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot read the filter categories: ", e.what());
    }
    BuildBrowseTree();
}

void PresetBrowserController::DecideStartUp(bool runAsynchronously, bool exportFavorites)
{
    enum class StartUp { Failed, RecentPass, OtherRunning, Run };
    PresetDatabase& database = GetDatabase();
    StartUp decision = StartUp::Failed;
    std::string previous;
    try
    {
        database.Checkpoint(1);
        // Read and mark in one write transaction: two instances starting together queue here
        // instead of both reading "0" and both starting a pass.
        database.RunInTransaction([&] {
            int64_t timestamp = 0;
            decision = StartUp::Failed;
            if (database.GetStatus("DBUpdate", previous, timestamp) != 0)
            {
                previous = "1";
                return;
            }
            const int64_t age = std::llabs(SecondsNow() - timestamp);
            if (previous == "0" && timestamp != 0 && !exportFavorites && runAsynchronously && age < kRecentPassSeconds
                && !LastPassUnfinished(database))
                decision = StartUp::RecentPass;
            else if (!previous.empty() && previous != "0" && age < kStaleRunningMarkSeconds)
                decision = StartUp::OtherRunning;
            else if (database.SetStatus("DBUpdate", "1") == 0)
                decision = StartUp::Run;
        });
        database.Checkpoint(1);
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot read the library's update status: ", e.what());
        decision = StartUp::Failed;
    }
    mWatchUpdateStatus = true;
    switch (decision)
    {
    case StartUp::Failed:
        if (previous == "0")
            database.SetStatus("DBUpdate", "0");
        mUpdateRunning = false;
        StartWatchTimer(500);
        return;
    case StartUp::RecentPass:
        // The row keeps the time the last pass ended: written again it would renew that time, and
        // starts coming one after another within the window would never look at the folders.
        mUpdateRunning = false;
        StartWatchTimer(500);
        return;
    case StartUp::OtherRunning:
        StartWatchTimer(500);
        return;
    case StartUp::Run:
        break;
    }
    if (!runAsynchronously)
    {
        ApplyPopulationResult(populateDatabase());
        mUpdateRunning = false;
        TellPendingLibraryReady();
        return;
    }
    mScan->Pass().Start([this] {
        struct EndOfTask
        {
            PresetBrowserController& owner;
            ~EndOfTask()
            {
                owner.mUpdateRunning = false;
                owner.GetDatabase().CloseConnection();
            }
        } end {*this};
        return populateDatabase();
    });
    StartWatchTimer(1000);
}

void PresetBrowserController::TakeFinishedPass()
{
    PopulationResult result;
    try
    {
        result = mScan->Pass().Take();
    }
    catch (const DatabaseError& e)
    {
        // The scan's worker met a failing database: told here, on the message thread.
        ReportDatabaseFailure("PresetBrowserController::TakeFinishedPass", e, DatabaseCaller::kUser);
        result.mLibraryChanged = true;
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "The preset library update failed: ", e.what());
        result.mLibraryChanged = true;
    }
    ApplyPopulationResult(result);
}

void PresetBrowserController::ApplyPopulationResult(const PopulationResult& result)
{
    mVariationKey = result.mVariationKey;
    mVariationFilterActive = result.mVariationFilterActive;
    if (result.mLibraryChanged)
        mLibraryChanged = true;
    mWatchUpdateStatus = false;
    if (result.mPlaylistsChanged)
        RebuildMyPlaylistsFilter();
    // The pass synchronised the tags: the favourites branch lists the menu tags it left.
    RebuildMyFavoritesFilter();
    try
    {
        OnPresetsScanned();
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "Error after the library scan: ", e.what());
    }
    // Told once the rows were refreshed after the pass (TellPendingLibraryReady): what hears it
    // (a keyboard's step taken during the pass) finds the rows the pass wrote.
    mLibraryReadyPending = true;
}

void PresetBrowserController::TellPendingLibraryReady()
{
    if (!mLibraryReadyPending)
        return;
    mLibraryReadyPending = false;
    // Once: the watch of the Status rows may have seen this instance's own pass end first.
    if (mLibraryReady)
        return;
    mLibraryReady = true;
    TellLibraryReady(mHooks);
}

void PresetBrowserController::CompleteInitialization()
{
    if (mInitializationCompleted)
        return;
    mInitializationCompleted = true;
    if (!HasDatabase())
        return;
    try
    {
        if (mScan->Pass().IsFinished())
        {
            TakeFinishedPass();
            mLibraryChanged = false;
        }
        UpdateSmartFilledControllers(true);
        // Browsing from a controller keyboard needs the rows before any view asks for them.
        RunFilterQuery(1, true);
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "Exception caught in PresetBrowserController::CompleteInitialization: ", e.what());
    }
    TellPendingLibraryReady();
}

void PresetBrowserController::TellLibraryChangedToOthers()
{
    if (!HasDatabase())
        return;
    try
    {
        std::string previous;
        const std::string next = GetDatabase().AdvanceUpdateCounter(&previous);
        // A count this instance has not read yet is another instance's change that its watch has
        // not looked at: taking the new count alone would swallow it, and the lists here would
        // keep what the other deleted or renamed. The next look lists the library as it is.
        if (previous != mLastUpdateCounter)
        {
            KLOG("database", kLogNotice, "Another instance changed the library before this change: its lists are read again");
            mLibraryChanged = true;
        }
        mLastUpdateCounter = next;
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "The other instances cannot be told that the library changed: ", e.what());
    }
}

void PresetBrowserController::timerCallback(int32_t timerId)
{
    if (timerId != 0 || !HasDatabase())
        return;
    StartWatchTimer(5000);
    try
    {
        if (mScan->Pass().IsFinished())
            TakeFinishedPass();
        std::string counter;
        int64_t time = 0;
        if (GetDatabase().GetStatus("UpdateCounter", counter, time) == 0 && !counter.empty() &&
            counter != mLastUpdateCounter)
        {
            // Another instance changed the library.
            mLastUpdateCounter = counter;
            mLibraryChanged = true;
        }
        if (mLibraryChanged.exchange(false))
        {
            UpdateSmartFilledControllers(false);
            RunFilterQuery(1, true);
            // The presets the info panel shows may be gone (another instance deleted them, and
            // their keys may name presets added since): it reads what the library holds now.
            if (mBrowserView != nullptr)
                mBrowserView->OnSelectionChanged();
        }
        TellPendingLibraryReady();
        if (mWatchUpdateStatus)
        {
            std::string value;
            if (GetDatabase().GetStatus("DBUpdate", value, time) == 0 && value == "0")
            {
                mWatchUpdateStatus = false;
                if (LastPassUnfinished(GetDatabase()))
                {
                    // The pass this instance waited for stopped before its end: this one runs
                    // its own (or waits for another instance's that started meanwhile).
                    mUpdateRunning = true;
                    DecideStartUp(true, false);
                    return;
                }
                mUpdateRunning = false;
                // The pass this instance waited for (another instance's) ended: the filter lists
                // show what it found, and so do the rows when none were listed yet (listed rows
                // stay, with the user's selection).
                UpdateSmartFilledControllers(false);
                if (mModel.GetResultRows().empty())
                    RunFilterQuery(1, true);
                if (!mLibraryReady)
                {
                    mLibraryReady = true;
                    TellLibraryReady(mHooks);
                }
            }
        }
    }
    catch (const DatabaseError& e)
    {
        ReportDatabaseFailure("PresetBrowserController::timerCallback", e, DatabaseCaller::kUser);
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "Exception caught in PresetBrowserController::timerCallback: ", e.what());
    }
}

void PresetBrowserController::OnFilterSelectionChanged(SmartFilledController* controller)
{
    (void)controller;
    RunFilterQuery(1, true);
}

void PresetBrowserController::RecordUsageEvent(const std::string& category, const std::string& event,
                                               const std::string& content)
{
    if (mHooks.mAddUsageEvent)
        mHooks.mAddUsageEvent(category, event, content);
}

void PresetBrowserController::UpdateActiveFilters()
{
    GetSearchFilters().UpdateFromBrowser();
    if (mHooks.mUpdateActiveFilters)
        mHooks.mUpdateActiveFilters();
}

void PresetBrowserController::SetSearchText(const std::string& text)
{
    mModel.SetSearchText(text);
    if (!text.empty())
        RecordUsageEvent("Filter", "Search", text);
}

void PresetBrowserController::ClearAllFilters(bool rerun)
{
    mModel.ClearSearchText();
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&mPacksController, &mTypesController, &mSubtypesController,
                                                         &mCharacteristicsController, &mVariationsController,
                                                         &mArtistsController, &mDesignersController})
        controller->SetSelectedItems({}, false);
    // The chips of the active filters go with the selections.
    UpdateActiveFilters();
    if (rerun)
    {
        mPacksController2.SetSelectedItems({}, false);
        RunFilterQuery(1, true);
    }
}

void PresetBrowserController::ClearFilters(bool withSearchText)
{
    const std::string search = mModel.GetSearchText();
    ClearAllFilters(false);
    if (!withSearchText)
        mModel.SetSearchText(search);
    RunFilterQuery(1, true);
}

} // namespace Korvane::JuceKorvaneLib
