#include "sounddesign/SoundDesignerModeController.h"

#include "sounddesign/SoundDesignerWindow.h"
#include "sounddesign/SpellingDictionary.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetFolders.h"
#include "Preset/files/PresetValidation.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "Samples/UsesSamples.h"

#include <CLog.h>

#include <exception>
#include <filesystem>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace fs = std::filesystem;

uint32_t StatusColour(int32_t kind)
{
    switch (kind)
    {
    case Error:
        return 0xFFFF0000;
    case Success:
        return 0xFF008000;
    case Working:
        return 0xFFFF8C00;
    case Information:
        return 0xFF0000FF;
    case Hint:
        return 0xFFDAA520;
    default:
        return 0xFF000000;
    }
}

std::string FindingTitle(int32_t code)
{
    const auto& titles = ValidationMessages();
    const auto found = titles.find(code);
    return found != titles.end() ? found->second : "Code " + std::to_string(code);
}

std::string FindingHelpText(int32_t code)
{
    const auto& help = ValidationFixMessages();
    const auto found = help.find(code);
    return found != help.end() ? "[HELP] " + found->second : std::string();
}

namespace
{
/// The sound-design lists of the validation (designers, tributes, accepted packs) are filled
/// once from the vocabulary when nothing filled them before.
void FillValidationTables()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PresetValidationTables& tables = PresetValidationTables::Get();
        if (tables.mDesigners.empty())
            tables.mDesigners = SoundDesignerNames();
        if (tables.mTributeArtists.empty())
            tables.mTributeArtists = TributeNames();
        if (tables.mAcceptedPacks.empty())
            tables.mAcceptedPacks = AcceptedPackNames();
    });
}

} // namespace

SoundDesignerModeController::SoundDesignerModeController(IPresetManager* presetManager, const int& instrumentId)
    : mPresetManager(presetManager), mInstrumentId(instrumentId)
{
    FillValidationTables();
    const std::string root = presetManager != nullptr ? presetManager->GetLibraryRoot() : GetPresetsRootFolder();
    mErrors.mRootFolder = root;
    mWarnings.mRootFolder = root;
    mSpellChecker = CreatePresetSpeller();
}

SoundDesignerModeController::~SoundDesignerModeController()
{
    StopTask();
}

void SoundDesignerModeController::StopTask()
{
    RequestCancel();
    if (mWorker.joinable())
        mWorker.join();
}

void SoundDesignerModeController::CheckPresetForProduct(PresetCheckResultContainer& errors,
                                                        PresetCheckResultContainer& warnings, const PresetData& preset,
                                                        int index)
{
    (void)errors, (void)warnings, (void)preset, (void)index;
}

PresetBrowserController& SoundDesignerModeController::Browser() const
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mPresetManager->GetPresetBrowserController();
}

// ----- Status and the task machine -----

void SoundDesignerModeController::SetStatus(StatusKind kind, std::string text)
{
    std::lock_guard<std::mutex> lock(mStatusMutex);
    mStatusText = std::move(text);
    mStatusKind = kind;
}

std::string SoundDesignerModeController::GetStatusText() const
{
    std::lock_guard<std::mutex> lock(mStatusMutex);
    return mStatusText;
}

void SoundDesignerModeController::AddProgress(double step)
{
    double current = mProgress.load();
    while (!mProgress.compare_exchange_weak(current, current + step))
    {
    }
}

void SoundDesignerModeController::RequestCancel()
{
    int32_t expected = Running;
    mTaskState.compare_exchange_strong(expected, CancelRequested);
    OnCancelRequested();
    if (mWorker.joinable())
        mMessageLock->abort();
}

bool SoundDesignerModeController::WithMessageThreadLock(const std::function<void()>& work)
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread() || manager->currentThreadHasLockedMessageManager())
    {
        work();
        return true;
    }
    if (IsCancelRequested() || !mMessageLock->tryEnter())
        return false;
    // A cancel that came while the lock was being obtained still ends the task here.
    struct Exit
    {
        juce::MessageManager::Lock& lock;
        ~Exit() { lock.exit(); }
    } exit {*mMessageLock};
    if (IsCancelRequested())
        return false;
    work();
    return true;
}

