#include "DeclarativeUI/SmartComponent.h"
#include "debug/DebugWindow.h"
#include "debug/SmartComponentMover.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
void EnsureJuce()
{
    // Kept until the process ends: the toolkit's own statics must not outlive it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// A 1600 x 1000 panel of 200 children (a product panel's order of size); the target is the last.
struct Panel
{
    Panel()
    {
        EnsureJuce();
        parent.setSize(1600, 1000);
        for (int i = 0; i < 200; ++i)
        {
            auto child = std::make_unique<SmartComponent>("widget" + std::to_string(i));
            child->setBounds((i % 20) * 80, (i / 20) * 100, 60, 60);
            target = child.get();
            parent.AddChildComponent(std::move(child));
            parent.addAndMakeVisible(target);
        }
    }
    juce::MouseEvent Event(float x) const
    {
        const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 5.0f}, shift, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, target, target, juce::Time(), {5.0f, 5.0f}, juce::Time(), 1, false);
    }
    SmartComponent parent {"panel"};
    SmartComponent* target = nullptr;
};

void BM_ShiftDragStep(benchmark::State& state)
{
    Panel panel;
    Debug::SmartComponentMover mover;
    mover.SetTarget(panel.target);
    mover.onSmartComponentMouseDown(panel.target, panel.Event(5.0f));
    float x = 5.0f;
    for (auto _ : state)
    {
        x = x > 40.0f ? 5.0f : x + 1.0f;
        mover.onSmartComponentMouseDrag(panel.target, panel.Event(x));
        benchmark::DoNotOptimize(panel.target->getX());
    }
    mover.SetTarget(nullptr);
}
BENCHMARK(BM_ShiftDragStep);

void BM_AltClickSelection(benchmark::State& state)
{
    Panel panel;
    Debug::DebugController controller(nullptr, false);
    controller.setSize(500, 500);
    SmartComponent* other = dynamic_cast<SmartComponent*>(panel.parent.getChildComponent(0));
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    bool flip = false;
    for (auto _ : state)
    {
        SmartComponent* component = flip ? other : panel.target;
        flip = !flip;
        controller.onSmartComponentClicked(component,
                                           juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, alt,
                                                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, component, component,
                                                            juce::Time(), {}, juce::Time(), 1, false));
        benchmark::DoNotOptimize(controller.GetSelected());
    }
    controller.Deselect();
}
BENCHMARK(BM_AltClickSelection);
} // namespace
