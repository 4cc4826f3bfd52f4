#include "CoreTestSupport.h"
#include "PathFunctions.h"
#include "Resources.h"
#include "ThreadAssert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <regex>
#include <stdexcept>
#include <thread>

using CoreTest::CollectingSink;
using CoreTest::EnvScope;
using CoreTest::FreshLogger;
using CoreTest::TempFolder;

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts allocations made by the current thread while counting is switched on.
namespace
{
thread_local bool tCountAllocations = false;
thread_local int tAllocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (tCountAllocations)
        ++tAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace
{
/// HOME and the XDG folders inside a temporary folder, so that Desktop files stay there.
struct LogConfFixture : ::testing::Test
{
    TempFolder temp;
    EnvScope home {"HOME", temp.Path().c_str()};
    EnvScope config {"XDG_CONFIG_HOME", (temp / "config").c_str()};
    EnvScope desktopVariable {"XDG_DESKTOP_DIR", nullptr};
    FreshLogger log;

    /// Parses `text` as a configuration file and answers what the parser printed (on the standard
    /// error: the standard output is the host's).
    std::string Load(const std::string& text, bool verbose = false, bool capture = true)
    {
        const std::string path = temp.Write("log.conf", text);
        if (!capture)
        {
            log->LoadConfFile(path, verbose, true);
            return {};
        }
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        log->LoadConfFile(path, verbose, true);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        return ::testing::internal::GetCapturedStderr();
    }
};
} // namespace

TEST(CLog, NothingIsEnabledOrAddedWithoutConfiguration)
{
    FreshLogger log;
    EXPECT_FALSE(log->IsEnabled("gui", 3, 6));
    EXPECT_FALSE(KLOG("gui", 6, "text"));
    EXPECT_EQ(log->GetCategoryCount(), 0u);
}

TEST(CLog, ThresholdsPerCategoryAndDefaultWarning)
{
    FreshLogger log;
    log->SetLogInRelease(true);
    log->SetOutputColours(false);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(log->IsEnabled("gui", 3, 2));
    EXPECT_EQ(log->GetCategoryLevel("gui"), 3);
    EXPECT_TRUE(log->IsEnabled("gui", 3, 3));

    log->SetCategoryLevel("all", 0);
    log->SetCategoryLevel("assertonly", 6);
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_TRUE(log->IsEnabled("all", 3, level));
        EXPECT_EQ(log->IsEnabled("assertonly", 10, level), level == 6);
    }
    // The category travels as pointer and length: the bytes after it do not count.
    EXPECT_TRUE(log->IsEnabled("allx", 3, 0));
    ::testing::internal::GetCapturedStdout();
}

TEST(CLog, LineLayoutWidensLongCategoriesOnly)
{
    FreshLogger log;
    std::ostringstream message;
    message << "hello";
    const std::string line = log->FormatLine("gui", 3, 3, message);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\| \d{1,9} *\| T\d+ *\| gui {9}\| warning \| hello\n)"))) << line;
    EXPECT_EQ(line.substr(0, 2), "| ");
    EXPECT_EQ(line.find(" | T"), 11u); // milliseconds in 9 columns
    const std::string wide = log->FormatLine("update_manager", 14, 0, message);
    EXPECT_NE(wide.find("| update_manager | debug   | hello"), std::string::npos) << wide;
    EXPECT_NE(wide.find("| T" + std::to_string(::gettid())), std::string::npos);
}

TEST(CLog, ColoursWrapWarningsAndErrorsOnStandardOutput)
{
    FreshLogger log;
    log->SetLogInRelease(true);
    log->SetCategoryLevel("gui", 0);
    const auto capture = [&](int level) {
        ::testing::internal::CaptureStdout();
        KLOG("gui", level, "x");
        return ::testing::internal::GetCapturedStdout();
    };
    const std::string error = capture(4);
    EXPECT_EQ(error.substr(0, 7), "\x1b[1;31m");
    EXPECT_EQ(error.substr(error.size() - 4), "\x1b[0m");
    EXPECT_EQ(capture(3).substr(0, 7), "\x1b[1;33m");
    const std::string notice = capture(2);
    EXPECT_EQ(notice.substr(0, 2), "| ");
    EXPECT_EQ(notice.substr(notice.size() - 5), "\n\x1b[0m");
    log->SetOutputColours(false);
    EXPECT_EQ(capture(4).find('\x1b'), std::string::npos);
}

