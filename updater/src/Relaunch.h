#pragma once
// Starting the product again when the updater ends, by replacing the updater's own process.

#include <string>
#include <vector>

namespace Korvane::Updater
{

/// The argument added to the relaunch command unless the install completed.
extern const char* const kDisableAutoUpdate;

/// What the relaunch will do; kept outside the application object, which is gone by then.
struct RelaunchState
{
    std::vector<std::string> command;
    bool requested = false;
};

/// The process-wide relaunch state.
RelaunchState& GetRelaunchState();

/// Replaces the process with the command's program (no search path, no shell), its arguments
/// passed unchanged. Returns only when that failed, after saying why on standard error.
void RelaunchProcess(const std::vector<std::string>& command);

} // namespace Korvane::Updater
