#pragma once
// The layout elements of the librarian: the grids of a memory bank and of a project page
// ("quartonyx-hardware-matrix", "quartonyx-project-matrix") and the page buttons ("page-button",
// "hardware-page-button", "project-page-button"), all working on the controllers of the
// product's browser controller.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::QuartonyxEditor
{
class QuartonyxPresetBrowserController;

/// The component of a librarian element; null for any other element. Without a browser
/// controller the components are built without controllers (they show and do nothing).
std::unique_ptr<JuceKorvaneLib::DeclarativeUI::SmartComponent>
CreateLibrarianComponent(const rapidxml::xml_node<char>& node, const std::string& title,
                         JuceKorvaneLib::DeclarativeUI::SShared& shared, QuartonyxPresetBrowserController* browser);
} // namespace Korvane::QuartonyxEditor
