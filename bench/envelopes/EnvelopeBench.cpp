// Costs of the envelope and curve editors on the message thread, each built from a layout by the
// UI builder over parameters held in memory (a write reaches the view at once, as the editor's
// controller does with its refresh flag).
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "widgets/envelopes/ADSREnvelope.h"
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/CurveSmallView.h"
#include "widgets/envelopes/NoteCurveEditor.h"
#include "widgets/functions/FunctionPoints.h"
#include "widgets/functions/LfoShapeScreen.h"
#include "widgets/functions/ParamDataFunctionEditor.h"
#include "widgets/functions/firstgen/DeprecatedParamEQ.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

/// One parameter in memory: a value or a block, items for a list parameter.
struct BenchParam
{
    std::string name;
    float value = 0.0f;
    int items = 0;
    std::vector<uint8_t> data;
    bool isData = false;
};

/// A value parameter (a list of `items` when above 0).
BenchParam Value(std::string name, float value = 0.0f, int items = 0)
{
    BenchParam param;
    param.name = std::move(name);
    param.value = value;
    param.items = items;
    return param;
}

/// A data parameter holding `bytes`.
BenchParam Data(std::string name, std::vector<uint8_t> bytes)
{
    BenchParam param;
    param.name = std::move(name);
    param.isData = true;
    param.data = std::move(bytes);
    return param;
}

class BenchModel;

class BenchController : public IParameterController
{
public:
    BenchController(BenchModel& model, uint32_t id, IViewControlled* view) : IParameterController(id), mModel(model), mView(view) {}
    float GetValue() const override;
    std::pair<const void*, std::size_t> GetData() const override;
    bool IsDiscrete() const override { return Param().items > 0; }
    int GetNbDiscreteValues() const override { return Param().items; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return Param().name; }
    std::string GetDisplayName() const override { return Param().name; }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return std::vector<std::string>(static_cast<std::size_t>(Param().items)); }
    std::size_t GetDataSize() const override { return Param().data.size(); }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void* data, std::size_t length, bool notify) override;
    void SetValue(bool notify, float value) override;

private:
    const BenchParam& Param() const;
    BenchParam& Param();
    BenchModel& mModel;
    IViewControlled* mView;
};

class BenchModel
{
public:
    std::map<uint32_t, BenchParam> params;
    BenchParam empty;
};

const BenchParam& BenchController::Param() const
{
    const auto it = mModel.params.find(mParamId);
    return it != mModel.params.end() ? it->second : mModel.empty;
}
BenchParam& BenchController::Param()
{
    const auto it = mModel.params.find(mParamId);
    return it != mModel.params.end() ? it->second : mModel.empty;
}
float BenchController::GetValue() const { return Param().value; }
std::pair<const void*, std::size_t> BenchController::GetData() const
{
    const BenchParam& p = Param();
    return p.isData ? std::make_pair(static_cast<const void*>(p.data.data()), p.data.size())
                    : std::make_pair(static_cast<const void*>(nullptr), std::size_t {0});
}
void BenchController::SetData(const void* data, std::size_t length, bool notify)
{
    auto& p = Param();
    const auto* bytes = static_cast<const uint8_t*>(data);
    p.data.assign(bytes, bytes + length);
    if (notify && mView != nullptr)
        mView->UpdateViewFromModel(mParamId);
}
void BenchController::SetValue(bool notify, float value)
{
    Param().value = value;
    if (notify && mView != nullptr)
        mView->UpdateViewFromModel(mParamId);
}

class BenchBuilder : public UIBuilder
{
public:
    BenchBuilder(SmartComponent* root, BenchModel& model)
        : UIBuilder(nullptr, BasicMidiAssignmentManager::GetInstance(), root, 0), mModel(model)
    {
    }
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        return std::make_unique<BenchController>(mModel, id, view);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        for (const auto& [id, param] : mModel.params)
            if (param.name == name)
                return id;
        return 0xFFFFFFFFu;
    }

private:
    BenchModel& mModel;
};

