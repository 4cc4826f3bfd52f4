#include "midi/JuceMidiBackend.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <unistd.h>

namespace Korvane
{
namespace
{
class JuceInputPort : public MidiInputPort, private juce::MidiInputCallback
{
public:
    JuceInputPort(const juce::String& identifier, MidiPortCallback* callback) : mCallback(callback)
    {
        mInput = juce::MidiInput::openDevice(identifier, this);
    }
    ~JuceInputPort() override
    {
        if (mInput != nullptr)
            mInput->stop();
    }
    bool IsValid() const { return mInput != nullptr; }
    std::string GetName() const override { return mInput->getName().toStdString(); }
    void Start() override { mInput->start(); }
    void Stop() override { mInput->stop(); }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (mCallback != nullptr)
            mCallback->handleIncomingMidiMessage(this, message);
    }

    MidiPortCallback* mCallback;
    std::unique_ptr<juce::MidiInput> mInput;
};

class JuceOutputPort : public MidiOutputPort
{
public:
    explicit JuceOutputPort(std::unique_ptr<juce::MidiOutput> output) : mOutput(std::move(output)) {}
    std::string GetName() const override { return mOutput->getName().toStdString(); }

protected:
    bool SendNow(const juce::MidiMessage& message) override
    {
        mOutput->sendMessageNow(message);
        return true;
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

/// JUCE's MIDI ports are the ALSA sequencer's. A machine without its device (a container, a build
/// machine) has none, and asking for them there makes ALSA print an error for every listing.
bool HasSequencer()
{
    return ::access("/dev/snd/seq", F_OK) == 0;
}

std::vector<MidiPortInfo> ToInfos(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<MidiPortInfo> ports;
    for (const auto& device : devices)
        ports.push_back({device.name.toStdString(), device.identifier.toStdString(), -1, -1, -1});
    return ports;
}
} // namespace

std::vector<MidiPortInfo> JuceMidiBackend::ListInputs()
{
    return HasSequencer() ? ToInfos(juce::MidiInput::getAvailableDevices()) : std::vector<MidiPortInfo> {};
}

std::vector<MidiPortInfo> JuceMidiBackend::ListOutputs()
{
    return HasSequencer() ? ToInfos(juce::MidiOutput::getAvailableDevices()) : std::vector<MidiPortInfo> {};
}

std::unique_ptr<MidiInputPort> JuceMidiBackend::OpenInput(const MidiPortInfo& info, MidiPortCallback* callback)
{
    auto port = std::make_unique<JuceInputPort>(juce::String(info.identifier), callback);
    if (!port->IsValid())
        return nullptr;
    return port;
}

std::unique_ptr<MidiOutputPort> JuceMidiBackend::OpenOutput(const MidiPortInfo& info)
{
    auto output = juce::MidiOutput::openDevice(juce::String(info.identifier));
    if (output == nullptr)
        return nullptr;
    return std::make_unique<JuceOutputPort>(std::move(output));
}
} // namespace Korvane
