#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
namespace fs = std::filesystem;

void EnsureJuce()
{
    // Kept until the process ends: the toolkit's own statics must not outlive it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// 200 tutorial files of 10 steps each (a set, texts, zones and tooltips per step).
const fs::path& TutorialFolder()
{
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / ("qnx-tutorials-bench-" + std::to_string(::getpid()));
        fs::create_directories(f);
        for (int file = 0; file < 200; ++file)
        {
            std::ofstream out(f / ("Tutorial " + std::to_string(file) + ".xml"));
            out << "<rootnode><category title=\"Category " << file % 7 << "\"/>";
            for (int step = 0; step < 10; ++step)
                out << "<set><multiple_params param=\"Cutoff\" title=\"SetToMapped:0." << step << "\"/></set>"
                    << "<screen cond=\"next\" title=\"Step " << step << "\" text=\"Some text\" components=\"A;B\">"
                    << "<body style=\"body\" text=\"More text for the step\"/><zone id=\"1\" x=\"10\" y=\"20\" w=\"30\" h=\"40\"/>"
                    << "<tooltip id=\"1\" text=\"A tooltip\"/></screen>";
            out << "</rootnode>";
        }
        return f;
    }();
    return folder;
}

void BM_ReadTwoHundredTutorials(benchmark::State& state)
{
    SShared shared;
    shared.mParamIdLookup = [](const std::string&, const std::string& name, bool&) -> uint32_t {
        return name == "Cutoff" ? 11u : 0xFFFFFFFFu;
    };
    const std::string folder = TutorialFolder().string();
    for (auto _ : state)
    {
        auto files = TutorialAction::ListTutorialFiles(folder);
        std::vector<TutorialAction::Tutorial> tutorials;
        std::vector<uint32_t> ids;
        bool categories = false;
        TutorialAction::GetTutosAndParams(files, tutorials, categories, ids, shared);
        benchmark::DoNotOptimize(tutorials.data());
    }
}
BENCHMARK(BM_ReadTwoHundredTutorials)->Unit(benchmark::kMillisecond);

/// The product's panel size with 20 focused components, 10 zones with tooltips and 3 open popups.
struct VeilScene
{
    VeilScene() : root("root")
    {
        EnsureJuce();
        root.setBounds(0, 0, 1184, 920);
        auto focus = std::make_unique<TutoFocusComponent>("Tutorial_Focus", shared);
        overlay = focus.get();
        std::vector<SmartComponent*> focused;
        for (int i = 0; i < 20; ++i)
        {
            auto c = std::make_unique<SmartComponent>("Component " + std::to_string(i));
            c->setBounds(20 + (i % 5) * 220, 60 + (i / 5) * 200, 120 + i, 80);
            c->setVisible(true);
            focused.push_back(c.get());
            root.AddChildComponent(std::move(c));
        }
        for (int i = 0; i < 3; ++i)
        {
            auto popup = std::make_unique<ATopLevelComponent>("Popup " + std::to_string(i), 0);
            popup->setBounds(300 + i * 100, 300 + i * 40, 200, 120);
            popup->setVisible(true);
            root.AddChildComponent(std::move(popup));
        }
        root.AddChildComponent(std::move(focus));
        overlay->setBounds(root.getLocalBounds());
        overlay->setVisible(true);
        overlay->CollectAndWatchTopLevelComponents(root);
        std::vector<TutorialAction::Zone> zones;
        TutorialAction::TooltipMap tooltips;
        for (int i = 0; i < 10; ++i)
        {
            TutorialAction::Zone z;
            z.id = std::to_string(i + 1);
            z.rect = z.zoomedRect = {40 + i * 110, 700, 90, 120};
            zones.push_back(z);
            TutorialAction::Tooltip t;
            t.id = z.id;
            t.text = "Tooltip of zone " + z.id;
            t.noCoords = true;
            tooltips[z.id].push_back(t);
        }
        overlay->SetStep(zones, tooltips, focused);
    }
    SmartComponent root;
    SShared shared;
    TutoFocusComponent* overlay = nullptr;
};

void BM_UpdateFocus(benchmark::State& state)
{
    VeilScene scene;
    for (auto _ : state)
        scene.overlay->UpdateFocus();
    benchmark::DoNotOptimize(scene.overlay->GetDimArea().getNumRectangles());
}
BENCHMARK(BM_UpdateFocus)->Unit(benchmark::kMicrosecond);

void BM_VeilFrame(benchmark::State& state)
{
    VeilScene scene;
    juce::Image frame(juce::Image::ARGB, 1184, 920, true);
    for (auto _ : state)
    {
        juce::Graphics g(frame);
        scene.overlay->PaintContent(g);
    }
}
BENCHMARK(BM_VeilFrame)->Unit(benchmark::kMicrosecond);

void BM_ThousandMouseMovesOverZones(benchmark::State& state)
{
    VeilScene scene;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, 1183);
    std::uniform_int_distribution<int> y(650, 919);
    std::vector<juce::Point<int>> moves(1000);
    for (auto& p : moves)
        p = {x(random), y(random)};
    for (auto _ : state)
        for (const auto& p : moves)
            benchmark::DoNotOptimize(scene.overlay->hitTest(p.x, p.y));
}
BENCHMARK(BM_ThousandMouseMovesOverZones)->Unit(benchmark::kMillisecond);
} // namespace