/// A window built from one layout over the model's parameters.
struct BenchWindow
{
    BenchWindow(std::map<uint32_t, BenchParam> params, const std::string& components) : root("JUCED_VIEW_COMP")
    {
        model.params = std::move(params);
        // The GUI's look draws the glows, as in the editor.
        root.setLookAndFeel(ALookAndFeel::GetInstance());
        root.setSize(1000, 800);
        builder = std::make_unique<BenchBuilder>(&root, model);
        const auto folder = std::filesystem::temp_directory_path() / "qnx-envelope-bench";
        std::filesystem::create_directories(folder);
        const auto file = folder / "gui.xml";
        std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"1000\" h=\"800\">" + components + "</components></rootnode>";
        built = builder->BuildUI(file.string()) != 0;
    }
    ~BenchWindow()
    {
        builder.reset();
        root.setLookAndFeel(nullptr);
        // The look goes while the toolkit is still there, not among the statics at exit.
        ALookAndFeel::DestroyInstance();
    }
    SmartComponent* Find(const std::string& name) { return built ? builder->GetShared().FindComponent(name) : nullptr; }
    std::string Error() const { return built ? std::string("not built as expected") : builder->GetLastError(); }

    BenchModel model;
    ViewComp root;
    std::unique_ptr<BenchBuilder> builder;
    bool built = false;
};

juce::MouseEvent EventOn(juce::Component& component, juce::Point<float> at, juce::Point<float> press)
{
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, press, time, 1, true);
}

/// A 32-point MSEG of 800 x 200 with glow, its segments bent by -5 and +5 in turn: the path
/// rebuilt (the display scale nudged) and the editor painted into an image, each iteration.
void BM_MsegRebuildAndPaint(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    std::string params;
    std::map<uint32_t, BenchParam> values;
    for (int i = 0; i < 32; ++i)
    {
        values[static_cast<uint32_t>(1 + 2 * i)] = Value("T" + std::to_string(i), static_cast<float>(i) / 31.0f);
        values[static_cast<uint32_t>(2 + 2 * i)] = Value("L" + std::to_string(i), i % 2 == 0 ? 0.2f : 0.8f);
        params += "<multiple_params param=\"T" + std::to_string(i) + "\"/><multiple_params param=\"L" + std::to_string(i) + "\"/>";
    }
    for (int i = 0; i < 31; ++i)
    {
        values[static_cast<uint32_t>(100 + i)] = Value("C" + std::to_string(i), i % 2 == 0 ? 0.25f : 0.75f);
        params += "<multiple_params param=\"C" + std::to_string(i) + "\"/>";
    }
    values[200] = Value("EnvelopLastActivePointIndex", 1.0f, 32);
    params += "<multiple_params param=\"EnvelopLastActivePointIndex\"/>";
    BenchWindow window(values, "<multisegment title=\"Mseg\" x=\"0\" y=\"0\" w=\"800\" h=\"200\" segment-color=\"#FF40C0FF\" "
                               "max-points=\"32\" max-tension=\"5\" widgets-scale=\"0.4\">" + params + "</multisegment>");
    auto* editor = dynamic_cast<BasicMultiPointEnvelopEditor*>(window.Find("Mseg"));
    if (editor == nullptr || editor->GetActivePoints() != 32)
    {
        QnxBench::FailRow(state, row, window.Error());
        return;
    }
    juce::Image image(juce::Image::ARGB, 800, 200, true);
    float scale = 1.0f;
    for (auto _ : state)
    {
        scale = scale == 1.0f ? 0.999f : 1.0f;
        editor->SetDisplayScale(scale);
        juce::Graphics g(image);
        editor->paintEntireComponent(g, false);
    }
    state.counters["points"] = 32;
}
BENCHMARK(BM_MsegRebuildAndPaint)->Unit(benchmark::kMillisecond);

/// One drag step of the ADSR's sustain point at 600 x 200: the level written, the refresh moving
/// the point, the editor painted.
void BM_AdsrDragStep(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    BenchWindow window({{1, Value("A", 0.2f)}, {2, Value("D", 0.3f)}, {3, Value("S", 0.7f)}, {4, Value("R", 0.4f)}},
                       "<adsrenvelope title=\"Env\" x=\"0\" y=\"0\" w=\"600\" h=\"200\" fg-color=\"#FFE8A33D\" "
                       "widgets-scale=\"0.4\" linear-time=\"0\"><multiple_params param=\"A\" title=\"attack\"/>"
                       "<multiple_params param=\"D\" title=\"decay\"/><multiple_params param=\"S\" title=\"sustain\"/>"
                       "<multiple_params param=\"R\" title=\"release\"/></adsrenvelope>");
    auto* env = dynamic_cast<ADSREnvelope*>(window.Find("Env"));
    if (env == nullptr)
    {
        QnxBench::FailRow(state, row, window.Error());
        return;
    }
    DraggablePoint& point = *env->GetPointComponent(3);
    const juce::Point<float> centre(12.0f, 12.0f);
    point.mouseDown(EventOn(point, centre, centre));
    juce::Image image(juce::Image::ARGB, 600, 200, true);
    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 40;
        point.mouseDrag(EventOn(point, centre + juce::Point<float>(0.0f, static_cast<float>(step)), centre));
        juce::Graphics g(image);
        env->paintEntireComponent(g, false);
    }
    point.mouseUp(EventOn(point, centre, centre));
}
BENCHMARK(BM_AdsrDragStep)->Unit(benchmark::kMicrosecond);

