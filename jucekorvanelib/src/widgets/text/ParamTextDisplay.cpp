#include "widgets/text/ParamTextDisplay.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/text/TextNames.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

std::unique_ptr<ParamTextDisplay> ParamTextDisplay::Create(const rapidxml::xml_node<char>& node,
                                                           const std::string& name, SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, std::string(GenNames::kParamText), name, shared);
    auto display = std::make_unique<ParamTextDisplay>(name, shared.mGenerator, id);
    display->UpdateViewFromModel(id);
    return display;
}

ParamTextDisplay::ParamTextDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                   uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

void ParamTextDisplay::UpdateViewFromModel(uint32_t)
{
    auto* controller = GetParamControllerAt(0);
    if (controller == nullptr)
        return;
    std::string text;
    if (controller->GetDataSize() > 0)
    {
        const auto [data, size] = controller->GetData();
        if (data != nullptr)
            text.assign(static_cast<const char*>(data), size);
        // A text block is padded with zero bytes after its end.
        text.erase(text.find_last_not_of('\0') + 1);
    }
    else
        text = controller->GetValueText();
    SetText(text);
    repaint();
}
} // namespace Korvane::JuceKorvaneLib
