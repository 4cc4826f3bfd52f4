#include "CoreTestSupport.h"
#include "PerfLogger.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

using namespace Korvane;
using CoreTest::EnvScope;
using Table = std::map<std::string, std::string>;

namespace
{
PerfLoggerConf Settings(const Table& table, std::string& printed)
{
    std::ostringstream out;
    PerfLoggerConf conf = PerfLoggerConf::FromSettings(table, false, out);
    printed = out.str();
    return conf;
}

const std::string kError = "PerfLogger error: ";

/// A logger with the given settings and no report thread, for driving measures by hand.
struct PerfFixture : ::testing::Test
{
    CRefCountedSingleton<PerfLogger>::Ref logger;

    std::unique_ptr<PerfLogger::Client> Make(PerfLoggerConf conf, std::vector<std::string> names, int32_t unit = 1)
    {
        conf.mReportPeriodMs = 0;
        logger->SetConf(conf);
        return PerfLogger::CreateClient(names, unit);
    }
    static int Buffer(const PerfLogger::Client&) { return 0; }
};

PerfLoggerConf HistoConf(const char* name, int64_t lower, int64_t upper, int32_t bars = 10)
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    conf.mColours = false;
    conf.mHistoName = name;
    conf.mTimeLower = lower;
    conf.mTimeUpper = upper;
    conf.mBarCount = bars;
    return conf;
}
} // namespace

TEST(PerfLoggerSettings, SwitchesTakeOnlyTheirExactValues)
{
    std::string printed;
    EXPECT_TRUE(Settings({{"PERF_LOGGER", "1"}}, printed).mEnabled);
    for (const char* off : {"true", "01", "", "0"})
        EXPECT_FALSE(Settings({{"PERF_LOGGER", off}}, printed).mEnabled) << off;
    EXPECT_TRUE(Settings({}, printed).mColours);
    EXPECT_TRUE(Settings({{"PERF_LOGGER_COLOR", "no"}}, printed).mColours);
    EXPECT_FALSE(Settings({{"PERF_LOGGER_COLOR", "0"}}, printed).mColours);
    EXPECT_EQ(printed, "");
}

TEST(PerfLoggerSettings, HistogramBoundsAndTheirErrors)
{
    struct Case
    {
        const char* min;
        const char* max;
        int64_t timeLower, timeUpper;
        float ratioLower, ratioUpper;
        std::string printed;
    };
    const Case cases[] = {
        {"1.9us", "2ms", 1000, 2000000, 0.0f, 100.0f, ""},
        {"10%", "50%", 0, 1000000, 0.1f, 0.5f, ""},
        {"10%", "2ms", 0, 1000000, 0.1f, 1.0f, kError + "PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.\n"},
        {"5", "1ms", 0, 1000000, 0.0f, 100.0f,
         kError + "PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s.\n"},
        {"1ns", "1e12s", 1, 1000000, 0.0f, 100.0f, kError + "1e+12s is too big for a measure duration.\n"},
        {"1ns", "1e30ns", 1, 1000000, 0.0f, 100.0f, kError + "1e+30ns is too big for a measure duration.\n"},
    };
    for (const Case& c : cases)
    {
        std::string printed;
        const auto conf = Settings({{"PERF_HISTO", "slot1"}, {"PERF_HISTO_MIN", c.min}, {"PERF_HISTO_MAX", c.max}}, printed);
        EXPECT_EQ(conf.mTimeLower, c.timeLower) << c.min;
        EXPECT_EQ(conf.mTimeUpper, c.timeUpper) << c.max;
        EXPECT_FLOAT_EQ(conf.mRatioLower, c.ratioLower) << c.min;
        EXPECT_FLOAT_EQ(conf.mRatioUpper, c.ratioUpper) << c.max;
        EXPECT_EQ(printed, c.printed) << c.min << " " << c.max;
    }

    std::string printed;
    const auto conf = Settings({{"PERF_HISTO", "slot1"}, {"PERF_HISTO_MIN", "1us"}}, printed);
    EXPECT_EQ(printed, kError + "PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty.\n");
    EXPECT_EQ(conf.mTimeLower, 0);
    EXPECT_EQ(conf.mTimeUpper, 1000000);
    EXPECT_FLOAT_EQ(conf.mRatioUpper, 1.0f);
}

