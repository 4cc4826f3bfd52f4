#pragma once
// The outcome of one step of a firmware update.

#include <string>

namespace Korvane::DFUUpdater
{
/// Whether a step of a firmware update succeeded, and what to tell about it.
struct UpdateResult
{
    /// A failure that came before any request to the device: the synthesizer is untouched.
    enum class Refusal : int
    {
        None,           ///< not refused (a success, or a failure while the device was written)
        Package,        ///< the package is damaged or malformed
        ForeignPackage, ///< the package holds nothing for this device
        Device          ///< the device to update cannot be found or told apart
    };

    bool success = false;
    std::string message;
    Refusal refusal = Refusal::None;

    static UpdateResult Ok(std::string text = "Success") { return {true, std::move(text), Refusal::None}; }
    static UpdateResult Failure(std::string text) { return {false, std::move(text), Refusal::None}; }
    static UpdateResult Refused(Refusal why, std::string text) { return {false, std::move(text), why}; }
};
} // namespace Korvane::DFUUpdater