TEST(CLog, SinkReceivesEveryLineUntilRemoved)
{
    FreshLogger log;
    CollectingSink sink;
    log->SetOutput(&sink);
    log->SetLogInRelease(true);
    log->SetOutputColours(false);
    ::testing::internal::CaptureStdout();
    KLOG("midi", 4, "value ", 7, ' ', 1.5);
    log->SetOutput(nullptr);
    KLOG("midi", 4, "after");
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(sink.Lines().size(), 1u);
    EXPECT_NE(sink.Lines()[0].find("| midi        | error   | value 7 1.5\n"), std::string::npos);
}

// Removing the sink waits for a line that another thread is writing into it, so the sink may be
// destroyed right after.
TEST(CLog, RemovingTheSinkWaitsForWritersInsideIt)
{
    struct SlowSink : CLog::Output
    {
        std::atomic<bool> inside {false};
        std::atomic<bool> finished {false};
        void WriteLine(const std::string&) override
        {
            inside.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished.store(true);
        }
    };
    FreshLogger log;
    auto sink = std::make_unique<SlowSink>();
    log->SetCategoryLevel("gui", 0);
    log->SetOutput(sink.get());
    log->SetLogInRelease(true);
    ::testing::internal::CaptureStdout();
    std::thread writer([] { KLOG("gui", 1, "slow"); });
    while (!sink->inside.load())
        std::this_thread::yield();
    log->SetOutput(nullptr);
    EXPECT_TRUE(sink->finished.load());
    sink.reset();
    writer.join();
    ::testing::internal::GetCapturedStdout();
}

TEST(CLog, DisabledCallAllocatesNothing)
{
    FreshLogger log;
    const std::string big(200, 'x');
    CLog::GetInstance(); // creating the logger allocates; the calls below must not
    tAllocations = 0;
    tCountAllocations = true;
    KLOG("gui", 0, "never formatted ", big, 42);
    tCountAllocations = false;
    EXPECT_EQ(tAllocations, 0);

    // Logging on, category known and above the call's level: still no allocation.
    log->SetLogInRelease(true);
    log->SetCategoryLevel("gui", 4);
    tAllocations = 0;
    tCountAllocations = true;
    const bool enabled = KLOG("gui", 1, "never formatted ", big, 42);
    tCountAllocations = false;
    EXPECT_FALSE(enabled);
    EXPECT_EQ(tAllocations, 0);
}

TEST(CLog, RaiseAssertThrowsOnlyAtExceptLevel)
{
    FreshLogger log;
    CollectingSink sink;
    log->SetOutput(&sink);
    log->SetLogInRelease(true);
    log->SetOutputColours(false);
    ::testing::internal::CaptureStdout();
    log->SetCategoryLevel("internal", 5);
    EXPECT_THROW(KORVANE_ASSERT(1 == 2), std::logic_error);
    log->SetCategoryLevel("internal", 6);
    EXPECT_NO_THROW(KORVANE_ASSERT(1 == 2));
    EXPECT_TRUE(log->RaiseAssert("internal", 8, "c", 1));
    log->SetCategoryLevel("internal", 4);
    EXPECT_THROW(KORVANE_ASSERT(1 == 2), std::logic_error);
    ::testing::internal::GetCapturedStdout();
    log->SetOutput(nullptr);
    EXPECT_NE(sink.All().find("assert fail  => 1 == 2\nat file : CoreLogTests.cpp:"), std::string::npos);
}

// The builds the tests run raise a broken thread contract whatever the log's levels; a Release
// build answers false for the caller to refuse the call.
TEST(ThreadContract, AHeldOnePassesAndABrokenOneRaisesInTheTestBuilds)
{
    EXPECT_TRUE(KORVANE_ASSERT_THREAD(true, "held"));
#if defined(KORVANE_THREAD_ASSERTS)
    EXPECT_THROW(KORVANE_ASSERT_THREAD(false, "broken"), std::logic_error);
#else
    EXPECT_FALSE(KORVANE_ASSERT_THREAD(false, "broken"));
#endif
}

