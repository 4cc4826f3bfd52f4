#pragma once
// The "Utilities" page: one row per bulk edit of the listed presets (affix, name format,
// instrument, macros, one parameter, the copy into an effect variation, the filters by parameter and by designer), each
// started on the controller with the row's inputs read at the click.

#include "sounddesign/SDLookAndFeel.h"
#include "sounddesign/SoundDesignerModeController.h"
#include "sounddesign/TypeaheadEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
class TabUtils : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    explicit TabUtils(SoundDesignerModeController* controller);
    ~TabUtils() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void OnSelectionChanged() override;
    void OnTaskFinished(const int& currentTab) override { (void)currentTab; }

    // The widgets the tests drive.
    juce::TextEditor& AffixField() { return affixField; }
    juce::ComboBox& AffixPositionBox() { return affixPositionBox; }
    juce::ComboBox& AffixActionBox() { return affixActionBox; }
    juce::TextButton& OkButton() { return okButton; }
    juce::TextEditor& ParameterNameEditor() { return parameterNameEditor.Editor(); }
    TypeaheadEditor& ParameterTypeahead() { return parameterNameEditor; }
    juce::TextButton& ResetMacroButton(std::size_t i) { return resetButtons.at(i); }
    juce::ComboBox& VariationBox() { return variationBox; }
    juce::TextButton& ConvertButton() { return convertButton; }
    juce::ComboBox& OperatorBox() { return operatorBox; }
    juce::ComboBox& PartBox() { return partBox; }
    juce::TextEditor& ValueField() { return valueField; }
    juce::TextButton& GetSetButton() { return getSetButton; }
    juce::ComboBox& DesignerBox() { return designerBox; }

private:
    /// The parameter row's button reads "SET" for "=" and "New", "GET" otherwise.
    void UpdateParameterFace();
    void RunParameterRow();

    SDLookAndFeel mLookAndFeel;
    SoundDesignerModeController* mController;
    juce::Label affixLabel {{}, "Add/Remove affix"};
    juce::TextEditor affixField;
    juce::ComboBox affixPositionBox;
    juce::ComboBox affixActionBox;
    juce::TextButton okButton {"OK"};
    juce::Label formatLabel {{}, "Format Name"};
    juce::TextButton formatButton {"AAA -> Aaa"};
    juce::TextButton checkButton {"Check"};
    juce::Label parameterLabel {{}, "Get/Set Parameter"};
    TypeaheadEditor parameterNameEditor;
    juce::ComboBox operatorBox;
    juce::ComboBox partBox;
    juce::TextEditor valueField;
    juce::TextButton getSetButton {"GET"};
    juce::TextButton resetListButton {"Reset RL"};
    juce::Label instrumentLabel {{}, "Set Instrument ID"};
    juce::ComboBox instrumentBox;
    juce::TextButton instrumentSetButton {"SET"};
    juce::Label resetLabel {{}, "Reset Macros"};
    std::array<juce::TextButton, 5> resetButtons;
    juce::Label renameLabel {{}, "Rename Macros"};
    std::array<juce::TextButton, 5> renameButtons;
    juce::Label variationLabel {{}, "Target variation : "};
    juce::ComboBox variationBox;
    juce::TextButton convertButton {"Convert to variation"};
    juce::Label designerLabel {{}, "Designers"};
    juce::ComboBox designerBox;
    uint32_t mBackgroundColour = 0xFF27272D;
    int mLineThickness = 2;
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
