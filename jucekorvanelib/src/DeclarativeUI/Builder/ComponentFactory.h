#pragma once
// The creators of layout elements: one table for component elements, one for slider elements
// and one for action elements. Each widget or action family registers its own entries; the
// builder only dispatches.

#include "DeclarativeUI/Builder/ElementRegistry.h"

#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
class ISmartComponentListener;
class UIBuilder;

/// What a component creator receives. A creator that reads the element's children itself clears
/// `buildChildren`, so that the builder does not build them as components.
struct ComponentCreation
{
    const rapidxml::xml_node<char>& node;
    const std::string& title;
    SShared& shared;
    UIBuilder& builder;
    bool& buildChildren;
};

/// What an action creator receives.
struct ActionCreation
{
    const rapidxml::xml_node<char>& node;
    const std::string& title;
    SShared& shared;
    UIBuilder& builder;
};

using ComponentCreator = std::function<std::unique_ptr<SmartComponent>(ComponentCreation&)>;
using ActionCreator = std::function<std::unique_ptr<ISmartComponentListener>(ActionCreation&)>;

/// The process-wide tables of element creators. Families register before the first build (from
/// their own registration function, on the message thread); builds only read.
class ComponentFactory
{
public:
    /// Component elements ("smartcomponent", "label", ...).
    static ElementRegistry<ComponentCreator>& Components();
    /// Slider elements, offered through UIBuilder::CreateSliderComponent.
    static ElementRegistry<ComponentCreator>& Sliders();
    /// Action elements of an "actions" section.
    static ElementRegistry<ActionCreator>& Actions();

    /// Registers a component creator unless the name is registered already; answers whether it was added.
    static bool AddComponent(std::string_view name, ComponentCreator creator);
    /// Registers a widget that only the main GUI (slot 0) has: in any other slot the element
    /// builds an empty component of its title and its child elements are ignored.
    static bool AddMainSlotComponent(std::string_view name, ComponentCreator creator);
    /// Same for an action creator.
    static bool AddAction(std::string_view name, ActionCreator creator);

    /// The first-generation widgets of elements that name two generations ("param-eq",
    /// "velocitycurveeditor"): built instead of the current ones while the legacy-product test holds.
    static ElementRegistry<ComponentCreator>& FirstGenerationComponents();
    static bool AddFirstGenerationComponent(std::string_view name, ComponentCreator creator);
    /// The legacy-product test: the GUI of a part (a slot other than 0) of a product whose name is
    /// one of the legacy product names (none unless set). A gallery or a test sets the names, or
    /// asks for the first generation everywhere (also the environment's
    /// QNX_FIRST_GENERATION_WIDGETS=1, read once).
    static bool UsesFirstGenerationWidgets(int slotIndex, const std::string& productName);
    static void SetLegacyProductNames(std::vector<std::string> names);
    static void SetFirstGenerationEverywhere(bool everywhere);
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
