#include "TestSynth.h"
#ifdef QNX_TEST_SYNTH_JUCE_VIEW
#include "BareJuceView.h"
#endif

#include "Preset/files/PresetArchive.h"
#include "vst3/StateStream.h"
#include "vst3/Vst2StateReader.h"

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/common/pluginview.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::TestPlugin
{
namespace
{
const char* const kParamNames[] = {"Gain", "Pitch", "Mode"};

/// The archive in a state: the whole text, or after leading bytes (the only or the second one).
std::string FindArchive(const std::string& bytes)
{
    const std::size_t start = JuceKorvaneLib::FindPresetArchive(bytes);
    return start == std::string::npos ? bytes : bytes.substr(start);
}
} // namespace

const FUID TestSynth::cid(0x4B6F7276, 0x54455354, 0x51746E78, 0x50726F63); // "KorvTESTQtnxProc"

FUnknown* TestSynth::Create(void*)
{
    return static_cast<IAudioProcessor*>(new TestSynth());
}

TestSynth::TestSynth()
    : mMessageThread(Korvane::Platform::MessageThread::Acquire())
{
}

TestSynth::~TestSynth() = default;

tresult PLUGIN_API TestSynth::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, Korvane::Vst2::IVst2HostLink::iid, Korvane::Vst2::IVst2HostLink)
    return SingleComponentEffect::queryInterface(iid, obj);
}

tresult PLUGIN_API TestSynth::initialize(FUnknown* context)
{
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    addAudioOutput(STR16("Output"), SpeakerArr::kStereo);
    addEventInput(STR16("MIDI In"), 16);
    parameters.addParameter(STR16("Gain"), STR16("dB"), 0, 0.5, ParameterInfo::kCanAutomate, kGainId);
    parameters.addParameter(STR16("Pitch"), STR16("semitones"), 0, 0.0, ParameterInfo::kCanAutomate, kPitchId);
    parameters.addParameter(STR16("Mode"), nullptr, 3, 0.0, ParameterInfo::kCanAutomate, kModeId);
    parameters.addParameter(STR16("Notes"), nullptr, 0, 0.0, ParameterInfo::kIsReadOnly, kNotesId);
    auto* programs = new ProgramList(STR16("Programs"), kProgramId, kRootUnitId);
    for (const TChar* name : {STR16("Init"), STR16("Bright Lead"), STR16("Dark Pad")})
        programs->addProgram(name);
    addProgramList(programs);
    parameters.addParameter(programs->getParameter());
#ifdef QNX_TEST_SYNTH_CONTROLLER_HELPERS
    // The benchmarks' second peer: a parameter list as long as that of an instrument that takes
    // MIDI controllers the VST3 way, with 130 hidden helpers (controllers 0-127, channel pressure
    // and pitch bend) on each of 16 channels. A host looks over every parameter in every block.
    for (int32 channel = 0; channel < 16; ++channel)
        for (int32 controller = 0; controller < 130; ++controller)
        {
            const std::string name =
                "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel + 1) + "]";
            UString128 title(name.c_str());
            parameters.addParameter(title, nullptr, 0, 0.0, ParameterInfo::kIsHidden,
                                    kFirstControllerHelperId + static_cast<ParamID>(channel * 130 + controller));
        }
#endif
    return kResultOk;
}

tresult PLUGIN_API TestSynth::terminate()
{
    return SingleComponentEffect::terminate();
}

tresult PLUGIN_API TestSynth::setParamNormalized(ParamID tag, ParamValue value)
{
    const tresult result = SingleComponentEffect::setParamNormalized(tag, value);
    if (tag == kGainId && result == kResultOk)
        mGain = static_cast<float>(getParamNormalized(kGainId));
    return result;
}

IPlugView* PLUGIN_API TestSynth::createView(FIDString name)
{
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
#ifdef QNX_TEST_SYNTH_JUCE_VIEW
    // The benchmarks' bare-window variant: a plain JUCE window, embedded as a JUCE editor is.
    const ViewRect size = BareJuceView::SizeFromEnvironment();
    return new BareJuceView(mMessageThread, size.getWidth(), size.getHeight());
#else
    ViewRect rect(0, 0, 320, 200);
    return new CPluginView(&rect);
#endif
}

