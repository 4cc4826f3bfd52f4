// The plug-in's preset manager loading presets: synchronous loads with their undo step, the
// asynchronous loader's worker and step 2 on the message thread, newer loads superseding older
// ones (a host state included), results reported once the values are live, and a manager that
// goes while loads are under way.

#include "controller/ControllerTestSupport.h"

#include <Preset/vocabulary/InstrumentNames.h>
#include <Preset/files/PresetFiles.h>
#include <Preset/PresetManager.h>
#include <Preset/PresetParamWrapper.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <testing/LogCapture.h>
#include <testing/WaitUntil.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::IPresetManager;
using Korvane::JuceKorvaneLib::PresetData;
using Korvane::JuceKorvaneLib::PresetToLoadInfo;
using Korvane::WrapperLib::AsyncPresetLoader;
using Korvane::WrapperLib::PresetManager;
namespace fs = std::filesystem;

namespace
{
/// Counts what the listeners of a manager hear.
class LoadCountingListener : public IPresetManager::IListener
{
public:
    void OnPresetManagerStateChanged() override {}
    void OnCurrentPresetChanged() override { ++mChanged; }
    void OnPresetManagerNotification() override { ++mLoadsEnded; }
    std::atomic<int> mChanged {0};
    std::atomic<int> mLoadsEnded {0};
};

/// The controller keyboard's screen as the browser drives it.
class RecordingHardwareOutput : public Korvane::JuceKorvaneLib::IBrowserHardwareOutput
{
public:
    void ShowPreset(const PresetData& preset, bool) override { mShown.push_back(preset.mId.mName); }
    void ShowPartsScreen() override {}
    void RefreshParts() override {}
    void SelectPart() override {}
    void ShowBrowseDisplay(const Korvane::JuceKorvaneLib::BrowseDisplay&) override {}
    std::vector<std::string> mShown;
};

class PresetManagerLoadTest : public ControllerFixture
{
protected:
    PresetManager& Manager(TestController* c) { return dynamic_cast<PresetManager&>(*c->GetPresetManager()); }
    float Value(TestController* c, uint32_t id)
    {
        float value = -1.0f;
        OnMessageThread([&] { c->FindParamFloatValue(id, value); });
        return value;
    }
    void Set(TestController* c, uint32_t id, float value)
    {
        OnMessageThread([&] { c->SetParamValue(kOriginUser, id, value); });
    }
    /// A user preset file of `c`'s current sound under the given pack and name.
    fs::path SaveCurrent(TestController* c, const std::string& pack, const std::string& name)
    {
        fs::path path;
        OnMessageThread([&] {
            PresetData preset = Manager(c).GetCurrentPresetData();
            preset.mId.mPackName = pack;
            preset.mId.mName = name;
            preset.mId.mIsFactory = false;
            path = mFolder / "presets" / pack / name;
            ASSERT_TRUE(Korvane::JuceKorvaneLib::WritePresetFile(path, preset));
        });
        return path;
    }
    /// A user preset of `c` saved with the morph at `value`.
    fs::path SaveWithMorph(TestController* c, uint32_t morph, float value, const std::string& name)
    {
        Set(c, morph, value);
        return SaveCurrent(c, "Mine", name);
    }
    /// A controller at morph 0.125 beside its saved preset "Bright" at 0.875 (null when it fails).
    TestController* OpenBesideBright(fs::path& file)
    {
        TestController* c = Open();
        if (c == nullptr)
            return nullptr;
        file = SaveWithMorph(c, Id("Morph"), 0.875f, "Bright");
        Set(c, Id("Morph"), 0.125f);
        return c;
    }
    static PresetToLoadInfo Request(const fs::path& path, int32_t loadMode)
    {
        PresetToLoadInfo info;
        info.mPath = path.string();
        info.mReadOptions = 0;
        info.mAsync = loadMode;
        return info;
    }
    /// Holds the message thread until the returned promise is set.
    std::promise<void> BlockMessageThread()
    {
        std::promise<void> release;
        auto released = release.get_future().share();
        std::promise<void> blocked;
        auto isBlocked = blocked.get_future();
        mMessageThread->Post([released, &blocked] {
            blocked.set_value();
            released.wait();
        });
        isBlocked.wait();
        return release;
    }
};
} // namespace