/// One drag step of a 32-point note curve, no paint: the point moved, the 384-byte block and the
/// 512-byte table written.
void BM_NoteCurveDragStep(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    NoteCurveEditor::PointBlock block;
    block.count = 32;
    for (int i = 0; i < 32; ++i)
    {
        block.times[static_cast<std::size_t>(i)] = static_cast<float>(i) / 31.0f;
        block.levels[static_cast<std::size_t>(i)] = i % 2 == 0 ? 0.3f : 0.7f;
        if (i < 31)
            block.bends[static_cast<std::size_t>(i)] = i % 2 == 0 ? -3.0f : 3.0f;
    }
    std::map<uint32_t, BenchParam> values;
    std::string params;
    for (int n = 0; n < 128; ++n)
    {
        values[static_cast<uint32_t>(1 + n)] = Value("N" + std::to_string(n));
        params += "<multiple_params param=\"N" + std::to_string(n) + "\"/>";
    }
    std::vector<uint8_t> bytes(sizeof(block));
    std::memcpy(bytes.data(), &block, sizeof(block));
    values[200] = Data("Block", bytes);
    values[201] = Data("Table", std::vector<uint8_t>(512, 0));
    params += "<multiple_params param=\"Block\"/><multiple_params param=\"Table\"/>";
    BenchWindow window(values, "<notecurveeditor title=\"Notes\" x=\"0\" y=\"0\" w=\"800\" h=\"200\" segment-color=\"#FFFF0000\" "
                               "max-points=\"32\" widgets-scale=\"0.4\">" + params + "</notecurveeditor>");
    auto* editor = dynamic_cast<NoteCurveEditor*>(window.Find("Notes"));
    if (editor == nullptr || editor->GetActivePoints() != 32)
    {
        QnxBench::FailRow(state, row, window.Error());
        return;
    }
    DraggablePoint& point = *editor->GetPointAt(16);
    const int half = point.getWidth() / 2;
    const juce::Point<float> centre(static_cast<float>(half), static_cast<float>(half));
    point.mouseDown(EventOn(point, centre, centre));
    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 30;
        point.mouseDrag(EventOn(point, centre + juce::Point<float>(0.0f, static_cast<float>(step)), centre));
    }
    point.mouseUp(EventOn(point, centre, centre));
}
BENCHMARK(BM_NoteCurveDragStep)->Unit(benchmark::kMicrosecond);

