// Cost of a log call: disabled (logging off, or the category above the call's level) and enabled
// (formatted and written; the standard output goes to /dev/null while it runs).
#include "CLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace
{
/// Sends the standard output to /dev/null for its lifetime.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        mSaved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(mSaved, STDOUT_FILENO);
        ::close(mSaved);
    }

private:
    int mSaved = -1;
};
} // namespace

// Set-up runs on thread 0 only: the threads meet at the start of the measuring loop.
static void BM_LogDisabledLoggingOff(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        CLog::DestroyInstance();
        CLog::GetInstance();
    }
    const double value = 3.25;
    for (auto _ : state)
        benchmark::DoNotOptimize(KLOG("gui", 1, "value ", value, " of ", 42));
}
BENCHMARK(BM_LogDisabledLoggingOff)->ThreadRange(1, 4);

static void BM_LogDisabledByCategoryLevel(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        CLog::DestroyInstance();
        CLog::GetInstance()->SetLogInRelease(true);
        for (const char* category : {"gui", "midi", "preset", "database", "parameters", "process", "usb", "web"})
            CLog::GetInstance()->SetCategoryLevel(category, 4);
    }
    const double value = 3.25;
    for (auto _ : state)
        benchmark::DoNotOptimize(KLOG("midi", 1, "value ", value, " of ", 42));
}
BENCHMARK(BM_LogDisabledByCategoryLevel)->ThreadRange(1, 4);

static void BM_LogEnabled(benchmark::State& state)
{
    CLog::DestroyInstance();
    CLog::GetInstance()->SetLogInRelease(true);
    CLog::GetInstance()->SetOutputColours(false);
    CLog::GetInstance()->SetCategoryLevel("midi", 0);
    const double value = 3.25;
    {
        QuietStdout quiet;
        for (auto _ : state)
            benchmark::DoNotOptimize(KLOG("midi", 1, "value ", value, " of ", 42));
    }
    CLog::DestroyInstance();
}
BENCHMARK(BM_LogEnabled);