TEST_F(PresetManagerLoadTest, ASavedUserPresetComesBackIntoANewInstanceWithItsNameAndOneUndoStep)
{
    TestController* a = Open();
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> knobs {"Morph", "Steiner_Cutoff_A", "Steiner_Cutoff_B"};
    std::vector<uint32_t> ids;
    for (const std::string& knob : knobs)
        ids.push_back(Id(knob));
    const std::vector<float> values {0.25f, 0.5f, 0.75f};
    for (std::size_t k = 0; k < ids.size(); ++k)
        Set(a, ids[k], values[k]);
    // Saved as the editor's save dialog does: checked, written into the library, made current.
    fs::path file;
    OnMessageThread([&] {
        PresetData edited = Manager(a).GetCurrentPreset();
        edited.mId.mPackName = "Mine";
        edited.mId.mName = "Lead";
        edited.mId.mIsFactory = false;
        edited.mId.mSoundDesigner = "Me";
        edited.mId.mType = "Lead";
        const auto check = Manager(a).CheckPresetBeforeSave(edited.mId);
        ASSERT_TRUE(check.ok) << check.title << ": " << check.message;
        ASSERT_TRUE(Manager(a).SaveCurrentPreset(edited, 0, true));
        EXPECT_EQ(Manager(a).GetCurrentPreset().mId.mName, "Lead");
        EXPECT_FALSE(Manager(a).IsModified());
        EXPECT_TRUE(Manager(a).PresetFileExists(edited.mId));
        file = Korvane::JuceKorvaneLib::GetPresetPackPath(
            edited.mId, Manager(a).GetLibraryRoot() + "/" + Korvane::JuceKorvaneLib::GetInstrumentName(48, true), false);
    });
    ASSERT_TRUE(fs::is_regular_file(file)) << file;

    TestController* b = Open();
    ASSERT_NE(b, nullptr);
    std::vector<float> before;
    for (uint32_t id : ids)
        before.push_back(Value(b, id));
    ASSERT_NE(before, values);
    OnMessageThread([&] { b->SetUndoEnabled(true, false); });
    int answer = -1;
    OnMessageThread([&] { answer = Manager(b).RequestPresetLoad(Request(file, 0)); });
    EXPECT_EQ(answer, 0);
    for (std::size_t k = 0; k < ids.size(); ++k)
        EXPECT_FLOAT_EQ(Value(b, ids[k]), values[k]) << knobs[k];
    OnMessageThread([&] {
        EXPECT_EQ(Manager(b).GetCurrentPreset().mId.mName, "Lead");
        EXPECT_FALSE(Manager(b).IsModified());
        EXPECT_FALSE(Manager(b).IsPresetLoading());
    });
    OnMessageThread([&] { b->GetUndoSystemImpl().Undo(); });
    for (std::size_t k = 0; k < ids.size(); ++k)
        EXPECT_FLOAT_EQ(Value(b, ids[k]), before[k]) << knobs[k];
}

TEST_F(PresetManagerLoadTest, WithSingleEditsUnrecordedAPresetLoadIsStillOneUndoStep)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    Korvane::WrapperLib::UndoSystem& undo = c->GetUndoSystemImpl();
    OnMessageThread([&] {
        undo.SetEnabled(false);
        c->GetPresetUndo().SetAlwaysRecorded(true);
        c->SetUndoEnabled(true, false);
    });
    const uint32_t morph = Id("Morph");
    const fs::path file = SaveWithMorph(c, morph, 0.875f, "Bright");
    Set(c, morph, 0.125f);
    OnMessageThread([&] { EXPECT_FALSE(undo.CanUndo()) << "single edits are not recorded"; });
    OnMessageThread([&] { EXPECT_EQ(Manager(c).RequestPresetLoad(Request(file, 0)), 0); });
    EXPECT_FLOAT_EQ(Value(c, morph), 0.875f);
    OnMessageThread([&] {
        ASSERT_TRUE(undo.CanUndo());
        EXPECT_EQ(undo.GetTransactionName(static_cast<unsigned>(undo.GetCurrentTransactionNumber())), "Preset Bright");
        EXPECT_FALSE(undo.IsEnabled()) << "single edits stay unrecorded";
        undo.Undo();
    });
    EXPECT_FLOAT_EQ(Value(c, morph), 0.125f);
    // Without the setting a load is not recorded while recording is off.
    OnMessageThread([&] { c->GetPresetUndo().SetAlwaysRecorded(false); });
    OnMessageThread([&] { EXPECT_EQ(Manager(c).RequestPresetLoad(Request(file, 0)), 0); });
    EXPECT_FLOAT_EQ(Value(c, morph), 0.875f);
    OnMessageThread([&] {
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_TRUE(undo.CanRedo()) << "nothing recorded cut the redo step";
    });
}

