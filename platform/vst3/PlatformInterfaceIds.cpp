// Interface ids of the interfaces declared in this folder.

#include "vst3/IPluginCompatibility.h"
#include "vst3/IScriptedAnswers.h"
#include "vst3/IStandaloneHostLink.h"
#include "vst3/NksInterfaces.h"

namespace Steinberg
{
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace nks
{
DEF_CLASS_IID(INKS1Plugin)
DEF_CLASS_IID(INKSMetadataPlugin)
DEF_CLASS_IID(INKSHost)
} // namespace nks

namespace Korvane::StandaloneHost
{
DEF_CLASS_IID(IStandaloneHostLink)
} // namespace Korvane::StandaloneHost

namespace Korvane::ScriptedAnswers
{
DEF_CLASS_IID(IScriptedAnswers)
} // namespace Korvane::ScriptedAnswers
