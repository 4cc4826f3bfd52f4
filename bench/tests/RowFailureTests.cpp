// A row whose first repetition fails and whose later ones would succeed: the program reports
// every repetition as failed and goes on, rather than crashing in the library's aggregates.

#include "../RowFailure.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
/// The runs the library reports, with their errors.
struct CollectingReporter : benchmark::BenchmarkReporter
{
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                messages.push_back(run.error_occurred ? run.error_message : std::string("ok"));
    }
    std::vector<std::string> messages;
};

/// The runs the library reports, with their errors, by the row's arguments.
struct RowsReporter : benchmark::BenchmarkReporter
{
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                messages[run.run_name.args].push_back(run.error_occurred ? run.error_message : std::string("ok"));
    }
    std::map<std::string, std::vector<std::string>> messages;
};

int gRepetition = 0;

/// Fails its first repetition only, as a row whose first window never showed its frame.
void BM_FailsFirstRepetition(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const bool fail = gRepetition++ == 0;
    for (auto _ : state)
        if (fail)
        {
            QnxBench::FailRow(state, row, "the first one fails");
            break;
        }
}

/// Runs the row three times, in the given interleaving, and exits 0 when the three repetitions
/// were reported failed with the first reason.
void RunThreeRepetitions(bool interleaved)
{
    benchmark::RegisterBenchmark("BM_FailsFirstRepetition", BM_FailsFirstRepetition)->Iterations(2);
    std::string repetitions = "--benchmark_repetitions=3";
    std::string interleaving = std::string("--benchmark_enable_random_interleaving=") + (interleaved ? "true" : "false");
    std::string program = "row_failure";
    char* argv[] = {program.data(), repetitions.data(), interleaving.data(), nullptr};
    int argc = 3;
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<std::string> expected {"the first one fails", "an earlier repetition failed: the first one fails",
                                             "an earlier repetition failed: the first one fails"};
    std::exit(reporter.messages == expected ? 0 : 1);
}

int gFirstRowRepetition = 0;

/// Two rows of one function: the row of argument 0 fails its first repetition only, the row of
/// argument 1 never fails.
void BM_FailsFirstRepetitionOfOneRow(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    const bool fail = state.range(0) == 0 && gFirstRowRepetition++ == 0;
    for (auto _ : state)
        if (fail)
        {
            QnxBench::FailRow(state, row, "the first one fails");
            break;
        }
}

/// Runs both rows three times, interleaved, and exits 0 when only the failing row's repetitions
/// were reported failed.
void RunTwoRowsOfOneFunction()
{
    benchmark::RegisterBenchmark("BM_FailsFirstRepetitionOfOneRow", BM_FailsFirstRepetitionOfOneRow)
        ->Arg(0)
        ->Arg(1)
        ->Iterations(2);
    std::string repetitions = "--benchmark_repetitions=3";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string program = "row_failure";
    char* argv[] = {program.data(), repetitions.data(), interleaving.data(), nullptr};
    int argc = 3;
    benchmark::Initialize(&argc, argv);
    RowsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, std::vector<std::string>> expected {
        {"0",
         {"the first one fails", "an earlier repetition failed: the first one fails",
          "an earlier repetition failed: the first one fails"}},
        {"1", {"ok", "ok", "ok"}}};
    std::exit(reporter.messages == expected ? 0 : 1);
}
} // namespace

TEST(RowFailure, AFailedRowLeavesTheOtherRowsOfItsFunctionAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTwoRowsOfOneFunction(), ::testing::ExitedWithCode(0), "");
}

TEST(RowFailure, AFailedFirstRepetitionFailsTheRowWithoutACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool interleaved : {false, true})
    {
        SCOPED_TRACE(interleaved ? "interleaved" : "in order");
        EXPECT_EXIT(RunThreeRepetitions(interleaved), ::testing::ExitedWithCode(0), "");
    }
}
