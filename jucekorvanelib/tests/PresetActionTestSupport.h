#pragma once
// For tests of the preset actions, which bind parameters without a plug-in behind them: widgets'
// controllers over the stand-alone parameter store, and a stand-alone manager with an undo
// history as the plug-in's has.

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "Preset/BasicParameters.h"
#include "Preset/BasicPresetManager.h"
#include "Undo/IUndoSystemGetter.h"

#include <VST3/UndoSystem.h>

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

class UndoingPresetManager : public BasicPresetManager, public IUndoSystemGetter
{
public:
    IUndoSystemGetter* GetUndoSystemGetter() const override { return const_cast<UndoingPresetManager*>(this); }
    void AddUndoListener(IUndoSystem::Listener*) override {}
    void RemoveUndoListener(IUndoSystem::Listener*) override {}
    IUndoSystem* GetUndoSystem() override { return &mUndo; }
    Korvane::WrapperLib::UndoSystem mUndo;
};
} // namespace Korvane::JuceKorvaneLib::Tests
