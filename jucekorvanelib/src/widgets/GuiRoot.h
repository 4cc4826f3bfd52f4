#pragma once
// The root of the GUI a widget belongs to, for widgets that look up shared components once the
// whole GUI is built.

#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib
{
/// The outermost SmartComponent among the component and its parents (the component itself
/// when none of its parents is one).
inline DeclarativeUI::SmartComponent* FindGuiRoot(DeclarativeUI::SmartComponent& component)
{
    DeclarativeUI::SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(parent))
            root = smart;
    return root;
}
} // namespace Korvane::JuceKorvaneLib