TEST(PerfLoggerSettings, BarCountAndHeightAreKeptInRange)
{
    const Table base {{"PERF_HISTO", "x"}, {"PERF_HISTO_MIN", "0ns"}, {"PERF_HISTO_MAX", "1ms"}};
    struct Case { const char* bars; const char* height; int32_t barCount; int32_t rows; bool error; };
    for (const Case& c : {Case {"", "", 10, 4, false}, Case {"20", "1", 20, 1, false}, Case {"50", "4", 20, 4, true},
                          Case {"0", "4", 1, 4, true}, Case {"10", "0", 10, 1, true}, Case {"-3", "-2", 1, 1, true}})
    {
        Table table = base;
        table["PERF_HISTO_NB_BARS"] = c.bars;
        table["PERF_HISTO_HEIGHT"] = c.height;
        std::string printed;
        const auto conf = Settings(table, printed);
        EXPECT_EQ(conf.mBarCount, c.barCount) << c.bars;
        EXPECT_EQ(conf.mHeight, c.rows) << c.height;
        EXPECT_EQ(printed.rfind(kError, 0) == 0, c.error) << printed;
    }
    std::string printed;
    Table table = base;
    table["PERF_HISTO_CHARSET"] = "Shaded";
    EXPECT_EQ(Settings(table, printed).mCharset, 1);
    table["PERF_HISTO_CHARSET"] = "Fancy";
    EXPECT_EQ(Settings(table, printed).mCharset, 0);
    EXPECT_EQ(printed, kError + "unknown PERF_HISTO_CHARSET : Fancy\n");
}

TEST(PerfLoggerSettings, ConfFileKeysAndEnvironmentPrecedence)
{
    std::istringstream text("# PERF_LOGGER 1\nPERF_HISTO slot1 # comment\nPERF_HISTO_MIN \"10 us\" rest\n"
                            "gui debug\nPERF_HISTO_NB_BARS 3\nPERF_HISTO_NB_BARS 5\nPERF_HISTO_MAX 2ms/x\n"
                            "PERF_LOGGER_COLOR \"0");
    const Table table = PerfLoggerConf::ReadConfFile(text);
    EXPECT_EQ(table, (Table {{"PERF_HISTO", "slot1"}, {"PERF_HISTO_MIN", "10 us"}, {"PERF_HISTO_NB_BARS", "5"},
                             {"PERF_HISTO_MAX", "2ms"}, {"PERF_LOGGER_COLOR", "0"}}));

    EnvScope bars("PERF_HISTO_NB_BARS", "7");
    EnvScope histo("PERF_HISTO", "slot2");
    std::ostringstream out;
    const auto conf = PerfLoggerConf::FromSettings(table, true, out);
    EXPECT_EQ(conf.mBarCount, 7);
    EXPECT_EQ(conf.mHistoName, "slot2");
    EXPECT_FALSE(conf.mColours);
}

TEST_F(PerfFixture, HistogramCountersFollowTheBounds)
{
    std::vector<std::string> names {"process", "slot1", "slot1"};
    PerfLoggerConf conf = HistoConf("slot1", 0, 1000);
    conf.mReportPeriodMs = 0;
    logger->SetConf(conf);
    auto client = PerfLogger::CreateClient(names, 1);
    EXPECT_EQ(names, (std::vector<std::string> {"", "", ""}));
    ASSERT_TRUE(client->HasHistogram());
    EXPECT_EQ(client->GetHistogramColumn(), 1u);
    for (int64_t d : {1000, 5000, -5, 0, 999, 550, 550})
        PerfLogger::AddMeasure(*client, 1, d);
    PerfLogger::AddMeasure(*client, 0, 123); // another column: statistics only
    const auto& h = client->GetHistogram(0);
    EXPECT_EQ(h[PerfLogger::kAboveCounter], 2u);
    EXPECT_EQ(h[PerfLogger::kBelowCounter], 1u);
    EXPECT_EQ(h[0], 1u);
    EXPECT_EQ(h[9], 1u);
    EXPECT_EQ(h[5], 2u);
    const auto& s = client->GetStats(0, 1);
    EXPECT_EQ(s.count, 7u);
    EXPECT_EQ(s.minTime, -5);
    EXPECT_EQ(s.maxTime, 5000);
    EXPECT_EQ(client->GetStats(0, 0).count, 1u);
}

