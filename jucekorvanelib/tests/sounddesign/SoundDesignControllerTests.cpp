// The sound designers' tool: the validation of a pack, the correction and saving of findings,
// the task runner with its cancel and its worker thread, and the bulk renames.

#include "SoundDesignTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

using namespace SoundDesignTesting;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;

namespace
{
const PresetCheckResult* FirstFindingOf(const PresetCheckResultContainer& results, int32_t code)
{
    const auto found = results.mResultsByCode.find(code);
    return found == results.mResultsByCode.end() || found->second.empty() ? nullptr : &found->second.front();
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(SoundDesignFixture, AValidationGroupsTheFindingsAndFixAllRenamesInFileAndDatabase)
{
    Seed(PackPreset("Test Pack", "Warm Pad"));
    const std::string oldFile = Seed(PackPreset("Test Pack", "soft_keys"));
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ValidatePack(); }, false);

    EXPECT_EQ(c.GetStatusText(), "Test Pack is not valid");
    const PresetCheckResult* underscore = FirstFindingOf(c.mErrors, 4);
    ASSERT_NE(underscore, nullptr);
    EXPECT_EQ(c.mErrors.mResultsByCode.at(4).size(), 1u);
    EXPECT_EQ(underscore->mFilePath, oldFile);
    EXPECT_EQ(c.mProgress.load(), 1.0);

    PresetCheckResult fix = *underscore;
    ASSERT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(fix));
    EXPECT_EQ(fix.mPreset.mId.mName, "soft keys");
    ASSERT_TRUE(c.SaveFixedPreset(fix, true));
    EXPECT_EQ(c.GetStatusText(), "Fixed soft keys");

    const std::string newFile = FileOf(fix.mPreset.mId);
    EXPECT_TRUE(fs::exists(newFile));
    EXPECT_FALSE(fs::exists(oldFile)) << "the old file goes once the new one is written";
    EXPECT_EQ(mBrowser->GetPresetKeyByFilePath(oldFile), "");
    EXPECT_NE(mBrowser->GetPresetKeyByFilePath(newFile), "");
    EXPECT_EQ(c.mErrors.mResultsByCode.count(4), 0u);

    c.RunTask([&c] { c.ValidatePack(); }, false);
    EXPECT_EQ(c.mErrors.mResultsByCode.count(4), 0u) << "revalidation drops the group";
}

TEST_F(SoundDesignFixture, ASaveOntoAnotherPresetIsRefusedAndKeepsTheFinding)
{
    const std::string taken = Seed(PackPreset("Test Pack", "Bass 1"));
    const std::string source = Seed(PackPreset("Test Pack", "Bass_1"));
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ValidatePack(); }, false);
    const PresetCheckResult* underscore = FirstFindingOf(c.mErrors, 4);
    ASSERT_NE(underscore, nullptr);
    PresetCheckResult fix = *underscore;
    ASSERT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(fix));

    EXPECT_FALSE(c.SaveFixedPreset(fix, true));
    EXPECT_EQ(c.GetStatusText(), "Error when trying to fix Bass 1");
    EXPECT_EQ(c.GetStatusKind(), Error);
    EXPECT_TRUE(fs::exists(taken));
    EXPECT_TRUE(fs::exists(source));
    PresetData kept;
    ASSERT_TRUE(ReadPresetFile(taken, kept, 0));
    EXPECT_EQ(kept.mId.mName, "Bass 1");
    EXPECT_EQ(c.mErrors.mResultsByCode.count(4), 1u) << "a failed fix keeps its finding";
}

TEST_F(SoundDesignFixture, FixingOneFindingCarriesThePresetToItsOtherFindings)
{
    PresetData preset = PackPreset("Test Pack", "dark_drone");
    preset.mId.mComment = "an evolving drone without a capital at its start.";
    Seed(preset);
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ValidatePack(); }, false);
    ASSERT_NE(FirstFindingOf(c.mErrors, 4), nullptr);
    ASSERT_NE(FirstFindingOf(c.mWarnings, 0), nullptr);
    PresetCheckResult rename = *FirstFindingOf(c.mErrors, 4);
    ASSERT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(rename));
    ASSERT_TRUE(c.SaveFixedPreset(rename, false));

    // The comment's finding now starts from the renamed preset: fixing it keeps the new name.
    PresetCheckResult capital = *FirstFindingOf(c.mWarnings, 0);
    EXPECT_EQ(capital.mPreset.mId.mName, "dark drone");
    ASSERT_TRUE(SoundDesignerModeController::ApplyAutomaticFix(capital));
    ASSERT_TRUE(c.SaveFixedPreset(capital, false));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(FileOf(capital.mPreset.mId), read, 0));
    EXPECT_EQ(read.mId.mName, "dark drone");
    EXPECT_EQ(read.mId.mComment.front(), 'A');
    EXPECT_FALSE(fs::exists(FileOf(PackPreset("Test Pack", "dark_drone").mId)));
}