TEST_F(PresetManagerLoadTest, OneUndoOfAnAsynchronousLoadGivesBackTheSoundBeforeIt)
{
    fs::path file;
    TestController* c = OpenBesideBright(file);
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { c->SetUndoEnabled(true, false); });
    Korvane::WrapperLib::UndoSystem& undo = c->GetUndoSystemImpl();
    int steps = -1;
    OnMessageThread([&] {
        steps = undo.GetCurrentTransactionNumber();
        Manager(c).RequestPresetLoad(Request(file, 1));
    });
    ASSERT_TRUE(WaitFor([&] {
        bool done = false;
        OnMessageThread([&] { done = Manager(c).GetCurrentPreset().mId.mName == "Bright" && !Manager(c).IsPresetLoading(); });
        return done;
    }));
    EXPECT_FLOAT_EQ(Value(c, morph), 0.875f);
    OnMessageThread([&] {
        EXPECT_EQ(undo.GetCurrentTransactionNumber(), steps + 1);
        EXPECT_EQ(undo.GetTransactionName(static_cast<unsigned>(undo.GetCurrentTransactionNumber())), "Preset Bright");
        undo.Undo();
    });
    EXPECT_FLOAT_EQ(Value(c, morph), 0.125f);
}

// The values an asynchronous load commits are the load's, never edits of the preset before it:
// a load asked for and in leaves no edit after its ask, and the preset before it is never marked
// modified meanwhile. Committed before the load was flagged, they once marked it (the header
// showed it "*" for a moment) and counted as edits that followed the ask.
TEST_F(PresetManagerLoadTest, AnAsynchronousLoadsValuesAreNoEditOfThePresetBeforeIt)
{
    fs::path file;
    TestController* c = OpenBesideBright(file);
    ASSERT_NE(c, nullptr);
    bool markedBeforeLoaded = false;
    OnMessageThread([&] {
        Manager(c).SetCurrentPresetModified(false);
        Manager(c).GetLoader().SetLoadFinishedHandler([&](const PresetToLoadInfo&, int) {
            // At the report the preset is current and unmarked; any mark before was the load's.
            markedBeforeLoaded = Manager(c).IsShownModified();
        });
        Manager(c).NoteLoadAsked();
        Manager(c).RequestPresetLoad(Request(file, 1));
    });
    ASSERT_TRUE(WaitFor([&] {
        bool done = false;
        OnMessageThread([&] { done = Manager(c).GetCurrentPreset().mId.mName == "Bright" && !Manager(c).IsPresetLoading(); });
        return done;
    }));
    OnMessageThread([&] {
        EXPECT_FALSE(markedBeforeLoaded) << "the load's own values counted as an edit after its ask";
        EXPECT_FALSE(Manager(c).IsModified());
        EXPECT_FALSE(Manager(c).IsShownModified());
    });
}

