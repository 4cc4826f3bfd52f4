// The librarian's grid: recolouring and painting the 96 pins of one page.

#include "gui/QuartonyxMatrixView.h"
#include "widgets/buttons/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

using Korvane::QuartonyxEditor::QuartonyxMatrixViewBase;

namespace
{
/// A page of named presets: every fifth slot empty, slot 5 current.
class BenchGrid : public QuartonyxMatrixViewBase
{
public:
    BenchGrid() : QuartonyxMatrixViewBase("Grid")
    {
        for (int pin = 0; pin < kPins; ++pin)
        {
            auto button = std::make_unique<Korvane::JuceKorvaneLib::Button>(PinName("Grid", pin), 0);
            button->setBounds(20 + 24 * (pin % kColumns), 4 + 18 * (pin / kColumns), 20, 14);
            AddChildComponent(std::move(button));
        }
        setSize(220, 224);
        SetPinColours({juce::Colour(0xFF30343C), juce::Colour(0xFF50545C), juce::Colour(0xFFE8A33D),
                       juce::Colour(0xFF3D8BE8), juce::Colour(0xFF5DA0F0), juce::Colour(0xFF202226)});
        UpdateAfterChildrenLoading();
    }
    std::vector<Korvane::JuceKorvaneLib::PresetData> GetDraggedPresets() override { return {}; }
    void PresetsFromExternalSourceDropped(std::vector<Korvane::JuceKorvaneLib::PresetData>, uint32_t, int) override {}
    void PresetsFromInternalSourceDropped(uint32_t, int) override {}

protected:
    void RequestItemSelection(uint32_t, int) override {}
    void ShowContextMenu(uint32_t, int) override {}
    std::string GetDragDescription() const override { return "Bench"; }
    std::optional<int> GetCurrentSlotInPage(uint32_t) const override { return 5; }
    std::string GetSlotName(uint32_t page, int pin) const override
    {
        return pin % 5 == 0 ? std::string("Init") : "Preset " + std::to_string(page * 96 + static_cast<uint32_t>(pin));
    }
    bool IsInitSlot(uint32_t, int pin) const override { return pin % 5 == 0; }
    Korvane::JuceKorvaneLib::PlaylistController* GetItemsController() const override { return nullptr; }
    void ReadSlotPreset(int32_t, std::function<void(std::optional<Korvane::JuceKorvaneLib::PresetData>)> done) override
    {
        done(std::nullopt);
    }
    Korvane::QuartonyxEditor::QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader MakeCopiedPresetsReader(
        const std::set<int32_t>&, const std::vector<Korvane::JuceKorvaneLib::SSongPresetInfo>&) const override
    {
        return {};
    }
    void WriteSlotPresets(std::vector<Korvane::JuceKorvaneLib::PresetData>, int32_t, const std::string&) override {}
};

void BM_GridRecolour(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchGrid grid;
    for (auto _ : state)
        grid.UpdateView();
    state.counters["pins"] = QuartonyxMatrixViewBase::kPins;
}
BENCHMARK(BM_GridRecolour);

void BM_GridRecolourAndPaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchGrid grid;
    juce::Image image(juce::Image::ARGB, grid.getWidth(), grid.getHeight(), true);
    for (auto _ : state)
    {
        grid.UpdateView();
        juce::Graphics g(image);
        grid.paintEntireComponent(g, false);
    }
    state.counters["pins"] = QuartonyxMatrixViewBase::kPins;
}
BENCHMARK(BM_GridRecolourAndPaint)->Unit(benchmark::kMicrosecond);
} // namespace
