#pragma once
// Where a call from outside the library's own code (a timer, a mouse or key handler, a host's
// call, a worker thread) meets the preset database: a DatabaseError it throws ends there and is
// logged; on a UI path the editor tells the user, once in the process.

#include <functional>
#include <string_view>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
class DatabaseError;

/// Who waits for the call: the user (a UI event: the editor tells them) or no one in sight (a
/// host's call or a worker: the failure is logged only).
enum class DatabaseCaller
{
    kUser,
    kBackground
};

/// The notice's key: a failing database is told once in the process, whatever path met it.
inline constexpr std::string_view kDatabaseFailureNotice = "preset-database-failure";

/// Logs "<where>: the preset library's database failed (code <n>): <what>"; for the user's
/// calls, also posts the user's notice (once in the process). Any thread.
void ReportDatabaseFailure(std::string_view where, const DatabaseError& error, DatabaseCaller caller);

/// Runs `call`; a DatabaseError it throws is reported (ReportDatabaseFailure) and ends here.
/// True when `call` returned normally. Other exceptions go on.
bool RunGuardingDatabase(std::string_view where, DatabaseCaller caller, const std::function<void()>& call);

/// As RunGuardingDatabase, for a call that answers a value: `failed` when the database failed.
template <typename R, typename F>
R RunGuardingDatabaseOr(std::string_view where, DatabaseCaller caller, R failed, F&& call)
{
    R result = std::move(failed);
    RunGuardingDatabase(where, caller, [&result, &call] { result = call(); });
    return result;
}
} // namespace Korvane::JuceKorvaneLib