TEST_F(PresetManagerLoadTest, AnAsynchronousLoadWritesTheLoadingSetAndReportsOnceItsValuesAreLive)
{
    fs::path file;
    TestController* c = OpenBesideBright(file);
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");

    std::mutex lock;
    std::vector<std::string> reports;
    OnMessageThread([&] {
        Manager(c).GetLoader().SetLoadFinishedHandler([&, c](const PresetToLoadInfo& info, int result) {
            // The report comes when the values are live and the preset is current.
            float value = -1.0f;
            c->FindParamFloatValue(morph, value);
            std::lock_guard<std::mutex> guard(lock);
            reports.push_back(fs::path(info.mPath).filename().string() + "=" + std::to_string(result) + " "
                              + Manager(c).GetCurrentPreset().mId.mName + " " + std::to_string(value));
        });
        Manager(c).RequestPresetLoad(Request(file, 1));
    });
    const auto reported = [&](std::size_t count) {
        return WaitFor([&] {
            std::lock_guard<std::mutex> guard(lock);
            return reports.size() == count;
        });
    };
    ASSERT_TRUE(reported(1));
    OnMessageThread([&] { Manager(c).RequestPresetLoad(Request(mFolder / "nowhere", 1)); });
    ASSERT_TRUE(reported(2));
    EXPECT_EQ(reports, (std::vector<std::string> {"Bright=0 Bright 0.875000", "nowhere=1 Bright 0.875000"}));
    EXPECT_FLOAT_EQ(Value(c, morph), 0.875f);
}

TEST_F(PresetManagerLoadTest, ASynchronousLoadSupersedesAPendingStepTwoAndIsNeverDropped)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const fs::path older = SaveWithMorph(c, morph, 0.25f, "Older");
    const fs::path newer = SaveWithMorph(c, morph, 0.75f, "Newer");

    std::promise<void> release = BlockMessageThread();
    // The worker runs step 1 of the older preset and hands step 2 to the blocked message thread.
    Manager(c).RequestPresetLoad(Request(older, 1));
    ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsLoadPending(); }));
    release.set_value();
    bool loaded = false;
    OnMessageThread([&] {
        // The older step 2 may still wait behind this call: this load is the newer one.
        loaded = Manager(c).RequestPresetLoad(Request(newer, 0)) == 0;
    });
    EXPECT_TRUE(loaded);
    Drain();
    EXPECT_FLOAT_EQ(Value(c, morph), 0.75f);
    OnMessageThread([&] { EXPECT_EQ(Manager(c).GetCurrentPreset().mId.mName, "Newer"); });
    EXPECT_FALSE(Manager(c).IsLoadPending());
}

TEST_F(PresetManagerLoadTest, TwoAsynchronousRequestsThenAHostStateLeaveTheStatesPresetCurrent)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const fs::path first = SaveWithMorph(c, morph, 0.125f, "First");
    const fs::path second = SaveWithMorph(c, morph, 0.375f, "Second");
    Set(c, morph, 0.625f);
    OnMessageThread([&] { Manager(c).GetCurrentPreset().mId.mName = "STATE"; });
    auto state = Steinberg::owned(new Steinberg::MemoryStream());
    ASSERT_EQ(c->getState(state), Steinberg::kResultOk);
    const std::string bytes = Bytes(*state);

    auto* listener = new LoadCountingListener();
    std::vector<std::string> stepTwos;
    OnMessageThread([&] {
        Manager(c).AddListener(listener);
        Manager(c).GetLoader().SetLoadFinishedHandler([&](const PresetToLoadInfo& info, int) {
            stepTwos.push_back(fs::path(info.mPath).filename().string());
        });
    });
    {
        std::promise<void> release = BlockMessageThread();
        Manager(c).RequestPresetLoad(Request(first, 1));
        Manager(c).RequestPresetLoad(Request(second, 1));
        release.set_value();
    }
    ASSERT_TRUE(WaitFor([&] { return !stepTwos.empty() && !Manager(c).GetLoader().IsLoading(); }));
    OnMessageThread([&] { EXPECT_EQ(c->setState(StreamOf(bytes)), Steinberg::kResultOk); });
    Drain();
    EXPECT_EQ(stepTwos.back(), "Second") << "the first request is superseded";
    EXPECT_EQ(std::count(stepTwos.begin(), stepTwos.end(), "First"), 0);
    EXPECT_FLOAT_EQ(Value(c, morph), 0.625f);
    OnMessageThread([&] {
        EXPECT_EQ(Manager(c).GetCurrentPreset().mId.mName, "STATE");
        Manager(c).RemoveListener(listener);
    });
    delete listener;
}

