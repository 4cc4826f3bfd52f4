#pragma once
// The "Quartonyx" page of the sound-designer window: one button per content tool of the
// synthesizer and two fields that give a bank name to two of them. The page only collects the
// input and hands each tool to the mode's task runner. Message thread.

#include "controller/QuartonyxSoundDesignTools.h"

#include "sounddesign/SDLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Korvane::QuartonyxEditor
{
class TabQuartonyx : public juce::Component, public juce::Button::Listener
{
public:
    /// A tool as the page hands it over: it runs on the tools of the mode.
    using Tool = std::function<void(QuartonyxSoundDesignTools& tools)>;
    /// Runs a tool as a task of the mode: on its worker thread (`inThread`) or at once.
    using ToolRunner = std::function<void(Tool tool, bool inThread)>;

    static constexpr juce::uint32 kBackgroundColour = 0xFF27272D;
    static constexpr juce::uint32 kButtonColour = 0xFF47464D;

    explicit TabQuartonyx(ToolRunner runner);
    ~TabQuartonyx() override;

    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    /// The button of that text; null when there is none (tests, the window's hints).
    juce::TextButton* FindButton(const juce::String& text);
    juce::TextEditor& GetProjectToBankName() { return mProjectToBankName; }
    juce::TextEditor& GetNewBankName() { return mNewBankName; }

private:
    /// Asks for a CSV file, then runs the tool on it.
    void ChooseCsvThen(const std::string& title, bool inThread, std::function<void(QuartonyxSoundDesignTools&, const std::string&)> tool);
    std::vector<juce::TextButton*> Buttons();

    ToolRunner mRunner;
    juce::Colour mBackgroundColour {kBackgroundColour};
    /// Declared before the buttons: it outlives them.
    JuceKorvaneLib::SoundDesignManager::SDLookAndFeel mLookAndFeel;
    juce::TextButton mCreateReferenceTableButton {"Create reference table"};
    juce::TextButton mModSourcesUsageButton {"Mod. Sources Usage"};
    juce::TextButton mCustomFxPresetButton {"Custom FX Preset (Project)"};
    juce::TextButton mProjectToBankButton {"Current Project to Bank"};
    juce::TextEditor mProjectToBankName;
    juce::TextButton mSetRevisionButton {"Set Revision from ref. table"};
    juce::TextButton mParseAndUpdateButton {"1: Parse And Update"};
    juce::TextButton mBankToProjectButton {"3: Bank To Project"};
    juce::TextButton mUpdateBankNameButton {"Update Bank Name"};
    juce::TextEditor mNewBankName;
    juce::TextButton mUnfavoriteButton {"Unfavorite"};
    juce::TextButton mResetControllersButton {"2: Reset Controllers Values"};
    juce::TextButton mCustomCsvExportButton {"QTX Custom CSV Export"};
    juce::TextButton mResetVersionButton {"Reset Instrument Version"};
    juce::TextButton mResetProjectVersionButton {"Reset Project Instrument Version"};
    juce::TextButton mProjectToCsvButton {"Current Project to CSV"};
};
} // namespace Korvane::QuartonyxEditor
