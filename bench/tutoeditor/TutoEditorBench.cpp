#include "DeclarativeUI/Builder/SShared.h"
#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoZoneSelection.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::TutoEditor;

namespace
{
namespace fs = std::filesystem;

void EnsureJuce()
{
    // Kept until the process ends: the toolkit's own statics must not outlive it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// A tutorial of 100 steps, each with a title, two texts and a zone.
std::string HundredStepTutorial()
{
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / ("qnx-tutoeditor-bench-" + std::to_string(::getpid()) + ".xml");
        std::ofstream out(file);
        out << "<rootnode>";
        for (int step = 0; step < 100; ++step)
            out << "<screen cond=\"next\" title=\"Step " << step << " of the tour\" components=\"A;B\">"
                << "<body style=\"header\" text=\"A header\"/><body style=\"body\" text=\"Some text for the step\"/>"
                << "<zone id=\"1\" x=\"10\" y=\"20\" w=\"30\" h=\"40\"/></screen>";
        out << "</rootnode>";
        return file.string();
    }();
    return path;
}

/// Every view of the window (the step list and the step editor) rebuilt from the controller, as
/// after each change of the tutorial, with the middle step current.
void BM_EditorWindowRebuildForHundredSteps(benchmark::State& state)
{
    EnsureJuce();
    DeclarativeUI::SShared shared;
    TutoZoneSelection zones("tuto_zones_selection");
    // The window's content as the window holds it, without a desktop window around it.
    TutoEditorController controller(nullptr, nullptr, &zones, &shared, false);
    auto content = std::make_unique<ContentWindow>(controller);
    content->setSize(1200, 800);
    controller.LoadTutoFromPath(HundredStepTutorial());
    controller.SelectStep(50);
    for (auto _ : state)
        controller.NotifyObservers();
    state.counters["items"] = static_cast<double>(content->GetStepItems().size());
    content.reset();
}
BENCHMARK(BM_EditorWindowRebuildForHundredSteps)->Unit(benchmark::kMillisecond);
} // namespace