TEST_F(SoundDesignFixture, NothingSelectedIsNoValidPack)
{
    SoundDesignerModeController& c = Controller("");
    c.RunTask([&c] { c.ValidatePack(); }, false);
    EXPECT_EQ(c.GetStatusText(), "Please select a pack");
    EXPECT_EQ(c.GetStatusKind(), Error);

    Controller("Empty Pack");
    c.RunTask([&c] { c.ValidatePack(); }, false);
    EXPECT_EQ(c.GetStatusText(), "No Preset in bank Empty Pack");
}

TEST_F(SoundDesignFixture, AnUnreadablePresetIsReportedAndTheRunGoesOn)
{
    Seed(PackPreset("Test Pack", "Good One"));
    const std::string broken = Seed(PackPreset("Test Pack", "Broken One"));
    {
        std::ofstream out(broken, std::ios::trunc);
        out << "not a preset";
    }
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ValidatePack(); }, false);
    const PresetCheckResult* unreadable = FirstFindingOf(c.mErrors, kCheckUnreadable);
    ASSERT_NE(unreadable, nullptr);
    EXPECT_NE(unreadable->mMessage.find("Factory/Test Pack/Broken One"), std::string::npos) << unreadable->mMessage;
    EXPECT_EQ(c.GetStatusText(), "Test Pack is not valid");
}

