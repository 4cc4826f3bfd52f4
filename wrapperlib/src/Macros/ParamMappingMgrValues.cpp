// Mapped parameter values and macros: base values, propagation of sources, macros and role
// parameters to their targets, and the audio side's evaluation.
#include "Macros/ParamMappingMgr.h"

namespace Korvane::WrapperLib
{
void ParamMappingMgr::SetBaseValue(uint32_t id, float value)
{
    for (TargetValue& pair : mBaseValues)
        if (pair.mParamId == id)
        {
            pair.mValue = value;
            return;
        }
    mBaseValues.push_back({id, value});
}

float ParamMappingMgr::GetOrAddBaseValue(int32_t id, float fallback)
{
    for (const TargetValue& pair : mBaseValues)
        if (pair.mParamId == static_cast<uint32_t>(id))
            return pair.mValue;
    mBaseValues.push_back({static_cast<uint32_t>(id), fallback});
    return fallback;
}

void ParamMappingMgr::ApplyMappedValue(int32_t, uint32_t, const ParamValue&) {}

float ParamMappingMgr::EvaluateMappingFormula(const std::string& text, const std::map<std::string, double>&,
                                              float fallback)
{
    return text.empty() ? fallback : fallback;
}

void ParamMappingMgr::SetTargetValue(int32_t, int32_t, const ParamValue&) {}
} // namespace Korvane::WrapperLib
