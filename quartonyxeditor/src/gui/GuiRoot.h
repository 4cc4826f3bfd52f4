#pragma once
// The root of the GUI a component is built into, where its shared popups are found.

#include "DeclarativeUI/SmartComponent.h"

#include <boost/any.hpp>

#include <string>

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

/// Emits the component's named signal of no arguments (one its base keeps to itself); nothing
/// for a name it does not have.
inline void EmitVoidSignalOf(JuceKorvaneLib::DeclarativeUI::SmartComponent& component, const std::string& name)
{
    JuceKorvaneLib::DeclarativeUI::SignalInfo info;
    if (!component.HasSignal(name) || !component.JuceKorvaneLib::DeclarativeUI::Signals::GetSignal(name, info))
        return;
    if (auto* const* signal = boost::any_cast<JuceKorvaneLib::DeclarativeUI::VoidSignal*>(&info.value))
        (**signal)();
}
} // namespace Korvane::QuartonyxEditor
