#pragma once
// How many holders the logger has (see AcquireLogger and ReleaseLogger in CLog.h), for the checks
// of those that must hold it while they log: a process that runs several instances or tests has
// holders of its own, so a check counts its own references beside them.

#include <cstdint>

/// The AcquireLogger calls not yet released. Any thread.
int64_t LoggerHolderCount();