// A load's step 2 gives way to a request that takes its place from the moment that request is
// asked for, not only once the worker begins it: a step 2 that ran ahead of a slow worker made
// live, and reported, a preset the user had already moved on from. A request for the whole
// preset takes the place of any; one for a part takes that of the same part only.
TEST_F(PresetManagerLoadTest, ARequestTakesTheOlderOnesPlaceFromItsAskWhetherOrNotTheWorkerBeganIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        int32_t older;
        int32_t newer;
        bool takesItsPlace;
    };
    const Case cases[] = {
        {0, 0, true}, {0, 1, false}, {1, 0, true}, {1, 1, true}, {1, 2, false}, {2, 2, true},
    };
    std::mutex lock;
    std::vector<PresetToLoadInfo> reports;
    OnMessageThread([&] {
        Manager(c).GetLoader().SetLoadFinishedHandler([&](const PresetToLoadInfo& info, int) {
            std::lock_guard<std::mutex> guard(lock);
            reports.push_back(info);
        });
    });
    // Each request's report carries it as the loader queued it (its ticket included).
    const auto ask = [&](int32_t slot, const std::string& name) {
        PresetToLoadInfo info = Request(mFolder / name, 1);
        info.mSlot = slot;
        OnMessageThread([&] { Manager(c).RequestPresetLoad(info); });
    };
    const auto reported = [&](const std::string& name, PresetToLoadInfo& found) {
        return WaitFor([&] {
            std::lock_guard<std::mutex> guard(lock);
            for (const PresetToLoadInfo& info : reports)
                if (fs::path(info.mPath).filename() == name)
                {
                    found = info;
                    return true;
                }
            return false;
        });
    };
    int n = 0;
    for (const Case& step : cases)
    {
        const std::string label = std::to_string(step.older) + " then " + std::to_string(step.newer);
        const std::string older = "older" + std::to_string(n);
        const std::string newer = "newer" + std::to_string(n++);
        ask(step.older, older);
        PresetToLoadInfo asked;
        ASSERT_TRUE(reported(older, asked)) << label;
        ASSERT_NE(asked.mQueueTicket, 0u) << label;
        EXPECT_FALSE(Manager(c).GetLoader().IsNewerRequestAsked(asked)) << label;
        ask(step.newer, newer);
        // At once: the worker may not even have woken for it.
        EXPECT_EQ(Manager(c).GetLoader().IsNewerRequestAsked(asked), step.takesItsPlace) << label;
        PresetToLoadInfo next;
        ASSERT_TRUE(reported(newer, next)) << label;
        EXPECT_FALSE(Manager(c).GetLoader().IsNewerRequestAsked(next)) << label;
    }
    // A load that did not come through the queue has nothing of it to give way to.
    EXPECT_FALSE(Manager(c).GetLoader().IsNewerRequestAsked(Request(mFolder / "direct", 1)));
    OnMessageThread([&] { Manager(c).GetLoader().SetLoadFinishedHandler(nullptr); });
}

// A request for a part goes on top of the load before it: begun by the worker while that load's
// step 2 waits on the message thread, it waits for that step 2, which runs, makes its preset live
// and is reported, whether the earlier load was of the whole preset or of the other part. Once the
// step 2 gave way to any request the worker began: the whole preset never went out nor was
// reported, and the part went on top of the sound before it.
TEST_F(PresetManagerLoadTest, APartRequestBegunWhileAStepTwoWaitsLetsThatStepTwoRun)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const fs::path earlier = SaveWithMorph(c, morph, 0.75f, "Earlier");
    const fs::path part = SaveWithMorph(c, morph, 0.5f, "Part");
    struct Case
    {
        int32_t earlier;
        int32_t part;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {1, 2}};
    std::mutex lock;
    std::vector<std::string> reports;
    OnMessageThread([&] {
        Manager(c).GetLoader().SetLoadFinishedHandler([&](const PresetToLoadInfo& info, int result) {
            std::lock_guard<std::mutex> guard(lock);
            (void)result; // a part of this single instrument's preset does not load whole
            reports.push_back(fs::path(info.mPath).filename().string());
        });
    });
    for (const Case& step : cases)
    {
        const std::string label = std::to_string(step.earlier) + " then " + std::to_string(step.part);
        Set(c, morph, 0.25f);
        OnMessageThread([&] { Manager(c).GetCurrentPreset().mId.mName = "Before"; });
        {
            std::lock_guard<std::mutex> guard(lock);
            reports.clear();
        }
        PresetToLoadInfo first = Request(earlier, 1);
        first.mSlot = step.earlier;
        PresetToLoadInfo second = Request(part, 1);
        second.mSlot = step.part;
        {
            std::promise<void> release = BlockMessageThread();
            Manager(c).RequestPresetLoad(first);
            ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsLoadPending(); })) << label;
            Manager(c).RequestPresetLoad(second);
            // The worker has begun the part's request and waits for the earlier step 2.
            ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsWaitingForStepTwo(); })) << label;
            EXPECT_EQ(Manager(c).GetLoader().GetExecutingPath(), part.string()) << label;
            release.set_value();
        }
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> guard(lock);
            return reports.size() == 2;
        })) << label;
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_EQ(reports, (std::vector<std::string> {"Earlier", "Part"})) << label;
        }
        if (step.earlier == 0)
            EXPECT_FLOAT_EQ(Value(c, morph), 0.75f) << label << ": the whole preset's values are not live";
    }
    OnMessageThread([&] { Manager(c).GetLoader().SetLoadFinishedHandler(nullptr); });
}

