#include "controller/DerivedReportCheck.h"

namespace Korvane::QuartonyxEditor
{
bool ReportPredatesLayerEdit(const LayerReportGate& gate, const WrapperLib::ParamEditStamps& stamps, uint32_t current,
                             float value)
{
    if (!gate.IsCurrentValue(current) || stamps.HoldsHostControllerValue(current, value))
        return false;
    return gate.AnyLayerOf(current, [&stamps](uint32_t layer) { return stamps.IsSuperseded(layer, stamps.Applied(layer)); });
}
} // namespace Korvane::QuartonyxEditor
