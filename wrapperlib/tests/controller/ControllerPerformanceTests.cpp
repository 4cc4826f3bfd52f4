// The controller's performance manager: the mixer's audio points, the editor's timings and the
// first view of the process, the part reload's timing, and the console's perf command.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include <Performance/IPerformanceManager.h>
#include <Remote/RemoteController.h>
#include <testing/WaitUntil.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::JuceKorvaneLib::Performance::AudioStatistics;
using Korvane::JuceKorvaneLib::Performance::IPerformanceManager;
using Korvane::WrapperLib::RemoteController;

namespace
{
/// The unit and value of a named value, or nothing.
std::optional<std::pair<std::string, float>> Named(const IPerformanceManager& manager, const std::string& name)
{
    const char* unit = nullptr;
    float value = 0.0f;
    if (!manager.GetNamedValue(name.c_str(), unit, value))
        return std::nullopt;
    const std::string text(unit, 2);
    return std::make_pair(text.substr(0, text.find('\0')), value);
}

bool WaitUntil(const std::function<bool()>& condition)
{
    return QnxTest::WaitUntil(condition, std::chrono::seconds(20), std::chrono::milliseconds(2));
}

nlohmann::json ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

std::vector<std::string> PointNames(const nlohmann::json& report)
{
    std::vector<std::string> names;
    for (const auto& point : report["testSuites"][0]["tests"][0]["dataPoints"])
        names.push_back(point["name"]);
    return names;
}

class ControllerPerformanceTest : public ControllerFixture
{
};

class ControllerPerformanceViewTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
    }
    /// Two controllers open views; answers what went wrong (nothing: empty).
    std::string FirstViewsOfAFreshProcess()
    {
        std::string failures;
        const auto check = [&](bool ok, const std::string& what) {
            if (!ok)
                failures += what + "\n";
        };
        TestController* a = Open();
        TestController* b = Open();
        if (a == nullptr || b == nullptr)
            return "the controllers did not open";
        IPlugView* first = a->createView("editor");
        check(first != nullptr, "no first view");
        const auto timed = Named(*a->GetPerformanceManager(), "BaseController::createView");
        check(timed.has_value() && timed->first == "ms" && timed->second > 0.0f, "createView was not timed in ms");
        const auto arrival = Named(*a->GetPerformanceManager(), "First CreateView finished");
        check(arrival.has_value() && arrival->first == "s" && arrival->second > 0.0f, "the first view was not reported in s");
        IPlugView* second = a->createView("editor");
        IPlugView* other = b->createView("editor");
        const auto again = Named(*a->GetPerformanceManager(), "First CreateView finished");
        check(again.has_value() && arrival.has_value() && again->second == arrival->second, "a later view reported its arrival again");
        check(!Named(*b->GetPerformanceManager(), "First CreateView finished").has_value(), "a second instance reported it");
        check(Named(*b->GetPerformanceManager(), "BaseController::createView").has_value(),
              "the second instance's view was not timed");
        for (IPlugView* view : {first, second, other})
            if (view != nullptr)
                view->release();
        return failures;
    }
};

std::string UniqueEndpoint()
{
    static int counter = 0;
    return "qnx-perf-console-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}
} // namespace

TEST_F(ControllerPerformanceTest, TheMixerQueuesOneAudioPointPerProcessedBlock)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPerformanceManager* manager = c->GetPerformanceManager();
    ASSERT_NE(manager, nullptr);
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);
    ASSERT_TRUE(WaitUntil([&] { return manager->IsAudioMonitoringActive(); }));
    for (int i = 0; i < 3; ++i)
    {
        StereoBlock block(256);
        ASSERT_EQ(c->process(block.mData), kResultOk);
    }
    ASSERT_TRUE(WaitUntil([&] { return manager->CopyAudioHistory(nullptr, 0) >= 3; }));
    std::vector<AudioStatistics> history(manager->GetAudioHistoryCapacity());
    const std::size_t size = manager->CopyAudioHistory(history.data(), history.size());
    ASSERT_GE(size, 3u);
    const AudioStatistics& newest = history[size - 1];
    EXPECT_EQ(newest.numSamples, 256);
    EXPECT_EQ(newest.sampleRate, 48000.0f);
    EXPECT_GE(newest.totalTime, 0.0f);
    EXPECT_EQ(manager->GetAudioHistoryCapacity(), 187u) << "one second of 256-sample blocks";
    EXPECT_EQ(c->setActive(false), kResultOk);
}

