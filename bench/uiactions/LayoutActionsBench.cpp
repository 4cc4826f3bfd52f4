#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/BasicMidiAssignmentManager.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr int kRows = 40;
constexpr int kItemsPerRow = 49;

void EnsureJuce()
{
    // Kept until the process ends: the toolkit's own statics must not outlive it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

class LayoutBenchBuilder : public UIBuilder
{
public:
    explicit LayoutBenchBuilder(SmartComponent* root)
        : UIBuilder(nullptr, BasicMidiAssignmentManager::GetInstance(), root, 0)
    {
    }
    std::unique_ptr<IParameterController> CreateParamController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void RetargetParamController(IParameterController*, uint32_t) override {}
};

/// A column "Col" of kRows rows, each a row of kItemsPerRow items: every row is a fixed-width
/// layout sharing its width, the column a layout that follows its rows.
std::string RowsLayout()
{
    std::string components = R"(<components x="0" y="0"><smartcomponent title="Col" x="0" y="0" w="1000" h="1000">)";
    std::string actions = "<actions>";
    for (int r = 0; r < kRows; ++r)
    {
        const std::string row = "Row" + std::to_string(r);
        components += "<smartcomponent title=\"" + row + "\" x=\"0\" y=\"0\" w=\"1000\" h=\"20\">";
        actions += "<layout title=\"L" + row + "\" component=\"" + row + "\" horizontal=\"1\" fixed-width=\"1\">";
        for (int i = 0; i < kItemsPerRow; ++i)
        {
            const std::string item = row + "_" + std::to_string(i);
            components += "<smartcomponent title=\"" + item + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(10 + i % 7) +
                          "\" h=\"20\"/>";
            actions += "<smartcomponent title=\"" + item + "\"" + (i % 10 == 0 ? " fixed-length=\"1\"" : "") + "/>";
        }
        components += "</smartcomponent>";
        actions += "</layout>";
    }
    actions += "<layout title=\"LCol\" component=\"Col\" fixed-width=\"1\">";
    for (int r = 0; r < kRows; ++r)
        actions += "<smartcomponent title=\"Row" + std::to_string(r) + "\"/>";
    actions += "</layout></actions>";
    return "<rootnode>" + components + "</smartcomponent></components>" + actions + "</rootnode>";
}

std::string RowsLayoutFile()
{
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "qnx-uiactions-bench";
        std::filesystem::create_directories(folder);
        const auto file = folder / "gui.xml";
        std::ofstream(file) << RowsLayout();
        return file.string();
    }();
    return path;
}

struct BuiltRows
{
    BuiltRows() : root("JUCED_VIEW_COMP")
    {
        root.setSize(1200, 1200);
        builder = std::make_unique<LayoutBenchBuilder>(&root);
        built = builder->BuildUI(RowsLayoutFile()) != 0;
    }
    ~BuiltRows() { builder.reset(); }
    SmartComponent* Find(const std::string& name) { return builder->GetShared().FindComponent(name); }

    ViewComp root;
    std::unique_ptr<LayoutBenchBuilder> builder;
    bool built = false;
};

/// The column widened and narrowed: every row shares its new width among its items.
void BM_RelayoutOnResize(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    BuiltRows rows;
    if (!rows.built)
    {
        QnxBench::FailRow(state, row, rows.builder->GetLastError());
        return;
    }
    SmartComponent* column = rows.Find("Col");
    int width = 1000;
    for (auto _ : state)
    {
        width = width == 1000 ? 1100 : 1000;
        for (int r = 0; r < kRows; ++r)
            rows.Find("Row" + std::to_string(r))->setSize(width, 20);
        column->setSize(width, column->getHeight());
    }
    state.counters["components"] = static_cast<double>(rows.builder->GetShared().mComponents.size());
}
BENCHMARK(BM_RelayoutOnResize)->Unit(benchmark::kMillisecond);

/// One item of every row hidden and shown again: each row re-packs.
void BM_RepackOnHide(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    BuiltRows rows;
    if (!rows.built)
    {
        QnxBench::FailRow(state, row, rows.builder->GetLastError());
        return;
    }
    bool visible = true;
    for (auto _ : state)
    {
        visible = !visible;
        for (int r = 0; r < kRows; ++r)
            rows.Find("Row" + std::to_string(r) + "_5")->setVisible(visible);
    }
}
BENCHMARK(BM_RepackOnHide)->Unit(benchmark::kMillisecond);
} // namespace
