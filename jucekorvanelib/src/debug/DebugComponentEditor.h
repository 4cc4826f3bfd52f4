#pragma once
// The inspectors of the debug window: a column of rows (attribute name, editable value) about
// the selected widget, which they listen to. Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::Debug
{

/// One row of an inspector: a label with the attribute's name and a one-line text editor with
/// its value. Its owner gives it its bounds.
class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    explicit ComponentAttributeEditor(const std::string& attributeName);

    juce::TextEditor& GetEditor() { return mEditor; }
    DeclarativeUI::SmartComponent& GetLabel() { return mLabel; }

private:
    DeclarativeUI::SmartComponent mLabel;
    juce::TextEditor mEditor;
};

/// Base of the mover and the parameter editor: owns the rows, holds the inspected widget (the
/// target, not owned) and reads and writes row values by attribute name.
class DebugComponentEditor : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent,
                             public juce::TextEditor::Listener
{
public:
    explicit DebugComponentEditor(const std::string& name);
    ~DebugComponentEditor() override;

    /// The first row of that name, or null.
    ComponentAttributeEditor* FindAttributeEditor(const std::string& name) const;
    /// Replaces the row's text (with the editor's change notification); nothing without the row.
    void SetAttributeText(const std::string& name, const std::string& text);
    /// The row's text read as an arithmetic expression, truncated toward zero; 0 for a missing
    /// row or an empty text. Throws CException for text that is not an expression.
    int GetAttributeInt(const std::string& name) const;
    std::string GetAttributeText(const std::string& name) const;

    /// Exchanges the target: the editor stops listening to the old one, listens to the new one
    /// (null: none) and refills its rows.
    void SetTarget(DeclarativeUI::SmartComponent* target);
    DeclarativeUI::SmartComponent* GetTarget() const { return mTarget; }

    /// Fills the rows from the target.
    virtual void UpdateRows() = 0;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    bool HearsDebugGestures() const override { return true; }
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed(juce::TextEditor&) override {}
    void textEditorFocusLost(juce::TextEditor&) override {}

protected:
    ComponentAttributeEditor& AddRow(const std::string& name, bool listen);
    /// The rows one below the other at x 50 from y 0, 40 high, at least 350 wide.
    void LayoutRows();
    /// Shows an error of a row's input in place of its value and logs it.
    void ShowRowError(const std::string& name, const std::string& message);

    std::vector<std::unique_ptr<ComponentAttributeEditor>> mRows;
    DeclarativeUI::SmartComponent* mTarget = nullptr;
};

} // namespace Korvane::JuceKorvaneLib::Debug
