#pragma once
// The common shapes of the widget families' creators for the builder's component table.

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>

namespace Korvane::JuceKorvaneLib::WidgetCreators
{
/// A creator of the form X::Create (node, title, shared).
template <typename Widget>
std::unique_ptr<DeclarativeUI::SmartComponent> FromNode(DeclarativeUI::ComponentCreation& c)
{
    return Widget::Create(c.node, c.title, c.shared);
}

/// A creator of the form X::Create (&node, title, shared).
template <typename Widget>
std::unique_ptr<DeclarativeUI::SmartComponent> FromNodePointer(DeclarativeUI::ComponentCreation& c)
{
    return Widget::Create(&c.node, c.title, c.shared);
}

/// A creator that takes the title only.
template <typename Widget>
std::unique_ptr<DeclarativeUI::SmartComponent> FromTitle(DeclarativeUI::ComponentCreation& c)
{
    return std::make_unique<Widget>(c.title);
}
} // namespace Korvane::JuceKorvaneLib::WidgetCreators
