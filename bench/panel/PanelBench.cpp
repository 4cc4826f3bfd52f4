// Costs of the synthesizer panel's own widgets: 1,000 drag steps on the A layer of a morph soft
// knob, and the modulation matrix taking 64 connections from its parameters (as a preset load
// delivers them) while 32 destination choosers rename their amount items.
#include "../MemoryParamController.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "gui/QtnxDestChooser.h"
#include "gui/QtnxMatrix.h"
#include "gui/WithMorph.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/Sliders.h"

#include "../RowFailure.h"

#include <math/mapping/PotardMappingUtils.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::IDestinationCatalogue;
using Korvane::QuartonyxEditor::QtnxDestChooser;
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

/// A parameter in memory with a mapping and a view to tell of changes; a list when it has items.
class PanelParam : public MemoryParamController
{
public:
    PanelParam(uint32_t id, std::string name, IViewControlled* view, std::vector<std::string> items = {})
        : MemoryParamController(id, std::move(name), 0.5f, 0.5f), mView(view), mItems(std::move(items))
    {
        Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(mMapping, "linear", 1, 5.0f, 95.0f);
    }
    const Korvane::MappingTools::PotardMappingHolder* GetMapping() const override { return &mMapping; }
    bool IsDiscrete() const override { return !mItems.empty(); }
    int GetNbDiscreteValues() const override { return static_cast<int>(mItems.size()); }
    std::vector<std::string> GetItemList() const override { return mItems; }
    void SetValue(bool, float value) override
    {
        mValue = value;
        if (mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }

private:
    Korvane::MappingTools::PotardMappingHolder mMapping;
    IViewControlled* mView;
    std::vector<std::string> mItems;
};

/// The destinations' list: "None", then the 64 amounts ("Amt_<k>", shown "Amount <k>"), then
/// eight panel parameters with NRPN numbers.
class BenchCatalogue : public IDestinationCatalogue
{
public:
    static std::vector<std::string> Items()
    {
        std::vector<std::string> items {"None"};
        for (int k = 1; k <= 64; ++k)
            items.push_back("Amt_" + std::to_string(k));
        for (int k = 0; k < 8; ++k)
            items.push_back("Panel_" + std::to_string(k) + "_A");
        return items;
    }
    uint32_t FindParamId(const std::string& name) const override
    {
        const auto items = Items();
        const auto found = std::find(items.begin(), items.end(), name);
        return found == items.end() || found == items.begin() ? kNone : 5000u + static_cast<uint32_t>(found - items.begin());
    }
    std::string GetParamName(uint32_t id) const override
    {
        const auto items = Items();
        return id >= 5000u && id - 5000u < items.size() ? items[id - 5000u] : std::string();
    }
    std::string GetDisplayName(uint32_t id) const override
    {
        const std::string name = GetParamName(id);
        return name.rfind("Amt_", 0) == 0 ? "Amount " + name.substr(4) : name;
    }
    int GetNrpnNumber(uint32_t id) const override { return id >= 5065u ? static_cast<int>(id - 5065u) : -1; }
    uint32_t GetParamAtNrpn(int number) const override { return number >= 0 && number < 8 ? 5065u + static_cast<uint32_t>(number) : kNone; }
    int NumberOfValue(uint32_t, float value) const override { return static_cast<int>(value * 16383.0f + 0.5f); }
    std::optional<float> ValueOfNumber(uint32_t, int number) const override { return static_cast<float>(number) / 16383.0f; }
};

/// Parameters by name: "Pw" with its layers, and the matrix's slots, counter, answer and request.
class PanelBuilder : public UIBuilder
{
public:
    explicit PanelBuilder(SmartComponent* root) : UIBuilder(nullptr, BasicMidiAssignmentManager::GetInstance(), root, 0)
    {
        mIds = {{"Pw", 1}, {"Pw_A", 2}, {"Pw_B", 3}, {"CnxCounter", 400}, {"SendAmountModulationConnectionAmt", 401},
                {"RequestAmountModulationConnectionAmt", 402}, {"MatrixAssign", 580}, {"Assign_Mode", 581}};
        for (uint32_t k = 0; k < 32; ++k)
        {
            mIds["Dest_List_" + std::to_string(k)] = 500 + k;
            mIds["Dest_Number_" + std::to_string(k)] = 540 + k;
        }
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
        if (id >= 500 && id < 532)
            return std::make_unique<PanelParam>(id, mNames[id], view, BenchCatalogue::Items());
        if (id == 581)
            return std::make_unique<PanelParam>(id, mNames[id], view, std::vector<std::string> {"Off", "On"});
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
        if (std::string(node.name(), node.name_size()) == QtnxDestChooser::kElement)
            return QtnxDestChooser::Create(node, title, GetShared(), std::make_shared<BenchCatalogue>());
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
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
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
        QnxBench::FailRow(state, row, builder.GetLastError());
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
        QnxBench::FailRow(state, row, "the pointer is not over the ring");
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

/// 64 connection-map parameters changing at once (a preset load) on a matrix with its displays
/// and 32 destination choosers naming their amount items after the cells.
void BM_MatrixPresetFanOut(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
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
    for (int k = 0; k < 32; ++k)
        body += "<qtnx_dest_chooser title=\"Dest_" + std::to_string(k) + "\" x=\"" + std::to_string(k * 24) +
                "\" y=\"300\" w=\"22\" h=\"20\" param=\"Dest_List_" + std::to_string(k) +
                "\" matrix-component=\"Matrix\"><multiple_params param=\"Dest_Number_" + std::to_string(k) +
                "\"/><multiple_params param=\"MatrixAssign\"/><multiple_params param=\"Assign_Mode\"/></qtnx_dest_chooser>";
    const std::string path = PanelLayoutFile("matrix.xml", body);
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(800, 600);
    PanelBuilder builder(&root);
    if (builder.BuildUI(path) == 0)
    {
        QnxBench::FailRow(state, row, builder.GetLastError());
        return;
    }
    auto* matrix = dynamic_cast<QtnxMatrix*>(root.GetChildComponent("Matrix", true));
    auto* last = dynamic_cast<QtnxDestChooser*>(root.GetChildComponent("Dest_31", true));
    if (matrix == nullptr || last == nullptr || last->GetMatrix() != matrix)
    {
        QnxBench::FailRow(state, row, "the choosers are not linked to the matrix");
        return;
    }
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
    if (last->mItemTexts[1].rfind("Amount ", 0) != 0 || last->mItemTexts[1] == "Amount 1")
        QnxBench::FailRow(state, row, "the amount items were not renamed");
    state.counters["connections"] = 64;
    state.counters["choosers"] = 32;
}
BENCHMARK(BM_MatrixPresetFanOut)->Unit(benchmark::kMillisecond);
} // namespace
