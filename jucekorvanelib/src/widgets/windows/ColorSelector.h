#pragma once
// A design tool: a desktop window with a colour picker whose named colours are written to
// "color.txt" on the user's desktop.

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SignalTypes.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The "color_selector" of a layout's shared components: a window "Color Selector : <name>" with
/// a picker. Every change of the picked colour stores it in the current entry, rewrites the
/// colour file ("<name> : <lowercase hexadecimal ARGB>" per line, written to a temporary file
/// and renamed) and emits "ColorChanged". Space steps to the next entry, Backspace to the
/// previous. The close button only hides it. Message thread only.
class ColorSelector : public juce::DocumentWindow, public DeclarativeUI::Signals, public juce::ChangeListener
{
public:
    struct ColourEntry
    {
        juce::Colour colour;
        std::string name;
    };

    /// The window as a layout's shared components make it: one entry "MyColor" in opaque red,
    /// 400 × 200, shown.
    static std::unique_ptr<ColorSelector> CreateShown();
    ColorSelector();
    ~ColorSelector() override;

    /// The file the colours are written to (the desktop's "color.txt"); tests point it elsewhere.
    void SetColourFilePath(std::string path) { mColourFilePath = std::move(path); }
    const std::string& GetColourFilePath() const { return mColourFilePath; }
    /// The text of the colour file for the entries.
    static std::string ColourFileText(const std::vector<ColourEntry>& entries);
    /// Writes the colour file; false when it could not be written (nothing is half written).
    bool WriteColourFile() const;
    /// Shows entry mCurrentIndex in the title and the picker.
    void SelectColour();
    /// One step through the entries (cyclic); nothing without entries.
    void StepEntry(bool forward);

    juce::ColourSelector& GetPicker() { return mPicker; }

    bool keyStateChanged(bool isKeyDown) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void closeButtonPressed() override;

    std::vector<ColourEntry> mColours;
    int mCurrentIndex = -1;

private:
    juce::ColourSelector mPicker;
    DeclarativeUI::VoidSignal mColorChanged;
    std::string mColourFilePath;
};
} // namespace Korvane::JuceKorvaneLib
