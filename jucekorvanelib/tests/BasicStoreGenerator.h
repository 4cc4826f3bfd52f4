#pragma once
// Widgets' controllers over the stand-alone parameter store, for tests of actions that bind
// parameters without a plug-in behind them.

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "Preset/BasicParameters.h"

#include <memory>

namespace Korvane::JuceKorvaneLib::Tests
{
/// Hands out `Controller`s (a BasicParameterController or a class of it) over the store.
template <typename Controller = BasicParameterController>
class BasicStoreGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParamController(uint32_t id, DeclarativeUI::SmartComponent*,
                                                                               DeclarativeUI::IViewControlled* view) override
    {
        return std::make_unique<Controller>(id, view);
    }
    void RetargetParamController(DeclarativeUI::IParameterController* controller, uint32_t id) override
    {
        if (auto* basic = dynamic_cast<BasicParameterController*>(controller))
            basic->Retarget(id);
    }
};
} // namespace Korvane::JuceKorvaneLib::Tests