TEST_F(PresetManagerLoadTest, AManagerGoingWithALoadQueuedAndAStepTwoPostedNeitherHangsNorRunsIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const fs::path file = SaveCurrent(c, "Mine", "Gone");
    // The instance closes on the message thread while a step 2 waits behind it there and the
    // worker waits for that step 2 before its next load.
    std::promise<void> go;
    auto started = go.get_future().share();
    std::atomic<bool> closed {false};
    mMessageThread->Post([&, started] {
        started.wait();
        Close();
        closed = true;
    });
    Manager(c).RequestPresetLoad(Request(file, 1));
    ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsLoadPending(); }));
    Manager(c).RequestPresetLoad(Request(file, 1));
    ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsWaitingForStepTwo(); }))
        << "the second load does not wait for the first one's step 2";
    go.set_value();
    EXPECT_TRUE(QnxTest::WaitUntil([&] { return closed.load(); })) << "the worker's join hangs";
    Drain(); // the posted step 2 finds its manager gone
}

// An asynchronous load waits for the step 2 of the load before it, up to its bound: when that
// step 2 does not come (the message thread is held past the bound) the load gives up, says so
// and changes nothing; the step 2 that comes later belongs to a superseded load and is dropped.
TEST_F(PresetManagerLoadTest, ALoadWhoseStepTwoBeforeItDoesNotComeGivesUpAtItsBound)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    const fs::path first = SaveWithMorph(c, morph, 0.25f, "First");
    const fs::path second = SaveWithMorph(c, morph, 0.75f, "Second");
    Set(c, morph, 0.5f);
    // The bound is measured on a clock that only the test moves on.
    auto ahead = std::make_shared<std::atomic<int64_t>>(0);
    const auto start = std::chrono::steady_clock::now();
    Manager(c).SetClock([ahead, start] { return start + std::chrono::milliseconds(ahead->load()); });
    QnxTest::LogCapture log({"preset"});
    std::promise<void> release = BlockMessageThread();
    // The worker runs step 1 of the first preset and hands step 2 to the held message thread.
    Manager(c).RequestPresetLoad(Request(first, 1));
    ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsLoadPending(); }));
    Manager(c).RequestPresetLoad(Request(second, 1));
    ASSERT_TRUE(QnxTest::WaitUntil([&] { return Manager(c).IsWaitingForStepTwo(); }));
    const std::string gaveUp = "\"Second\" is not loaded: the load before it did not end within";
    EXPECT_FALSE(log.Contains(gaveUp)) << "given up before its clock moved";
    *ahead = PresetManager::kStepTwoWait.count();
    Manager(c).ClockStepped();
    // Well before the steady clock would reach the bound.
    EXPECT_TRUE(log.WaitFor(gaveUp, PresetManager::kStepTwoWait / 2)) << "the load still waits past its bound";
    release.set_value();
    ASSERT_TRUE(WaitFor([&] { return !Manager(c).IsLoadPending() && !Manager(c).GetLoader().IsLoading(); }));
    Drain();
    EXPECT_FLOAT_EQ(Value(c, morph), 0.5f) << "neither load made its values live";
}

