// Costs of the synthesizer panel's own widgets: 1,000 drag steps on the A layer of a morph soft
// knob, and the modulation matrix taking 64 connections from its parameters (as a preset load
// delivers them) with 32 listeners, the destination choosers' share.
#include "../MemoryParamController.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "gui/QtnxMatrix.h"
#include "gui/WithMorph.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/Sliders.h"

#include <math/mapping/PotardMappingUtils.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::QtnxMatrix;
using Korvane::QuartonyxEditor::WithMorph;

namespace
{
void EnsurePanelJuce()
{
    // Kept until the process ends: the toolkit's own statics must not outlive it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// A parameter in memory with a mapping and a view to tell of changes.
class PanelParam : public MemoryParamController
{
public:
    PanelParam(uint32_t id, std::string name, IViewControlled* view) : MemoryParamController(id, std::move(name), 0.5f, 0.5f), mView(view)
    {
        Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(mMapping, "linear", 1, 5.0f, 95.0f);
    }
    const Korvane::MappingTools::PotardMappingHolder* GetMapping() const override { return &mMapping; }
    void SetValue(bool, float value) override
    {
        mValue = value;
        if (mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }

private:
    Korvane::MappingTools::PotardMappingHolder mMapping;
    IViewControlled* mView;
};

/// Parameters by name: "Pw" with its layers, and the matrix's slots, counter, answer and request.
class PanelBuilder : public UIBuilder
{
public:
    explicit PanelBuilder(SmartComponent* root) : UIBuilder(nullptr, BasicMidiAssignmentManager::GetInstance(), root, 0)
    {
        mIds = {{"Pw", 1}, {"Pw_A", 2}, {"Pw_B", 3}, {"CnxCounter", 400}, {"SendAmountModulationConnectionAmt", 401},
                {"RequestAmountModulationConnectionAmt", 402}};
        for (uint32_t slot = 0; slot < 64; ++slot)
        {
            mIds["Matrix_ConnectionMap_" + std::to_string(slot)] = 100 + slot;
            mIds["Matrix_ConnectionAmt_" + std::to_string(slot) + "_A"] = 200 + slot;
            mIds["Matrix_ConnectionAmt_" + std::to_string(slot) + "_B"] = 300 + slot;
        }
        for (const auto& [name, id] : mIds)
            mNames[id] = name;
    }
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        return std::make_unique<PanelParam>(id, mNames[id], view);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        const auto found = mIds.find(name);
        return found != mIds.end() ? found->second : 0xFFFFFFFFu;
    }
    bool CreateSliderComponent(std::unique_ptr<SmartComponent>& result, const Node& node, const std::string& elementName,
                               const std::string& title) override
    {
        if (elementName != "softknob")
            return false;
        result = Sliders::CreateSlider(node, title, GetMidiAssignmentManager(), GetShared(), true);
        return true;
    }
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        if (std::string(node.name(), node.name_size()) == QtnxMatrix::kElement)
            return QtnxMatrix::Create(node, title, GetShared(), nullptr);
        return UIBuilder::CreateCustomComponent(node, title);
    }

private:
    std::map<std::string, uint32_t> mIds;
    std::map<uint32_t, std::string> mNames;
};

std::string PanelLayoutFile(const std::string& name, const std::string& body)
{
    const auto folder = std::filesystem::temp_directory_path() / "qnx-panel-bench";
    std::filesystem::create_directories(folder);
    const auto file = folder / name;
    std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"600\">" << body << "</components></rootnode>";
    return file.string();
}

/// 1,000 drag steps over the ring of a morph soft knob: each edits the A layer through the
/// feature's bounds and writes it.
void BM_MorphLayerDragSteps(benchmark::State& state)
{
    EnsurePanelJuce();
    WithMorph::Register();
    Sliders::AddProductTag({"morph", "Morph", {"WithMorph"}});
    const std::string path = PanelLayoutFile("morph.xml",
        "<softknob title=\"K\" param=\"Pw\" type=\"morph\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" center-color=\"FF2E3238\""
        " ring-thickness=\"0.3\" unbounded-drag=\"0\"><multiple_params param=\"Pw_A\" title=\"morph_a\"/>"
        "<multiple_params param=\"Pw_B\" title=\"morph_b\"/></softknob>");
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(800, 600);
    PanelBuilder builder(&root);
    if (builder.BuildUI(path) == 0)
    {
        state.SkipWithError(builder.GetLastError().c_str());
        return;
    }
    auto* knob = dynamic_cast<ISlider*>(root.GetChildComponent("K", true));
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    const juce::Point<float> ring(50.0f, 5.0f);
    auto event = [&](float dy, bool dragged) {
        return juce::MouseEvent(source, ring + juce::Point<float>(0.0f, dy), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, knob, knob, time, ring, time, 1, dragged);
    };
    knob->mouseMove(event(0.0f, false));
    if (!knob->IsHovered())
    {
        state.SkipWithError("the pointer is not over the ring");
        return;
    }
    for (auto _ : state)
    {
        knob->mouseDown(event(0.0f, false));
        for (int step = 0; step < 1000; ++step)
            knob->mouseDrag(event(static_cast<float>(step % 40), true));
        knob->mouseUp(event(0.0f, true));
    }
    state.counters["steps"] = 1000;
}
BENCHMARK(BM_MorphLayerDragSteps)->Unit(benchmark::kMillisecond);

struct ChooserStandIn : QtnxMatrix::IListener
{
    void OnConnectionSet(int slot, int source, int destination) override { sum += slot + source + destination; }
    void OnConnectionRemoved(int slot) override { sum -= slot; }
    long sum = 0;
};

/// 64 connection-map parameters changing at once (a preset load) on a matrix with its displays
/// and 32 listeners.
void BM_MatrixPresetFanOut(benchmark::State& state)
{
    EnsurePanelJuce();
    std::string body = "<qtnx_matrix title=\"Matrix\" x=\"0\" y=\"0\" w=\"800\" h=\"600\" children-name-prefix=\"M_\" param=\"CnxCounter\">";
    for (int slot = 0; slot < 64; ++slot)
        body += "<multiple_params param=\"Matrix_ConnectionMap_" + std::to_string(slot) + "\"/>";
    body += "<multiple_params param=\"SendAmountModulationConnectionAmt\"/><multiple_params param=\"RequestAmountModulationConnectionAmt\"/>";
    body += "<smartcomponent title=\"M_Matrix_Amounts_Display\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">";
    for (int s = 0; s < 12; ++s)
        for (int d = 0; d < 32; ++d)
            body += "<button title=\"M_Matrix_Amounts_Display_Src_" + std::to_string(s) + "_Dest_" + std::to_string(d) + "\" x=\"" +
                    std::to_string(d * 24) + "\" y=\"" + std::to_string(s * 24) + "\" w=\"22\" h=\"22\"/>";
    body += "</smartcomponent></qtnx_matrix>";
    const std::string path = PanelLayoutFile("matrix.xml", body);
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(800, 600);
    PanelBuilder builder(&root);
    if (builder.BuildUI(path) == 0)
    {
        state.SkipWithError(builder.GetLastError().c_str());
        return;
    }
    auto* matrix = dynamic_cast<QtnxMatrix*>(root.GetChildComponent("Matrix", true));
    std::vector<ChooserStandIn> choosers(32);
    for (auto& chooser : choosers)
        matrix->AddMatrixListener(&chooser);
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        for (int slot = 0; slot < 64; ++slot)
        {
            const uint32_t id = 100u + static_cast<uint32_t>(slot);
            auto* controller = matrix->GetParamController(id);
            controller->SetValue(false, QtnxMatrix::EncodeConnection((slot + round) % 12, (slot * 7 + round) % 32));
        }
    }
    for (auto& chooser : choosers)
        matrix->RemoveMatrixListener(&chooser);
    state.counters["connections"] = 64;
    state.counters["listeners"] = 32;
}
BENCHMARK(BM_MatrixPresetFanOut)->Unit(benchmark::kMillisecond);
} // namespace
