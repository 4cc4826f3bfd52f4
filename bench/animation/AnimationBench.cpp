// Cost of one tick of the animation actions with 50 components animated at once: the multiple
// step animator moving them (eased), and 50 fades of the show animation.
#include "DeclarativeUI/SmartComponent.h"
#include "actions/animation/Animation.h"
#include "actions/animation/AnimationClock.h"
#include "actions/animation/MultipleStepComponentAnimator.h"
#include "graphics/Easing.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kAnimated = 50;

void EnsureJuce()
{
    // Kept to the end of the process: static destruction would shut JUCE down in an unknown order.
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

/// A root of 1200 x 800 with 50 children.
struct Panel
{
    Panel() : root("Root")
    {
        root.setSize(1200, 800);
        for (int i = 0; i < kAnimated; ++i)
        {
            auto child = std::make_unique<SmartComponent>("C" + std::to_string(i));
            child->setBounds(0, 0, 40, 40);
            children.push_back(child.get());
            root.AddChildComponent(std::move(child));
        }
    }
    SmartComponent root;
    std::vector<SmartComponent*> children;
};

void BM_StepAnimatorTickWith50Components(benchmark::State& state)
{
    EnsureJuce();
    Panel panel;
    MultipleStepComponentAnimator::Steps steps;
    for (int i = 0; i < kAnimated; ++i)
    {
        MultipleStepComponentAnimator::AnimationStep step;
        step.initialWidth = step.finalWidth = 0.05f;
        step.initialHeight = step.finalHeight = 0.05f;
        step.initialY = step.finalY = static_cast<float>(i) / kAnimated;
        step.finalX = 0.9f;
        step.timeMs = 1.0e9f;
        step.easing = static_cast<int>(Easing::OutCubic);
        step.drawAsImage = false;
        steps[panel.children[static_cast<std::size_t>(i)]].push_back(step);
    }
    int64_t now = 1;
    AnimationClockSource() = [&now] { return now; };
    MultipleStepComponentAnimator animator("Bench", &panel.root, nullptr, {}, {}, false, std::move(steps), {});
    animator.Animate(1);
    for (auto _ : state)
    {
        now += 16000000;
        animator.Tick();
    }
    AnimationClockSource() = nullptr;
    state.SetItemsProcessed(state.iterations() * kAnimated);
}
BENCHMARK(BM_StepAnimatorTickWith50Components);

void BM_FadeTickWith50Components(benchmark::State& state)
{
    EnsureJuce();
    Panel panel;
    Animation::Settings settings;
    settings.type = "show";
    settings.timeMs = 1000000;
    settings.nbStep = 1000000;
    settings.alphaBegin = 0.0f;
    settings.alphaEnd = 1.0f;
    settings.easing = static_cast<int>(Easing::InOutQuad);
    std::vector<std::unique_ptr<Animation>> fades;
    for (int i = 0; i < kAnimated; ++i)
    {
        fades.push_back(std::make_unique<Animation>("Fade" + std::to_string(i),
                                                    panel.children[static_cast<std::size_t>(i)], settings));
        fades.back()->StartAnimation(true);
    }
    for (auto _ : state)
        for (auto& fade : fades)
            fade->Tick();
    state.SetItemsProcessed(state.iterations() * kAnimated);
}
BENCHMARK(BM_FadeTickWith50Components);
} // namespace
