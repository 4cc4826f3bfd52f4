#pragma once

#include "CException.h"
#include "CLog.h"

#include <stdexcept>

namespace Korvane
{
/// The check of a thread contract (a function of one thread called on another), as JUCE asserts
/// its message-manager lock: true when `onThread` holds. Otherwise the call is logged in
/// "internal" at the assertion level and, in the builds the tests run (Test, Sanitize, Thread)
/// and in Debug, raises std::logic_error naming `contract`; a Release build answers false and
/// the caller refuses the call.
inline bool CheckThreadContract(bool onThread, const char* contract, const char* file, int line)
{
    if (onThread)
        return true;
    ::CLog::GetInstance()->LogFormat("internal", 8, kLogAssert, "thread assert fail  => ", contract, "\n",
                                     "at file : ", FileNameFromPath(file, "/", 1), ":", line, "\n");
#if defined(KORVANE_THREAD_ASSERTS)
    throw std::logic_error(contract);
#else
    return false;
#endif
}
} // namespace Korvane

/// KORVANE_ASSERT_THREAD(IsMessageThread(), "Foo runs on the message thread"): see
/// Korvane::CheckThreadContract; evaluates to whether the caller is on the right thread.
#define KORVANE_ASSERT_THREAD(onThread, contract) ::Korvane::CheckThreadContract((onThread), (contract), __FILE__, __LINE__)
