// Software drawing costs of the look: a panel repaint, shadows, strip frames, fitted text.
#include "images/KorvaneImageManager.h"
#include "Resources.h"
#include "graphics/ADrawable.h"
#include "graphics/DrawableAttributes.h"
#include "graphics/SoftwareShadow.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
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

/// A panel like the synthesizer's: 120 widgets with gradients, borders, corners and labels.
std::vector<std::unique_ptr<ADrawable>> MakePanel(int width, int height)
{
    DeclarativeUI::SShared shared;
    std::vector<std::unique_ptr<ADrawable>> widgets;
    const char* xml[] = {
        R"(<knob bg-color="#FF202228" gradient-color="0,#FF30343C;1,#FF181A1E" rounded-corners-size="8" border-color="#FF50545C"
                 border-thickness="1" text="Cutoff" text-color="#FFD0D0D0" fontsize="11" text-justify="b"/>)",
        R"(<button bg-color="#FF2A2A30" rounded-corners="t" rounded-corners-size="4" grad-outline-color="#FF707070"
                   border-thickness="2" text="ON" text-color="#FFFFFFFF" fontsize="10"/>)",
        R"(<label text="Resonance and drive" text-color="#FFB0B0B0" fontsize="10" text-fitted="1" fitted-max-lines="2"/>)",
        R"(<led bg-color="#FF00A0FF" gradient-type="radial" gradient-color="0,#FF80D0FF;1,#FF0040A0" rounded-corners-size="6"
                border-color="#FF000000" inner-shadow-radius="2"/>)"};
    for (int i = 0; i < 120; ++i)
    {
        auto d = std::make_unique<ADrawable>("w" + std::to_string(i));
        d->SetSize(std::max(1, width / 12), std::max(1, height / 10));
        std::string text = xml[i % 4];
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        rapidxml::xml_document<char> doc;
        doc.parse<0>(buffer.data());
        GetDrawableAttribute(doc.first_node(), *d, shared, true);
        widgets.push_back(std::move(d));
    }
    return widgets;
}

void BM_PanelRepaint(benchmark::State& state)
{
    EnsureJuce();
    const float scale = static_cast<float>(state.range(0));
    const int width = 1200, height = 700;
    auto widgets = MakePanel(width, height);
    juce::Image image(juce::Image::ARGB, static_cast<int>(width * scale), static_cast<int>(height * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.fillAll(juce::Colour(0xFF101014));
        for (size_t i = 0; i < widgets.size(); ++i)
        {
            juce::Graphics::ScopedSaveState save(g);
            g.setOrigin(static_cast<int>(i % 12) * (width / 12), static_cast<int>(i / 12) * (height / 10));
            widgets[i]->Draw(g);
        }
    }
}
BENCHMARK(BM_PanelRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PathShadow(benchmark::State& state)
{
    EnsureJuce();
    juce::Image image(juce::Image::ARGB, 800, 600, true);
    juce::Path path;
    path.addRoundedRectangle(200.0f, 150.0f, 400.0f, 300.0f, 20.0f);
    const juce::DropShadow shadow(juce::Colour(0x80000000), static_cast<int>(state.range(0)), {4, 4});
    for (auto _ : state)
    {
        juce::Graphics g(image);
        DrawSoftwareShadow(shadow, g, path, false);
    }
}
BENCHMARK(BM_PathShadow)->Arg(4)->Arg(32)->Arg(254)->Unit(benchmark::kMillisecond);

void BM_RectangleShadow(benchmark::State& state)
{
    EnsureJuce();
    juce::Image image(juce::Image::ARGB, 800, 600, true);
    const juce::DropShadow shadow(juce::Colour(0x80000000), static_cast<int>(state.range(0)), {4, 4});
    for (auto _ : state)
    {
        juce::Graphics g(image);
        DrawSoftwareInnerShadow(shadow, g, {200.0f, 150.0f, 400.0f, 300.0f}, false);
    }
}
BENCHMARK(BM_RectangleShadow)->Arg(4)->Arg(32)->Arg(254)->Unit(benchmark::kMicrosecond);

/// Strip with 64 PNG frames of 128 x 128 written to a temporary folder.
std::string MakeStrip()
{
    static std::string path = [] {
        const juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qnx_bench_look");
        dir.createDirectory();
        juce::MemoryOutputStream frames;
        std::vector<juce::MemoryBlock> encoded;
        for (int i = 0; i < 64; ++i)
        {
            juce::Image image(juce::Image::ARGB, 128, 128, true);
            juce::Graphics g(image);
            g.setColour(juce::Colour::fromHSV(static_cast<float>(i) / 64.0f, 0.8f, 0.9f, 1.0f));
            g.fillEllipse(8.0f, 8.0f, 112.0f, 112.0f);
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream(image, out);
            encoded.push_back(out.getMemoryBlock());
        }
        juce::MemoryOutputStream strip;
        auto put32 = [&strip](juce::uint32 v) { strip.writeInt(static_cast<int>(v)); };
        strip.write("ASTR", 4);
        put32(0);
        put32(64);
        put32(128);
        put32(128);
        juce::uint32 offset = 20 + 4 * 64;
        for (const auto& e : encoded)
        {
            put32(offset);
            offset += static_cast<juce::uint32>(e.getSize());
        }
        for (const auto& e : encoded)
            strip.write(e.getData(), e.getSize());
        const juce::File file = dir.getChildFile("bench.astr");
        file.replaceWithData(strip.getData(), strip.getDataSize());
        Korvane::Resources::GetInstance()->SetResourcesFolder(dir.getFullPathName().toStdString());
        return file.getFullPathName().toStdString();
    }();
    return path;
}

void BM_StripFrameDecode(benchmark::State& state)
{
    EnsureJuce();
    MakeStrip();
    KorvaneImageManager* manager = KorvaneImageManager::GetInstance();
    uint32_t index = 1;
    for (auto _ : state)
    {
        manager->ClearCache(); // also releases the toolkit's cached frames
        benchmark::DoNotOptimize(manager->GetImageFromStrip("bench.astr", index));
        index = index % 64 + 1;
    }
}
BENCHMARK(BM_StripFrameDecode)->Unit(benchmark::kMicrosecond);

void BM_StripFrameCacheHit(benchmark::State& state)
{
    EnsureJuce();
    MakeStrip();
    KorvaneImageManager* manager = KorvaneImageManager::GetInstance();
    manager->ClearCache();
    for (uint32_t i = 1; i <= 64; ++i)
        manager->GetImageFromStrip("bench.astr", i);
    uint32_t index = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager->GetImageFromStrip("bench.astr", index));
        index = index % 64 + 1;
    }
}
BENCHMARK(BM_StripFrameCacheHit)->Unit(benchmark::kNanosecond);

/// Worst case of the fitted text: three forced lines in a budget of two never fit, so the font
/// shrinks by 0.1 from its height down to 8.
void BM_FittedTextWorstCase(benchmark::State& state)
{
    EnsureJuce();
    ADrawable d("fitted");
    d.SetSize(200, 200);
    d.SetText("first line\nsecond line\nthird line");
    d.mFitted = true;
    d.mFittedMaxLines = 2;
    d.mResizeFont = false;
    d.SetFont(juce::Font(static_cast<float>(state.range(0))));
    d.mTextColour = juce::Colours::white;
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        d.DrawText(g, false);
    }
    state.counters["layouts"] = d.mLastFittedLayoutCount;
}
BENCHMARK(BM_FittedTextWorstCase)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);
} // namespace
