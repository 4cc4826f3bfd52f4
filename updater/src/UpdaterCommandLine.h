#pragma once
// The updater's command line.

#include <string>
#include <vector>

namespace Korvane::Updater
{

/// What the command line asks for.
struct UpdaterCommandLine
{
    /// False when the usage text is to be shown (no SKU, an option without its value, or an unknown
    /// option).
    bool accepted = false;
    std::string sku;
    std::string server;
    std::string affinity;
    /// The command that relaunches the product, its program first; each argument as given.
    std::vector<std::string> relaunch;
};

/// The usage text, two lines.
extern const char* const kUpdaterUsage;

/// Reads the arguments after the program name: "--product-sku SKU" (required, not empty),
/// "--server URL", "--affinity AFFINITY", and after "--" the relaunch command. An option's value is
/// taken whatever it looks like; a later occurrence replaces an earlier one; an unknown option
/// (another word beginning with "--") refuses the command line; other words are ignored.
UpdaterCommandLine ParseUpdaterCommandLine(const std::vector<std::string>& arguments);

} // namespace Korvane::Updater
