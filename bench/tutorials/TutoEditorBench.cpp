// The tutorial editor: rebuilding the step model from a file of 100 steps, writing it back, and
// the spell check of step texts.

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoZoneSelection.h"

#include <Resources.h>
#include <spelling/HunspellSpeller.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::TutoEditor;

namespace
{
namespace fs = std::filesystem;

void EnsureEditorJuce()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// A resources folder with the dictionaries and a tutorial of 100 steps, each with components,
/// listeners and their actions, four texts and three zones.
struct EditorScene
{
    EditorScene()
    {
        EnsureEditorJuce();
        folder = fs::temp_directory_path() / ("qnx-tutoeditor-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder / "res" / "dictionary");
        fs::create_directories(folder / "preset");
        fs::copy_file("/usr/share/hunspell/en_US.aff", folder / "res/dictionary/en_US.aff",
                      fs::copy_options::overwrite_existing);
        fs::copy_file("/usr/share/hunspell/en_US.dic", folder / "res/dictionary/en_US.dic",
                      fs::copy_options::overwrite_existing);
        Resources::GetInstance()->SetResourcesFolder((folder / "res").string() + "/");
        path = (folder / "Hundred.xml").string();
        std::ofstream out(path);
        out << "<rootnode>";
        for (int step = 0; step < 100; ++step)
        {
            out << "<screen cond=\"next\" title=\"Step " << step << "\" components=\"C" << step % 20 << ";C"
                << (step + 1) % 20 << "\" listeners=\"L" << step % 5 << "\">";
            for (int text = 0; text < 4; ++text)
                out << "<body style=\"body\" text=\"Some text of the step to read and check\"/>";
            for (int zone = 0; zone < 3; ++zone)
                out << "<zone id=\"" << zone << "\" x=\"" << 10 * zone << "\" y=\"20\" w=\"30\" h=\"40\" parent=\"C1\" offset-y=\"5\"/>";
            out << "<signal dest=\"L" << step % 5 << "\" slot=\"SwitchOn\" value=\"1\"/></screen>";
        }
        out << "</rootnode>";
        out.close();
        for (int i = 0; i < 20; ++i)
            components.push_back(std::make_unique<DeclarativeUI::SmartComponent>("C" + std::to_string(i)));
        for (int i = 0; i < 5; ++i)
            components.push_back(std::make_unique<DeclarativeUI::SmartComponent>("L" + std::to_string(i)));
        for (auto& component : components)
            shared.mComponents[component->GetComponentName()] = component.get();
        controller = std::make_unique<TutoEditorController>(nullptr, nullptr, &overlay, &shared, false);
    }
    ~EditorScene()
    {
        controller.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }

    fs::path folder;
    std::string path;
    DeclarativeUI::SShared shared;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> components;
    TutoZoneSelection overlay {"tuto_zones_selection"};
    std::unique_ptr<TutoEditorController> controller;
};

void BM_EditorRebuildHundredSteps(benchmark::State& state)
{
    EditorScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.controller->LoadTutoFromPath(scene.path));
    state.counters["steps"] = static_cast<double>(scene.controller->GetSteps().size());
}
BENCHMARK(BM_EditorRebuildHundredSteps)->Unit(benchmark::kMillisecond);

void BM_EditorSaveHundredSteps(benchmark::State& state)
{
    EditorScene scene;
    scene.controller->LoadTutoFromPath(scene.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.controller->SaveTuto());
}
BENCHMARK(BM_EditorSaveHundredSteps)->Unit(benchmark::kMillisecond);

/// 2,000 words of ordinary English prose.
std::string TwoThousandWords()
{
    static const char* const kWords[] = {"the",    "quick",  "brown",  "fox",    "jumps",  "over",  "lazy",
                                         "dog",    "filter", "sound",  "turn",   "knob",   "slowly", "until",
                                         "you",    "hear",   "bright", "tone",   "change", "panel"};
    std::ostringstream text;
    for (int i = 0; i < 2000; ++i)
        text << kWords[(i * 7) % 20] << (i % 12 == 11 ? ". " : " ");
    return text.str();
}

void BM_SpellCheckTwoThousandWords(benchmark::State& state)
{
    EditorScene scene;
    const std::string text = TwoThousandWords();
    for (auto _ : state)
    {
        scene.controller->mSpellWarnings.clear();
        scene.controller->CheckSpell(text);
    }
    state.counters["warnings"] = static_cast<double>(scene.controller->mSpellWarnings.size());
}
BENCHMARK(BM_SpellCheckTwoThousandWords)->Unit(benchmark::kMillisecond);

/// Hunspell's suggestions for one misspelt word (one word per argument).
void BM_SuggestionsForOneUnknownWord(benchmark::State& state)
{
    EditorScene scene;
    const auto speller = HunspellSpeller::CreateFromResources();
    static const char* const kUnknown[] = {"brwn", "Teh", "fitler", "kbnob", "oscilator", "resonnance"};
    const char* word = kUnknown[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(speller->Suggest(word));
    state.SetLabel(word);
}
BENCHMARK(BM_SuggestionsForOneUnknownWord)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
} // namespace