TEST_F(SoundDesignFixture, FindingsNameTheFolderThePresetLiesIn)
{
    // A file copied by hand from a factory bank into a user bank keeps the factory mark in its
    // record; it lies, and the library lists it, among the user's banks.
    struct Case
    {
        const char* what;
        bool inFactoryFolder;
        bool markedFactory;
    } cases[] = {
        {"factory preset", true, true},
        {"user preset", false, false},
        {"user file copied from a factory one", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = c.inFactoryFolder ? "Factory" : "User";
        const std::string pack = folder + " Pack " + (c.markedFactory ? "F" : "U");
        PresetData preset = PackPreset(pack, "soft_keys");
        preset.mId.mIsFactory = c.inFactoryFolder;
        const std::string file = Seed(preset);
        ASSERT_NE(file.find("/" + folder + "/" + pack + "/"), std::string::npos) << file;
        if (c.markedFactory != c.inFactoryFolder)
        {
            PresetData copied;
            ASSERT_TRUE(ReadPresetFile(file, copied, 0));
            copied.mId.mIsFactory = c.markedFactory;
            ASSERT_TRUE(WritePresetFile(file, copied));
        }
        const std::string before = FileBytes(file);

        SoundDesignerModeController& controller = Controller(pack);
        controller.RunTask([&controller] { controller.ValidatePack(); }, false);
        int naming = 0;
        for (const auto* container : {&controller.mErrors, &controller.mWarnings})
            for (const auto& [code, findings] : container->mResultsByCode)
                for (const PresetCheckResult& finding : findings)
                {
                    EXPECT_EQ(finding.mMessage.find(c.inFactoryFolder ? "/User/" : "/Factory/"), std::string::npos)
                        << code << ": " << finding.mMessage;
                    naming += finding.mMessage.find("/" + folder + "/" + pack + "/soft_keys") != std::string::npos;
                }
        EXPECT_GT(naming, 0) << "the underscore's finding (code 4) names the file";
        ASSERT_NE(FirstFindingOf(controller.mErrors, 4), nullptr);
        EXPECT_EQ(FirstFindingOf(controller.mErrors, 4)->mFilePath, file);
        EXPECT_EQ(FileBytes(file), before) << "validating rewrites no file";
    }
}

TEST_F(SoundDesignFixture, TheTaskRunnerRunsOneTaskAtATimeAndSurvivesAThrowingTask)
{
    SoundDesignerModeController& c = Controller();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    c.RunTask([released] { released.wait_for(std::chrono::seconds(20)); }, true);
    EXPECT_EQ(c.mTaskState.load(), Running);

    bool ran = false;
    c.RunTask([&ran] { ran = true; }, false);
    c.RunTask([&ran] { ran = true; }, true);
    EXPECT_FALSE(ran) << "neither a synchronous nor a second threaded task starts meanwhile";
    EXPECT_EQ(c.GetStatusText(), "A task is running. Wait or cancel it");
    release.set_value();
    ASSERT_TRUE(WaitForTask(c));

    c.RunTask([] { throw std::runtime_error("The preset Browser Controller hasn't been created yet"); }, true);
    ASSERT_TRUE(WaitForTask(c));
    EXPECT_EQ(c.GetStatusKind(), Error);
    EXPECT_EQ(c.GetStatusText(), "The preset Browser Controller hasn't been created yet");

    c.RunTask([&ran] { ran = true; }, false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(c.mTaskState.load(), Idle);
}

namespace
{
/// A controller that tells when a cancel is asked (the cancel button, StopTask, its closing), so
/// that a held task waits for that and not for time.
class CancelWatchingController : public SoundDesignerModeController
{
public:
    using SoundDesignerModeController::SoundDesignerModeController;
    /// Stops the task here, while the override below is still this class's.
    ~CancelWatchingController() override { StopTask(); }

    /// Waits up to 20 s for a cancel of the running task; whether it was asked.
    bool WaitForCancel() const
    {
        std::unique_lock<std::mutex> lock(mCancelLock);
        return mCancelled.wait_for(lock, std::chrono::seconds(20), [this] { return IsCancelRequested(); });
    }

protected:
    void OnCancelRequested() override
    {
        const std::lock_guard<std::mutex> lock(mCancelLock);
        mCancelled.notify_all();
    }

private:
    mutable std::mutex mCancelLock;
    mutable std::condition_variable mCancelled;
};

/// Tells once, under its lock, that a worker reached a point; the test waits for it (20 s at
/// most).
class Reached
{
public:
    void Tell()
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mReached = true;
        mSignal.notify_all();
    }
    bool Wait() const
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mSignal.wait_for(lock, std::chrono::seconds(20), [this] { return mReached; });
    }

private:
    mutable std::mutex mLock;
    mutable std::condition_variable mSignal;
    bool mReached = false;
};

/// The spell checker of a validation that holds at its first word (of the first preset's comment)
/// until a cancel is asked (20 s at most), so that the cancel lands while the validation runs
/// however fast the worker goes. The controller owns it and destroys it only after its
/// destructor has joined the worker: everything the held worker uses outlives the worker.
class HeldSpeller : public IPresetSpeller
{
public:
    explicit HeldSpeller(const CancelWatchingController& controller) : mController(controller) {}
    bool IsCorrect(const std::string&) const override
    {
        if (mFirstWord.exchange(false))
        {
            mReached.Tell();
            mController.WaitForCancel();
        }
        return true;
    }
    std::vector<std::string> Suggest(const std::string&) const override { return {}; }

    /// Whether the validation reached its first word (within 20 s).
    bool Reached() const { return mReached.Wait(); }

private:
    const CancelWatchingController& mController;
    mutable std::atomic<bool> mFirstWord {true};
    mutable ::Reached mReached;
};

class SoundDesignCancelFixture : public SoundDesignFixture
{
protected:
    CancelWatchingController& WatchedController()
    {
        if (mController == nullptr)
            mController = std::make_unique<CancelWatchingController>(mManager.get(),
                                                                     SoundDesignerModeController::kProductInstrumentId);
        mController->mPackName = "Test Pack";
        return static_cast<CancelWatchingController&>(*mController);
    }
    /// Gives the controller a spell checker that holds its validation at the first preset.
    HeldSpeller& HoldAtFirstPreset()
    {
        CancelWatchingController& c = WatchedController();
        auto held = std::make_unique<HeldSpeller>(c);
        HeldSpeller& speller = *held;
        c.mSpellChecker = std::move(held);
        return speller;
    }
};
} // namespace

TEST_F(SoundDesignCancelFixture, ClosingDuringAValidationStopsAtTheNextPreset)
{
    for (int i = 0; i < 60; ++i)
        Seed(PackPreset("Test Pack", "pad_" + std::to_string(i)));
    const HeldSpeller& held = HoldAtFirstPreset();
    SoundDesignerModeController& c = WatchedController();
    // What the validation reached, read by the worker as it stops (the controller is still whole
    // while its destructor joins the worker).
    std::string status;
    std::size_t misnamed = 0;
    c.RunTask([&c, &status, &misnamed] {
        c.ValidatePack();
        status = c.GetStatusText();
        misnamed = c.mErrors.mResultsByCode[4].size();
    }, true);
    ASSERT_TRUE(held.Reached()) << "the validation did not reach its first preset";
    mController.reset(); // asks the cancel, joins the worker, then lets the speller go
    EXPECT_EQ(status, "Validation cancelled");
    EXPECT_GE(misnamed, 1u);
    EXPECT_LT(misnamed, 60u) << "the presets after the closing are not checked";
}

