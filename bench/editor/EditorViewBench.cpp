// The editor view: construction around a root of a few hundred widgets, and a full repaint.

#include "GUI/IEditorViewOwner.h"
#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvane::WrapperLib;

namespace
{
struct Owner : IEditorViewOwner
{
    void SetGuiVisible(bool) override {}
    std::string GetEditorHostName() const override { return "bench"; }
    float GetKeyboardNoteValue(int) override { return -1.0f; }
    void SetKeyboardNoteValue(int, float) override {}
};

/// A panel of 16 x 16 sliders, about the size of the synthesizer's editor.
struct Panel
{
    JucedViewComp root;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    Panel()
    {
        root.setSize(1280, 800);
        for (int i = 0; i < 256; ++i)
        {
            auto slider = std::make_unique<juce::Slider>(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            slider->setBounds((i % 16) * 80, (i / 16) * 50, 60, 45);
            slider->setValue(i / 256.0);
            root.addAndMakeVisible(*slider);
            sliders.push_back(std::move(slider));
        }
    }
};

struct Juce
{
    juce::ScopedJuceInitialiser_GUI init;
};

void BM_ViewAroundRoot(benchmark::State& state)
{
    Juce juce;
    Owner owner;
    Steinberg::Vst::EditController controller;
    Panel panel;
    for (auto _ : state)
    {
        auto* view = new JucedBaseView(&controller, &owner);
        view->SetRootComponent(&panel.root);
        view->SetRootComponent(nullptr);
        view->release();
    }
}
BENCHMARK(BM_ViewAroundRoot)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state)
{
    Juce juce;
    Owner owner;
    Steinberg::Vst::EditController controller;
    Panel panel;
    auto* view = new JucedBaseView(&controller, &owner);
    view->SetRootComponent(&panel.root);
    for (auto _ : state)
        benchmark::DoNotOptimize(view->createComponentSnapshot(view->getLocalBounds()));
    view->SetRootComponent(nullptr);
    view->release();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);
} // namespace
