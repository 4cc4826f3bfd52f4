// The product's editor built from its layout: opening cold and warm, a full repaint, and drag
// steps on a morph knob's A layer with the actions file's morph link following them.
// Run under an X display (xvfb-run) like the editor itself. The work runs on the module's message
// thread, so the times are wall-clock times.

#include "../ProductSession.h"
#include "controller/QuartonyxController.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseController.h"
#include "vst3/MessageThread.h"
#include "widgets/sliders/ISlider.h"


#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

using namespace Korvane;

namespace
{
/// One initialised controller on the module's message thread, and its editor's GUI.
struct Session : ProductSession
{
    bool LoadGui()
    {
        bool built = false;
        messageThread->CallSync([&] { built = controller->LoadGui(false); });
        return built;
    }
};

/// A new controller opens its editor; the GUI's shared caches go with it each time.
void BM_EditorOpenCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        if (!session->ok)
        {
            state.SkipWithError("cannot initialise the controller");
            break;
        }
        state.ResumeTiming();
        Steinberg::IPlugView* view = session->controller->createView("editor");
        state.PauseTiming();
        if (view == nullptr)
        {
            state.SkipWithError("no editor view");
            break;
        }
        view->release();
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpenCold)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The GUI built again while another GUI keeps the look, fonts and images cached.
void BM_EditorOpenWarm(benchmark::State& state)
{
    Session keeper;
    Session session;
    if (!keeper.ok || !session.ok || !keeper.LoadGui())
    {
        state.SkipWithError("cannot build the editor");
        return;
    }
    for (auto _ : state)
        if (!session.LoadGui())
        {
            state.SkipWithError("the editor could not be built");
            break;
        }
}
BENCHMARK(BM_EditorOpenWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

/// One software repaint of the whole panel.
void BM_EditorFullRepaint(benchmark::State& state)
{
    Session session;
    if (!session.ok || !session.LoadGui())
    {
        state.SkipWithError("cannot build the editor");
        return;
    }
    juce::Component* root = session.controller->GetViewComp();
    juce::Image image(juce::Image::ARGB, root->getWidth(), root->getHeight(), true);
    for (auto _ : state)
        session.messageThread->CallSync([&] {
            juce::Graphics g(image);
            root->paintEntireComponent(g, true);
        });
    state.counters["pixels"] = static_cast<double>(root->getWidth()) * root->getHeight();
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

/// 1,000 drag steps over the ring of the panel's VCO 1 pulse-width knob with the left button:
/// each writes its A layer through the controller, where the actions file's morph link over the
/// layers hears every change.
void BM_MorphLayerDragStepsWithLink(benchmark::State& state)
{
    Session session;
    if (!session.ok || !session.LoadGui())
    {
        state.SkipWithError("cannot build the editor");
        return;
    }
    auto* knob = dynamic_cast<JuceKorvaneLib::ISlider*>(session.controller->GetViewComp()->GetChildComponent("Vco1_Pw", true));
    const uint32_t layerA = session.controller->GetFunParamNameToId(0)("Vco1_Pw_A");
    if (knob == nullptr || layerA == WrapperLib::kNoParamId)
    {
        state.SkipWithError("no VCO 1 pulse-width knob with its layers");
        return;
    }
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // On the ring, 19 px above the centre: the layers' zone.
    const juce::Point<float> ring(static_cast<float>(knob->getWidth()) * 0.5f, static_cast<float>(knob->getHeight()) * 0.5f - 19.0f);
    auto event = [&](float dy, bool dragged) {
        return juce::MouseEvent(source, ring + juce::Point<float>(0.0f, dy), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, knob, knob, time, ring, time, 1, dragged);
    };
    bool hovered = false;
    float before = 0.0f;
    session.messageThread->CallSync([&] {
        knob->mouseMove(event(0.0f, false));
        hovered = knob->IsHovered();
        before = session.controller->GetParamFloatValue(layerA);
    });
    if (!hovered)
    {
        state.SkipWithError("the pointer is not over the ring");
        return;
    }
    for (auto _ : state)
        session.messageThread->CallSync([&] {
            knob->mouseDown(event(0.0f, false));
            for (int step = 0; step < 1000; ++step)
                knob->mouseDrag(event(static_cast<float>(step % 40), true));
            knob->mouseUp(event(0.0f, true));
        });
    float after = before;
    session.messageThread->CallSync([&] { after = session.controller->GetParamFloatValue(layerA); });
    if (after == before)
        state.SkipWithError("the drag did not reach the A layer");
    state.counters["steps"] = 1000;
}
BENCHMARK(BM_MorphLayerDragStepsWithLink)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
