#pragma once
// Mouse events and a real undo history for the tests of the general widgets.

#include "Undo/IUndoSystemGetter.h"

#include <VST3/undo/UndoSystem.h>

#include "../DeclarativeUI/BuilderTestLayouts.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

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
/// A GUI of the test builder in a 600 × 400 view, over `Presets`.
template <typename Presets = BuilderTest::FakePresets>
class LayoutFixture : public ::testing::Test
{
protected:
    LayoutFixture() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(600, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    /// Builds `elements` (and `actions`) in a 600 × 400 components node, after `head` (styles,
    /// shared components); 1 on success.
    int Build(const std::string& elements, const std::string& actions = {}, const std::string& head = {})
    {
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml", BuilderTest::Layout(head + R"(<components x="0" y="0" w="600" h="400">)" + elements +
                                           "</components><actions>" + actions + "</actions>")));
    }
    /// The component of that name as a T, or null.
    template <typename T>
    T* Get(const std::string& name)
    {
        return dynamic_cast<T*>(mRoot.GetChildComponent(name, true));
    }

    BuilderTest::TempFolder mFolder;
    Presets mPresets;
    Korvane::JuceKorvaneLib::DeclarativeUI::ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace GeneralWidgetTest
