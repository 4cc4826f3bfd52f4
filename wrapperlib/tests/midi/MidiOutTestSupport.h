#pragma once
// Capture port, owner and file helpers of the MIDI output tests.

#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"

#include <midi/MidiPorts.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MidiOutTest
{
using Bytes = std::vector<uint8_t>;

/// An output port that records every message.
class CapturePort : public Korvane::MidiOutputPort
{
public:
    explicit CapturePort(std::string name) : mName(std::move(name)) {}
    std::string GetName() const override { return mName; }

    std::vector<Bytes> Take()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return std::exchange(mMessages, {});
    }
    /// Waits until at least `count` messages were recorded.
    bool WaitFor(std::size_t count, int timeoutMs = 2000)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mMessages.size() >= count; });
    }

protected:
    bool SendNow(const juce::MidiMessage& message) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        const uint8_t* data = message.getRawData();
        mMessages.emplace_back(data, data + message.getRawDataSize());
        mChanged.notify_all();
        return true;
    }

private:
    std::string mName;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Bytes> mMessages;
};

/// A backend listing fixed output names; opening one hands out a port that forwards to the
/// backend's capture (so the test can read what was sent whatever the manager does).
class CaptureBackend : public Korvane::IMidiBackend
{
public:
    explicit CaptureBackend(std::vector<std::string> outputs) : mOutputs(std::move(outputs)) {}

    std::vector<Korvane::MidiPortInfo> ListInputs() override { return {}; }
    std::vector<Korvane::MidiPortInfo> ListOutputs() override
    {
        std::vector<Korvane::MidiPortInfo> list;
        for (const std::string& name : mOutputs)
            list.push_back({name, name, 0, -1, -1});
        return list;
    }
    std::unique_ptr<Korvane::MidiInputPort> OpenInput(const Korvane::MidiPortInfo&, Korvane::MidiPortCallback*) override
    {
        return nullptr;
    }
    std::unique_ptr<Korvane::MidiOutputPort> OpenOutput(const Korvane::MidiPortInfo& info) override
    {
        ++mOpenCount;
        mLastOpened = info.name;
        return std::make_unique<Forwarder>(info.name, mCapture);
    }

    std::shared_ptr<CapturePort> mCapture = std::make_shared<CapturePort>("capture");
    std::string mLastOpened;
    int mOpenCount = 0;

private:
    class Forwarder : public Korvane::MidiOutputPort
    {
    public:
        Forwarder(std::string name, std::shared_ptr<CapturePort> capture) : mName(std::move(name)), mCapture(std::move(capture)) {}
        std::string GetName() const override { return mName; }

    protected:
        bool SendNow(const juce::MidiMessage& message) override { return mCapture->Send(message); }

    private:
        std::string mName;
        std::shared_ptr<CapturePort> mCapture;
    };
    std::vector<std::string> mOutputs;
};

/// A parameter holding a float.
class FakeParam : public Korvane::WrapperLib::ParamInterface
{
public:
    FakeParam(uint32_t id, std::string name, float value) : mId(id), mName(std::move(name)), mValue(value) {}
    const Korvane::WrapperLib::ParamValue& GetValue() const override { return mValue; }
    const std::string& GetName() const override { return mName; }
    uint32_t GetId() const override { return mId; }
    float GetDefaultValue() const override { return 0.0f; }
    bool IsDiscrete() const override { return false; }
    std::size_t GetNbItems() const override { return 0; }
    void ApplyValue(const Korvane::WrapperLib::ParamValue& value, int) override { mValue = value; }
    void SetName(std::string name) override { mName = std::move(name); }
    void SetDefaultValue(float) override {}
    void Notify(const Korvane::WrapperLib::ParamValue&, int) override {}

    uint32_t mId;
    std::string mName;
    Korvane::WrapperLib::ParamValue mValue;
};

/// An owner with named parameters and descriptors.
class FakeOwner : public Korvane::WrapperLib::IOutputMidiOwner
{
public:
    uint32_t AddParam(const std::string& name, float value = 0.0f)
    {
        const uint32_t id = static_cast<uint32_t>(mParams.size());
        mParams.push_back(std::make_unique<FakeParam>(id, name, value));
        Korvane::WrapperLib::ParamDescriptor descriptor;
        descriptor.mName = name;
        mDescriptors.push_back(descriptor);
        return id;
    }
    int32_t Resolve(const std::string& name) const
    {
        for (const auto& p : mParams)
            if (p->mName == name)
                return static_cast<int32_t>(p->mId);
        return -1;
    }
    Korvane::WrapperLib::OutputMidiManager::ParamNameResolver Resolver() const
    {
        return [this](const std::string& name) { return Resolve(name); };
    }

    const Korvane::WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        return id < mDescriptors.size() ? mDescriptors[id] : mFallback;
    }
    Korvane::WrapperLib::ParamInterface* AddParamListener(uint32_t id, Korvane::WrapperLib::IParamListener*) override
    {
        mListened.push_back(id);
        return GetParamInterface(id);
    }
    Korvane::WrapperLib::ParamInterface* GetParamInterface(uint32_t id) override
    {
        return id < mParams.size() ? mParams[id].get() : nullptr;
    }
    bool IsApplyingHostEdit(uint32_t id) const override { return mAutomationId == static_cast<int32_t>(id); }
    bool IsApplyingUndoStep(uint32_t id) const override { return mUndoStepId == static_cast<int32_t>(id); }
    std::string GetMidiControllerPreference() const override { return mPreference; }
    void MidiControllerChanged(const std::string& name) override { mChangedNames.push_back(name); }

    std::vector<std::unique_ptr<FakeParam>> mParams;
    std::vector<Korvane::WrapperLib::ParamDescriptor> mDescriptors;
    Korvane::WrapperLib::ParamDescriptor mFallback;
    std::vector<uint32_t> mListened;
    std::vector<std::string> mChangedNames;
    std::string mPreference;
    int32_t mAutomationId = -1;
    int32_t mUndoStepId = -1;
};

/// A temporary folder removed at the end of the test.
class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/qnx-midiout-XXXXXX";
        mPath = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(mPath); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = mPath + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

/// Installs a capture backend for the test's lifetime and makes the test thread the message
/// thread.
class CaptureFixtureBase
{
public:
    explicit CaptureFixtureBase(std::vector<std::string> outputs = {"Other Port", "Quartonyx VST"})
        : mBackend(std::make_shared<CaptureBackend>(std::move(outputs))),
          mOwnsMessageManager(juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        Korvane::MidiPorts::Get().SetBackends({mBackend});
    }
    ~CaptureFixtureBase()
    {
        Korvane::MidiPorts::Get().ResetBackends();
        // The message manager this fixture made goes with it: a later test in the process may
        // need a process without one.
        if (mOwnsMessageManager)
            juce::MessageManager::deleteInstance();
    }

    std::shared_ptr<CaptureBackend> mBackend;

private:
    const bool mOwnsMessageManager;
};
} // namespace MidiOutTest
