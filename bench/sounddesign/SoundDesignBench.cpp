// Costs of the sound designers' tools:
// - validating a pack of 500 presets, without and with the spelling dictionaries;
// - adding a suffix to the names of 500 presets of a 20,000-preset library (files written first,
//   old ones removed, the browser queried once per run: the "browser_queries" counter);
// - the validation page built from 5,000 findings in 20 codes;
// - the info bar's message-thread load (CPU time of the message thread over wall time) while a
//   threaded task runs: the "message_thread_load" counter.
#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetValidation.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "sounddesign/SoundDesignerWindow.h"
#include "sounddesign/SpellingDictionary.h"
#include "sounddesign/TabPresetValidator.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;
namespace fs = std::filesystem;

namespace
{
void EnsureJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

class LibraryManager : public BasicPresetManager
{
public:
    explicit LibraryManager(fs::path root) : mRoot(std::move(root)) {}
    std::string GetLibraryRoot() const override { return mRoot.string(); }
    bool IsSoundDesignMode() const override { return true; }
    bool IsSoundDesignFilePresent() const override { return true; }

private:
    fs::path mRoot;
};

class CountingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void RunFilterQuery(int32_t rebuild, bool resetScroll) override
    {
        if (rebuild != 0)
            ++mQueries;
        PresetBrowserController::RunFilterQuery(rebuild, resetScroll);
    }
    int mQueries = 0;
};

PresetData BenchPreset(const std::string& pack, const std::string& name)
{
    PresetData preset;
    preset.mId.mInstrumentId = static_cast<int32_t>(kOwnInstrumentId);
    preset.mId.mPackName = pack;
    preset.mId.mName = name;
    preset.mId.mSoundDesigner = *SoundDesignerNames().begin();
    preset.mId.mType = "Template";
    preset.mId.mIsFactory = true;
    preset.mId.mComment = "A warm pad with a slow attak and a bright tial for quiet moments.";
    for (int i = 0; i < 200; ++i)
        preset.mValues["Param" + std::to_string(i)] = 0.5f;
    return preset;
}

/// A library in a folder of its own: `packSize` presets of "Bench Pack" among `total`; the files
/// are written, then the browser's population pass lists them.
struct Library
{
    Library(int packSize, int total)
    {
        mRoot = fs::temp_directory_path() / ("qnx_bench_sounddesign_" + std::to_string(getpid()) + "_"
                                             + std::to_string(packSize) + "_" + std::to_string(total));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        mManager = std::make_unique<LibraryManager>(mRoot);
        for (int i = 0; i < total; ++i)
        {
            PresetData preset = BenchPreset(i < packSize ? "Bench Pack" : "Other " + std::to_string(i / 500),
                                            "pad_" + std::to_string(i));
            WritePresetFile((mRoot / GetPresetFolderPath(preset.mId)).string(), preset);
        }
        const std::string db = (mRoot / "db.db3").string();
        PresetBrowserController(db, {}).CreateDatabaseFile();
        auto browser = std::make_unique<CountingBrowser>(
            db, std::vector<std::string> {GetInstrumentName(kOwnInstrumentId, true)});
        mBrowser = browser.get();
        mManager->SetPresetBrowserController(std::move(browser));
        mBrowser->Initialize(true, false, false);
    }
    ~Library()
    {
        mManager.reset();
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    fs::path mRoot;
    std::unique_ptr<LibraryManager> mManager;
    CountingBrowser* mBrowser = nullptr;
};

void BM_ValidatePack(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    static Library library(500, 500);
    SoundDesignerModeController controller(library.mManager.get(), SoundDesignerModeController::kProductInstrumentId);
    if (state.range(0) == 0)
        controller.mSpellChecker.reset();
    else if (controller.mSpellChecker == nullptr
             && (controller.mSpellChecker = CreatePresetSpeller("/usr/share/hunspell/en_US.aff",
                                                                "/usr/share/hunspell/en_US.dic", "")) == nullptr)
    {
        QnxBench::FailRow(state, row, "no dictionaries in the resources");
        return;
    }
    controller.mPackName = "Bench Pack";
    for (auto _ : state)
    {
        controller.RunTask([&controller] { controller.ValidatePack(); }, false);
        benchmark::DoNotOptimize(controller.mErrors.Count());
    }
    state.counters["findings"] = static_cast<double>(controller.mErrors.Count() + controller.mWarnings.Count());
}
BENCHMARK(BM_ValidatePack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenameInLargeLibrary(benchmark::State& state)
{
    EnsureJuce();
    Library library(500, static_cast<int>(state.range(0)));
    SoundDesignerModeController controller(library.mManager.get(), SoundDesignerModeController::kProductInstrumentId);
    controller.mPackName = "Bench Pack";
    bool add = true;
    int queries = 0;
    for (auto _ : state)
    {
        library.mBrowser->mQueries = 0;
        const bool adding = add;
        controller.RunTask([&controller, adding] { controller.ChangeAffix(false, adding, " X"); }, false);
        queries = library.mBrowser->mQueries;
        add = !add;
    }
    state.counters["browser_queries"] = queries;
}
BENCHMARK(BM_RenameInLargeLibrary)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ValidationPageWithManyFindings(benchmark::State& state)
{
    EnsureJuce();
    SoundDesignerModeController controller(nullptr, SoundDesignerModeController::kProductInstrumentId);
    for (int i = 0; i < 5000; ++i)
        controller.mErrors.AddEntry(i % 20, "Finding " + std::to_string(i), BenchPreset("P", "N" + std::to_string(i)), i);
    TabPresetValidator page(&controller, 1200.0f, 900.0f);
    for (auto _ : state)
    {
        page.Rebuild();
        benchmark::DoNotOptimize(page.GetErrorsContainer().mGroups.size());
    }
}
BENCHMARK(BM_ValidationPageWithManyFindings)->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_InfoBarDuringATask(benchmark::State& state)
{
    EnsureJuce();
    SoundDesignerModeController controller(nullptr, SoundDesignerModeController::kProductInstrumentId);
    BottomInfoBar bar(&controller);
    bar.setSize(1200, 40);
    const auto seconds = static_cast<int>(state.range(0));
    double load = 0.0;
    for (auto _ : state)
    {
        std::atomic<bool> stop {false};
        controller.RunTask([&controller, &stop] {
            while (!stop)
            {
                controller.mProgress = std::min(1.0, controller.mProgress.load() + 0.0001);
                controller.SetStatus(Working, "Working");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }, true);
        const double cpu = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(seconds * 1000);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        load = (ThreadCpuSeconds() - cpu) / wall;
        stop = true;
        // The info bar's timer turns Finished into Idle.
        while (controller.mTaskState.load() != Idle)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    state.counters["message_thread_load"] = load;
}
BENCHMARK(BM_InfoBarDuringATask)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
