#pragma once
// Presents one VST3 class (component, processor and controller) to a VST2 host.

#include "vst2/HostEventList.h"
#include "vst2/HostParameterChanges.h"
#include "vst2/IVst2HostLink.h"
#include "vst2/Vst2Types.h"

#include <ModuleExitSteps.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Steinberg::Vst
{
/// The VST2 face of a VST3 class. The host owns the wrapper through its AEffect record from
/// VSTPluginMain until it sends effClose, which deletes it.
class Vst2Wrapper
{
public:
    /// Creates the VST3 instance of `classId` from `factory` and sets it up; null on failure.
    static Vst2Wrapper* create(IPluginFactory* factory, const TUID classId, int32 uniqueId,
                               Korvane::Vst2::HostCallback hostCallback);
    ~Vst2Wrapper();

    Korvane::Vst2::AEffect* getAEffect() { return &effect; }

    /// Initialises the VST3 side; answers whether it worked.
    bool init();
    /// The parameter's unit text, at most 8 characters ("semi" for semitone units under NKS hosts).
    void getParameterLabel(int32 index, char* label);
    /// VST2 canDo answer: 1 yes, -1 no, 0 unknown.
    int32 canDo(const char* text);

    /// The host's product string read by init (empty when the host gives none).
    const std::string& getHostProductString() const { return hostProductString; }
    /// Whether the edit controller takes the host link (IVst2HostLink).
    bool hasNksLink() const { return nksLink; }

private:
    /// The controller's component handler: what the plug-in tells a VST3 host, told to the VST2
    /// host as a VST2 plug-in tells it (audioMasterBeginEdit, audioMasterAutomate,
    /// audioMasterEndEdit, audioMasterUpdateDisplay).
    class ComponentHandler : public IComponentHandler
    {
    public:
        explicit ComponentHandler(Vst2Wrapper& wrapper) : mWrapper(wrapper) {}
        tresult PLUGIN_API beginEdit(ParamID id) SMTG_OVERRIDE;
        /// The host records the value (audioMasterAutomate) and the processor is handed it in
        /// the next block, as a VST3 host hands back the edits it is told.
        tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) SMTG_OVERRIDE;
        tresult PLUGIN_API endEdit(ParamID id) SMTG_OVERRIDE;
        tresult PLUGIN_API restartComponent(int32 flags) SMTG_OVERRIDE;
        tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
        uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
        uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

    private:
        Vst2Wrapper& mWrapper;
    };

    Vst2Wrapper(Korvane::Vst2::HostCallback hostCallback, int32 uniqueId);
    /// The VST2 index of a parameter the host lists, or -1.
    int32 parameterIndex(ParamID id) const;

    intptr_t dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    void setParameter(int32 index, float value);
    float getParameter(int32 index);
    void processReplacing(float** inputs, float** outputs, int32 frames);
    /// The state, asked by the host when it saves: the host is first told every value it holds
    /// otherwise than the plug-in (see tellHostWhatItLacks).
    intptr_t getChunk(void** data);
    intptr_t setChunk(const void* data, intptr_t size);
    void setActive(bool on);
    bool canHostDo(const char* text);
    /// Declares the effect a synthesizer (or not) in its AEffect flags.
    void isSynth(bool state);
    ParamID parameterId(int32 index) const;
    /// The VST3 description of the VST2 parameter `index`; false for an index out of range.
    bool parameterInfo(int32 index, ParameterInfo& info) const;
    void setProgram(int32 index);
    bool programName(int32 index, char* name);
    intptr_t vendorSpecific(int32 index, intptr_t value, void* ptr, float opt);
    /// Tells the host the value of the VST2 parameter `index` (audioMasterAutomate) and keeps it
    /// as what the host holds. The caller holds tellMutex.
    void tellHost(int32 index, float value);
    /// Tells the host each value the controller answers otherwise than the host holds it. A VST2
    /// host keeps its own copy of every value and saves that copy beside the state (Ardour writes
    /// its copy back over the state on reopening); what the plug-in changed on its own reaches
    /// the host in a block (the processor's reports, the current values a Morph move derives,
    /// told in the block after the controller took them), and the host may ask for the state
    /// before that block. Called when the host asks for the state, before it is answered.
    void tellHostWhatItLacks();

    static intptr_t DispatcherEntry(Korvane::Vst2::AEffect*, int32_t, int32_t, intptr_t, void*, float);
    static void SetParameterEntry(Korvane::Vst2::AEffect*, int32_t, float);
    static float GetParameterEntry(Korvane::Vst2::AEffect*, int32_t);
    static void ProcessReplacingEntry(Korvane::Vst2::AEffect*, float**, float**, int32_t);

    /// A VST2 host's use of the module, for as long as the instance lives: a host unloads the
    /// module after closing its last effect, so the last one to go runs the module's exit steps
    /// (ModuleExitSteps), after everything else of it has gone.
    struct ModuleUse
    {
        ModuleUse() { Korvane::ModuleExitSteps::Enter(); }
        ~ModuleUse() { (void)Korvane::ModuleExitSteps::Leave(); }
        ModuleUse(const ModuleUse&) = delete;
        ModuleUse& operator=(const ModuleUse&) = delete;
    };
    ModuleUse moduleUse;
    /// The module's own message thread kept for as long as the instance lives: a VST2 host drives
    /// the editor from a GUI thread of its own, which must never wait on a VST3 host's run loop
    /// thread (Ardour holds that thread while a VST2 editor opens). Goes last.
    std::shared_ptr<void> ownMessageThread;
    Korvane::Vst2::AEffect effect;
    Korvane::Vst2::HostCallback hostCallback;
    PClassInfo2 classInfo {};
    PFactoryInfo factoryInfo {};
    std::string hostProductString;
    bool nksLink = false;
    /// The edit controller's host link (null when it takes none).
    Korvane::Vst2::IVst2HostLink* hostLink = nullptr;

    IPtr<IComponent> component;
    IPtr<IAudioProcessor> processor;
    IPtr<IEditController> controller;
    IPtr<IPlugView> view;
    ComponentHandler componentHandler {*this};
    bool separateController = false;
    bool active = false;
    double sampleRate = 44100.0;
    int32 blockSize = 1024;
    std::vector<ParamID> parameterIds;      ///< by VST2 index: the parameters a VST3 host shows
    std::vector<int32> parameterInfoIndices; ///< by VST2 index: the controller's own index
    std::vector<bool> parameterInputs;       ///< by VST2 index: the host may write it (not read-only)
    std::vector<bool> parameterAutomatable;  ///< by VST2 index: an input that the host may automate
    int32 programListId = -1;           // the first program list of the controller, -1 none
    int32 programCount = 0;
    ParamID programParameterId = kNoParamId;
    int32 currentProgram = 0;
    std::string chunk;
    Korvane::Vst2::Rect editorRect {};

    /// By VST2 index: the value the host holds, the one it last wrote (setParameter) or was told
    /// (audioMasterAutomate). Written on the host's threads and the audio thread.
    std::unique_ptr<std::atomic<float>[]> hostValues;
    /// One order for telling the host a value (the audio thread's reports, the controller's own
    /// edits, the host's save): a value read from the controller is told before another thread
    /// tells a newer one, so the host is not left with the older.
    std::mutex tellMutex;

    std::mutex pendingMutex;
    Korvane::Vst2::HostParameterChanges pendingChanges;        // from setParameter, any thread
    Korvane::Vst2::HostParameterChanges blockChanges;          // handed to process
    Korvane::Vst2::HostParameterChanges outputChanges;         // reported by process
    Korvane::Vst2::HostEventList blockEvents;
    ProcessContext processContext {};
    int32 mainInputChannels = 0;
    int32 mainOutputChannels = 0;
};
} // namespace Steinberg::Vst
