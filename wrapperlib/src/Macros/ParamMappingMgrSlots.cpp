// Slot loading: the live table of the processed slot follows the parameter values and the
// defaults of the mapping files.
#include "Macros/ParamMappingMgr.h"

namespace Korvane::WrapperLib
{
} // namespace Korvane::WrapperLib