void SoundDesignerModeController::RunTask(const std::function<void()>& task, bool inThread)
{
    const auto runGuarded = [this](const std::function<void()>& work) {
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "Sound design task failed: ", e.what());
            SetStatus(Error, e.what());
            mProgress = 1.0;
        }
        catch (...)
        {
            SetStatus(Error, "The task failed");
            mProgress = 1.0;
        }
    };
    const int32_t state = mTaskState.load();
    if (state == Running || state == CancelRequested)
    {
        if (state == Running)
        {
            SetStatus(Working, "A task is running. Wait or cancel it");
            RefreshInfoBar();
        }
        return;
    }
    if (inThread)
    {
        if (state != Idle)
            return;
        if (mWorker.joinable())
            mWorker.join();
        // The cancel of the task before may have left its abort in the lock.
        mMessageLock = std::make_unique<juce::MessageManager::Lock>();
        mProgress = 0.0;
        mTaskState = Running;
        RefreshInfoBar();
        std::function<void()> copy = task;
        mWorker = std::thread([this, runGuarded, copy = std::move(copy)]() mutable {
            runGuarded(copy);
            copy = nullptr;
            mTaskState = Finished;
        });
        return;
    }
    mProgress = 0.0;
    mTaskState = Running;
    RefreshInfoBar();
    runGuarded(task);
    NotifyTaskFinished();
    mTaskState = Idle;
}

void SoundDesignerModeController::AddObserver(ObserverSoundDesigner* observer)
{
    mObservers.push_back(observer);
}

void SoundDesignerModeController::NotifyTaskFinished()
{
    const int tab = mCurrentTab;
    // A page may rebuild itself (and its buttons) from here: iterate over a copy.
    const std::vector<ObserverSoundDesigner*> observers = mObservers;
    for (ObserverSoundDesigner* observer : observers)
        observer->OnTaskFinished(tab);
}

void SoundDesignerModeController::RefreshInfoBar()
{
    if (mInfoBar != nullptr)
        mInfoBar->Refresh();
}

// ----- Selection -----

std::vector<PresetDataId> SoundDesignerModeController::GetSelectedPresets()
{
    std::vector<PresetDataId> presets;
    if (mUseBrowserList)
    {
        PresetBrowserController& browser = Browser();
        std::vector<std::string> paths;
        if (mFromSelection)
        {
            const std::vector<int32_t> rows = browser.GetSelectedResultRows();
            if (!rows.empty())
                paths = browser.GetFilePathsOfRows(rows);
        }
        else
            for (const auto& row : browser.GetResultRows())
                paths.push_back(row.mFilePath);
        for (const std::string& path : paths)
        {
            PresetDataId id;
            if (!path.empty() && ReadPresetId(path, id, 0))
                presets.push_back(std::move(id));
        }
        return presets;
    }
    if (!mPackName.empty())
    {
        const int32_t instrument = mInstrumentId == 60 ? 102 : mInstrumentId;
        return Browser().GetPresetsByTypesAndPacks(2, mPackName, 2, "", instrument, "", {}, false);
    }
    SetStatus(Error, "Please select a pack");
    return presets;
}

// ----- Validation -----

