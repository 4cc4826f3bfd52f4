#pragma once
// The UI builder of windows that have no plug-in behind them (the widget editor): widgets are
// bound to the stand-alone parameter store.

#include "DeclarativeUI/Builder/UIBuilder.h"

namespace Korvane::JuceKorvaneLib
{
/// Builds over BasicParametersDescriptors with BasicParameterController; a parameter is named by
/// its record's name. Message thread.
class BasicUIBuilder : public DeclarativeUI::UIBuilder
{
public:
    using UIBuilder::UIBuilder;
    /// A builder over the process-wide stand-alone preset and MIDI assignment managers.
    explicit BasicUIBuilder(DeclarativeUI::SmartComponent* root, int slotIndex = 0);

    std::unique_ptr<DeclarativeUI::IParameterController>
    CreateParamController(uint32_t paramId, DeclarativeUI::SmartComponent* component,
                          DeclarativeUI::IViewControlled* view) override;
    void RetargetParamController(DeclarativeUI::IParameterController* controller, uint32_t paramId) override;
    /// One "gui" notice line per parameter of the store: name, id and value.
    void DumpParameters(int) override;
    /// The id of the store's record of that name; an unknown name is logged and throws CException
    /// "Param not found: <name>" (the build then fails with that text).
    uint32_t GetParamIdFromName(const std::string& componentName, const std::string& parameterName,
                                bool& internal) override;
};
} // namespace Korvane::JuceKorvaneLib