TEST(CLog, TimingProbeReportsNameValueAndUnit)
{
    FreshLogger log;
    CollectingSink sink;
    log->SetOutput(&sink);
    log->SetLogInRelease(true);
    ::testing::internal::CaptureStdout();
    {
        Korvane::CTiming probe("X", 4, true, "timing", 6);
        EXPECT_STREQ(probe.GetUnitName(), "ms");
    }
    {
        Korvane::CTiming probe("Y", 4, false, "timing", 6);
        EXPECT_STREQ(probe.GetUnitName(), "micros");
    }
    ::testing::internal::GetCapturedStdout();
    log->SetOutput(nullptr);
    EXPECT_NE(sink.All().find("| X : 0 ms\n"), std::string::npos) << sink.All();
    EXPECT_TRUE(std::regex_search(sink.All(), std::regex(R"(\| Y : \d+ micros\n)")));
}

// Log calls, sink changes and configuration reloads on several threads at once.
TEST(CLog, LogCallsAreSafeAgainstReloadAndSinkChanges)
{
    TempFolder temp;
    FreshLogger log;
    const std::string confA = temp.Write("a.conf", "LogInRelease 1\nLogOutputColors 0\ngui debug\n");
    const std::string confB = temp.Write("b.conf", "LogInRelease 1\nmidi error\n");
    CollectingSink sink;
    ::testing::internal::CaptureStdout();
    log->LoadConfFile(confA, false, true);
    std::atomic<bool> stop {false};
    std::atomic<int> written {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::string own = "cat" + std::to_string(t);
            for (int i = 0; !stop.load() || i < 200; ++i)
            {
                const std::string dynamic = own + "_" + std::to_string(i % 50);
                if (KLOG(dynamic, 4, "line ", i) | KLOG("gui", 0, i))
                    ++written;
                if (i > 5000)
                    break;
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i)
        {
            log->SetOutput(i % 2 ? &sink : nullptr);
            log->LoadConfFile(i % 2 ? confA : confB, false, true);
        }
        stop.store(true);
    });
    for (auto& thread : threads)
        thread.join();
    log->SetOutput(nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_GT(written.load(), 0);
}

TEST_F(LogConfFixture, EmptyOrCommentOnlyFileKeepsDefaultsAndLoggingOff)
{
    Load("# comment\n// other\n\n  \t \n");
    EXPECT_EQ(log->GetCategoryCount(), 0u);
    EXPECT_FALSE(log->IsLogInRelease());
    EXPECT_FALSE(log->IsFileOpen());
    EXPECT_TRUE(log->IsOutputColours());
    EXPECT_TRUE(log->IsExtendedFileName());
    EXPECT_EQ(log->GetOutputFile(), "");
}

TEST_F(LogConfFixture, CommentsCountOnlyInColumnOne)
{
    const std::string printed = Load("  # word\n  # two words\n");
    EXPECT_EQ(log->GetCategoryLevel("#"), 4);
    EXPECT_NE(printed.find("Log level word not existing.\n"), std::string::npos);
    EXPECT_NE(printed.find("## WARNING : this line is ignored as not well-formed   # two words\n"), std::string::npos);
}

TEST_F(LogConfFixture, FirstCategoryLineWinsAndDebugAllAppliesToLaterLines)
{
    Load("gui warning\ngui debug\nmidi error\nDebugAllFlag 1\nmidi info\npreset assert\nDebugAllFlag x\nweb error");
    EXPECT_EQ(log->GetCategoryLevel("gui"), 3);
    EXPECT_EQ(log->GetCategoryLevel("midi"), 4);
    EXPECT_EQ(log->GetCategoryLevel("preset"), 0);
    EXPECT_EQ(log->GetCategoryLevel("web"), 4); // last line without newline, non-numeric flag is 0
}

TEST_F(LogConfFixture, RotationSwitchesExtendedNamesOff)
{
    Load("LogRotate 2\nExtendedFilename 1\n");
    EXPECT_FALSE(log->IsExtendedFileName());
    Load("ExtendedFilename 0\nLogRotate 2\nExtendedFilename 1\n");
    EXPECT_FALSE(log->IsExtendedFileName());
    Load("LogRotate -1\nExtendedFilename 0\n"); // only a LogRotate of 0 lets the line count
    EXPECT_TRUE(log->IsExtendedFileName());
    EXPECT_EQ(log->GetLogRotate(), -1);
    Load("LogRotate -1\n");
    EXPECT_TRUE(log->IsExtendedFileName());
}

TEST_F(LogConfFixture, PerfLinesAndLongLinesAreHandled)
{
    const std::string printed = Load("PERF_HISTO a b c\nPERF_LOGGER 1\n" + std::string(600, 'k') + " debug\ngui info\n");
    EXPECT_EQ(printed.find("PERF"), std::string::npos);
    EXPECT_EQ(log->GetCategoryLevel("PERF_HISTO"), -1);
    EXPECT_EQ(log->GetCategoryLevel("gui"), 1);
}

