#include "vst2/IVst2HostLink.h"

namespace Korvane::Vst2
{
DEF_CLASS_IID(IVst2HostLink)
} // namespace Korvane::Vst2
