// Speed of the controller keyboard's screens: a large SysEx UI description built, the readout
// message of a turned knob, a tree of widgets shown again as a preset change does (its bytes set
// against what a MIDI cable carries), and a bank list of a thousand rows refreshed.

#include "midi/KeyboardTreeSupport.h"

#include "../RowFailure.h"

#include <Midi/Controllers/Clavix3/CX3Format.h>
#include <Midi/ScreenMessages.h>
#include <Midi/ScreenText.h>

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
using namespace KeyboardTest;
using namespace Korvane::WrapperLib;

/// A MIDI cable's bytes per second (31,250 baud, ten bits a byte).
constexpr double kCableBytesPerSecond = 3125.0;

/// A description of `screens` two-line screens and `buttons` buttons, every button connected to
/// `connectionsPerButton` screens.
std::string LargeDescription(int screens, int buttons, int connectionsPerButton)
{
    std::string components;
    for (int i = 0; i < screens; ++i)
        components += "<cx3_screen2l title=\"S" + std::to_string(i) + "\"/>";
    for (int i = 0; i < buttons; ++i)
        components += "<cx3_button title=\"B" + std::to_string(i) + "\" index=\"" + std::to_string(i % 8)
            + "\" monostable=\"1\"/>";
    std::string actions;
    for (int b = 0; b < buttons; ++b)
        for (int k = 0; k < connectionsPerButton; ++k)
            actions += "<connect signal=\"ToggleOn\" src=\"B" + std::to_string(b) + "\" slot=\"SetLineText('x', 0)\" dest=\"S"
                + std::to_string((b * connectionsPerButton + k) % screens) + "\"/>";
    return Description(components, actions);
}

void EnsureMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

/// 300 components and 200 connections built into a tree.
void BM_BuildDescription(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureMessageThread();
    const std::string xml = LargeDescription(200, 100, 2);
    for (auto _ : state)
    {
        KeyboardTree tree;
        const bool built = tree.Build(xml);
        benchmark::DoNotOptimize(built);
        if (!built)
            QnxBench::FailRow(state, row, "the description did not build");
    }
}
BENCHMARK(BM_BuildDescription)->Unit(benchmark::kMillisecond);

/// One readout: the name made screen text and cut, the value text, the command message.
void BM_ReadoutMessage(benchmark::State& state)
{
    const std::string name = "Steiner Cutoff Frequency";
    int value = 0;
    for (auto _ : state)
    {
        ScreenFields fields;
        const std::string shown = ToScreenText(name);
        fields[1] = shown.size() >= 14 ? shown.substr(0, 13) + "..." : shown;
        fields[2] = ToScreenText(std::to_string(value * 157) + " Hz");
        fields[3] = std::string(1, static_cast<char>(value & 0x7F));
        std::string message = BuildCommandMessage(21, fields, true);
        benchmark::DoNotOptimize(message);
        value = (value + 1) & 0x7F;
    }
}
BENCHMARK(BM_ReadoutMessage)->Iterations(10000);

/// A tree of 100 widgets shown again in full, as a preset change does; the counters give its
/// bytes and how long a MIDI cable takes to carry them.
void BM_PresetChangeThroughTree(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureMessageThread();
    KeyboardTree tree;
    if (!tree.Build(LargeDescription(92, 8, 1)))
    {
        QnxBench::FailRow(state, row, "the description did not build");
        return;
    }
    tree.Take();
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        tree.mRoot.Display(true);
        state.PauseTiming();
        for (const std::string& hex : tree.Take())
            bytes += (hex.size() + 1) / 3;
        // Past the display throttle, so that the next round shows everything again.
        tree.mClock.Advance(2 * SysexComponent::kThrottleMs);
        tree.Take();
        state.ResumeTiming();
    }
    const double perChange = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["bytes"] = perChange;
    state.counters["cable_ms"] = 1000.0 * perChange / kCableBytesPerSecond;
}
BENCHMARK(BM_PresetChangeThroughTree)->Unit(benchmark::kMicrosecond);

/// A list of 1,000 banks rebuilt from their names and refreshed in full (title and the rows of
/// the window), once.
void BM_BankListRebuild(benchmark::State& state)
{
    std::vector<std::string> banks;
    for (int i = 0; i < 1000; ++i)
        banks.push_back("Bank " + std::to_string(i));
    CX3ListState<int> list;
    list.mTitle = "Banks";
    std::size_t messages = 0;
    list.mSend = [&messages](const SysexBytes&) { ++messages; };
    uint64_t selected = 0;
    for (auto _ : state)
    {
        list.mItems.clear();
        for (const std::string& bank : banks)
            list.mItems.push_back({bank, 0, std::nullopt});
        list.mSelectedIndex = selected;
        FullRefresh(list);
        selected = (selected + 37) % banks.size();
    }
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BankListRebuild)->Unit(benchmark::kMicrosecond);
} // namespace
