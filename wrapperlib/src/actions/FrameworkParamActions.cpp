#include "actions/FrameworkParamActions.h"

#include "actions/ActionFileConstants.h"
#include "actions/CustomablePresetParam.h"
#include "actions/DiscreteParamSwapper.h"
#include "actions/EngineCache.h"
#include "actions/LocalPresetReseter.h"
#include "actions/ModMatrixManager.h"
#include "actions/ParamActionRegistry.h"
#include "actions/ParamForcer.h"
#include "actions/ParamInfoModifier.h"
#include "actions/ParamLinked.h"
#include "actions/ParamReseter.h"
#include "actions/ParamSplitter.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"
#include "actions/SamplesManager.h"
#include "actions/XMLDataLoader.h"
#include "actions/ZoneConstraint.h"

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
    XMLDataLoader::Register(registry);
    LocalPresetReseter::Register(registry);
    ParamSplitter::Register(registry);
    ParamInfoModifier::Register(registry);
    ModMatrixManager::Register(registry);
    EngineCache::Register(registry);
    ZoneConstraint::Register(registry);
    // A samples manager of no instrument's own: its samples folder is the data root's
    // "Korvane/Samples" (the sample browsers take their root from it).
    registry.Register(ActionFileConstants::kSamplesManager, ParamActionPlacement::SamplesManager,
                      [](const ParamActionCreateArgs& args) -> std::unique_ptr<IParamAction> {
                          return SamplesManager::Create(&args.node, args.nameToId, args.host, args.shared, 0);
                      });
}
} // namespace Korvane::WrapperLib
