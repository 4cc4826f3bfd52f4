#include "debug/DebugComponentEditor.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "CLog.h"
#include "math/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Korvane::JuceKorvaneLib::Debug
{
using DeclarativeUI::SmartComponent;

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& attributeName)
    : SmartComponent(attributeName), mLabel(attributeName + "_label")
{
    mLabel.setBounds(0, 0, 100, 40);
    mLabel.SetTextColour(AColour::GetInstance()->GetColour("popupmenu-text"));
    mLabel.SetText(attributeName);
    addAndMakeVisible(mLabel);
    mEditor.setPasswordCharacter(0);
    mEditor.setBounds(100, 10, 250, 20);
    addAndMakeVisible(mEditor);
}

DebugComponentEditor::DebugComponentEditor(const std::string& name)
    : ISmartComponentListener(name), SmartComponent(name)
{
}

DebugComponentEditor::~DebugComponentEditor()
{
    if (mTarget != nullptr)
        mTarget->RemoveListener(this);
    for (auto& row : mRows)
        row->GetEditor().removeListener(this);
}

ComponentAttributeEditor& DebugComponentEditor::AddRow(const std::string& name, bool listen)
{
    mRows.push_back(std::make_unique<ComponentAttributeEditor>(name));
    ComponentAttributeEditor& row = *mRows.back();
    if (listen)
        row.GetEditor().addListener(this);
    addAndMakeVisible(row);
    return row;
}

ComponentAttributeEditor* DebugComponentEditor::FindAttributeEditor(const std::string& name) const
{
    for (const auto& row : mRows)
        if (row->GetComponentName() == name)
            return row.get();
    return nullptr;
}

void DebugComponentEditor::SetAttributeText(const std::string& name, const std::string& text)
{
    if (auto* row = FindAttributeEditor(name))
        row->GetEditor().setText(juce::String(text), true);
}

std::string DebugComponentEditor::GetAttributeText(const std::string& name) const
{
    auto* row = FindAttributeEditor(name);
    return row != nullptr ? row->GetEditor().getText().toStdString() : std::string();
}

int DebugComponentEditor::GetAttributeInt(const std::string& name) const
{
    const std::string text = GetAttributeText(name);
    if (text.empty())
        return 0;
    const double value = ArithmeticExpression::Evaluate(text, std::map<std::string, double>());
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9)
        KORVANE_THROW("Value out of range: " + text);
    return static_cast<int>(value);
}

void DebugComponentEditor::SetTarget(SmartComponent* target)
{
    if (mTarget != nullptr)
        mTarget->RemoveListener(this);
    mTarget = target;
    if (mTarget != nullptr)
        mTarget->AddListener(this);
    UpdateRows();
}

void DebugComponentEditor::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mTarget)
        return;
    mTarget = nullptr;
    UpdateRows();
}

void DebugComponentEditor::LayoutRows()
{
    int y = 0;
    for (auto& row : mRows)
    {
        row->setBounds(50, y, std::max(row->getWidth(), 350), 40);
        y += row->getHeight();
    }
}

void DebugComponentEditor::ShowRowError(const std::string& name, const std::string& message)
{
    KLOG("gui", kLogError, GetComponentName(), ": ", name, ": \"", GetAttributeText(name), "\": ", message);
    if (auto* row = FindAttributeEditor(name))
    {
        row->GetEditor().setColour(juce::TextEditor::textColourId, juce::Colours::red);
        // One line: the evaluator's message may point at the fault on a second line.
        const juce::String text = juce::String(message).replaceCharacters("\r\n", "  ");
        row->GetEditor().setText("Error: " + text, false);
    }
}

} // namespace Korvane::JuceKorvaneLib::Debug
