#pragma once
// The "Export" page: buttons starting the pack exports and the bank imports on the worker
// thread, and the export folder with its chooser.

#include "sounddesign/SDLookAndFeel.h"
#include "sounddesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
class TabExport : public juce::Component, public juce::Button::Listener
{
public:
    explicit TabExport(SoundDesignerModeController* controller);
    ~TabExport() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::TextButton& GetButton(const juce::String& text);
    juce::String GetFolderText() const { return exportFolderLabel.getText(); }

private:
    /// Asks for a bundle; a chosen one is imported by `import` with its path (nothing happens
    /// when the chooser is cancelled).
    void ChooseBundle(const std::string& title, std::function<void(const std::string& path)> import);
    std::vector<juce::TextButton*> Buttons();

    SDLookAndFeel lookAndFeel;
    juce::TextButton exportInfoButton {"Export to Yaml"};
    juce::TextButton exportInAppButton {"Export to InApp"};
    juce::TextButton exportCsvButton {"Export to .CSV"};
    juce::TextButton exportCommentsButton {"Export Comments"};
    juce::TextButton spellIssuesButton {"Spell Issues"};
    juce::TextButton importFactoryButton {"Import As Factory"};
    juce::TextButton importDefaultButton {"Import As Default"};
    juce::TextButton selectFolderButton {"Select Folder"};
    juce::Label exportFolderLabel;
    SoundDesignerModeController* controller;
    juce::Colour backgroundColour = juce::Colour::fromString("FF27272d");
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
