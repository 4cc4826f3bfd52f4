#include "InProcessSimulatorBackend.h"

#include <device/UsbTypes.h>

#include <algorithm>
#include <chrono>

namespace Korvane::Simulator
{
class InProcessSimulatorBackend::Input : public MidiInputPort
{
public:
    Input(InProcessSimulatorBackend& owner, MidiPortCallback* callback) : mOwner(owner), mCallback(callback) {}
    ~Input() override { Stop(); }
    std::string GetName() const override { return mOwner.mInputName; }
    void Start() override { mOwner.Attach(this); }
    void Stop() override { mOwner.Detach(this); }
    void Deliver(const std::vector<uint8_t>& message)
    {
        if (mCallback != nullptr)
            mCallback->handleIncomingMidiMessage(this, MakeMidiMessage(message.data(), message.size()));
    }

private:
    InProcessSimulatorBackend& mOwner;
    MidiPortCallback* mCallback;
};

class InProcessSimulatorBackend::Output : public MidiOutputPort
{
public:
    explicit Output(InProcessSimulatorBackend& owner) : mOwner(owner) {}
    std::string GetName() const override { return mOwner.mOutputName; }

protected:
    bool SendNow(const juce::MidiMessage& message) override
    {
        mOwner.Sent(message.getRawData(), static_cast<size_t>(message.getRawDataSize()));
        return true;
    }

private:
    InProcessSimulatorBackend& mOwner;
};

InProcessSimulatorBackend::InProcessSimulatorBackend(SimulatorCore& core, std::string inputName,
                                                     std::string outputName)
    : mCore(core), mInputName(std::move(inputName)), mOutputName(std::move(outputName))
{
    mThread = std::thread([this] { Run(); });
}

InProcessSimulatorBackend::~InProcessSimulatorBackend()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
    }
    mSignal.notify_all();
    mThread.join();
}

std::vector<MidiPortInfo> InProcessSimulatorBackend::ListInputs()
{
    return {{mInputName, "in", -1, USB::MakerUsbVendorId, mCore.GetProductId()}};
}

std::vector<MidiPortInfo> InProcessSimulatorBackend::ListOutputs()
{
    return {{mOutputName, "out", -1, USB::MakerUsbVendorId, mCore.GetProductId()}};
}

std::unique_ptr<MidiInputPort> InProcessSimulatorBackend::OpenInput(const MidiPortInfo&, MidiPortCallback* callback)
{
    return std::make_unique<Input>(*this, callback);
}

std::unique_ptr<MidiOutputPort> InProcessSimulatorBackend::OpenOutput(const MidiPortInfo&)
{
    return std::make_unique<Output>(*this);
}

void InProcessSimulatorBackend::Wake() { mSignal.notify_all(); }

std::vector<std::vector<uint8_t>> InProcessSimulatorBackend::SentMessages()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSent;
}

void InProcessSimulatorBackend::Sent(const uint8_t* data, size_t size)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSent.emplace_back(data, data + size);
    }
    mCore.HandleMidi(data, size);
    mSignal.notify_all();
}

void InProcessSimulatorBackend::Attach(Input* input)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (std::find(mInputs.begin(), mInputs.end(), input) == mInputs.end())
        mInputs.push_back(input);
}

void InProcessSimulatorBackend::Detach(Input* input)
{
    std::unique_lock<std::mutex> lock(mLock);
    mInputs.erase(std::remove(mInputs.begin(), mInputs.end(), input), mInputs.end());
    if (std::this_thread::get_id() != mThread.get_id())
        mSignal.wait(lock, [this] { return !mDelivering; });
}

void InProcessSimulatorBackend::Run()
{
    std::unique_lock<std::mutex> lock(mLock);
    while (!mStopping)
    {
        lock.unlock();
        auto due = mCore.TakeDue();
        lock.lock();
        if (!due.empty())
        {
            mDelivering = true;
            auto inputs = mInputs;
            lock.unlock();
            for (const auto& message : due)
                for (auto* input : inputs)
                    input->Deliver(message);
            lock.lock();
            mDelivering = false;
            mSignal.notify_all();
            continue;
        }
        mSignal.wait_for(lock, std::chrono::milliseconds(5));
    }
}
} // namespace Korvane::Simulator
