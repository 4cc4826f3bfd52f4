// The controller's tutorial files: save, run, new and duplicate, delete, export, backup, the
// outside parser's regeneration of the tutorials and the migration of zone placements.

#include "Tutorials/TutoEditor/TutoEditorController.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "dialogs/NameInput.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <ZipFile.h>
#include <xml/xml_tools.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib::TutoEditor
{
namespace
{
constexpr const char* kFilesLogCategory = "gui";
/// The file a new tutorial starts from.
constexpr std::string_view kEmptyTemplate =
    "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>";
/// The longest Google Docs id the parser dialog takes.
constexpr std::size_t kMaximumIdLength = 150;

bool IsRegularFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error);
}

/// Writes `bytes` to `path` through a temporary file renamed into place.
void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    if (!WriteFileAtomically(path, bytes))
        throw std::runtime_error("Could not write " + path);
}

bool IsValidDocumentId(const std::string& id)
{
    return !id.empty() && id.size() <= kMaximumIdLength
        && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                   || c == '_';
           });
}
} // namespace

// ----- Save and run -----

bool TutoEditorController::SaveTutoUnguarded()
{
    std::error_code error;
    if (!mLoaded || mCurrentPath.empty() || !fs::exists(mCurrentPath, error))
        return false;
    ComputeZoneParents();
    // The overlay's zones are the working copy of the current step's (also without a root).
    StoreOverlayZones();
    for (const StepController& step : mSteps)
        step.WriteComponentsAndListeners(*mDocument);
    // A shipped tutorial is saved as the author's copy of it (the next update replaces the
    // bundle): the copy takes its place in the player's list.
    if (const std::string own = GetOwnPath(mCurrentPath); own != mCurrentPath)
    {
        if (own.empty())
            throw std::runtime_error("No folder for the author's tutorials: " + mCurrentPath + " stays as it is");
        fs::create_directories(fs::path(own).parent_path());
        mCurrentPath = own;
    }
    if (!XmlTools::WriteFile(mCurrentPath, mDocument))
        throw std::runtime_error("The tutorial could not be written to " + mCurrentPath);
    return true;
}

std::string TutoEditorController::GetOwnPath(const std::string& path) const
{
    const std::string own = GetTutorialsFolder();
    const auto inside = [](const fs::path& file, const std::string& folder) {
        if (folder.empty())
            return fs::path();
        const fs::path relative = file.lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
        return !relative.empty() && *relative.begin() != ".." && *relative.begin() != "." ? relative : fs::path();
    };
    const fs::path shipped = mTutoAction != nullptr ? inside(path, mTutoAction->mFolder) : fs::path();
    if (shipped.empty() || !inside(path, own).empty())
        return path;
    return own.empty() ? std::string() : (fs::path(own) / shipped).string();
}

bool TutoEditorController::SaveTuto()
{
    return Guarded("SaveTuto", [&] { return SaveTutoUnguarded(); });
}

bool TutoEditorController::RunTuto()
{
    if (!mLoaded)
        return false;
    return Guarded("RunTuto", [&] {
        if (!SaveTutoUnguarded())
            return Fail("RunTuto", "The tutorial could not be saved.");
        if (mTutoAction == nullptr || mShared == nullptr)
            return Fail("RunTuto", "No tutorial player.");
        mTutoAction->ReloadTutorials(*mShared);
        mTutoIndex = FindTutoIndex(mCurrentPath);
        if (!mTutoIndex)
            return Fail("RunTuto", "The tutorial " + GetTutoName() + " is not in the list of tutorials.");
        mTutoAction->CloseTuto();
        return mTutoAction->LoadTuto(static_cast<int>(*mTutoIndex));
    });
}

// ----- New, duplicate, delete -----

