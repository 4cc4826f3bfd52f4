#include "VST3/host/PluginIdentity.h"

#include <string>

namespace Korvane::WrapperLib::PluginIdentity
{
const Steinberg::TUID& GetAudioModuleClassId()
{
    static const Steinberg::TUID cid = {'K', 'o', 'r', 'v', 'A', 'V', 'I', 'S', 'Q', 't', 'n', 'x', 'P', 'r', 'o', 'c'};
    return cid;
}

// The message shown when the two version texts differ (compared exactly); empty when they
// are the same.
std::string VersionMismatchText(const std::string& pluginVersion, const std::string& resourcesVersion)
{
    if (pluginVersion == resourcesVersion)
        return {};
    return "The instrument version (" + pluginVersion + ") does not match its resources version (" + resourcesVersion
        + ").\n\nTo resolve this issue:\n"
        + "- Open the Korvane Software Center and go to 'My Preferences > 'Folders'\n"
        + "- Make sure the VST paths matches the plugin folder defined in your DAW.\n"
        + "- Reinstall the instrument from the Korvane Software Center with the 'Reinstall' button.";
}
} // namespace Korvane::WrapperLib::PluginIdentity