TEST_F(LogConfFixture, ReloadReplacesTheWholeConfiguration)
{
    Load("LogInRelease 1\nLogOutputColors 0\ngui debug\n");
    ::testing::internal::CaptureStdout();
    KLOG("added_on_the_fly", 4, "x");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log->GetCategoryLevel("added_on_the_fly"), 3);
    Load("midi info\n");
    EXPECT_EQ(log->GetCategoryLevel("gui"), -1);
    EXPECT_EQ(log->GetCategoryLevel("added_on_the_fly"), -1);
    EXPECT_FALSE(log->IsLogInRelease());
    EXPECT_TRUE(log->IsOutputColours());

    // A missing file keeps the configuration.
    ::testing::internal::CaptureStderr();
    log->LoadConfFile(temp / "missing.conf", false, true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Conf file " + (temp / "missing.conf") + " not found.\n");
    EXPECT_EQ(log->GetCategoryLevel("midi"), 1);
}

TEST_F(LogConfFixture, LogFileLeavesTheHostsStandardOutputAlone)
{
    const std::string file = temp / "out.log";
    Load("OutputFile " + file + "\nExtendedFilename 0\nLogOutputColors 1\nnet debug\n", false, false);
    ASSERT_TRUE(log->IsFileOpen());
    EXPECT_FALSE(log->IsStandardOutputRedirected());
    ::testing::internal::CaptureStdout();
    std::cout << "the host's own line\n" << std::flush;
    KLOG("net", 4, "into the file");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "the host's own line\n");
    CLog::DestroyInstance();
    const std::string content = CoreTest::ReadFile(file);
    EXPECT_EQ(content.find("#### Log file " + file + "\n"), 0u) << content;
    EXPECT_NE(content.find("| net         | error   | into the file\n"), std::string::npos);
    EXPECT_EQ(content.find("the host's own line"), std::string::npos);
    EXPECT_EQ(content.find('\x1b'), std::string::npos);
}

TEST_F(LogConfFixture, WithALogFileTheSettingsReadGoIntoItAndNothingToTheHostsStreams)
{
    const std::string file = temp / "settings.log";
    const std::string printed = Load("OutputFile " + file + "\nExtendedFilename 0\nLogRotate 0\nnet debug\n");
    EXPECT_EQ(printed, "") << "a plug-in scanner's standard error reaches the host's output";
    ASSERT_TRUE(log->IsFileOpen());
    CLog::DestroyInstance();
    const std::string content = CoreTest::ReadFile(file);
    EXPECT_EQ(content.find("#### Log file " + file + "\n## OutputFile : " + file
                           + "\n## ExtendedFilename : 0\n## LogRotate : 0\n"),
              0u)
        << content;
    // Without a log file they stay where the user sees them, as a problem of the file does.
    const std::string unopened = Load("OutputFile " + (temp / "no/such/folder/x.log") + "\nExtendedFilename 0\n");
    EXPECT_NE(unopened.find("## ExtendedFilename : 0\n"), std::string::npos) << unopened;
    EXPECT_NE(unopened.find("#### Output file not open"), std::string::npos) << unopened;
}

TEST_F(LogConfFixture, StandaloneHostsStandardOutputGoesToTheLogFileUntilTheLoggerGoes)
{
    // Asked for before the file opens, or while it is open.
    for (const bool askedFirst : {true, false})
    {
        const std::string file = temp / (askedFirst ? "first.log" : "later.log");
        if (askedFirst)
            log->SetStandardOutputRedirect(true);
        Load("OutputFile " + file + "\nExtendedFilename 0\nLogOutputColors 1\nnet debug\n", false, false);
        ASSERT_TRUE(log->IsFileOpen());
        if (!askedFirst)
            log->SetStandardOutputRedirect(true);
        EXPECT_TRUE(log->IsStandardOutputRedirected());
        std::cout << "printed by the standalone host\n";
        KLOG("net", 4, "into the file");
        CLog::DestroyInstance();
        std::cout << "" << std::flush; // the standard output is back: nothing more goes into the file
        const std::string content = CoreTest::ReadFile(file);
        EXPECT_NE(content.find("#### Stdout redirected to file " + file + "\n"), std::string::npos) << content;
        const auto printed = content.find("printed by the standalone host\n");
        const auto logged = content.find("| net         | error   | into the file\n");
        EXPECT_NE(printed, std::string::npos) << content;
        EXPECT_LT(printed, logged) << content;
        EXPECT_EQ(content.find('\x1b'), std::string::npos);
        ::testing::internal::CaptureStdout();
        std::cout << "after" << std::flush;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "after");
        EXPECT_EQ(CoreTest::ReadFile(file), content);
    }
}

