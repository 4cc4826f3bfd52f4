#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"

#include <benchmark/benchmark.h>

#include <memory>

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

class Target : public Slots
{
public:
    Target()
    {
        RegisterSlot<void(int)>("Int", e_void_int, [this](int v) { sum += v; });
        RegisterSlot<void(const std::string&, int)>("StringInt", e_void_string_int,
                                                    [this](const std::string& s, int v) { sum += v + static_cast<int64_t>(s.size()); });
    }
    int64_t sum = 0;
};

class Source : public Signals
{
public:
    Source() { RegisterSignal("Int", e_void_int, &signal); }
    SignalOf<e_void_int> signal;
};

void BM_EmitDirect(benchmark::State& state)
{
    Source source;
    Target target;
    SignalConnector(source, target).CheckConnection("Int", "Int");
    int i = 0;
    for (auto _ : state)
        source.signal(++i);
    benchmark::DoNotOptimize(target.sum);
}
BENCHMARK(BM_EmitDirect);

void BM_EmitThroughAdapter(benchmark::State& state)
{
    Source source;
    Target target;
    SignalConnector(source, target).CheckConnection("Int", "StringInt('label', $1)");
    int i = 0;
    for (auto _ : state)
        source.signal(++i);
    benchmark::DoNotOptimize(target.sum);
}
BENCHMARK(BM_EmitThroughAdapter);

void BM_AttributeLookup(benchmark::State& state)
{
    EnsureJuce();
    SmartComponent component("c");
    const AttributesMap& map = component.GetAttributesMap();
    const std::string_view names[] = {"x", "tooltip-delay-ms", "fg-color", "bring-to-front-on-click"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.Find(names[i++ & 3]));
}
BENCHMARK(BM_AttributeLookup);

void BM_AttributeReadWrite(benchmark::State& state)
{
    EnsureJuce();
    SmartComponent component("c");
    const auto& entry = component.GetAttributesMap().GetAttribute("tooltip-delay-ms");
    int i = 0;
    for (auto _ : state)
    {
        entry.mSetter(component, AttributeValue(++i & 1023));
        benchmark::DoNotOptimize(entry.mGetter(component).AsInt());
    }
}
BENCHMARK(BM_AttributeReadWrite);

void BM_CopyAttributes(benchmark::State& state)
{
    EnsureJuce();
    SmartComponent a("a"), b("b");
    a.setBounds(1, 2, 30, 40);
    a.mTooltip = "tooltip";
    int i = 0;
    for (auto _ : state)
    {
        a.mTooltipDelay = ++i & 1023;
        b.CopyAttributesFrom(a);
    }
}
BENCHMARK(BM_CopyAttributes);

void BM_CopyAttributeMap(benchmark::State& state)
{
    EnsureJuce();
    SmartComponent component("c");
    for (auto _ : state)
    {
        AttributesMap copy("derived", component.GetAttributesMap());
        benchmark::DoNotOptimize(copy.Size());
    }
}
BENCHMARK(BM_CopyAttributeMap);

/// A tree of 2,000 components: 40 containers of 49 leaves under one root.
std::unique_ptr<SmartComponent> MakeTreeOf2000Components()
{
    auto root = std::make_unique<SmartComponent>("root");
    root->setSize(1000, 1000);
    for (int g = 0; g < 40; ++g)
    {
        auto* group = new SmartComponent("group" + std::to_string(g));
        group->setBounds((g % 8) * 120, (g / 8) * 190, 110, 180);
        root->addAndMakeVisible(group);
        root->AddChildComponent(group);
        for (int l = 0; l < 49; ++l)
        {
            auto* leaf = new SmartComponent("leaf");
            leaf->setBounds((l % 7) * 15, (l / 7) * 25, 14, 24);
            group->addAndMakeVisible(leaf);
            group->AddChildComponent(leaf);
        }
    }
    return root;
}

void BM_LayoutOf2000Components(benchmark::State& state)
{
    EnsureJuce();
    auto root = MakeTreeOf2000Components();
    int size = 1000;
    for (auto _ : state)
    {
        size = size == 1000 ? 1500 : 1000;
        root->setSize(size, size);
    }
    state.counters["components"] = 1 + 40 + 40 * 49;
}
BENCHMARK(BM_LayoutOf2000Components)->Unit(benchmark::kMicrosecond);

/// Painting the top of the 2,000-component tree into a small image, as a window paints the part
/// of the tree that changed: the refresh check that precedes every painting of a tree's top, then
/// the few components inside the image. Nothing waits for a cached-image refresh.
void BM_PaintTopOf2000Components(benchmark::State& state)
{
    EnsureJuce();
    auto root = MakeTreeOf2000Components();
    root->setSize(1000, 1000);
    juce::Image image(juce::Image::ARGB, 32, 32, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        root->paintEntireComponent(g, false);
    }
    state.counters["components"] = 1 + 40 + 40 * 49;
}
BENCHMARK(BM_PaintTopOf2000Components)->Unit(benchmark::kMicrosecond);
} // namespace
