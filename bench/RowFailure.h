#pragma once
// A row that fails one of its repetitions fails the later ones too. Google Benchmark (1.7.1)
// computes a row's aggregates from its first repetition's statistics: when that repetition
// failed and at least two later ones did not, it reads a pointer the failed one never set and
// the program crashes, losing the rows still running. With every repetition after a failure
// failing too, a failed first repetition leaves no two good ones, and the row is reported as
// failed, with the first failure's reason, whatever order the repetitions run in.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

namespace QnxBench
{
/// The name a row is kept under: its function's (or registered) name and its arguments, each
/// after a "/", so that the rows of one function fail apart.
inline std::string RowName(const std::string& function, std::initializer_list<int64_t> arguments = {})
{
    std::string name = function;
    for (const int64_t argument : arguments)
        name += "/" + std::to_string(argument);
    return name;
}

/// The first failure of each row of the process, by row name (the benchmark thread only).
inline std::map<std::string, std::string>& RowFailures()
{
    static std::map<std::string, std::string> failures;
    return failures;
}

/// Fails this repetition of `row`; its later repetitions fail too (RowFailedBefore).
inline void FailRow(benchmark::State& state, const std::string& row, const std::string& why)
{
    RowFailures().emplace(row, why);
    state.SkipWithError(why.c_str());
}

/// Whether an earlier repetition of `row` failed: this one then fails too, with that reason,
/// before it measures anything (the caller returns).
inline bool RowFailedBefore(benchmark::State& state, const std::string& row)
{
    const auto failed = RowFailures().find(row);
    if (failed == RowFailures().end())
        return false;
    const std::string why = "an earlier repetition failed: " + failed->second;
    state.SkipWithError(why.c_str());
    return true;
}
} // namespace QnxBench
