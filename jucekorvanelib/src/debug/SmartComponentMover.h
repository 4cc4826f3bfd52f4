#pragma once
// The two inspectors of the debug window: the mover (name and bounds of the selected widget,
// moved by Shift-drag, arrow keys or typed bounds) and the parameter editor (its parameter,
// value and display name). Message thread only.

#include "debug/DebugComponentEditor.h"

#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib::Debug
{

class SmartComponentMover : public DebugComponentEditor
{
public:
    SmartComponentMover();
    ~SmartComponentMover() override;

    void UpdateRows() override;
    /// Moves the target by one pixel for an arrow key, inside its parent; other keys are not
    /// handled.
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateLayout() override;

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /// Return in a row: the typed bounds are applied (and kept by the parent's later layouts); a
    /// text that is not an expression shows an error in its row.
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

private:
    /// Puts the target at (x, y) with its size and records the place in the parent's table.
    void MoveTarget(juce::Rectangle<int> bounds);

    juce::Point<int> mDragOrigin;
};

class SmartComponentParamEditor : public DebugComponentEditor
{
public:
    SmartComponentParamEditor();
    ~SmartComponentParamEditor() override;

    void UpdateRows() override;
    void UpdateLayout() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    const std::string& GetCurrentParameter() const { return mCurrentParameter; }
    const std::map<std::string, std::string>& GetDisplayNames() const { return mDisplayNames; }

private:
    void StoreDisplayName();

    std::string mCurrentParameter;
    std::map<std::string, std::string> mDisplayNames;
};

} // namespace Korvane::JuceKorvaneLib::Debug
