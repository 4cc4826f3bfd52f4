// Mapping assignment: targets given to the selected macro or
// the pending source, the neutral entry and the fitted macro envelope.
#include "Macros/ParamMappingMgr.h"

namespace Korvane::WrapperLib
{
void ParamMappingMgr::ResetMappingEntryParams(const MappingEntry&) {}

void ParamMappingMgr::RefreshMappingDisplayTexts(uint32_t) {}

bool ParamMappingMgr::InsertEnvelopeMidPoint(const MappingEnvelope&, float, float) { return false; }

void ParamMappingMgr::FitMacroEnvelope(int32_t, uint32_t) {}
} // namespace Korvane::WrapperLib
