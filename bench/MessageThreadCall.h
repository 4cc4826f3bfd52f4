#pragma once
// The benchmarks' calls on the module's message thread: one the thread did not take (it hangs, or
// it is gone) ends the program with its reason, rather than measuring what never ran.

#include <cstdio>
#include <cstdlib>

namespace QnxBench
{
/// `ran` is CallSync's answer; false ends the program.
inline void MustHaveRun(bool ran)
{
    if (ran)
        return;
    std::fputs("the message thread did not take the benchmark's call\n", stderr);
    std::abort();
}
} // namespace QnxBench
