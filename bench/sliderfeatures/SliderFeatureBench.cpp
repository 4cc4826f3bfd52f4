// Costs of the slider features: 1,000 drag steps on a composition with magnetic zones, a
// modulation display and a fader handle (the amount assigned, so each step is folded through all
// three and painted), and one update of a 1,024-value feedback history (the engine reports at
// 100 Hz: an update must stay far below 10 ms).
#include "../MemoryParamController.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/features/WithFeedback.h"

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
void EnsureFeatureBenchJuce()
{
    // Kept until the process ends: the toolkit's own statics must not outlive it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// Parameters "Cutoff" (1), "Amount" (2, neutral 0.5) and "Feedback" (3), held in memory.
class FeatureBenchBuilder : public UIBuilder
{
public:
    explicit FeatureBenchBuilder(SmartComponent* root) : UIBuilder(nullptr, BasicMidiAssignmentManager::GetInstance(), root, 0) {}
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        static const std::map<uint32_t, std::pair<const char*, float>> params {{1, {"Cutoff", 0.3f}}, {2, {"Amount", 0.5f}},
                                                                              {3, {"Feedback", 0.0f}}};
        const auto found = params.find(id);
        const auto& [name, value] = found != params.end() ? found->second : std::pair<const char*, float> {"", 0.0f};
        return std::make_unique<MemoryParamController>(id, name, value, value);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        return name == "Cutoff" ? 1u : name == "Amount" ? 2u : name == "Feedback" ? 3u : 0xFFFFFFFFu;
    }
};

std::string FeatureLayoutFile()
{
    static const std::string path = [] {
        const std::string text =
            "<rootnode><components x=\"0\" y=\"0\" w=\"200\" h=\"200\">"
            "<slider view=\"softbar\" type=\"magneticmodfader\" title=\"M\" param=\"Cutoff\" x=\"0\" y=\"0\" w=\"40\" h=\"200\""
            " unbounded-drag=\"0\" fader-size=\"10\" fader-color=\"FFE8A33D\" mod-assign-always-on=\"1\">"
            "<multiple_params title=\"mod-amount\" param=\"Amount\"/>"
            "<zone from=\"0\" to=\"0.45\" val-from=\"0\" val-to=\"0.5\"/><zone from=\"0.45\" to=\"0.55\" val=\"0.5\"/>"
            "<zone from=\"0.55\" to=\"1\" val-from=\"0.5\" val-to=\"1\"/></slider>"
            "<slider view=\"softbar\" type=\"feedback\" title=\"F\" param=\"Cutoff\" x=\"50\" y=\"0\" w=\"40\" h=\"200\""
            " feedback-history-size=\"1024\"><multiple_params title=\"feedback\" param=\"Feedback\"/></slider>"
            "</components></rootnode>";
        const auto folder = std::filesystem::temp_directory_path() / "qnx-slider-feature-bench";
        std::filesystem::create_directories(folder);
        const auto file = folder / "gui.xml";
        std::ofstream(file) << text;
        return file.string();
    }();
    return path;
}

/// The layout built into the root; the slider of that title, null (the row `row` failed) on failure.
ISlider* BuildFeatureSlider(benchmark::State& state, const char* row, ViewComp& root, FeatureBenchBuilder& builder,
                            const std::string& title)
{
    root.setSize(200, 200);
    if (builder.BuildUI(FeatureLayoutFile()) == 0)
    {
        QnxBench::FailRow(state, row, builder.GetLastError());
        return nullptr;
    }
    auto* slider = dynamic_cast<ISlider*>(root.GetChildComponent(title, true));
    if (slider == nullptr)
        QnxBench::FailRow(state, row, "no slider");
    return slider;
}

/// 1,000 drag steps (press, 1,000 moves, release) on a magnetic modulated fader; the amount is
/// assigned, so a plain drag moves it through the sticky amount rule, then is painted.
void BM_DragStepsMagnetModulationFader(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureFeatureBenchJuce();
    ViewComp root("JUCED_VIEW_COMP");
    FeatureBenchBuilder builder(&root);
    auto* slider = BuildFeatureSlider(state, row, root, builder, "M");
    if (slider == nullptr)
        return;
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    const juce::Point<float> centre(20.0f, 100.0f);
    auto event = [&](float dy, bool dragged) {
        return juce::MouseEvent(source, centre + juce::Point<float>(0.0f, dy), juce::ModifierKeys::leftButtonModifier, 1.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, slider, slider, time, centre, time, 1, dragged);
    };
    juce::Image canvas(juce::Image::ARGB, 40, 200, true);
    for (auto _ : state)
    {
        slider->mouseDown(event(0.0f, false));
        for (int step = 0; step < 1000; ++step)
        {
            slider->mouseDrag(event(-static_cast<float>(step % 200) + 100.0f, true));
            if (step % 10 == 0)
            {
                juce::Graphics g(canvas);
                slider->paintEntireComponent(g, false);
            }
        }
        slider->mouseUp(event(0.0f, true));
    }
    state.counters["steps"] = 1000;
}
BENCHMARK(BM_DragStepsMagnetModulationFader)->Unit(benchmark::kMillisecond);

/// One engine report into a full 1,024-value feedback history: append, statistics, repaint request.
void BM_FeedbackHistoryUpdate(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureFeatureBenchJuce();
    ViewComp root("JUCED_VIEW_COMP");
    FeatureBenchBuilder builder(&root);
    auto* slider = BuildFeatureSlider(state, row, root, builder, "F");
    if (slider == nullptr)
        return;
    auto* feedback = slider->FindFeature<WithFeedback>();
    if (feedback == nullptr)
    {
        QnxBench::FailRow(state, row, "no feedback slider");
        return;
    }
    auto* controller = slider->GetParamControllerAt(feedback->mFeedbackIdx);
    int tick = 0;
    for (int i = 0; i < 1024; ++i)
    {
        controller->SetValue(false, static_cast<float>(i % 100) / 100.0f);
        slider->UpdateViewFromModel(3);
    }
    for (auto _ : state)
    {
        controller->SetValue(false, static_cast<float>(++tick % 100) / 100.0f);
        slider->UpdateViewFromModel(3);
    }
    state.counters["history"] = static_cast<double>(feedback->GetHistory().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeedbackHistoryUpdate)->Unit(benchmark::kMicrosecond);
} // namespace
