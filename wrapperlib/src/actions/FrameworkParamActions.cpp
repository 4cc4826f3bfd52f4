#include "actions/FrameworkParamActions.h"

#include "actions/CustomablePresetParam.h"
#include "actions/DiscreteParamSwapper.h"
#include "actions/ParamForcer.h"
#include "actions/ParamLinked.h"
#include "actions/ParamReseter.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"

namespace Korvane::WrapperLib
{
void RegisterFrameworkParamActions(ParamActionRegistry& registry)
{
    ParamForcer::Register(registry);
    ProxyParam::Register(registry);
    DiscreteParamSwapper::Register(registry);
    ParamLinked::Register(registry);
    ParamReseter::Register(registry);
    PresetParametersLock::Register(registry);
    PolyLimiter::Register(registry);
    CustomablePresetParam::Register(registry);
}
} // namespace Korvane::WrapperLib