TEST_F(LogConfFixture, OutputFileNamesFollowDesktopRotationAndDateRules)
{
    // A bare name goes to the Desktop folder; a date suffix follows the extension.
    std::filesystem::create_directories(temp / "Desktop");
    Load("OutputFile my.log\n", false, false);
    EXPECT_TRUE(std::regex_match(log->GetOutputFile(),
                                 std::regex(temp.Path() + R"(/Desktop/my\.log_\d{4}_[A-Z][a-z]{2}_[ _\d]\d_\d\d-\d\d-\d\d)")))
        << log->GetOutputFile();
    EXPECT_TRUE(log->IsFileOpen());

    // Rotation: the counter sits at the last dot of the file name, not of a folder.
    std::filesystem::create_directories(temp / "logs.d");
    const std::string conf = "OutputFile " + (temp / "logs.d/app") + "\nLogRotate 3\n";
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
    {
        Load(conf, false, false);
        names.push_back(log->GetOutputFile());
    }
    EXPECT_EQ(names, (std::vector<std::string> {temp / "logs.d/app_0", temp / "logs.d/app_1", temp / "logs.d/app_2",
                                                temp / "logs.d/app_0"}));
    EXPECT_EQ(CoreTest::ReadFile(temp / "logs.d/app_N"), "0");
    EXPECT_TRUE(std::filesystem::exists(temp / "logs.d/app_1"));

    const std::string dotted = "OutputFile " + (temp / "app.log") + "\nLogRotate 3\n";
    Load(dotted, false, false);
    EXPECT_EQ(log->GetOutputFile(), temp / "app_0.log");
    EXPECT_EQ(CoreTest::ReadFile(temp / "app_N.log"), "0");
}

TEST_F(LogConfFixture, RelativeOutputFileUsesWorkingDirectory)
{
    CoreTest::CwdScope cwd(temp.Path());
    Load("OutputFile ./my.log\nExtendedFilename 0\n", false, false);
    EXPECT_EQ(log->GetOutputFile(), "./my.log");
    EXPECT_TRUE(log->IsFileOpen());
    CLog::DestroyInstance();
    EXPECT_TRUE(std::filesystem::exists(temp / "my.log"));
}

TEST_F(LogConfFixture, UnwritableLogFileIsReported)
{
    const std::string printed = Load("OutputFile " + (temp / "no/such/folder/x.log") + "\nExtendedFilename 0\n");
    EXPECT_FALSE(log->IsFileOpen());
    EXPECT_NE(printed.find("#### Output file not open (" + (temp / "no/such/folder/x.log") + ")"), std::string::npos);
}

TEST_F(LogConfFixture, FailedLogFileWritesAreReported)
{
    Load("OutputFile /dev/full\nExtendedFilename 0\nnet debug\n", false, false);
    ASSERT_TRUE(log->IsFileOpen());
    ::testing::internal::CaptureStderr();
    KLOG("net", 1, "lost line");
    KLOG("net", 1, "lost line");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CLog: writing to the log file failed\n");
}