TEST_F(ControllerPerformanceTest, ReloadingAPartsParametersIsTimedUnderTheInstrumentsName)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t instrument = c->GetSlotInstrument(0);
        const std::string name = c->GetInstrumentName(instrument);
        ASSERT_FALSE(Named(*c->GetPerformanceManager(), "Reload params " + name).has_value());
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        const auto reload = Named(*c->GetPerformanceManager(), "Reload params " + name);
        ASSERT_TRUE(reload.has_value());
        EXPECT_EQ(reload->first, "ms");
        EXPECT_GE(reload->second, 0.0f);
    });
}

TEST_F(ControllerPerformanceViewTest, CreateViewIsTimedAndOnlyTheProcesssFirstViewReportsItsArrival)
{
    // A process of its own: the first view of this process may have opened in an earlier test.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            const std::string failures = FirstViewsOfAFreshProcess();
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored); // the child ends without its TearDown
            std::fputs(failures.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ControllerPerformanceTest, ThePerfCommandRecordsAndWritesReportsIntoItsOwnFolderOnly)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPerformanceManager& manager = *c->GetPerformanceManager();
    RemoteController console(c, UniqueEndpoint());
    const std::filesystem::path folder = mFolder / "home" / "Korvane" / "Performance";
    manager.SetNamedValue("v", "ms", 1.5f);

    const std::vector<std::pair<std::string, std::string>> replies = {
        {"perf", "Error: incorrect number of arguements in command 'perf'"},
        {"perf restart", "Error: unknown perf command 'restart'"},
        {"perf get_named_dp_value x", "null"},
        {"perf get_named_dp_value v", "1.500000"},
        {"perf start", "Started recording performance statistics."},
        {"perf stop", "Stopped recording performance statistics."},
        {"perf dump", "Dumped performance statistics to file '" + (folder / "perflog.json").string() + "'."},
        {"perf dump out.json only_named_dps",
         "Dumped performance statistics to file '" + (folder / "out.json").string() + "'."},
        {"perf dump none.json only_named_dps no_named_dps",
         "Dumped performance statistics to file '" + (folder / "none.json").string() + "'."},
        {"perf dump ../../escape.json", "Dumped performance statistics to file '" + (folder / "escape.json").string() + "'."},
        {"perf dump /tmp/..", "Dumped performance statistics to file '" + (folder / "perflog.json").string() + "'."},
        {"perf clean_named_dps", ""},
        {"perf get_named_dp_value v", "null"},
    };
    for (const auto& [line, expected] : replies)
    {
        EXPECT_EQ(console.ExecuteCommand(line), expected) << line;
        if (line == "perf dump")
        {
            const auto report = ReadJson(folder / "perflog.json");
            EXPECT_EQ(report["testSuites"][0]["tests"][0]["name"], "FromKrc");
            const auto names = PointNames(report);
            EXPECT_NE(std::find(names.begin(), names.end(), "v"), names.end());
            EXPECT_NE(std::find(names.begin(), names.end(), "RenderFrame"), names.end());
        }
    }
    // Named values only ("Boot first message" may be among them, set when the message thread came).
    const auto named = PointNames(ReadJson(folder / "out.json"));
    EXPECT_NE(std::find(named.begin(), named.end(), "v"), named.end());
    for (const char* measured : {"RenderFrame", "GPU", "AudioProcessing:total time"})
        EXPECT_EQ(std::find(named.begin(), named.end(), measured), named.end()) << measured;
    EXPECT_TRUE(PointNames(ReadJson(folder / "none.json")).empty());
    EXPECT_EQ(ReadJson(folder / "perflog.json")["testSuites"][0]["tests"][0]["name"], "Unnamed")
        << "the dump reset the recording's name";
    EXPECT_TRUE(std::filesystem::exists(folder / "escape.json"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "escape.json"));
}