TEST_F(PerfFixture, EqualOrReversedBoundsAreRepaired)
{
    auto equal = Make(HistoConf("m", 500, 500), {"m"});
    EXPECT_EQ(equal->GetTimeUpper(), 501);
    PerfLogger::AddMeasure(*equal, 0, 500);
    EXPECT_EQ(equal->GetHistogram(0)[0], 1u);
    auto reversed = Make(HistoConf("m", 900, 100), {"m"});
    EXPECT_EQ(reversed->GetTimeLower(), 100);
    EXPECT_EQ(reversed->GetTimeUpper(), 900);
    auto none = Make(HistoConf("absent", 0, 10), {"m"});
    EXPECT_FALSE(none->HasHistogram());
}

TEST_F(PerfFixture, OutOfRangeBarCountNeverWritesPastTheCounters)
{
    PerfLoggerConf conf = HistoConf("m", 0, 1000, 50);
    conf.mHeight = 0;
    auto client = Make(conf, {"m"});
    EXPECT_EQ(client->GetBarCount(), 20);
    EXPECT_EQ(client->GetHeight(), 1);
    for (int64_t d = 0; d < 1000; d += 7)
        PerfLogger::AddMeasure(*client, 0, d);
    const auto& h = client->GetHistogram(0);
    EXPECT_EQ(h[PerfLogger::kAboveCounter], 0u);
    EXPECT_EQ(h[PerfLogger::kBelowCounter], 0u);
    std::ostringstream out;
    EXPECT_TRUE(PerfLogger::PrintClient(*client, 0, 1, false, out));
}

TEST_F(PerfFixture, DisabledClientMeasuresIntoNothing)
{
    PerfLoggerConf conf = HistoConf("m", 0, 1000);
    conf.mEnabled = false;
    auto client = Make(conf, {"m"});
    client->StartMeasure(0);
    client->StopMeasure(0);
    PerfLogger::AddMeasure(*client, 0, 10);
    EXPECT_EQ(client->GetStats(0, 0).count, 0u);
    std::ostringstream out;
    EXPECT_FALSE(logger->ReportOnce(out));
    EXPECT_EQ(out.str(), "");
}

TEST_F(PerfFixture, TimeAndRatioLines)
{
    PerfLoggerConf conf = HistoConf("", 0, 1000);
    auto client = Make(conf, {"process", "slot0", "idle"});
    PerfLogger::AddMeasure(*client, 0, 1000);
    PerfLogger::AddMeasure(*client, 0, 3999);
    client->SetBudget(1, 1000);
    PerfLogger::AddMeasure(*client, 1, 1000);
    PerfLogger::AddMeasure(*client, 1, 1500);
    std::ostringstream plain;
    EXPECT_TRUE(PerfLogger::PrintClient(*client, 0, 7, false, plain));
    EXPECT_EQ(plain.str(), "process| Avg: 2us, Min: 1us, Max: 3us, N: 2.\n"
                           "slot0  | Avg: 125.0%, Min: 100.0%, Max: 150.0%. >100%: 1, N: 2.\n");
    std::ostringstream coloured;
    PerfLogger::PrintClient(*client, 0, 7, true, coloured);
    EXPECT_NE(coloured.str().find("\33[1;31mslot0  \33[0m| Avg: 125.0%, Min: 100.0%, Max: \33[1;31m150.0\33[0m%."),
              std::string::npos)
        << coloured.str();

    auto small = Make(conf, {"s"}, 2);
    small->SetBudget(0, 1000);
    PerfLogger::AddMeasure(*small, 0, 50);
    PerfLogger::AddMeasure(*small, 0, 90);
    std::ostringstream low;
    PerfLogger::PrintClient(*small, 0, 1, true, low);
    EXPECT_EQ(low.str(), "s\33[0m| Avg:  7.0%, Min:  5.0%, Max:  9.0\33[0m%. >100%: 0, N: 2.\n");
    EXPECT_EQ(PerfLogger::FormatDuration(999999, 2), "0ms");
}