/// A tracking position of a 2,048-sample curve moving forward: the ages updated, the trail's
/// gradient and the curve line rebuilt.
void BM_TrackingUpdate(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    std::vector<float> samples(2048);
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = std::sin(static_cast<float>(k) * 0.01f);
    std::vector<uint8_t> bytes(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    BenchWindow window({{1, Data("Curve", bytes)}, {2, Value("Tracking")}},
                       "<curve-small-view title=\"View\" x=\"0\" y=\"0\" w=\"512\" h=\"100\"><multiple_params param=\"Curve\" "
                       "title=\"Curve\"/><multiple_params param=\"Tracking\" title=\"Tracking\"/></curve-small-view>");
    auto* view = dynamic_cast<CurveSmallView*>(window.Find("View"));
    if (view == nullptr || view->GetSampleCount() != 2048)
    {
        QnxBench::FailRow(state, row, window.Error());
        return;
    }
    float position = -1.0f;
    for (auto _ : state)
    {
        position = position >= 1.0f ? -1.0f : position + 0.01f;
        window.model.params[2].value = 100.0f + position;
        view->UpdateViewFromModel(2);
    }
    state.counters["samples"] = 2048;
}
BENCHMARK(BM_TrackingUpdate)->Unit(benchmark::kMicrosecond);

// ----- Function editors -----

/// The curve samples of 72 bent points over 1,200 pixels (one sample per pixel of every segment).
void BM_FunctionCurveSamples(benchmark::State& state)
{
    FunctionShape shape;
    shape.width = 1220.0f;
    shape.height = 300.0f;
    shape.margin = 10.0f;
    for (int i = 0; i < 72; ++i)
        shape.points.push_back({10.0f + 1200.0f * static_cast<float>(i) / 72.0f, i % 2 == 0 ? 60.0f : 240.0f,
                                i % 2 == 0 ? 300.0f : -300.0f});
    std::vector<float> samples;
    int pairs = 0;
    for (auto _ : state)
    {
        pairs = BuildFunctionCurveSamples(shape, samples);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["pairs"] = pairs;
}
BENCHMARK(BM_FunctionCurveSamples)->Unit(benchmark::kMicrosecond);

/// One drawing event of steps over 32 columns of a 60-point function (points-limit 72): the
/// columns filled, the block written once.
void BM_FunctionDrawingEvent(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    std::vector<uint8_t> block(868, 0);
    const uint32_t count = 60;
    std::memcpy(block.data(), &count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float point[3] = {static_cast<float>(i) / 60.0f, i % 2 == 0 ? 0.2f : 0.8f, 0.5f};
        std::memcpy(block.data() + 4 + 12 * i, point, 12);
    }
    BenchWindow window({{1, Data("FnData", block)}, {3, Value("FnDraw", 0.34f, 4)}},
                       "<paramdata-functioneditor title=\"Fn\" x=\"0\" y=\"0\" w=\"800\" h=\"300\" points-limit=\"72\">"
                       "<multiple_params param=\"FnData\" title=\"function-data\"/>"
                       "<multiple_params param=\"FnDraw\" title=\"draw-mode\"/></paramdata-functioneditor>");
    auto* editor = dynamic_cast<ParamDataFunctionEditor*>(window.Find("Fn"));
    if (editor == nullptr)
    {
        QnxBench::FailRow(state, row, window.Error());
        return;
    }
    editor->Points().mGridColumns = 32;
    editor->UpdateViewFromModel(3);
    const float left = 30.0f;
    const float right = 770.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        window.model.params[1].data = block;
        editor->UpdateViewFromModel(1);
        editor->mouseDown(EventOn(*editor, {left, 150.0f}, {left, 150.0f}));
        state.ResumeTiming();
        editor->mouseDrag(EventOn(*editor, {right, 100.0f}, {left, 150.0f}));
        state.PauseTiming();
        editor->mouseUp(EventOn(*editor, {right, 100.0f}, {left, 150.0f}));
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(editor->Points().Size());
}
BENCHMARK(BM_FunctionDrawingEvent)->Unit(benchmark::kMicrosecond);
/// One change of the LFO screen at 400 pixels with smoothing: the morphed curve, its smoothing, line
/// strip and fill outline recomputed (the tables kept, as between changes).
void BM_LfoCurveWithSmoothing(benchmark::State& state)
{
    LfoScreenState lfo;
    lfo.width = 400;
    lfo.height = 120.0f;
    lfo.waveforms = {0, 1, 2, 3};
    lfo.symmetry = 0.3f;
    lfo.smoothAmount = 0.2f;
    LfoTables tables;
    LfoCurve curve;
    float shape = 0.0f;
    for (auto _ : state)
    {
        shape = shape > 2.5f ? 0.0f : shape + 0.01f;
        lfo.shapePosition = shape;
        ComputeLfoCurve(lfo, tables, curve);
        benchmark::DoNotOptimize(curve.points.data());
    }
}
BENCHMARK(BM_LfoCurveWithSmoothing)->Unit(benchmark::kMicrosecond);

/// The first-generation equaliser's curve on a 600-pixel plot after a change: four filters
/// recomputed and the response evaluated and smoothed per column (no caching between changes).
void BM_FirstGenerationEQCurve(benchmark::State& state)
{
    FirstGenerationEQ::Bands bands;
    bands.on = {1, 1, 1, 1};
    bands.gain = {0.7f, 0.3f, 0.8f, 0.6f};
    float frequency = 0.0f;
    for (auto _ : state)
    {
        frequency = frequency > 0.99f ? 0.0f : frequency + 0.01f;
        bands.frequency[1] = frequency;
        const std::vector<double> levels = FirstGenerationEQCurveLevels(bands, 12, 20000, 600);
        benchmark::DoNotOptimize(levels.data());
    }
}
BENCHMARK(BM_FirstGenerationEQCurve)->Unit(benchmark::kMicrosecond);
} // namespace
