#pragma once
// A text that shows one parameter's value.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The "paramtext": its text is the parameter's value text (with unit or item name), or the text
/// a data parameter holds; it follows every change. Message thread only.
class ParamTextDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<ParamTextDisplay> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);
    ParamTextDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;
};
} // namespace Korvane::JuceKorvaneLib