TEST_F(PerfFixture, HistogramLayout)
{
    PerfLoggerConf conf = HistoConf("slot1", 0, 1000000);
    auto client = Make(conf, {"slot1"}, 1);
    for (int64_t d : {0, 1, 2, 150000})
        PerfLogger::AddMeasure(*client, 0, d);
    std::ostringstream out;
    ASSERT_TRUE(PerfLogger::PrintClient(*client, 0, 5, false, out));
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u); // statistics, name, 3 rows (largest counter 3, height 4), axis
    EXPECT_EQ(lines[1], "slot1:");
    const std::string full = "\u2588\u2588\u2588\u2588", blank = "    ";
    std::string top = "  3|" + blank + " " + full;
    std::string bottom = "   |" + blank + " " + full + " " + full;
    for (int j = 1; j < 10; ++j)
        top += " " + blank;
    for (int j = 2; j < 10; ++j)
        bottom += " " + blank;
    EXPECT_EQ(lines[2], top + " " + blank + "|");
    EXPECT_EQ(lines[4], bottom + " " + blank + "|");
    std::string axis = "us |   ";
    for (const char* label : {"  0 ", " 100", " 200", " 300", " 400", " 500", " 600", " 700", " 800", " 900"})
        axis += std::string(label) + " ";
    EXPECT_EQ(lines[5], axis + "1000" + "  |");

    // One measure against a step of 5: glyph 1 on the bottom row only.
    PerfLoggerConf one = HistoConf("m", 0, 100, 2);
    one.mHeight = 1;
    one.mCharset = 2;
    auto ascii = Make(one, {"m"});
    for (int i = 0; i < 5; ++i)
        PerfLogger::AddMeasure(*ascii, 0, 10);
    PerfLogger::AddMeasure(*ascii, 0, 60);
    std::ostringstream small;
    PerfLogger::PrintClient(*ascii, 0, 1, false, small);
    EXPECT_NE(small.str().find("  5|  | _  |\n"), std::string::npos) << small.str();
}

namespace
{
/// The process's standard output, taken into a pipe while it lives, so that what the report
/// thread prints there can be waited for.
class StandardOutputPipe
{
public:
    StandardOutputPipe()
    {
        std::cout.flush();
        std::fflush(stdout);
        mOpen = ::pipe2(mEnds, O_CLOEXEC) == 0;
        mSaved = ::dup(1);
        mOpen = mOpen && mSaved >= 0 && ::dup2(mEnds[1], 1) == 1;
    }
    ~StandardOutputPipe()
    {
        std::cout.flush();
        std::fflush(stdout);
        if (mSaved >= 0)
        {
            ::dup2(mSaved, 1);
            ::close(mSaved);
        }
        for (const int end : mEnds)
            if (end >= 0)
                ::close(end);
    }
    StandardOutputPipe(const StandardOutputPipe&) = delete;
    StandardOutputPipe& operator=(const StandardOutputPipe&) = delete;

    /// Reads what comes until it holds `text`, at most `bound`; false when it did not come.
    bool WaitFor(const std::string& text, std::chrono::milliseconds bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (mOpen && mText.find(text) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd readable {mEnds[0], POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) != 1)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(mEnds[0], buffer, sizeof(buffer));
            if (n > 0)
                mText.append(buffer, static_cast<std::size_t>(n));
        }
        return mOpen;
    }
    const std::string& Text() const { return mText; }

private:
    int mEnds[2] = {-1, -1};
    int mSaved = -1;
    bool mOpen = false;
    std::string mText;
};
} // namespace

TEST_F(PerfFixture, ReportThreadPrintsAndStopsPromptly)
{
    PerfLoggerConf conf = HistoConf("", 0, 1000);
    conf.mReportPeriodMs = 30;
    logger->SetConf(conf);
    std::vector<std::string> names {"work"};
    StandardOutputPipe out;
    auto client = PerfLogger::CreateClient(names, 0);
    for (int i = 0; i < 20; ++i)
        PerfLogger::AddMeasure(*client, 0, 5'000'000);
    // The thread prints the measures at its next report, a period or two later.
    EXPECT_TRUE(out.WaitFor("work| Avg: ", std::chrono::seconds(10))) << out.Text();
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}