TEST_F(SoundDesignCancelFixture, ACancelledValidationSaysSoAndKeepsWhatItFound)
{
    for (int i = 0; i < 60; ++i)
        Seed(PackPreset("Test Pack", "pad_" + std::to_string(i)));
    const HeldSpeller& held = HoldAtFirstPreset();
    SoundDesignerModeController& c = WatchedController();
    c.RunTask([&c] { c.ValidatePack(); }, true);
    ASSERT_TRUE(held.Reached()) << "the validation did not reach its first preset";
    c.RequestCancel();
    ASSERT_TRUE(WaitForTask(c));
    EXPECT_EQ(c.GetStatusText(), "Validation cancelled");
    EXPECT_EQ(c.mProgress.load(), 1.0);
    EXPECT_LT(c.mErrors.mResultsByCode[4].size(), 60u);
}

// The message thread does not pump: closing must return without the worker taking the lock,
// whether the closing comes before the worker asks for the lock or while it asks.
TEST_F(SoundDesignCancelFixture, AWorkerWaitingForTheMessageThreadGivesUpWhenTheWindowCloses)
{
    for (const bool closedFirst : {true, false})
    {
        SCOPED_TRACE(closedFirst ? "closed before the worker asks" : "closed as the worker asks");
        CancelWatchingController& c = WatchedController();
        Reached started;
        std::atomic<bool> gotLock {false};
        c.RunTask([&c, &started, &gotLock, closedFirst] {
            started.Tell();
            if (closedFirst)
                c.WaitForCancel();
            gotLock = c.WithMessageThreadLock([] {});
        }, true);
        ASSERT_TRUE(started.Wait()) << "the task never started";
        mController.reset();
        EXPECT_FALSE(gotLock.load());
    }
}

// A task cancelled while it waited on nothing of the message thread: the next task still gets
// the message thread's lock (the cancel was for the task before).
TEST_F(SoundDesignCancelFixture, ATaskAfterACancelledOneGetsTheMessageThreadsLock)
{
    CancelWatchingController& c = WatchedController();
    Reached started;
    c.RunTask([&c, &started] {
        started.Tell();
        c.WaitForCancel();
    }, true);
    ASSERT_TRUE(started.Wait());
    c.RequestCancel();
    ASSERT_TRUE(WaitForTask(c));

    std::atomic<bool> gotLock {false};
    c.RunTask([&c, &gotLock] { gotLock = c.WithMessageThreadLock([] {}); }, true);
    ASSERT_TRUE(WaitForTask(c));
    EXPECT_TRUE(gotLock.load()) << "the cancel of the task before refused this task's lock";
}

TEST_F(SoundDesignFixture, RenamesRefuseATakenNameAndKeepBothPresets)
{
    const std::string taken = Seed(PackPreset("Test Pack", "Lead"));
    const std::string source = Seed(PackPreset("Test Pack", "Lead X"));
    Seed(PackPreset("Test Pack", "Bass X"));
    SoundDesignerModeController& c = Controller();
    mBrowser->mQueries = 0;
    c.RunTask([&c] { c.ChangeAffix(false, false, " X"); }, false);

    EXPECT_TRUE(fs::exists(source)) << "refused: the target is another preset";
    EXPECT_TRUE(fs::exists(taken));
    EXPECT_TRUE(fs::exists(FileOf(PackPreset("Test Pack", "Bass").mId)));
    EXPECT_FALSE(fs::exists(FileOf(PackPreset("Test Pack", "Bass X").mId)));
    EXPECT_NE(c.GetStatusText().find("refused"), std::string::npos) << c.GetStatusText();
    EXPECT_EQ(mBrowser->mQueries, 1) << "one browser query for the whole run";

    c.RunTask([&c] { c.ChangeAffix(false, true, "/../../escape"); }, false);
    EXPECT_FALSE(fs::exists(mDir / "escape"));
    EXPECT_TRUE(fs::exists(FileOf(PackPreset("Test Pack", "Bass").mId)));
}

TEST_F(SoundDesignFixture, NamesAreFormattedWordByWord)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"WARM PAD", "Warm Pad"}, {"SUB-BASS", "Sub-bass"}, {"80s LEAD_2", "80s Lead_2"}, {"pad", "pad"}};
    for (const auto& [from, to] : cases)
        Seed(PackPreset("Names", from));
    SoundDesignerModeController& c = Controller("Names");
    c.RunTask([&c] { c.FormatPresetNames(); }, false);
    EXPECT_EQ(c.GetStatusText(), "Conversion Done");
    for (const auto& [from, to] : cases)
        EXPECT_TRUE(fs::exists(FileOf(PackPreset("Names", to).mId))) << from;
}
