#include "Params/IMidiControllerParamListener.h"
#include "Params/IParamManager.h"
#include "Params/ParamDescriptor.h"
#include "math/mapping/PotardMappingUtils.h"


namespace Korvane::WrapperLib
{

std::string IMidiControllerParamListener::GetParamValueText(uint32_t id, const ParamValue& value,
                                                            bool withUnit) const
{
    return ShownParamValueText(mController->GetParamDescriptor(id), value.GetFloat(), withUnit);
}

std::string ShownParamValueText(const ParamDescriptor& d, float x, bool withUnit)
{
    const std::string suffix = withUnit && !d.mUnit.empty() ? " " + d.mUnit : std::string();
    const auto& items = d.GetItems();
    if (items.empty())
        return MappingTools::FloatToString(d.mMapping.mPrecision, d.mMapping.MapPosition(x)) + suffix;
    const float scaled = x * static_cast<float>(items.size());
    const auto last = items.size() - 1;
    // min(n - 1, integer part of x n), at least 0; NaN reads as 0
    const std::size_t index = !(scaled > 0.0f) ? 0
                              : scaled >= static_cast<float>(last) ? last
                                                                   : static_cast<std::size_t>(scaled);
    return items[index] + suffix;
}

} // namespace Korvane::WrapperLib
