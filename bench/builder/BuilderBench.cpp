#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/IParameterController.h"
#include "Midi/BasicMidiAssignmentManager.h"

#include "../RowFailure.h"

#include <StringFunctions.h>
#include <xml/XmlDocument.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

using namespace Korvane;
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

class BenchBuilder : public UIBuilder
{
public:
    explicit BenchBuilder(SmartComponent* root) : UIBuilder(nullptr, &Midi(), root, 0) {}
    std::unique_ptr<IParameterController> CreateParamController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void RetargetParamController(IParameterController*, uint32_t) override {}

private:
    static IMidiAssignmentManager& Midi() { return *BasicMidiAssignmentManager::GetInstance(); }
};

/// 40 constants, 20 styles with inheritance, a template of 5 components, and 10 panels of
/// 40 looped knobs and 8 template instances: 10 * (1 + 40 + 8 * 5) + 10 components.
std::string SyntheticLayout()
{
    std::string text = "<rootnode><constants>";
    for (int i = 0; i < 40; ++i)
        text += "<double name=\"K_" + std::to_string(i) + "\" value=\"" + std::to_string(i * 3) + "\"/>";
    text += "<string name=\"PANEL\" value=\"Panel\"/></constants><predefined-styles>"
            "<predefined-style title=\"S0\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>";
    for (int i = 1; i < 20; ++i)
        text += "<predefined-style title=\"S" + std::to_string(i) + ":S" + std::to_string(i - 1) + "\" x=\"" +
                std::to_string(i) + "\"/>";
    text += "</predefined-styles><templates><template id=\"Strip\">"
            "<attribute name=\"N\" type=\"string\" default=\"s\"/><attribute name=\"X\" type=\"double\" default=\"0\"/>"
            "<smartcomponent title=\"${N} strip\" x=\"${X}\" y=\"0\" w=\"30\" h=\"100\">"
            "<label title=\"${N} a\" predefined-style=\"S3\"/><label title=\"${N} b\" predefined-style=\"S4\"/>"
            "<label title=\"${N} c\" predefined-style=\"S5\"/><label title=\"${N} d\" predefined-style=\"S6\"/>"
            "</smartcomponent></template></templates><components x=\"0\" y=\"0\" w=\"1000\" h=\"700\">";
    for (int p = 0; p < 10; ++p)
    {
        const std::string panel = "PANEL" + std::to_string(p);
        text += "<smartcomponent title=\"" + panel + "\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
                "<for src=\"I\" from=\"0\" to=\"39\"><smartcomponent title=\"" + panel +
                " knob I\" x=\"I*K_2\" y=\"K_5\" predefined-style=\"S19\"/></for>";
        for (int t = 0; t < 8; ++t)
            text += "<template:Strip N=\"" + panel + "_" + std::to_string(t) + "\" X=\"" + std::to_string(t * 40) + "\"/>";
        text += "</smartcomponent>";
    }
    for (int i = 0; i < 10; ++i)
        text += "<label title=\"Footer " + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>";
    return text + "</components></rootnode>";
}

std::string LayoutFile()
{
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "qnx-builder-bench";
        std::filesystem::create_directories(folder);
        const auto file = folder / "gui.xml";
        std::ofstream(file) << SyntheticLayout();
        return file.string();
    }();
    return path;
}

void BM_BuildLayout(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    const std::string path = LayoutFile();
    std::size_t components = 0;
    for (auto _ : state)
    {
        ViewComp root("JUCED_VIEW_COMP");
        root.setSize(1000, 700);
        BenchBuilder builder(&root);
        if (builder.BuildUI(path) == 0)
        {
            QnxBench::FailRow(state, row, builder.GetLastError());
            return;
        }
        components = builder.GetShared().mComponents.size();
    }
    state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_BuildLayout)->Unit(benchmark::kMillisecond);

/// The pre-processing walk of the components section alone (loops and template instances
/// expanded, nothing built).
void BM_PreprocessComponents(benchmark::State& state)
{
    XmlDocument document(SyntheticLayout(), false, "bench");
    const auto* root = document.document.first_node("rootnode");
    SShared shared;
    for (int i = 0; i < 40; ++i)
        shared.mNumericConstants["K_" + std::to_string(i)] = i * 3;
    ComponentTemplate::ReadDefinition(*root->first_node("templates"), shared, [](const rapidxml::xml_node<char>&) {});
    std::size_t nodes = 0;
    std::function<void(const rapidxml::xml_node<char>&)> visit = [&](const rapidxml::xml_node<char>& node) {
        ++nodes;
        UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, visit, PreprocessFlags::NumericLoopValues);
    };
    for (auto _ : state)
    {
        nodes = 0;
        UIBuilderUtils::PreprocessNode(*root->first_node("components"), shared, nullptr, 0, visit,
                                       PreprocessFlags::NumericLoopValues);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_PreprocessComponents)->Unit(benchmark::kMicrosecond);

/// The constants section of the synthetic layout.
void BM_ConstantsSection(benchmark::State& state)
{
    EnsureJuce();
    XmlDocument document(SyntheticLayout(), false, "bench");
    const auto* constants = document.document.first_node("rootnode")->first_node("constants");
    for (auto _ : state)
    {
        ViewComp root("JUCED_VIEW_COMP");
        BenchBuilder builder(&root);
        benchmark::DoNotOptimize(builder.BuildConstantsAndMacrosNode(constants, true));
    }
}
BENCHMARK(BM_ConstantsSection)->Unit(benchmark::kMicrosecond);

/// Substitution of string constants into attribute texts, with as many constants as a layout has.
void BM_ConstantSubstitution(benchmark::State& state)
{
    std::map<std::string, std::string> constants;
    for (int i = 0; i < state.range(0); ++i)
        constants["CONST_" + std::to_string(i) + "_NAME"] = "value" + std::to_string(i);
    const std::string text = "CONST_7_NAME knob CONST_42_NAME";
    for (auto _ : state)
        benchmark::DoNotOptimize(LookupOrSubstitute(text, constants));
}
BENCHMARK(BM_ConstantSubstitution)->Arg(50)->Arg(300);

/// Dispatch of element names by the component table (hit and miss).
void BM_FactoryDispatch(benchmark::State& state)
{
    for (int i = 0; i < 214; ++i)
        ComponentFactory::AddComponent("bench-element-" + std::to_string(i),
                                       [](ComponentCreation&) { return std::unique_ptr<SmartComponent>(); });
    const std::string names[] = {"smartcomponent", "label", "bench-element-100", "unknown-element"};
    std::size_t found = 0;
    for (auto _ : state)
        for (const auto& name : names)
            found += ComponentFactory::Components().Find(name) != nullptr;
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_FactoryDispatch);
} // namespace
