// Costs of the text and list widgets: laying out and painting a long selectable list, and
// shortening many names to a box's width.
#include "widgets/lists/SCList.h"
#include "widgets/text/TextBox.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
void EnsureJuce()
{
    // Kept to the end of the process: static destruction would shut JUCE down in an unknown order.
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

/// A list named L with `count` items of 20 pixels, each with a label.
std::unique_ptr<SCList> MakeList(int count)
{
    auto list = std::make_unique<SCList>("L", true);
    list->setBounds(0, 0, 300, 20 * count);
    for (int i = 1; i <= count; ++i)
    {
        auto item = std::make_unique<DeclarativeUI::SmartComponent>("L_Item_" + std::to_string(i));
        item->setBounds(0, 20 * (i - 1), 300, 20);
        item->mBackgroundColour = juce::Colour(0xFF202020u);
        item->SetText("Preset number " + std::to_string(i));
        item->mTextColour = juce::Colours::white;
        list->AddChildComponent(std::move(item));
    }
    list->UpdateAfterChildrenLoading();
    list->mActiveColour = juce::Colour(0xFFFF8000u);
    list->mHasActiveColour = true;
    return list;
}

void BM_SelectableListLayoutAndPaint(benchmark::State& state)
{
    EnsureJuce();
    const int count = static_cast<int>(state.range(0));
    auto list = MakeList(count);
    juce::Image image(juce::Image::ARGB, 300, 600, true);
    int step = 0;
    for (auto _ : state)
    {
        // One item grows and shrinks: every item after it moves; then the view's part is painted.
        auto* item = list->GetItems()[static_cast<std::size_t>(step % count)].component;
        item->setSize(300, item->getHeight() == 20 ? 30 : 20);
        list->ReorganizeToFit(step % count);
        list->HandleNavigationKey(juce::KeyPress::pageDownKey);
        juce::Graphics g(image);
        list->paintEntireComponent(g, false);
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectableListLayoutAndPaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_EllipsizeNames(benchmark::State& state)
{
    EnsureJuce();
    const juce::Font font(14.0f);
    std::vector<juce::String> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back(juce::String::fromUTF8("Pr\xC3\xA9set with a rather long name, bank ") + juce::String(i) +
                        " and some words to cut " + juce::String(i * 7));
    const float room = 100.0f;
    auto fits = [&font, room](const juce::String& text) { return std::ceil(font.getStringWidthFloat(text)) <= room; };
    for (auto _ : state)
        for (const auto& name : names)
            benchmark::DoNotOptimize(TextBox::Ellipsized(name, fits));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_EllipsizeNames)->Unit(benchmark::kMillisecond);
} // namespace
