// Costs of the slider family: a panel of 150 soft knobs painted (with ring shadows and glow, or
// without), 1,000 drag steps through a composition with several features, and a layout of 500
// soft knobs sharing one predefined style built.
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "../MemoryParamController.h"
#include "DeclarativeUI/IParameterController.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/views/SoftKnob.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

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

class BenchSliderBuilder : public UIBuilder
{
public:
    explicit BenchSliderBuilder(SmartComponent* root) : UIBuilder(nullptr, BasicMidiAssignmentManager::GetInstance(), root, 0) {}
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<MemoryParamController>(id, "Cutoff", 0.3f, 0.5f);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        return name == "Cutoff" ? 1u : 0xFFFFFFFFu;
    }
};

/// A feature that has an opinion on nothing, as a composition's later features often do.
class PassiveFeature : public SliderFeature
{
};

/// A feature that scales every drag step, as a fine-drag or magnet feature would.
class ScalingFeature : public SliderFeature
{
public:
    SliderDragStep ApplyDragDelta(uint32_t, float value, float delta) override { return {value + 0.5f * delta, false}; }
};

/// 150 soft knobs of 60 × 60 in a 1,500 × 540 panel, painted into one image per iteration.
void PaintSoftKnobs(benchmark::State& state, bool effects)
{
    EnsureJuce();
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(1500, 540);
    BenchSliderBuilder generator(&root);
    std::vector<std::unique_ptr<SoftKnob>> knobs;
    for (int i = 0; i < 150; ++i)
    {
        auto knob = std::make_unique<SoftKnob>("K" + std::to_string(i), ISliderAttribute(), &generator, std::vector<uint32_t> {1});
        knob->setBounds((i % 25) * 60, (i / 25) * 90, 60, 60);
        knob->mForegroundColour = juce::Colour(0xFFE8A33D);
        knob->mBackgroundColour = juce::Colour(0xFF4A505C);
        knob->mCenterColour = knob->mCenterHoverColour = juce::Colour(0xFF2E3238);
        knob->mCenterSize = 0.5f;
        knob->mHasCenter = true;
        if (effects)
        {
            knob->mSpanGlow = 4.0f;
            knob->mRingDropShadow.enabled = true;
            knob->mRingDropShadow.radius = 4.0f;
            knob->mRingDropShadow.offset = {1, 2};
            knob->mRingInnerShadow.enabled = true;
            knob->mRingInnerShadow.radius = 3.0f;
        }
        root.addAndMakeVisible(*knob);
        knobs.push_back(std::move(knob));
    }
    juce::Image canvas(juce::Image::ARGB, 1500, 540, true);
    for (auto _ : state)
    {
        juce::Graphics g(canvas);
        for (auto& knob : knobs)
        {
            juce::Graphics::ScopedSaveState saved(g);
            g.setOrigin(knob->getPosition());
            knob->paintEntireComponent(g, false);
        }
    }
    state.counters["knobs"] = static_cast<double>(knobs.size());
}
void BM_PaintSoftKnobs(benchmark::State& state) { PaintSoftKnobs(state, false); }
void BM_PaintSoftKnobsWithShadowsAndGlow(benchmark::State& state) { PaintSoftKnobs(state, true); }
BENCHMARK(BM_PaintSoftKnobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSoftKnobsWithShadowsAndGlow)->Unit(benchmark::kMillisecond);

/// 1,000 drag steps (press, 1,000 moves, release) on a soft knob with three features, each step
/// folded through them and written through QuantizeValue.
void BM_DragStepsThroughFeatures(benchmark::State& state)
{
    EnsureJuce();
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(200, 200);
    BenchSliderBuilder generator(&root);
    ISliderAttribute settings;
    settings.mUnboundedDrag = false;
    SoftKnob knob("K", settings, &generator, {1});
    knob.setBounds(0, 0, 100, 100);
    knob.AddFeature(std::make_unique<PassiveFeature>());
    knob.AddFeature(std::make_unique<PassiveFeature>());
    knob.AddFeature(std::make_unique<ScalingFeature>());
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    const juce::Point<float> centre(50.0f, 50.0f);
    auto event = [&](float dy, bool dragged) {
        return juce::MouseEvent(source, centre + juce::Point<float>(0.0f, dy), juce::ModifierKeys::leftButtonModifier, 1.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, time, centre, time, 1, dragged);
    };
    for (auto _ : state)
    {
        knob.mouseDown(event(0.0f, false));
        for (int step = 0; step < 1000; ++step)
            knob.mouseDrag(event(-static_cast<float>(step % 200), true));
        knob.mouseUp(event(0.0f, true));
    }
    state.counters["steps"] = 1000;
}
BENCHMARK(BM_DragStepsThroughFeatures)->Unit(benchmark::kMillisecond);

std::string SoftKnobLayoutFile()
{
    static const std::string path = [] {
        std::string text = "<rootnode><predefined-styles><predefined-style title=\"Knob\" w=\"40\" h=\"40\""
                           " fg-color=\"FFE8A33D\" bg-color=\"FF4A505C\" center-color=\"FF2E3238\" ring-thickness=\"0.3\""
                           " center-size=\"0.5\" span-glow=\"3\" ring-drop-shadow=\"1\" ring-drop-shadow-radius=\"4\""
                           " center-text-display=\"1\" center-text-display-value=\"1\" unbounded-drag=\"0\"/>"
                           "</predefined-styles><components x=\"0\" y=\"0\" w=\"1000\" h=\"800\">";
        for (int i = 0; i < 500; ++i)
            text += "<softknob title=\"K" + std::to_string(i) + "\" param=\"Cutoff\" predefined-style=\"Knob\" x=\"" +
                    std::to_string((i % 25) * 40) + "\" y=\"" + std::to_string((i / 25) * 40) + "\"/>";
        text += "</components></rootnode>";
        const auto folder = std::filesystem::temp_directory_path() / "qnx-slider-bench";
        std::filesystem::create_directories(folder);
        const auto file = folder / "gui.xml";
        std::ofstream(file) << text;
        return file.string();
    }();
    return path;
}

/// A layout of 500 soft knobs that take their looks from one predefined style.
void BM_BuildSoftKnobLayout(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    const std::string path = SoftKnobLayoutFile();
    for (auto _ : state)
    {
        ViewComp root("JUCED_VIEW_COMP");
        root.setSize(1000, 800);
        BenchSliderBuilder builder(&root);
        if (builder.BuildUI(path) == 0)
        {
            QnxBench::FailRow(state, row, builder.GetLastError());
            return;
        }
    }
    state.counters["knobs"] = 500;
}
BENCHMARK(BM_BuildSoftKnobLayout)->Unit(benchmark::kMillisecond);
} // namespace