TEST_F(PresetManagerLoadTest, APresetOfANewerVersionChangesNothing)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    Set(c, morph, 0.5f);
    PresetData preset;
    OnMessageThread([&] { preset = Manager(c).GetCurrentPresetData(); });
    preset.mId.mName = "Future";
    preset.mValues["Morph"] = 0.0f;
    for (const char* version : {"3.2.0", "4.0"})
    {
        preset.mId.mInstrumentVersion = version;
        bool loaded = true;
        OnMessageThread([&] { loaded = Manager(c).Load(preset, PresetToLoadInfo()); });
        EXPECT_FALSE(loaded) << version;
        EXPECT_FLOAT_EQ(Value(c, morph), 0.5f) << version;
    }
    preset.mId.mInstrumentVersion = "3.1.9";
    bool loaded = false;
    OnMessageThread([&] { loaded = Manager(c).Load(preset, PresetToLoadInfo()); });
    EXPECT_TRUE(loaded);
    EXPECT_FLOAT_EQ(Value(c, morph), 0.0f);
}

namespace
{
/// Runs a call the first time its manager says the current preset changed.
class OnceOnPresetChanged : public IPresetManager::IListener
{
public:
    explicit OnceOnPresetChanged(std::function<void()> call) : mCall(std::move(call)) {}
    void OnPresetManagerStateChanged() override {}
    void OnCurrentPresetChanged() override
    {
        if (auto call = std::exchange(mCall, nullptr))
            call();
    }
    void OnPresetManagerNotification() override {}

private:
    std::function<void()> mCall;
};
} // namespace

// Each load carries its own state and answer: loads of a second instance made inside the first's
// load, on the message thread (a missing file, then a background request that the message thread
// carries out itself), get their own answers and values, whatever flush period either loader is in.
TEST_F(PresetManagerLoadTest, LoadsOfTwoInstancesInsideEachOthersCallbacksEachGetTheirOwnResult)
{
    fs::path fileA;
    TestController* a = OpenBesideBright(fileA);
    ASSERT_NE(a, nullptr);
    TestController* b = Open();
    ASSERT_NE(b, nullptr);
    const uint32_t morph = Id("Morph");
    const fs::path fileB = SaveWithMorph(b, morph, 0.25f, "Dark");

    int missingB = -1;
    int appliedB = -1;
    bool loadedB = false;
    float valueB = -1.0f;
    OnceOnPresetChanged inside([&] {
        missingB = Manager(b).RequestPresetLoad(Request(mFolder / "nowhere", 0));
        b->SetParamValue(kOriginUser, morph, 0.5f);
        PresetToLoadInfo info = Request(fileB, 1);
        PresetData preset;
        appliedB = Manager(b).GetLoader().InitPresetToLoad(info, preset, false);
        loadedB = appliedB == 0 && Manager(b).GetLoader().LoadInitializedPreset(info, preset);
        b->FindParamFloatValue(morph, valueB);
    });
    int resultA = -1;
    OnMessageThread([&] {
        Manager(a).AddListener(&inside);
        PresetToLoadInfo info = Request(fileA, 0);
        info.mNotifyListeners = true;
        resultA = Manager(a).RequestPresetLoad(info);
        Manager(a).RemoveListener(&inside);
    });
    Drain();
    EXPECT_EQ(resultA, 0);
    EXPECT_EQ(missingB, 1);
    EXPECT_EQ(appliedB, 0);
    EXPECT_TRUE(loadedB);
    EXPECT_FLOAT_EQ(valueB, 0.25f) << "the second instance's load was said done and not applied";
    EXPECT_FLOAT_EQ(Value(a, morph), 0.875f);
    EXPECT_FLOAT_EQ(Value(b, morph), 0.25f);
}