bool TutoEditorController::CreateTuto(const std::string& name, bool duplicate)
{
    return Guarded("CreateTuto", [&] {
        std::string reason;
        if (!CheckTypedName(name, 128, reason))
        {
            mLastMessage = kWrongNameMessage;
            return false;
        }
        const std::string folder = GetTutorialsFolder();
        std::error_code error;
        if (!folder.empty())
            fs::create_directories(folder, error);
        if (folder.empty() || !fs::is_directory(folder, error))
            return Fail("CreateTuto", "The tutorials folder " + folder + " cannot be made.");
        const std::string path = (fs::path(folder) / (name + ".xml")).string();
        if (fs::exists(path, error))
        {
            mLastMessage = kNameExistsMessage;
            return false;
        }
        // The tutorial being edited is saved first (a duplicate copies it as saved).
        SaveTutoUnguarded();
        if (duplicate && mLoaded)
        {
            const std::string bytes = XmlTools::ReadWholeFile(mCurrentPath);
            if (bytes.empty())
                return Fail("CreateTuto", "The tutorial " + mCurrentPath + " could not be read.");
            WriteWholeFile(path, bytes);
        }
        else
            WriteWholeFile(path, kEmptyTemplate);
        if (mTutoAction != nullptr && mShared != nullptr)
            mTutoAction->ReloadTutorials(*mShared);
        if (!LoadTutoFromPath(path))
            return false;
        mLastMessage.clear();
        return true;
    });
}

void TutoEditorController::ResetLoaded()
{
    ClearAllOutlines();
    mSteps.clear();
    mCurrentStep = mSteps.end();
    mStepComponents.clear();
    mListenerRows.clear();
    mCurrentPath.clear();
    mTutoIndex.reset();
    mDocument = std::make_unique<Document>();
    mXmlText.clear();
    mRootNode = nullptr;
    mLoaded = false;
    mNextStepId = 0;
}

bool TutoEditorController::DeleteCurrentTuto()
{
    return Guarded("DeleteCurrentTuto", [&] {
        // Only the author's own files go; a shipped tutorial stays in the bundle.
        if (!mCurrentPath.empty() && GetOwnPath(mCurrentPath) == mCurrentPath)
            fs::remove(mCurrentPath);
        else if (!mCurrentPath.empty())
            KLOG(kFilesLogCategory, kLogWarning, "DeleteCurrentTuto", "The shipped tutorial ", mCurrentPath,
                 " is not deleted");
        ResetLoaded();
        ReloadOverlay();
        NotifyObservers();
        return true;
    });
}

// ----- Export and backup -----

bool TutoEditorController::ExportTutorials(std::string& destination, bool all)
{
    return Guarded("ExportTutorials", [&] {
        SaveTutoUnguarded();
        if (mTutoAction == nullptr)
            return Fail("ExportTutorials", "No tutorial player.");
        if (!all)
        {
            if (!mLoaded)
                return Fail("ExportTutorials", "No tutorial is loaded.");
            destination += "/" + GetTutoName() + ".xml";
            fs::copy_file(mCurrentPath, destination, fs::copy_options::overwrite_existing);
            return true;
        }
        const fs::path folder = fs::path(destination) / ("export_tutorials_" + GetTimeStampString());
        fs::create_directory(folder);
        fs::create_directory(folder / "presets");
        for (const TutorialAction::TutorialFile& file : mTutoAction->GetTutoFiles())
            fs::copy_file(file.path, folder / (file.name + ".xml"), fs::copy_options::overwrite_existing);
        for (const fs::directory_entry& entry : fs::directory_iterator(mTutoPresetFolder))
            fs::copy_file(entry.path(), folder / "presets" / entry.path().filename());

        ZipFile archive;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            if (!IsRegularFile(entry))
                continue;
            const std::string name = entry.path().lexically_relative(folder).generic_string();
            if (!archive.AddFileContent(name, XmlTools::ReadWholeFile(entry.path().string()), true))
                return Fail("ExportTutorials", "Could not add " + name + " to the archive.");
        }
        if (!archive.WriteToFile(folder.string() + ".zip"))
            return Fail("ExportTutorials", "Could not write " + folder.string() + ".zip");
        destination = folder.string();
        return true;
    });
}

