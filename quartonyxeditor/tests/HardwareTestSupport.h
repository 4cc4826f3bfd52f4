#pragma once
// Helpers of the preset transfer and memory librarian tests: a simulated synthesizer inside the
// test process, detected by the device registry, and a preset converter whose 709 parameters
// "W<nrpn>" fill the five parameter blocks.

#include "SyntheticNrpnParameters.h"
#include "controller/PresetConverter.h"
#include "hardware/HardwarePresetIO.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <InProcessSimulatorBackend.h>
#include <SimulatorClock.h>
#include <SimulatorCore.h>
#include <midi/MidiDevices.h>
#include <midi/MidiPorts.h>
#include <sysex/SysexSettings.h>

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace HardwareTest
{
using Korvane::JuceKorvaneLib::MidiAssignmentConfig;
using Korvane::JuceKorvaneLib::PresetData;
using Korvane::QuartonyxEditor::HardwarePresetIO;
using Korvane::QuartonyxEditor::PresetConverter;
using Korvane::WrapperLib::ParamDescriptor;

/// Runs the message loop until the memory librarian's transfers have ended (a write, then the
/// read of the memory view that follows it), three minutes at most; false when they had not.
inline bool SettleTransfers(const Korvane::QuartonyxEditor::QuartonyxHardwareController& memory)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (memory.IsTransferRunning() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return !memory.IsTransferRunning();
}

/// Runs the message loop until the edit buffer's writes of `browser` have ended and their answers
/// (posted before the writer went idle) have run, a minute at most; false when they had not.
/// On the message thread only: a fixture whose message thread is a thread of its own waits
/// through that thread instead (two threads running JUCE's loop take its queue at once).
inline bool SettleEditBufferWrites(const Korvane::QuartonyxEditor::QuartonyxPresetBrowserController& browser)
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        ADD_FAILURE() << "SettleEditBufferWrites runs the message loop: call it on the message thread";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (browser.GetEditBufferWriter().IsBusy() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    auto marker = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([marker] { *marker = true; });
    while (!*marker && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return *marker && !browser.GetEditBufferWriter().IsBusy();
}

/// The synthesizer reports that it loaded (bank, program): runs the message loop until `browser`
/// has read its edit buffer and answered, a minute at most. The answer is whether it loaded
/// something; empty when the read was not asked for or no answer came.
inline std::optional<bool> LoadFromHardware(Korvane::QuartonyxEditor::QuartonyxPresetBrowserController& browser,
                                            int bank, int program)
{
    auto answer = std::make_shared<std::optional<bool>>();
    if (!browser.SelectPresetLoadedByHardware(bank, program, [answer](bool loaded) { *answer = loaded; }))
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!answer->has_value() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return *answer;
}

/// The synthetic parameters with the converter's map built.
class SyntheticParameters : public SyntheticNrpnParameters
{
public:
    SyntheticParameters() { converter->BuildParameterMap(mConfig); }

    /// A named preset whose values vary with the seed.
    static PresetData MakePreset(const std::string& name, int seed)
    {
        PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = "User";
        preset.mId.mType = "Lead";
        preset.mId.mIsInitPreset = 0;
        for (const int nrpn : {0, 17, 234, 1024, 1100, 3072, 4096, 5134})
            preset.mValues["W" + std::to_string(nrpn)] = static_cast<float>((seed * 37 + nrpn) % 101) / 100.0f;
        return preset;
    }
};

/// The simulator inside the test process, reached through the MIDI port seam.
class InProcessSynth
{
public:
    InProcessSynth()
    {
        Korvane::SysexSettings sysex;
        sysex.ackTimeoutMs = 500;
        sysex.chunkTimeoutMs = 500;
        sysex.maxResends = 2;
        sysex.replyTimeoutMs = 300;
        Korvane::SetSysexSettings(sysex);
        core = std::make_unique<Korvane::Simulator::SimulatorCore>(mClock, Korvane::Simulator::SimulatorOptions());
        backend = std::make_shared<Korvane::Simulator::InProcessSimulatorBackend>(*core, "Quartonyx VST",
                                                                                    "Quartonyx VST");
        Korvane::MidiPorts::Get().SetBackends({backend});
    }
    ~InProcessSynth()
    {
        Korvane::MidiPorts::Get().ResetBackends();
        backend.reset();
    }
    /// Announces the synthesizer's arrival and waits for its detection.
    bool Connect()
    {
        ::CRefCountedSingleton<Korvane::MidiDevices>::Ref devices;
        devices->OnDeviceArrived(0x1C75, core->GetProductId(), false);
        return devices->WaitForConnection("Quartonyx VST", true, 3000);
    }
    /// Announces the synthesizer's removal and waits until the device link has let it go.
    bool Disconnect()
    {
        ::CRefCountedSingleton<Korvane::MidiDevices>::Ref devices;
        devices->OnDeviceRemoved(0x1C75, core->GetProductId());
        return devices->WaitForConnection("Quartonyx VST", false, 3000);
    }
    std::string Command(const std::string& line) { return core->HandleCommand(line); }
    Korvane::Simulator::PresetSlot Slot(int bank, int program)
    {
        Korvane::Simulator::PresetSlot slot;
        core->WithMemory([&](Korvane::Simulator::PresetMemory& memory) { slot = *memory.Slot(bank, program); });
        return slot;
    }

private:
    Korvane::Simulator::SteadyClock mClock;

public:
    std::unique_ptr<Korvane::Simulator::SimulatorCore> core;
    std::shared_ptr<Korvane::Simulator::InProcessSimulatorBackend> backend;
};

/// The simulated synthesizer's log lines, in order, for the scope's life: what it received
/// ("IN  B0 63 7D"), sent ("OUT ...") and was told ("CMD ..."). The logger is taken off the core
/// when the scope ends, however the test ends (a failed ASSERT returns early).
class SimulatorLog
{
public:
    explicit SimulatorLog(Korvane::Simulator::SimulatorCore& core) : mCore(core)
    {
        mCore.SetLogger([this](const std::string& line) {
            std::shared_future<void> hold;
            std::chrono::milliseconds bound {};
            {
                std::lock_guard<std::mutex> guard(mLock);
                mLines.push_back(line);
                if (!mHoldPrefix.empty() && line.rfind(mHoldPrefix, 0) == 0)
                {
                    mHoldPrefix.clear();
                    hold = mHoldRelease;
                    bound = mHoldBound;
                }
            }
            if (hold.valid() && hold.wait_for(bound) != std::future_status::ready)
                ADD_FAILURE() << "the message held on its way was let go by the bound: " << line;
        });
    }
    /// The first message from now on whose line begins with `prefix` stays on its way: the send
    /// that carries it to the synthesizer returns once `release` is ready (a promise set, or
    /// gone), `bound` at most (a failure then). For what a test does while a message is sent,
    /// before the sender's wait for its answer has begun.
    void HoldFirst(std::string prefix, std::shared_future<void> release, std::chrono::milliseconds bound)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mHoldPrefix = std::move(prefix);
        mHoldRelease = std::move(release);
        mHoldBound = bound;
    }
    ~SimulatorLog() { mCore.SetLogger(nullptr); }
    SimulatorLog(const SimulatorLog&) = delete;
    SimulatorLog& operator=(const SimulatorLog&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mLines;
    }
    /// Lines that begin with `prefix`.
    int Count(const std::string& prefix) const
    {
        const std::vector<std::string> lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

private:
    Korvane::Simulator::SimulatorCore& mCore;
    mutable std::mutex mLock;
    std::vector<std::string> mLines;
    std::string mHoldPrefix;              ///< under mLock: empty, nothing held
    std::shared_future<void> mHoldRelease; ///< under mLock
    std::chrono::milliseconds mHoldBound {};
};

/// A preset manager without parameters behind it: it takes every preset as it comes and, as the
/// plug-in's manager does after a load, tells the browser controller among its listeners.
struct AcceptingPresetManager : Korvane::JuceKorvaneLib::IPresetManager
{
    bool Load(PresetData& preset, const Korvane::JuceKorvaneLib::PresetToLoadInfo&) override
    {
        SetCurrentPreset(preset, 0);
        const std::set<IListener*> listeners = mListeners;
        for (IListener* listener : listeners)
            if (auto* browser = dynamic_cast<Korvane::JuceKorvaneLib::PresetBrowserController*>(listener))
                browser->OnPresetLoaded(preset);
        return true;
    }
    PresetData GetCurrentPresetData() override { return GetCurrentPreset(); }
};
} // namespace HardwareTest
