#pragma once
// A controller stand-in for the hosting tests, and minimal host parameter-change lists.

#include <KorvaneProcessor/hosting/IProcessingHost.h>
#include <KorvaneProcessor/hosting/PlugInHandler.h>
#include <KorvaneProcessor/hosting/PlugInsManager.h>
#include <KorvaneProcessor/hosting/ProcessorParamViews.h>

#include <Params/InstrumentParamDescArray.h>
#include <Params/ParameterDescriptors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace HostingTest
{
using namespace Korvane::WrapperLib;

/// Keeps parameter values by id like the controller does, and applies processor values.
class TestHost : public IProcessingHost
{
public:
    uint32_t GetSlotCount() const override { return 3; }
    uint32_t GetPlayingSlotInstrument(uint32_t slot) const override { return slot == 0 ? 48 : 0; }
    bool IsAudioProcessing() const override { return mProcessing.load(); }
    void SetParamValueFromProcessor(uint32_t id, const ParamValue& value) override
    {
        ++mDeliveries;
        if (value.IsFloat())
            mValues[id] = value.GetFloat();
    }
    bool FindParamFloatValue(uint32_t id, float& value) const override
    {
        ++mValueReads;
        auto found = mValues.find(id);
        value = found != mValues.end() ? found->second : 0.0f;
        return true;
    }
    bool GetParamValue(uint32_t id, ParamValue& value) const override
    {
        float v = 0.0f;
        FindParamFloatValue(id, v);
        value = ParamValue(v);
        return true;
    }
    std::optional<uint32_t> GetReservedParamId(uint32_t, const std::string& name) const override
    {
        auto found = mReserved.find(name);
        return found != mReserved.end() ? std::optional<uint32_t>(found->second) : std::nullopt;
    }
    void DeliverEngineValues() override
    {
        if (mManager == nullptr)
            return;
        std::vector<SlotEngineValues>& values = mManager->GetEngineValues();
        for (uint32_t slot = 0; slot < values.size(); ++slot)
            for (const uint32_t position : values[slot].mFresh[0])
            {
                const EngineValueEntry& entry = values[slot].mFirst[position];
                if (entry.mRead && entry.mValue.IsFloat())
                {
                    // As the controller does: the processor's value in the parameter's terms.
                    const uint32_t id = slot * 1000000 + entry.mParamIndex;
                    float value = entry.mValue.GetFloat();
                    const ParameterDescriptors* owner =
                        InstrumentParamDescArray::FindDescriptors(GetPlayingSlotInstrument(slot));
                    if (owner != nullptr)
                        value = PlugInHandler::ScaleIProcessorValueToParam(
                            MakeProcessorParamView(owner->GetDescriptor(entry.mParamIndex), owner),
                            static_cast<uint32_t>(entry.mDiscreteCount < 0 ? 0 : entry.mDiscreteCount), value);
                    ++mEngineValuesHandedOn[id];
                    if (mValues[id] != value)
                    {
                        mValues[id] = value;
                        ++mEngineValueDeliveries;
                    }
                }
            }
        if (mWhileDelivering)
            mWhileDelivering();
    }
    /// As the controller does for a value set otherwise than from the processor (the user, a
    /// silent restore): the processor's value is read and handed on again.
    void SetValueOtherwise(uint32_t id, float value)
    {
        mValues[id] = value;
        if (mManager != nullptr)
            mManager->RequestEngineValue(id);
    }

    bool IsParamHandledByController(uint32_t id) const override { return mRedirect && mRedirect->first == id; }
    bool RedirectParamChange(uint32_t id, float value, uint32_t& target, float& targetValue) override
    {
        if (!mRedirect || mRedirect->first != id)
            return false;
        target = mRedirect->second;
        targetValue = 1.0f - value;
        return true;
    }

    Korvane::JuceKorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() const override
    {
        ++mMidiAsked;
        return mMidi;
    }

    bool ReadsSecondEngineValueList(uint32_t) const override
    {
        ++mSecondListCalls;
        return false;
    }
    /// With mOwnQuestion (set before the manager's Init), a question of its own, counted apart.
    SecondListQuestion GetSecondListQuestion() const override
    {
        if (!mOwnQuestion)
            return IProcessingHost::GetSecondListQuestion();
        return {[](const void* host, uint32_t) {
                    ++static_cast<const TestHost*>(host)->mSecondListQuestions;
                    return false;
                },
                this};
    }

    std::atomic<bool> mProcessing {false};
    bool mOwnQuestion = false;
    /// Calls of ReadsSecondEngineValueList and asks of the own question (the blocks' thread).
    mutable std::atomic<int> mSecondListCalls {0};
    mutable std::atomic<int> mSecondListQuestions {0};
    Korvane::JuceKorvaneLib::IMidiAssignmentManager* mMidi = nullptr;
    /// How often the assignments were asked for (the blocks' thread, the test's).
    mutable int mMidiAsked = 0;
    /// A parameter that the controller handles itself, standing for 1 - value of another one.
    std::optional<std::pair<uint32_t, uint32_t>> mRedirect;
    std::map<uint32_t, float> mValues;
    std::map<std::string, uint32_t> mReserved;
    PlugInsManager* mManager = nullptr;
    int mDeliveries = 0;
    int mEngineValueDeliveries = 0;
    /// Every read of a value (FindParamFloatValue, GetParamValue), whichever thread reads.
    mutable std::atomic<int> mValueReads {0};
    /// How often a value of each id was handed on to be applied (changed or not).
    std::map<uint32_t, int> mEngineValuesHandedOn;
    /// Runs after the engine values of a tick were applied, before the tick delivers the queued
    /// output: what the audio thread does meanwhile.
    std::function<void()> mWhileDelivering;
};

/// One parameter's points in a host block.
class TestValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    TestValueQueue(Steinberg::Vst::ParamID id, std::vector<std::pair<int32_t, double>> points)
        : mId(id), mPoints(std::move(points))
    {
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(mPoints.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        offset = mPoints[static_cast<std::size_t>(index)].first;
        value = mPoints[static_cast<std::size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    Steinberg::Vst::ParamID mId;
    std::vector<std::pair<int32_t, double>> mPoints;
};

class TestParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    void Add(uint32_t id, float value, int32_t offset = 0) { mQueues.emplace_back(id, std::vector<std::pair<int32_t, double>> {{offset, value}}); }
    void Clear() { mQueues.clear(); }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mQueues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &mQueues[static_cast<std::size_t>(index)] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

    std::vector<TestValueQueue> mQueues;
};

/// A host block with one stereo output bus.
struct TestHostBlock
{
    explicit TestHostBlock(int32_t frames) : left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames))
    {
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.processMode = Steinberg::Vst::kRealtime;
        data.inputParameterChanges = &changes;
    }
    std::vector<float> left, right;
    float* channels[2];
    Steinberg::Vst::AudioBusBuffers bus {};
    Steinberg::Vst::ProcessData data {};
    TestParameterChanges changes;
};

/// Fills instrument 48 with one VST parameter per name, each bound by name to processor 0.
inline ParameterDescriptors& MakeEditorDescriptors(const std::vector<std::string>& names)
{
    InstrumentParamDescArray::CreateDescriptors(48);
    ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(48);
    table.Reserve(names.size(), 0);
    for (uint32_t i = 0; i < names.size(); ++i)
    {
        ParamDescriptor d;
        d.mName = names[i];
        d.mProcessorInstance = 0;
        d.mProcessorParamName = names[i];
        d.mDefaultValue = ParamValue(0.0f);
        table.AddDescriptor(ParameterDescriptors::Target::kVst, d, i);
    }
    return table;
}
} // namespace HostingTest