void PLUGIN_API TestSynth::setVst2Host(void*, void*)
{
}

intptr_t PLUGIN_API TestSynth::vst2VendorSpecific(int32 index, intptr_t value, void* ptr, float opt)
{
    if (index == kOwnGainEdit)
    {
        setParamNormalized(kGainId, opt);
        beginEdit(kGainId);
        const bool taken = performEdit(kGainId, opt) == kResultOk;
        endEdit(kGainId);
        if (componentHandler != nullptr)
            componentHandler->restartComponent(kParamValuesChanged);
        return taken ? 1 : 0;
    }
    if (ptr != nullptr)
        *static_cast<VendorEcho*>(ptr) = VendorEcho {index, value, opt};
    return kVendorAnswer;
}

tresult PLUGIN_API TestSynth::process(ProcessData& data)
{
    if (IParameterChanges* changes = data.inputParameterChanges)
    {
        for (int32 i = 0; i < changes->getParameterCount(); ++i)
        {
            IParamValueQueue* queue = changes->getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0;
            if (queue != nullptr && queue->getParameterId() == kGainId
                && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                mGain = static_cast<float>(value);
        }
    }
    if (IEventList* events = data.inputEvents)
    {
        Event e {};
        for (int32 i = 0; i < events->getEventCount(); ++i)
            if (events->getEvent(i, e) == kResultOk && e.type == Event::kNoteOnEvent)
                ++mNotes;
    }
    const float gain = mGain.load();
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
        for (int32 ch = 0; ch < data.outputs[bus].numChannels; ++ch)
            if (float* out = data.outputs[bus].channelBuffers32[ch])
                for (int32 s = 0; s < data.numSamples; ++s)
                    out[s] = gain;
    if (data.outputParameterChanges != nullptr && mNotes.load() > 0)
    {
        int32 index = 0;
        if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(kNotesId, index))
            queue->addPoint(0, std::min(1.0, mNotes.load() / 128.0), index);
    }
    return kResultOk;
}

tresult PLUGIN_API TestSynth::getState(IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    try
    {
        JuceKorvaneLib::PresetData preset;
        preset.mId.mName = "STATE";
        preset.mId.mPackName = "STATE";
        for (ParamID id : {kGainId, kPitchId, kModeId})
            preset.mValues[kParamNames[id]] = static_cast<float>(getParamNormalized(id));
        preset.mTextValues["__STATE__RESERVED__MODIFIED"] = "0";
        return Korvane::Platform::WriteAll(state, JuceKorvaneLib::WritePresetDataToString(preset)) ? kResultOk : kResultFalse;
    }
    catch (const std::exception&)
    {
        return kResultFalse;
    }
}

bool TestSynth::ApplyState(const std::string& bytes)
{
    std::string archive = bytes;
    Korvane::Platform::Vst2State container;
    if (Korvane::Platform::ReadVst2State(bytes, container))
        archive = container.chunk;
    if (archive.empty())
        return false;
    JuceKorvaneLib::PresetData preset;
    try
    {
        JuceKorvaneLib::ReadPresetDataFromString(preset, FindArchive(archive));
    }
    catch (const std::exception&)
    {
        return false;
    }
    std::map<ParamID, float> values;
    for (ParamID id : {kGainId, kPitchId, kModeId})
    {
        const auto it = preset.mValues.find(kParamNames[id]);
        if (it == preset.mValues.end())
            continue;
        if (!std::isfinite(it->second) || it->second < 0.0f || it->second > 1.0f)
            return false;
        values[id] = it->second;
    }
    // Parameters belong to the message thread.
    return mMessageThread->CallSync([&] {
        for (const auto& [id, value] : values)
            setParamNormalized(id, value);
    });
}

tresult PLUGIN_API TestSynth::setState(IBStream* state)
{
    if (state == nullptr)
        return kResultOk;
    std::string bytes;
    if (!Korvane::Platform::ReadRemaining(state, bytes))
        return kResultFalse;
    if (bytes.empty())
        return kResultOk;
    return ApplyState(bytes) ? kResultOk : kResultFalse;
}
} // namespace Korvane::TestPlugin