void SoundDesignerModeController::ValidatePack()
{
    const std::string packName = mPackName;
    SetStatus(Working, "Validating Pack " + packName);
    mErrors.mResultsByCode.clear();
    mWarnings.mResultsByCode.clear();
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    if (presets.empty())
    {
        // Nothing validated is no valid pack.
        mProgress = 1.0;
        SetStatus(Error, packName.empty() ? "Please select a pack" : "No Preset in bank " + packName);
        return;
    }
    PresetBrowserController& browser = Browser();
    const double step = 0.75 / static_cast<double>(presets.size());
    bool flag = false;
    bool modified = false;
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        if (IsCancelRequested())
        {
            mProgress = 1.0;
            SetStatus(Working, "Validation cancelled");
            return;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        const PresetDataId& id = presets[i];
        const auto index = static_cast<int32_t>(i);
        (void)browser;
        const std::string path = FindPresetFile(id);
        const std::string display =
            GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true) + "/" + GetPresetPackPath(id, "", id.mIsFactory);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
        {
            mErrors.AddEntry(kCheckUnreadable, display, index);
            SetStatus(Error, "Can't read " + display);
            continue;
        }
        // The findings name the folder the file lies in: a file copied by hand from a factory
        // bank into a user bank keeps the factory mark in its record, yet lies (and is listed)
        // among the user's banks.
        const bool inFactoryFolder = preset.mId.mIsFactory && !IsUserLibraryFile(path, preset.mId);
        PresetFileChecks checks;
        checks.mPath = path;
        checks.mFileStem = fs::path(path).filename().string();
        checks.mIndex = index;
        checks.mShownPath = GetInstrumentName(static_cast<uint32_t>(preset.mId.mInstrumentId), true) + "/"
            + GetPresetPackPath(preset.mId, "", inFactoryFolder);
        checks.mNewerVersionMessage = GetPresetPackPath(preset.mId, "", inFactoryFolder)
            + ". This file will not be readbale into released CD6 TS3 version. You should convert the bank by "
              "calling Export To CD6 Format from the menu and then revalidate your pack";
        checks.mAcceptedPacks = {packName};
        checks.mSpeller = mSpellChecker.get();
        checks.mProductChecks = [this](PresetData& checked, int32_t at) {
            CheckPresetForProduct(mErrors, mWarnings, checked, at);
        };
        if (mPresetManager != nullptr && UsesSamples(static_cast<uint32_t>(preset.mId.mInstrumentId)))
            mPresetManager->CheckPresetSamples(mErrors, preset, index);
        CheckReadPreset(mErrors, mWarnings, preset, checks, flag, modified);
        // The findings point at the file the preset was read from.
        for (auto* container : {&mErrors, &mWarnings})
            for (auto& entry : container->mResultsByCode)
                for (PresetCheckResult& finding : entry.second)
                    if (finding.mIndex == index && !finding.mPreset.mId.mName.empty())
                    {
                        finding.mFilePath = path;
                        finding.mTargetPath = path;
                    }
        AddProgress(step);
    }
    mProgress = 1.0;
    if (mErrors.Count() > 0 || mWarnings.Count() > 0)
        SetStatus(Working, packName + " is not valid");
    else
        SetStatus(Success, packName + " is valid !");
}

std::string SoundDesignerModeController::FindPresetFile(const PresetDataId& id) const
{
    PresetBrowserController& browser = Browser();
    std::string path = browser.FindPresetFilePath(id, false);
    if (path.empty())
        path = browser.GetPresetFilePath(id);
    return path;
}

// ----- Saving a corrected preset -----

std::string SoundDesignerModeController::GetLibraryPathOf(const PresetDataId& id) const
{
    if (mPresetManager == nullptr)
        return {};
    return (fs::path(mPresetManager->GetLibraryRoot()) / GetPresetFolderPath(id)).lexically_normal().string();
}

bool SoundDesignerModeController::SaveFixedPreset(const PresetCheckResult& finding, bool report)
{
    // The finding may be one of the containers' own: work on a copy.
    const PresetCheckResult fixed = finding;
    const std::string& name = fixed.mPreset.mId.mName;
    bool saved = false;
    std::string newPath;
    try
    {
        saved = RewritePreset(fixed.mFilePath, fixed.mPreset, newPath);
        if (saved)
        {
            mWarnings.RemoveEntry(fixed);
            mErrors.RemoveEntry(fixed);
            mWarnings.UpdateFixedPreset(fixed, newPath);
            mErrors.UpdateFixedPreset(fixed, newPath);
            RefreshBrowser();
        }
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "SaveFixedPreset: ", e.what());
        saved = false;
    }
    if (report)
    {
        if (saved)
            SetStatus(Success, "Fixed " + name);
        else
            SetStatus(Error, "Error when trying to fix " + name);
        RefreshInfoBar();
        NotifyTaskFinished();
    }
    return saved;
}

// ----- Export folder -----

std::string SoundDesignerModeController::GetExportFolder()
{
    std::string folder;
    if (mPresetManager != nullptr && mPresetManager->GetStringPreference(0, kExportFolderKey, folder) && !folder.empty())
        mExportFolder = folder;
    else
    {
        SetStatus(Error, "Can't set export path ! Desktop by default");
        mExportFolder = juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName().toStdString();
    }
    return mExportFolder;
}

void SoundDesignerModeController::SetExportFolder(const std::string& folder)
{
    mExportFolder = folder;
    if (mPresetManager != nullptr)
        mPresetManager->SetStringPreference(0, kExportFolderKey, folder);
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