TEST_F(LogConfFixture, VerboseEchoesCategoriesAndOverrideNamesTheFile)
{
    const std::string printed = Load("gui debug\nLogRotate 0\n", true);
    EXPECT_NE(printed.find("## Category : gui          level : debug\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("## LogRotate : 0\n"), std::string::npos);
    {
        std::lock_guard<std::mutex> lock(log->GetConfMutex());
        log->ParseConfFile("", temp / "session_Log.txt", false, false);
    }
    EXPECT_TRUE(log->IsFileOpen());
    EXPECT_EQ(log->GetCategoryLevel("gui"), 0);
    EXPECT_EQ(log->GetOutputFile().rfind(temp / "session_Log.txt_", 0), 0u);
}

// The session log of a bare file name (what the editor's log key asks for) lands in the user's
// desktop folder, made when missing, or is reported when no file can be made there.
TEST_F(LogConfFixture, SessionLogGoesToTheDesktopFolder)
{
    struct Case
    {
        const char* what;
        const char* variable; // XDG_DESKTOP_DIR below the home; nullptr: unset
        const char* userDirs; // the user's folder file; nullptr: none
        enum { kNone, kFolder, kFile } desktop; // what stands at ~/Desktop beforehand
        const char* expectedFolder; // nullptr: no file can be made
    };
    const Case cases[] = {
        {"fresh folder", nullptr, nullptr, Case::kFolder, "Desktop"},
        {"missing folder is made", nullptr, nullptr, Case::kNone, "Desktop"},
        {"folder of the user's folder file", nullptr, "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", Case::kNone, "Bureau"},
        {"folder of the environment first", "Schreibtisch", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", Case::kNone,
         "Schreibtisch"},
        {"unwritable folder", nullptr, nullptr, Case::kFile, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder home;
        EnvScope homeScope {"HOME", home.Path().c_str()};
        EnvScope configScope {"XDG_CONFIG_HOME", (home / "config").c_str()};
        EnvScope variable {"XDG_DESKTOP_DIR", c.variable ? (home / c.variable).c_str() : nullptr};
        if (c.userDirs)
            home.Write("config/user-dirs.dirs", c.userDirs);
        if (c.desktop == Case::kFile)
            home.Write("Desktop", "not a folder");
        else if (c.desktop == Case::kFolder)
            std::filesystem::create_directories(home / "Desktop");
        FreshLogger fresh;
        ::testing::internal::CaptureStderr();
        {
            std::lock_guard<std::mutex> lock(fresh->GetConfMutex());
            fresh->ParseConfFile("", "Session_Log.txt", false, false);
        }
        const std::string printed = ::testing::internal::GetCapturedStderr();
        if (c.expectedFolder == nullptr)
        {
            EXPECT_FALSE(fresh->IsFileOpen());
            EXPECT_NE(printed.find("#### Output file not open (" + (home / "Desktop/Session_Log.txt_")),
                      std::string::npos)
                << printed;
            continue;
        }
        ASSERT_TRUE(fresh->IsFileOpen()) << printed;
        const std::string name = fresh->GetOutputFile();
        EXPECT_EQ(name.rfind(home / c.expectedFolder + "/Session_Log.txt_", 0), 0u) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(name)) << name;
    }
}

// A name already taken (another process started in the same second, or a reload) is never
// truncated nor shared: the next log gets a file of its own.
TEST_F(LogConfFixture, TakenLogFileNameGetsAFileOfItsOwn)
{
    std::filesystem::create_directories(temp / "Desktop");
    const std::string conf = "OutputFile my.log\ngui debug\n";
    Load(conf, false, false);
    const std::string first = log->GetOutputFile();
    ASSERT_TRUE(log->IsFileOpen());
    KLOG("gui", 2, "first session line");
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i)
    {
        Load(conf, false, false);
        ASSERT_TRUE(log->IsFileOpen());
        names.push_back(log->GetOutputFile());
    }
    EXPECT_EQ(names, (std::vector<std::string> {first + "-2", first + "-3"}));
    // Asked again while it is open (the log key pressed twice), the logger names the file it writes.
    {
        std::lock_guard<std::mutex> lock(log->GetConfMutex());
        log->ParseConfFile("", "my.log", false, false);
    }
    EXPECT_EQ(log->GetOutputFile(), first + "-3");
    EXPECT_NE(CoreTest::ReadFile(first).find("first session line"), std::string::npos) << CoreTest::ReadFile(first);
    EXPECT_EQ(CoreTest::ReadFile(first + "-3").rfind("#### Log file " + first + "-3\n", 0), 0u);
}

TEST(CLog, AcquireLoadsLogConfOnceAndLastReleaseDestroys)
{
    TempFolder temp;
    temp.Write("log.conf", "LogInRelease 1\ngui debug\n");
    CLog::DestroyInstance();
    Korvane::Resources::GetInstance()->AddNewResourcesPath(temp.Path());
    ::testing::internal::CaptureStdout();
    AcquireLogger();
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("gui"), 0);
    CLog::GetInstance()->SetCategoryLevel("gui", 6);
    AcquireLogger();
    AcquireLogger();
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("gui"), 6); // read once only
    EXPECT_FALSE(ReleaseLogger());
    EXPECT_FALSE(ReleaseLogger());
    EXPECT_TRUE(CLog::IsCreated());
    EXPECT_TRUE(ReleaseLogger());
    EXPECT_FALSE(CLog::IsCreated());
    ::testing::internal::GetCapturedStdout();
}
