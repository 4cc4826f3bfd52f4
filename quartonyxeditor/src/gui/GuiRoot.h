#pragma once
// The root of the GUI a component is built into, where its shared popups are found.

#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::QuartonyxEditor
{
/// The outermost smart component above `component` (itself when it has none).
inline JuceKorvaneLib::DeclarativeUI::SmartComponent* GuiRootOf(JuceKorvaneLib::DeclarativeUI::SmartComponent& component)
{
    JuceKorvaneLib::DeclarativeUI::SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<JuceKorvaneLib::DeclarativeUI::SmartComponent*>(parent))
            root = smart;
    return root;
}
} // namespace Korvane::QuartonyxEditor
