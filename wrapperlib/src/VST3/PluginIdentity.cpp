#include "VST3/PluginIdentity.h"

namespace Korvane::WrapperLib::PluginIdentity
{
const Steinberg::TUID& GetAudioModuleClassId()
{
    static const Steinberg::TUID cid = {'K', 'o', 'r', 'v', 'A', 'V', 'I', 'S', 'Q', 't', 'n', 'x', 'P', 'r', 'o', 'c'};
    return cid;
}
} // namespace Korvane::WrapperLib::PluginIdentity
