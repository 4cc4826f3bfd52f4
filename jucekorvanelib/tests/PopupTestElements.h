#pragma once
// Layout elements that the popup tests need from widget families built elsewhere: a status bar
// and a component holding an editable text (as the text box does).

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/ProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace PopupTest
{
class TextEntry : public Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent
{
public:
    explicit TextEntry(const std::string& name) : SmartComponent(name) { addAndMakeVisible(editor); }
    void resized() override
    {
        SmartComponent::resized();
        editor.setBounds(getLocalBounds());
    }
    juce::TextEditor editor;
};

/// "test-progressbar" and "test-textentry" (once).
inline void RegisterElements()
{
    using namespace Korvane::JuceKorvaneLib;
    using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
    ComponentFactory::AddComponent("test-progressbar", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<ProgressBar>(c.title);
    });
    ComponentFactory::AddComponent("test-textentry", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<TextEntry>(c.title);
    });
}
} // namespace PopupTest
