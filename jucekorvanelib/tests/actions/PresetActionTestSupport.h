#pragma once
// For tests of the preset actions, which bind parameters without a plug-in behind them: widgets'
// controllers over the stand-alone parameter store, and a stand-alone manager with an undo
// history as the plug-in's has.

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "Preset/standalone/BasicParameters.h"
#include "Preset/standalone/BasicPresetManager.h"
#include "Undo/IUndoSystemGetter.h"

#include <VST3/undo/UndoSystem.h>

#include <CException.h>

#include <rapidxml.hpp>

#include <memory>
#include <string>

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

/// What `create` makes of the first element of the layout text (parsed for the call only).
template <typename Create>
auto CreateFromLayout(const std::string& xml, Create&& create)
{
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    char* text = document->allocate_string(xml.c_str(), xml.size() + 1);
    document->parse<0>(text);
    return create(*document->first_node());
}

/// The text of the CException that `create` throws for the layout text, or "no error".
template <typename Create>
std::string LayoutError(const std::string& xml, Create&& create)
{
    try
    {
        CreateFromLayout(xml, create);
    }
    catch (const Korvane::CException& e)
    {
        return e.what();
    }
    return "no error";
}
} // namespace Korvane::JuceKorvaneLib::Tests