bool TutoEditorController::BackupTutorials()
{
    return Guarded("BackupTutorials", [&] {
        mLastBackupFolder.clear();
        const std::string folder = GetTutorialsFolder();
        if (folder.empty())
            return Fail("BackupTutorials", "No tutorials folder.");
        if (!fs::exists(folder))
        {
            fs::create_directories(folder);
            return true;
        }
        std::size_t tutorials = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (IsRegularFile(entry) && entry.path().extension() == ".xml")
                ++tutorials;
        if (tutorials == 0)
            return true;
        const fs::path backup = fs::path(GetParentFolder(folder)) / ("tutorials_backup_" + GetTimeStampString());
        fs::create_directory(backup);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        {
            std::error_code error;
            if (entry.is_directory(error))
                continue;
            fs::copy_file(entry.path(), backup / entry.path().filename());
            fs::remove_all(entry.path());
        }
        mLastBackupFolder = backup.string();
        return true;
    });
}

// ----- The outside parser -----

std::string TutoEditorController::GetParserFolder()
{
    std::string root;
    GetSpecialFolder(kFolderProgramData, root);
    return root + "Korvane/parse_tuto/";
}

bool TutoEditorController::ParseTutorials(const std::string& id, ParseDone done)
{
    auto refuse = [&](const std::string& message) {
        mLastMessage = message;
        KLOG("TutoEditor", kLogError, "[ParseTutorials] ", message);
        if (done)
            done(false, message);
        return false;
    };
    if (IsParsing())
        return refuse(kParseRunning);
    if (id.empty() || mTutoAction == nullptr || mShared == nullptr)
        return refuse(kParseInternalError);
    if (!IsValidDocumentId(id))
        return refuse(kParseBadId);
    std::string output;
    const bool started = Guarded("ParseTutorials", [&] {
        const std::string parserFolder = GetParserFolder();
        if (!fs::exists(parserFolder))
        {
            mLastMessage = kParserNotFound + parserFolder;
            return false;
        }
        const std::string folder = GetTutorialsFolder();
        // A folder of its own beside the tutorials: the live tutorials stay until the new ones
        // have been generated and read.
        std::random_device random;
        const fs::path parent = fs::path(GetParentFolder(folder));
        fs::create_directories(parent);
        fs::path staging;
        do
            staging = parent / ("tutorials_parse_" + std::to_string(random()));
        while (fs::exists(staging));
        fs::create_directory(staging);
        output = staging.string() + "/";
        mParserOutput = output;
        std::vector<std::string> arguments = {parserFolder + "parse_tuto", "-id", id, "-o", output,
                                              "-token", parserFolder + "token.json"};
        std::weak_ptr<int> alive = mAlive;
        mParser = std::make_unique<TutoParserRun>(
            std::move(arguments), mParserTimeoutMs, [this, alive, output, done](TutoParserRun::Result result) {
                juce::MessageManager::callAsync([this, alive, output, done, result] {
                    if (alive.lock())
                        FinishParse(result, output, done);
                });
            });
        return true;
    });
    if (!started)
        return refuse(mLastMessage.empty() ? std::string(kParseInternalError) : mLastMessage);
    return true;
}

