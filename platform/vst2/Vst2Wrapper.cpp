#include "vst2/Vst2Wrapper.h"

#include "vst2/IVst2HostLink.h"
#include "vst3/MessageThread.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using namespace Korvane::Vst2;

namespace Steinberg::Vst
{
namespace
{
constexpr const char* kNksHostCapability = "NIMKPIVendorSpecificCallbacks";

/// UTF-16 text to 8-bit text of at most `maxLength` characters (other than ASCII becomes '?').
void ToAscii(const TChar* text, char* out, std::size_t maxLength)
{
    std::size_t n = 0;
    for (; text != nullptr && text[n] != 0 && n < maxLength; ++n)
        out[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : '?';
    out[n] = 0;
}

void CopyText(const char* text, char* out, std::size_t maxLength)
{
    std::size_t n = std::min(std::strlen(text), maxLength);
    std::memcpy(out, text, n);
    out[n] = 0;
}

/// The host context handed to the VST3 side: names the VST2 host.
class HostContext : public IHostApplication
{
public:
    std::string name = "VST2 Host";

    tresult PLUGIN_API getName(String128 out) SMTG_OVERRIDE
    {
        std::size_t n = 0;
        for (; n < name.size() && n < 127; ++n)
            out[n] = static_cast<TChar>(static_cast<unsigned char>(name[n]));
        out[n] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IHostApplication)
        QUERY_INTERFACE(iid, obj, IHostApplication::iid, IHostApplication)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
};

/// The normalised width of one step of a parameter of `stepCount` steps (2 or more), rounded so
/// that a host counting the steps as 1 / width finds `stepCount`, not one more.
float StepWidth(int32 stepCount)
{
    const auto count = static_cast<float>(stepCount);
    float width = 1.0f / count;
    if (1.0f / width > count)
        width = std::nextafter(width, 1.0f);
    return width;
}

HostContext& SharedHostContext()
{
    static HostContext context;
    return context;
}

Vst2Wrapper* FromEffect(AEffect* effect)
{
    return effect != nullptr ? static_cast<Vst2Wrapper*>(effect->object) : nullptr;
}
} // namespace

Vst2Wrapper::Vst2Wrapper(HostCallback callback, int32 uniqueId)
    : ownMessageThread(Korvane::Platform::MessageThread::KeepOwnThread(Korvane::Platform::MessageThread::Acquire()))
    , hostCallback(callback)
{
    effect.object = this;
    effect.uniqueID = uniqueId;
    effect.dispatcher = &DispatcherEntry;
    effect.setParameter = &SetParameterEntry;
    effect.getParameter = &GetParameterEntry;
    effect.processReplacing = &ProcessReplacingEntry;
    effect.flags = kFlagCanReplacing | kFlagProgramChunks;
    effect.numPrograms = 1;
}

Vst2Wrapper::~Vst2Wrapper()
{
    if (controller)
        controller->setComponentHandler(nullptr);
    hostLink = nullptr;
    if (view)
        view->removed();
    view = nullptr;
    if (active)
        setActive(false);
    if (controller && separateController)
        controller->terminate();
    if (component)
        component->terminate();
    controller = nullptr;
    processor = nullptr;
    component = nullptr;
}

Vst2Wrapper* Vst2Wrapper::create(IPluginFactory* factory, const TUID classId, int32 uniqueId, HostCallback hostCallback)
{
    if (factory == nullptr)
        return nullptr;
    std::unique_ptr<Vst2Wrapper> wrapper(new Vst2Wrapper(hostCallback, uniqueId));
    factory->getFactoryInfo(&wrapper->factoryInfo);

    FUnknownPtr<IPluginFactory2> factory2(factory);
    bool found = false;
    for (int32 i = 0; factory2 && i < factory->countClasses(); ++i)
    {
        PClassInfo2 info {};
        if (factory2->getClassInfo2(i, &info) == kResultOk && std::memcmp(info.cid, classId, sizeof(TUID)) == 0)
        {
            wrapper->classInfo = info;
            found = true;
        }
    }
    if (!found)
        return nullptr;

    IComponent* component = nullptr;
    if (factory->createInstance(classId, IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk || component == nullptr)
        return nullptr;
    wrapper->component = owned(component);
    wrapper->processor = FUnknownPtr<IAudioProcessor>(component);
    if (!wrapper->processor)
        return nullptr;
    wrapper->controller = FUnknownPtr<IEditController>(component);
    if (!wrapper->controller)
    {
        // A component with a controller of its own class.
        TUID controllerClass {};
        IEditController* controller = nullptr;
        if (component->getControllerClassId(controllerClass) == kResultOk
            && factory->createInstance(controllerClass, IEditController::iid, reinterpret_cast<void**>(&controller)) == kResultOk)
        {
            wrapper->controller = owned(controller);
            wrapper->separateController = true;
        }
    }
    if (!wrapper->init())
        return nullptr;
    return wrapper.release();
}

bool Vst2Wrapper::init()
{
    if (std::strstr(classInfo.subCategories, "Instrument") != nullptr)
        isSynth(true);

    if (char product[kMaxProductTextLength + 1] = {}; hostCallback != nullptr
        && hostCallback(&effect, audioMasterGetProductString, 0, 0, product, 0.0f) != 0)
        SharedHostContext().name = product;

    if (component->initialize(&SharedHostContext()) != kResultOk)
        return false;
    if (controller && separateController && controller->initialize(&SharedHostContext()) != kResultOk)
        return false;

    // Main buses: the first audio bus of each direction, activated; event inputs active.
    for (BusDirection dir : {kInput, kOutput})
    {
        if (component->getBusCount(kAudio, dir) > 0)
        {
            BusInfo info {};
            component->getBusInfo(kAudio, dir, 0, info);
            component->activateBus(kAudio, dir, 0, true);
            (dir == kInput ? mainInputChannels : mainOutputChannels) = info.channelCount;
        }
    }
    for (int32 i = 0; i < component->getBusCount(kEvent, kInput); ++i)
        component->activateBus(kEvent, kInput, i, true);
    effect.numInputs = mainInputChannels;
    effect.numOutputs = mainOutputChannels;

    if (controller)
    {
        if (FUnknownPtr<Korvane::Vst2::IVst2HostLink> link(controller); link)
        {
            nksLink = true;
            hostLink = link.get(); // lives as long as the controller, which the wrapper holds
            link->setVst2Host(&effect, reinterpret_cast<void*>(hostCallback));
        }
        // Parameters the controller maps MIDI controllers to take those controllers' events: a
        // VST3 host shows them as no parameter, and neither does a VST2 host.
        std::set<ParamID> midiMapped;
        if (FUnknownPtr<IMidiMapping> mapping(controller); mapping)
            for (int16 channel = 0; channel < 16; ++channel)
                for (int16 number = 0; number < kCountCtrlNumber; ++number)
                    if (ParamID id = kNoParamId;
                        mapping->getMidiControllerAssignment(0, channel, number, id) == kResultTrue && id != kNoParamId)
                        midiMapped.insert(id);
        const int32 count = controller->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo info {};
            if (controller->getParameterInfo(i, info) != kResultOk)
                continue;
            if ((info.flags & ParameterInfo::kIsProgramChange) != 0 && programParameterId == kNoParamId)
                programParameterId = info.id;
            // A VST2 host lists the parameters a VST3 host shows, in the same order: hidden ones,
            // program changes (effSetProgram's) and MIDI-mapped ones are left out.
            if ((info.flags & (ParameterInfo::kIsHidden | ParameterInfo::kIsProgramChange)) != 0
                || midiMapped.count(info.id) != 0)
                continue;
            parameterIds.push_back(info.id);
            parameterInfoIndices.push_back(i);
            parameterInputs.push_back((info.flags & ParameterInfo::kIsReadOnly) == 0);
            parameterAutomatable.push_back((info.flags & ParameterInfo::kCanAutomate) != 0
                                           && (info.flags & ParameterInfo::kIsReadOnly) == 0);
        }
        // Programs: the controller's first program list, selected through its program-change parameter.
        if (FUnknownPtr<IUnitInfo> units(controller); units && units->getProgramListCount() > 0)
        {
            ProgramListInfo list {};
            if (units->getProgramListInfo(0, list) == kResultOk && list.programCount > 0)
            {
                programListId = list.id;
                programCount = list.programCount;
                effect.numPrograms = programCount;
            }
        }
        effect.numParams = static_cast<int32>(parameterIds.size());
        // The host starts from the values it reads now.
        hostValues = std::make_unique<std::atomic<float>[]>(parameterIds.size());
        for (std::size_t i = 0; i < parameterIds.size(); ++i)
            hostValues[i].store(static_cast<float>(controller->getParamNormalized(parameterIds[i])));
        pendingChanges.Reserve(parameterIds.size());
        blockChanges.Reserve(parameterIds.size());
        outputChanges.Reserve(parameterIds.size());

        // What the controller tells its host reaches the VST2 host (the lists above are ready).
        controller->setComponentHandler(&componentHandler);

        bool createEditor = true;
        if (canHostDo(kNksHostCapability))
        {
            IPlugView* probe = controller->createView(ViewType::kEditor);
            createEditor = probe != nullptr;
            if (probe != nullptr)
                probe->release();
        }
        if (createEditor)
            effect.flags |= kFlagHasEditor;
    }
    blockEvents.Reserve(512);
    return true;
}

int32 Vst2Wrapper::parameterIndex(ParamID id) const
{
    const auto it = std::find(parameterIds.begin(), parameterIds.end(), id);
    return it != parameterIds.end() ? static_cast<int32>(it - parameterIds.begin()) : -1;
}

tresult PLUGIN_API Vst2Wrapper::ComponentHandler::beginEdit(ParamID id)
{
    if (const int32 index = mWrapper.parameterIndex(id); index >= 0 && mWrapper.hostCallback != nullptr)
        mWrapper.hostCallback(&mWrapper.effect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    const ParamValue value = std::clamp(valueNormalized, 0.0, 1.0);
    {
        std::lock_guard<std::mutex> lock(mWrapper.pendingMutex);
        mWrapper.pendingChanges.Add(id, 0, value);
    }
    if (const int32 index = mWrapper.parameterIndex(id); index >= 0)
    {
        std::lock_guard<std::mutex> lock(mWrapper.tellMutex);
        mWrapper.tellHost(index, static_cast<float>(value));
    }
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::ComponentHandler::endEdit(ParamID id)
{
    if (const int32 index = mWrapper.parameterIndex(id); index >= 0 && mWrapper.hostCallback != nullptr)
        mWrapper.hostCallback(&mWrapper.effect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::ComponentHandler::restartComponent(int32 flags)
{
    if (mWrapper.hostCallback == nullptr)
        return kResultFalse;
    // A VST2 host reads the values and names again when the display is to be updated.
    if ((flags & (kParamValuesChanged | kParamTitlesChanged)) != 0)
        mWrapper.hostCallback(&mWrapper.effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

void Vst2Wrapper::isSynth(bool state)
{
    if (state)
        effect.flags |= kFlagIsSynth;
    else
        effect.flags &= ~kFlagIsSynth;
}

bool Vst2Wrapper::canHostDo(const char* text)
{
    return hostCallback != nullptr && hostCallback(&effect, audioMasterCanDo, 0, 0, const_cast<char*>(text), 0.0f) > 0;
}

ParamID Vst2Wrapper::parameterId(int32 index) const
{
    return parameterIds[static_cast<std::size_t>(index)];
}

bool Vst2Wrapper::parameterInfo(int32 index, ParameterInfo& info) const
{
    if (!controller || index < 0 || index >= static_cast<int32>(parameterInfoIndices.size()))
        return false;
    return controller->getParameterInfo(parameterInfoIndices[static_cast<std::size_t>(index)], info) == kResultOk;
}

void Vst2Wrapper::getParameterLabel(int32 index, char* label)
{
    label[0] = 0;
    if (!controller || index < 0 || index >= static_cast<int32>(parameterIds.size()))
        return;
    ParameterInfo info {};
    if (!parameterInfo(index, info))
        return;
    char units[129] = {};
    ToAscii(info.units, units, 128);
    if (nksLink && (effect.flags & kFlagHasEditor) != 0 && canHostDo(kNksHostCapability)
        && std::strstr(units, "semitone") != nullptr)
        std::strcpy(units, "semi");
    CopyText(units, label, kMaxParamTextLength);
}

int32 Vst2Wrapper::canDo(const char* text)
{
    if (text == nullptr)
        return 0;
    const auto answer = [](bool yes) { return yes ? 1 : -1; };
    if (strcasecmp(text, "sendVstEvents") == 0 || strcasecmp(text, "sendVstMidiEvent") == 0)
        return answer(component->getBusCount(kEvent, kOutput) > 0);
    if (strcasecmp(text, "receiveVstEvents") == 0 || strcasecmp(text, "receiveVstMidiEvent") == 0)
        return answer(component->getBusCount(kEvent, kInput) > 0);
    if (strcasecmp(text, "receiveVstTimeInfo") == 0)
        return 1;
    if (strcasecmp(text, "offline") == 0 || strcasecmp(text, "midiProgramNames") == 0)
        return -1;
    if (strcasecmp(text, "bypass") == 0)
    {
        for (int32 i = 0; controller && i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info {};
            if (controller->getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kIsBypass) != 0)
                return 1;
        }
        return -1;
    }
    if (std::strcmp(text, "NKSCallbacks") == 0)
        return nksLink ? 1 : 0;
    return 0;
}

void Vst2Wrapper::setProgram(int32 index)
{
    if (index < 0 || index >= programCount)
        return;
    currentProgram = index;
    if (programParameterId == kNoParamId || !controller)
        return;
    const ParamValue value = programCount > 1 ? static_cast<ParamValue>(index) / (programCount - 1) : 0.0;
    controller->setParamNormalized(programParameterId, value);
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingChanges.Add(programParameterId, 0, value);
}

bool Vst2Wrapper::programName(int32 index, char* name)
{
    name[0] = 0;
    FUnknownPtr<IUnitInfo> units(controller);
    if (!units || programListId < 0 || index < 0 || index >= programCount)
        return false;
    String128 text {};
    if (units->getProgramName(programListId, index, text) != kResultOk)
        return false;
    ToAscii(text, name, kMaxProgramNameLength);
    return true;
}

void Vst2Wrapper::setActive(bool on)
{
    if (on == active)
        return;
    if (on)
    {
        ProcessSetup setup {kRealtime, kSample32, blockSize, sampleRate};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        processContext.sampleRate = sampleRate;
    }
    else
    {
        processor->setProcessing(false);
        component->setActive(false);
    }
    active = on;
}

void Vst2Wrapper::setParameter(int32 index, float value)
{
    // A VST2 value is normalised: the controller and the processor take the same value, within
    // 0..1; NaN and writes to read-only parameters change nothing.
    if (!controller || index < 0 || index >= static_cast<int32>(parameterIds.size()) || std::isnan(value)
        || !parameterInputs[static_cast<std::size_t>(index)])
        return;
    const ParamValue normalised = std::clamp(static_cast<ParamValue>(value), 0.0, 1.0);
    const ParamID id = parameterId(index);
    controller->setParamNormalized(id, normalised);
    // After the controller took it: a save on another thread meanwhile reads the controller's
    // value with the host's copy from before, or both new (tellHostWhatItLacks).
    hostValues[static_cast<std::size_t>(index)].store(static_cast<float>(normalised));
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingChanges.Add(id, 0, normalised);
}

float Vst2Wrapper::getParameter(int32 index)
{
    if (!controller || index < 0 || index >= static_cast<int32>(parameterIds.size()))
        return 0.0f;
    return static_cast<float>(controller->getParamNormalized(parameterId(index)));
}

void Vst2Wrapper::processReplacing(float** inputs, float** outputs, int32 frames)
{
    if (!active)
        setActive(true);
    blockChanges.Clear();
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        for (int32 i = 0; i < pendingChanges.getParameterCount(); ++i)
        {
            IParamValueQueue* queue = pendingChanges.getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                blockChanges.Add(queue->getParameterId(), 0, value);
        }
        pendingChanges.Clear();
    }
    AudioBusBuffers in {};
    in.numChannels = mainInputChannels;
    in.channelBuffers32 = inputs;
    AudioBusBuffers out {};
    out.numChannels = mainOutputChannels;
    out.channelBuffers32 = outputs;

    ProcessData data {};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = mainInputChannels > 0 ? 1 : 0;
    data.numOutputs = mainOutputChannels > 0 ? 1 : 0;
    data.inputs = mainInputChannels > 0 ? &in : nullptr;
    data.outputs = mainOutputChannels > 0 ? &out : nullptr;
    data.inputParameterChanges = &blockChanges;
    outputChanges.Clear();
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &blockEvents;
    data.processContext = &processContext;
    processor->process(data);
    processContext.projectTimeSamples += frames;
    // Values that the processor reports go to the controller and, as automation, to the host.
    if (controller && outputChanges.getParameterCount() > 0)
    {
        // Waits only while the host's save tells it what it lacks (see tellHostWhatItLacks).
        std::lock_guard<std::mutex> lock(tellMutex);
        for (int32 i = 0; i < outputChanges.getParameterCount(); ++i)
        {
            IParamValueQueue* queue = outputChanges.getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
                continue;
            controller->setParamNormalized(queue->getParameterId(), value);
            if (const int32 index = parameterIndex(queue->getParameterId()); index >= 0)
                tellHost(index, static_cast<float>(value));
        }
    }
    blockEvents.Clear();
}

void Vst2Wrapper::tellHost(int32 index, float value)
{
    if (hostCallback != nullptr)
        hostCallback(&effect, audioMasterAutomate, index, 0, nullptr, value);
    // Kept once the host took it.
    hostValues[static_cast<std::size_t>(index)].store(value);
}

void Vst2Wrapper::tellHostWhatItLacks()
{
    if (!controller || !hostValues)
        return;
    // Read without the lock (the controller answers from any thread); told under it, and only
    // where no other word reached the host since the value was read: a newer one told by the
    // audio thread or written by the host is not overwritten with this older one.
    const std::size_t count = parameterIds.size();
    std::vector<float> held(count), answered(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        held[i] = hostValues[i].load();
        answered[i] = static_cast<float>(controller->getParamNormalized(parameterIds[i]));
    }
    std::lock_guard<std::mutex> lock(tellMutex);
    for (std::size_t i = 0; i < count; ++i)
        if (answered[i] != held[i] && hostValues[i].load() == held[i])
            tellHost(static_cast<int32>(i), answered[i]);
}

intptr_t Vst2Wrapper::getChunk(void** data)
{
    tellHostWhatItLacks();
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk)
        return 0;
    int64 size = 0;
    stream.seek(0, IBStream::kIBSeekEnd, &size);
    chunk.assign(stream.getData(), static_cast<std::size_t>(size));
    *data = chunk.data();
    return static_cast<intptr_t>(chunk.size());
}

intptr_t Vst2Wrapper::setChunk(const void* data, intptr_t size)
{
    if (data == nullptr || size <= 0)
        return 0;
    MemoryStream stream(const_cast<void*>(data), static_cast<TSize>(size));
    if (component->setState(&stream) != kResultOk)
        return 0;
    if (separateController)
    {
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState(&stream);
    }
    return 1;
}

intptr_t Vst2Wrapper::dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effOpen:
    case effEditIdle:
        return 0;
    case effSetProgram:
        setProgram(static_cast<int32>(value));
        return 0;
    case effGetProgram:
        return currentProgram;
    case effGetProgramName:
        programName(currentProgram, static_cast<char*>(ptr));
        return 0;
    case effGetProgramNameIndexed:
        return programName(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetParamLabel:
        getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
    case effGetParamDisplay:
    {
        auto* text = static_cast<char*>(ptr);
        text[0] = 0;
        if (!controller || index < 0 || index >= effect.numParams)
            return 0;
        if (opcode == effGetParamName)
        {
            ParameterInfo info {};
            if (parameterInfo(index, info))
                ToAscii(info.title, text, kMaxParamNameLength);
        }
        else
        {
            String128 display {};
            const ParamID id = parameterId(index);
            if (controller->getParamStringByValue(id, controller->getParamNormalized(id), display) == kResultOk)
                ToAscii(display, text, kMaxParamTextLength);
        }
        return 0;
    }
    case effGetParameterProperties:
    {
        ParameterInfo info {};
        if (ptr == nullptr || !parameterInfo(index, info))
            return 0;
        auto* properties = static_cast<ParameterProperties*>(ptr);
        *properties = {};
        ToAscii(info.title, properties->label, kMaxParamLabelLength);
        ToAscii(info.shortTitle[0] != 0 ? info.shortTitle : info.title, properties->shortLabel,
                kMaxParamShortLabelLength);
        // The value stays normalised: the steps are given as fractions of 0..1. Hosts read the
        // integer minimum and maximum as the control's range (and hand its values to
        // setParameter as they are) and an integer step as a step of the value itself.
        if (info.stepCount == 1)
            properties->flags |= kParameterIsSwitch;
        else if (info.stepCount > 1)
        {
            properties->flags |= kParameterUsesFloatStep;
            properties->stepFloat = StepWidth(info.stepCount);
            properties->smallStepFloat = properties->stepFloat;
            properties->largeStepFloat = properties->stepFloat;
        }
        return 1;
    }
    case effSetSampleRate:
        sampleRate = opt;
        return 0;
    case effSetBlockSize:
        blockSize = static_cast<int32>(value);
        return 0;
    case effMainsChanged:
        setActive(value != 0);
        return 0;
    case effEditGetRect:
    case effEditOpen:
    {
        if (!controller || (effect.flags & kFlagHasEditor) == 0)
            return 0;
        if (!view)
            view = owned(controller->createView(ViewType::kEditor));
        if (!view)
            return 0;
        if (opcode == effEditOpen)
        {
            if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return 0;
            return view->attached(ptr, kPlatformTypeX11EmbedWindowID) == kResultOk ? 1 : 0;
        }
        ViewRect size {};
        view->getSize(&size);
        editorRect = {static_cast<int16_t>(size.top), static_cast<int16_t>(size.left), static_cast<int16_t>(size.bottom),
                static_cast<int16_t>(size.right)};
        *static_cast<Rect**>(ptr) = &editorRect;
        return 1;
    }
    case effEditClose:
        if (view)
        {
            view->removed();
            view = nullptr;
        }
        return 0;
    case effGetChunk:
        return getChunk(static_cast<void**>(ptr));
    case effSetChunk:
        return setChunk(ptr, value);
    case effProcessEvents:
    {
        const auto* events = static_cast<const Events*>(ptr);
        for (int32 i = 0; events != nullptr && i < events->numEvents; ++i)
        {
            const auto* midi = reinterpret_cast<const MidiEvent*>(events->events[i]);
            if (midi == nullptr || midi->type != kMidiEventType)
                continue;
            const auto status = static_cast<uint8>(midi->midiData[0]) & 0xF0;
            Event e {};
            e.sampleOffset = midi->deltaFrames;
            if (status == 0x90 || status == 0x80)
            {
                const bool on = status == 0x90 && midi->midiData[2] != 0;
                e.type = on ? Event::kNoteOnEvent : Event::kNoteOffEvent;
                e.noteOn.channel = static_cast<int16>(midi->midiData[0] & 0x0F);
                e.noteOn.pitch = static_cast<int16>(midi->midiData[1] & 0x7F);
                e.noteOn.velocity = static_cast<float>(midi->midiData[2] & 0x7F) / 127.0f;
                e.noteOn.noteId = -1;
                blockEvents.addEvent(e);
            }
        }
        return 1;
    }
    case effCanBeAutomated:
        return index >= 0 && index < effect.numParams && parameterAutomatable[static_cast<std::size_t>(index)] ? 1 : 0;
    case effGetPlugCategory:
        return (effect.flags & kFlagIsSynth) != 0 ? kCategorySynth : kCategoryEffect;
    case effGetEffectName:
        CopyText(classInfo.name, static_cast<char*>(ptr), kMaxEffectNameLength);
        return 1;
    case effGetProductString:
        CopyText(classInfo.name, static_cast<char*>(ptr), kMaxProductTextLength);
        return 1;
    case effGetVendorString:
        CopyText(classInfo.vendor[0] != 0 ? classInfo.vendor : factoryInfo.vendor, static_cast<char*>(ptr), kMaxVendorTextLength);
        return 1;
    case effGetVendorVersion:
    {
        int major = 0, minor = 0, sub = 0;
        std::sscanf(classInfo.version, "%d.%d.%d", &major, &minor, &sub);
        return major * 1000 + minor * 100 + sub * 10;
    }
    case effCanDo:
        return canDo(static_cast<const char*>(ptr));
    case effGetTailSize:
        return processor->getTailSamples();
    case effGetVstVersion:
        return kVstVersion;
    case effGetNumMidiInputChannels:
        return component->getBusCount(kEvent, kInput) > 0 ? 16 : 0;
    case effGetNumMidiOutputChannels:
        return 0;
    case effStartProcess:
    case effStopProcess:
        return 0;
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    default:
        return 0;
    }
}

intptr_t Vst2Wrapper::vendorSpecific(int32 index, intptr_t value, void* ptr, float opt)
{
    // The wrapper answers no vendor-specific request of its own: all go to the controller.
    return hostLink != nullptr ? hostLink->vst2VendorSpecific(index, value, ptr, opt) : 0;
}

intptr_t Vst2Wrapper::DispatcherEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    Vst2Wrapper* wrapper = FromEffect(effect);
    if (wrapper == nullptr)
        return 0;
    if (opcode == effClose)
    {
        delete wrapper;
        return 1;
    }
    try
    {
        return wrapper->dispatch(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

void Vst2Wrapper::SetParameterEntry(AEffect* effect, int32_t index, float value)
{
    if (Vst2Wrapper* wrapper = FromEffect(effect))
        wrapper->setParameter(index, value);
}

float Vst2Wrapper::GetParameterEntry(AEffect* effect, int32_t index)
{
    Vst2Wrapper* wrapper = FromEffect(effect);
    return wrapper != nullptr ? wrapper->getParameter(index) : 0.0f;
}

void Vst2Wrapper::ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (Vst2Wrapper* wrapper = FromEffect(effect))
        wrapper->processReplacing(inputs, outputs, frames);
}
} // namespace Steinberg::Vst
