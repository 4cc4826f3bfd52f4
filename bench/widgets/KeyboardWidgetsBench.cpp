// Costs of the playing and metering widgets: 16 level meters fed and painted at 60 Hz, and an
// 88-key keyboard (drawn, or one image key per note) repainted for every note played.
#include "../MemoryParamController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "images/KorvaneImageManager.h"
#include "widgets/keyboards/Keyboard.h"
#include "widgets/keyboards/SoftKeyboard.h"
#include "widgets/meters/VuMeterViews.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
void EnsureKeyboardBenchJuce()
{
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(init);
}

/// Controllers kept by id, so that a benchmark can set any parameter's value.
class KeyboardBenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        auto controller = std::make_unique<MemoryParamController>(id, "P" + std::to_string(id), 0.0f, 0.0f);
        controllers[id].push_back(controller.get());
        return controller;
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    void Set(uint32_t id, float value)
    {
        for (auto* controller : controllers[id])
            controller->mValue = value;
    }
    std::map<uint32_t, std::vector<MemoryParamController*>> controllers;
};

void WriteBenchPng(const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

juce::Image BenchKeyImage(juce::Colour colour, int w, int h, int filledRows)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setColour(colour);
    g.fillRect(0, 0, w, filledRows);
    return image;
}

juce::File BenchFolder()
{
    static const juce::File folder = [] {
        auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qnx_keyboard_bench");
        dir.createDirectory();
        return dir;
    }();
    return folder;
}

/// One 60 Hz frame of 16 level meters (20 × 200 each): every meter gets a new level, runs its
/// ballistics and the panel is painted.
void LevelMetersAt60Hz(benchmark::State& state)
{
    EnsureKeyboardBenchJuce();
    KeyboardBenchGenerator generator;
    juce::Component panel;
    panel.setSize(16 * 24, 200);
    std::vector<std::unique_ptr<SoftVuMeter>> meters;
    for (int i = 0; i < 16; ++i)
    {
        auto meter = std::make_unique<SoftVuMeter>("M" + std::to_string(i), &generator, static_cast<uint32_t>(i));
        meter->setBounds(i * 24, 0, 20, 200);
        meter->mThresholds = {{0.0f, juce::Colour(0xFF30C050), {}, false}, {0.8f, juce::Colour(0xFFE04030), {}, false}};
        meter->mReleaseTicks = 8;
        panel.addAndMakeVisible(*meter);
        meters.push_back(std::move(meter));
    }
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    int frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 16; ++i)
        {
            generator.Set(static_cast<uint32_t>(i), static_cast<float>((frame * 7 + i * 13) % 100) / 100.0f);
            meters[static_cast<std::size_t>(i)]->UpdateViewFromModel(static_cast<uint32_t>(i));
            meters[static_cast<std::size_t>(i)]->Tick();
        }
        juce::Graphics g(image);
        panel.paintEntireComponent(g, false);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(LevelMetersAt60Hz)->Unit(benchmark::kMicrosecond);

/// An 88-key drawn keyboard (1,040 × 120) from note 21: each iteration plays or releases one
/// note through its parameter and paints the area the keyboard asked to repaint.
void DrawnKeyboardRepaintPerNote(benchmark::State& state)
{
    EnsureKeyboardBenchJuce();
    KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(false);
    const juce::File dir = BenchFolder();
    const std::pair<const char*, juce::Image> pictures[] = {
        {"WhitePressed", BenchKeyImage(juce::Colours::yellow, 23, 120, 120)},
        {"WhiteReleased", BenchKeyImage(juce::Colours::white, 23, 120, 120)},
        {"BlackPressed", BenchKeyImage(juce::Colours::red, 14, 75, 75)},
        {"BlackReleased", BenchKeyImage(juce::Colours::black, 14, 75, 75)},
    };
    KeyboardBenchGenerator generator;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 88; ++i)
        ids.push_back(100 + i);
    SoftKeyboard keyboard("Piano", &generator, ids);
    for (const auto& [name, image] : pictures)
    {
        const juce::File file = dir.getChildFile(juce::String(name) + ".png");
        WriteBenchPng(file, image);
        keyboard.SetImage(name, file.getFullPathName().toStdString(), true);
    }
    keyboard.SetKeys(21, 88);
    keyboard.setBounds(0, 0, 1040, 120);
    keyboard.UpdateAfterChildrenLoading();
    juce::Image image(juce::Image::ARGB, 1040, 120, true);
    int n = 0;
    for (auto _ : state)
    {
        const int key = (n * 37) % 88;
        const bool on = (n / 88) % 2 == 0;
        generator.Set(100 + static_cast<uint32_t>(key), on ? 0.8f : 0.0f);
        keyboard.UpdateViewFromModel(100 + static_cast<uint32_t>(key));
        const auto& r = keyboard.GetKeyRanges()[static_cast<std::size_t>(key)];
        juce::Graphics g(image);
        g.reduceClipRegion(r.x0, 0, r.x1 - r.x0 + 1, 120);
        keyboard.paintEntireComponent(g, false);
        ++n;
    }
}
BENCHMARK(DrawnKeyboardRepaintPerNote)->Unit(benchmark::kMicrosecond);

/// An 88-key image keyboard (one key component per note, 12 px apart): each iteration plays or
/// releases one note through its parameter and paints the keyboard within that key's bounds.
void ImageKeyboardRepaintPerNote(benchmark::State& state)
{
    EnsureKeyboardBenchJuce();
    KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(false);
    const juce::File dir = BenchFolder().getChildFile("keys88");
    dir.createDirectory();
    for (int note = 21; note < 21 + 88; ++note)
    {
        const bool white = ((0xAB5 >> (note % 12)) & 1) != 0;
        const int x = (note - 21) * 12;
        const std::string bounds = "_bounds_" + std::to_string(x) + "_" + std::to_string(x + 23) + ".png";
        const std::string n = std::to_string(note);
        WriteBenchPng(dir.getChildFile("key_up_" + n + bounds), BenchKeyImage(white ? juce::Colours::white : juce::Colours::black, 23, 120, white ? 120 : 75));
        WriteBenchPng(dir.getChildFile("key_down_" + n + bounds), BenchKeyImage(white ? juce::Colours::yellow : juce::Colours::red, 23, 120, white ? 120 : 75));
    }
    KeyboardBenchGenerator generator;
    Keyboard keyboard("Piano", &generator);
    keyboard.mFirstParamId = 100;
    keyboard.mMidiFirst = 21;
    const std::string folder = dir.getFullPathName().toStdString();
    keyboard.ScanFolder(folder, folder, 88);
    keyboard.setBounds(0, 0, 88 * 12 + 23, 120);
    keyboard.InitAsynchronouslyAtTheEnd();
    juce::Image image(juce::Image::ARGB, keyboard.getWidth(), 120, true);
    int n = 0;
    for (auto _ : state)
    {
        const uint32_t note = 21 + static_cast<uint32_t>((n * 37) % 88);
        const bool on = (n / 88) % 2 == 0;
        generator.Set(100 + note - 21, on ? 0.8f : 0.0f);
        auto* key = keyboard.GetKeys().at(note).top;
        key->UpdateViewFromModel(100 + note - 21);
        juce::Graphics g(image);
        g.reduceClipRegion(key->getBounds());
        keyboard.paintEntireComponent(g, false);
        ++n;
    }
}
BENCHMARK(ImageKeyboardRepaintPerNote)->Unit(benchmark::kMicrosecond);
} // namespace
