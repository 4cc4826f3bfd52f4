#pragma once
// Mouse events and a real undo history for the tests of the general widgets.

#include "Undo/IUndoSystemGetter.h"

#include <VST3/UndoSystem.h>

#include "BuilderTestLayouts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace GeneralWidgetTest
{
/// A mouse event on `component` at `at` (its coordinates), pressed at `downAt`, at `time`.
inline juce::MouseEvent MouseAt(juce::Component& component, juce::Point<float> at,
                                juce::ModifierKeys modifiers = {}, juce::Time time = juce::Time::getCurrentTime(),
                                std::optional<juce::Point<float>> downAt = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto down = downAt.value_or(at);
    return juce::MouseEvent(source, at, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, down,
                            time, 1, down != at);
}

/// The plug-in's undo history behind the getter that widgets use.
class UndoHistory : public Korvane::JuceKorvaneLib::IUndoSystemGetter
{
public:
    void AddUndoListener(Korvane::JuceKorvaneLib::IUndoSystem::Listener* listener) override { undo.AddListener(listener); }
    void RemoveUndoListener(Korvane::JuceKorvaneLib::IUndoSystem::Listener* listener) override
    {
        undo.RemoveListener(listener);
    }
    Korvane::JuceKorvaneLib::IUndoSystem* GetUndoSystem() override { return &undo; }

    /// Records a transaction of one change that sets `value` to `to` (undone back to `from`).
    void Record(const std::string& name, float& value, float from, float to)
    {
        undo.BeginTransaction(name, false);
        value = to;
        undo.AddLambdaChange([&value, to] { value = to; return true; }, [&value, from] { value = from; return true; },
                             name);
        undo.EndTransaction(false);
    }

    Korvane::WrapperLib::UndoSystem undo;
};

/// Presets whose instance has an undo history.
class PresetsWithUndo : public BuilderTest::FakePresets
{
public:
    Korvane::JuceKorvaneLib::IUndoSystemGetter* GetUndoSystemGetter() const override
    {
        return const_cast<UndoHistory*>(&history);
    }
    UndoHistory history;
};
} // namespace GeneralWidgetTest
