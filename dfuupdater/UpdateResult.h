#pragma once
// The outcome of one step of a firmware update.

#include <string>

namespace Korvane::DFUUpdater
{
/// Whether a step of a firmware update succeeded, and what to tell about it.
struct UpdateResult
{
    bool success = false;
    std::string message;

    static UpdateResult Ok(std::string text = "Success") { return {true, std::move(text)}; }
    static UpdateResult Failure(std::string text) { return {false, std::move(text)}; }
};
} // namespace Korvane::DFUUpdater
