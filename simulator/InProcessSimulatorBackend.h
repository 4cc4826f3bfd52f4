#pragma once
// MIDI ports of a SimulatorCore inside the test process: one input and one output port, served
// by a delivery thread that hands the core's due messages to the open inputs (as the platform's
// MIDI input thread would). With a ManualClock the test decides when delayed messages leave.

#include "SimulatorCore.h"

#include <midi/MidiPort.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Korvane::Simulator
{
class InProcessSimulatorBackend : public IMidiBackend
{
public:
    InProcessSimulatorBackend(SimulatorCore& core, std::string inputName, std::string outputName);
    ~InProcessSimulatorBackend() override;

    std::vector<MidiPortInfo> ListInputs() override;
    std::vector<MidiPortInfo> ListOutputs() override;
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& info, MidiPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& info) override;

    /// Wakes the delivery thread (after the clock moved).
    void Wake();
    /// Messages the plug-in sent, in order (for assertions).
    std::vector<std::vector<uint8_t>> SentMessages();

    class Input;
    class Output;

private:
    friend class Input;
    friend class Output;
    void Run();
    void Attach(Input* input);
    void Detach(Input* input);
    void Sent(const uint8_t* data, size_t size);

    SimulatorCore& mCore;
    std::string mInputName;
    std::string mOutputName;
    std::mutex mLock;
    std::condition_variable mSignal;
    std::vector<Input*> mInputs;
    std::vector<std::vector<uint8_t>> mSent;
    bool mStopping = false;
    bool mDelivering = false;
    std::thread mThread;
};
} // namespace Korvane::Simulator