void TutoEditorController::FinishParse(TutoParserRun::Result result, const std::string& outputFolder,
                                       const ParseDone& done)
{
    mParser.reset();
    mParserOutput.clear();
    bool success = false;
    std::string message;
    Guarded("ParseTutorials", [&] {
        if (result.outcome == TutoParserRun::Result::kTimedOut)
        {
            message = kParseTimedOut;
            return false;
        }
        if (result.outcome != TutoParserRun::Result::kFinished || result.exitCode != 0)
        {
            message = std::string(kParseNoFiles) + (result.outcome == TutoParserRun::Result::kFinished
                                                        ? " (exit status " + std::to_string(result.exitCode) + ")"
                                                        : " (the parser could not be started)");
            return false;
        }
        // Only files that read as tutorials are taken.
        std::vector<TutorialAction::TutorialFile> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(outputFolder))
            if (IsRegularFile(entry) && entry.path().extension() == ".xml")
                files.push_back({entry.path().stem().string(), entry.path().string()});
        std::vector<TutorialAction::Tutorial> tutorials;
        bool categoryFound = false;
        std::vector<uint32_t> paramIds;
        TutorialAction::GetTutosAndParams(files, tutorials, categoryFound, paramIds, *mShared);
        if (tutorials.empty())
        {
            message = kParseNoFiles;
            return false;
        }
        if (!BackupTutorials())
        {
            message = mLastMessage;
            return false;
        }
        const fs::path folder = GetTutorialsFolder();
        std::vector<fs::path> placed;
        try
        {
            fs::create_directories(folder);
            for (const TutorialAction::Tutorial& tutorial : tutorials)
            {
                const fs::path target = folder / fs::path(tutorial.path).filename();
                fs::rename(tutorial.path, target);
                placed.push_back(target);
            }
        }
        catch (const std::exception&)
        {
            // The old tutorials come back from their backup.
            std::error_code ignored;
            for (const fs::path& file : placed)
                fs::remove(file, ignored);
            if (!mLastBackupFolder.empty())
                for (const fs::directory_entry& entry : fs::directory_iterator(mLastBackupFolder, ignored))
                    fs::rename(entry.path(), folder / entry.path().filename(), ignored);
            throw;
        }
        message = kParseSuccess;
        success = true;
        return true;
    });
    if (!success && message.empty())
        message = mLastMessage.empty() ? std::string(kParseInternalError) : mLastMessage;
    std::error_code error;
    fs::remove_all(outputFolder, error);
    if (success)
    {
        SaveTuto();
        if (mTutoAction != nullptr && mShared != nullptr)
            mTutoAction->ReloadTutorials(*mShared);
        mTutoIndex = FindTutoIndex(mCurrentPath);
    }
    else
        KLOG("TutoEditor", kLogError, "[ParseTutorials] ", message);
    mLastMessage = message;
    if (done)
        done(success, message);
}

// ----- Migration -----

bool TutoEditorController::MigrateTutorials()
{
    if (mTutoAction == nullptr)
        return false;
    return Guarded("MigrateTutorials", [&] {
        for (const std::string& name : mTutoAction->GetTutoNames())
        {
            KLOG(kFilesLogCategory, kLogInfo, "Migration", "Start migrating tuto: ", name);
            const int index = mTutoAction->GetTutoIdFromName(name);
            mTutoAction->LoadTuto(index);
            if (!LoadTutoFromName(name))
            {
                KLOG(kFilesLogCategory, kLogWarning, "Migration", "Can not read tuto file: ", mCurrentPath);
                mTutoAction->CloseTuto();
                continue;
            }
            // The player shows each step in turn; the zones of that step get their parents from
            // the GUI as it is then laid out, and are written back through the document.
            std::size_t position = 0;
            for (StepController& step : mSteps)
            {
                if (position > 0)
                    mTutoAction->GoToStep(1);
                SelectStep(step.mId);
                ComputeZoneParents();
                ++position;
            }
            mTutoAction->CloseTuto();
            if (!SaveTutoUnguarded())
                KLOG(kFilesLogCategory, kLogWarning, "Migration", "Can not read tuto file: ", mCurrentPath);
        }
        KLOG(kFilesLogCategory, kLogInfo, "Migration", "End migration of all tuto");
        mMigrationAllowed = false;
        return true;
    });
}

} // namespace Korvane::JuceKorvaneLib::TutoEditor
