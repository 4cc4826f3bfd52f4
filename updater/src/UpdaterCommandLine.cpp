#include "UpdaterCommandLine.h"

namespace Korvane::Updater
{

const char* const kUpdaterUsage =
    "Usage: updater --product-sku SKU [--server URL] [--affinity AFFINITY] [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
    "Example: updater --product-sku myproduct --affinity staging -- \"/Application/Korvane/My Product.app\" myarg1 myarg2\n";

UpdaterCommandLine ParseUpdaterCommandLine(const std::vector<std::string>& arguments)
{
    enum class Expecting
    {
        Nothing,
        Sku,
        Server,
        Affinity,
        Relaunch
    };
    UpdaterCommandLine line;
    Expecting state = Expecting::Nothing;
    bool unknownOption = false;
    for (const std::string& argument : arguments)
    {
        switch (state)
        {
        case Expecting::Nothing:
            if (argument == "--product-sku")
                state = Expecting::Sku;
            else if (argument == "--server")
                state = Expecting::Server;
            else if (argument == "--affinity")
                state = Expecting::Affinity;
            else if (argument == "--")
                state = Expecting::Relaunch;
            else if (argument.rfind("--", 0) == 0)
                unknownOption = true; // a misspelt option is not taken for a plain word
            break;
        case Expecting::Sku:
            line.sku = argument;
            state = Expecting::Nothing;
            break;
        case Expecting::Server:
            line.server = argument;
            state = Expecting::Nothing;
            break;
        case Expecting::Affinity:
            line.affinity = argument;
            state = Expecting::Nothing;
            break;
        case Expecting::Relaunch:
            // Passed on as it is: execv hands every argument over unchanged, so quotes added here
            // would reach the product as part of its arguments.
            line.relaunch.push_back(argument);
            break;
        }
    }
    line.accepted =
        (state == Expecting::Nothing || state == Expecting::Relaunch) && !line.sku.empty() && !unknownOption;
    return line;
}

} // namespace Korvane::Updater