TEST_F(PresetManagerLoadTest, IdsOfNoSlotAreUnknownToTheWrapper)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    IPresetManager& manager = Manager(c);
    EXPECT_EQ(manager.GetParamKey(morph), "Morph");
    for (uint32_t slot : {3u, 4u, 2000u})
    {
        const uint32_t id = Korvane::WrapperLib::InternalParamIds::MakeSlotId(morph, slot);
        EXPECT_EQ(manager.GetParamKey(id), "") << slot;
        EXPECT_EQ(manager.GetParamName(id), "") << slot;
    }
}

TEST_F(PresetManagerLoadTest, TheControllersSideOfTheEditedPreset)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    // A load ends with the loaded preset on the keyboard's screen.
    const fs::path file = SaveWithMorph(c, morph, 0.25f, "Shown");
    RecordingHardwareOutput output;
    OnMessageThread([&] {
        Manager(c).SetPresetBrowserController(std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>());
        auto& hooks = Manager(c).GetPresetBrowserController().GetHooks();
        hooks.mGetHardwareOutput = [&output] { return &output; };
        hooks.mGetCurrentPreset = [c, this] { return Manager(c).GetCurrentPreset(); };
        EXPECT_EQ(Manager(c).RequestPresetLoad(Request(file, 0)), 0);
        hooks.mGetHardwareOutput = nullptr;
    });
    EXPECT_EQ(output.mShown, (std::vector<std::string> {"Shown"}));
    OnMessageThread([&] {
        PresetManager& manager = Manager(c);
        // A display name gives the key of the parameter shown under it.
        const std::string shown = manager.GetParamName(morph);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(manager.TranslateName(shown), "Morph");
        EXPECT_EQ(manager.TranslateName("No such knob"), "");

        // Back to the whole preset, an assignment in progress ends.
        auto& mapping = c->GetParamMappingMgr();
        mapping.SetMappingInProgress(true);
        manager.SetCurrentPart(1);
        EXPECT_TRUE(mapping.IsMappingInProgress());
        manager.SetCurrentPart(0);
        EXPECT_FALSE(mapping.IsMappingInProgress());
        EXPECT_EQ(manager.GetCurrentPart(), 0);
        EXPECT_TRUE(manager.LoadCurrentSlotMappings());
        manager.StopAudioStreamer(0); // the product has no streamer: nothing to stop

        // A multi of two parts named after the part that stays.
        PresetData& current = manager.GetCurrentPreset();
        current.mId.mMode = 1;
        current.mChildren.resize(2);
        current.mChildren[0].mName = "A";
        current.mChildren[1].mName = "B";
        ASSERT_TRUE(manager.ConvertCurrentPresetToSingle(2));
        EXPECT_EQ(current.mId.mMode, 0);
        EXPECT_EQ(current.mId.mName, "A");
    });
}

namespace
{
/// A browser whose loaded-preset hook fails, as a product's may.
class FailingBrowser : public Korvane::JuceKorvaneLib::PresetBrowserController
{
public:
    void OnPresetLoaded(const PresetData&) override { throw std::runtime_error("the synthesizer went away"); }
};
} // namespace

TEST_F(PresetManagerLoadTest, AStepTwoThatThrowsOnTheMessageThreadIsReportedAndTheLoopGoesOn)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const fs::path file = SaveWithMorph(c, Id("Morph"), 0.75f, "Failing");
    QnxTest::LogCapture log({"preset"});
    std::atomic<int> result {-1};
    OnMessageThread([&] {
        Manager(c).SetPresetBrowserController(std::make_unique<FailingBrowser>());
        Manager(c).GetLoader().SetLoadFinishedHandler([&](const PresetToLoadInfo&, int r) { result = r; });
        Manager(c).RequestPresetLoad(Request(file, 1));
    });
    ASSERT_TRUE(WaitFor([&] { return result.load() != -1; }));
    EXPECT_EQ(result.load(), AsyncPresetLoader::kReadFailed);
    // Caught where it was posted, not in whatever runs the message loop.
    ASSERT_TRUE(WaitFor([&] { return log.Count("Step 2 of loading \"Failing\" failed: the synthesizer went away") == 1; }))
        << log.All();
    OnMessageThread([&] {
        EXPECT_FALSE(Manager(c).IsStepTwoRunning());
        Manager(c).SetPresetBrowserController(nullptr);
    });
}
