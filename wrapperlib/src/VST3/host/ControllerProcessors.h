#pragma once
// The processor hosting of a controller: the processor manager, the process data manager and
// the mixer, the run state of the slots' blocks and the processing flags. Private to the
// controller's sources and its header.

#include "KorvaneProcessor/hosting/PlugInsMixer.h"
#include "VST3/host/ControllerProcessingState.h"

#include <array>
#include <functional>
#include <memory>

namespace Korvane::WrapperLib
{
class ControllerSlotSwitch;
class HostOutputChanges;
class IMixerStatisticsListener;
class IProcessingHost;
class ParamListenerRegistry;
class ParamMappingMgr;
class PlugInsManager;
class ProcessDataManager;
class ProcessingMidiOutput;

/// The hosting of one controller's processors, handed the slot switches that its blocks serve
/// and the listener registry that asks its engine for values.
///
/// Invariant: the process data manager and the mixer exist only beside the processor manager
/// they were made for, and none of the three is freed while a block is inside the mixer: Stop
/// keeps them whole then, Abandon leaves them allocated for good. Message thread, except
/// RunBlock and the flags of State (audio thread).
class ControllerProcessors
{
public:
    /// The highest rate the engine runs at; a host asking for more gets this rate and a warning.
    static constexpr double kMaxSampleRate = 384000.0;

    ControllerProcessors(ControllerSlotSwitch& switches, ParamListenerRegistry& listeners);
    ~ControllerProcessors();
    ControllerProcessors(const ControllerProcessors&) = delete;
    ControllerProcessors& operator=(const ControllerProcessors&) = delete;

    /// Installs a processor manager that is not running yet (null drops it).
    void SetManager(std::unique_ptr<PlugInsManager> manager);
    /// Makes the process data manager and the mixer around the installed manager, at `sampleRate`.
    void Build(IProcessingHost& host, ProcessingMidiOutput* output, ParamMappingMgr* mappings,
               IMixerStatisticsListener* statistics, float sampleRate);
    /// Sends slot 0's parameters of `instrumentId` to the engine and opens the mixer to blocks.
    void Run(uint32_t instrumentId);
    /// Ends the hosting once no block is inside the mixer. False (logged) when one still is at
    /// the wait's bound: the hosting is kept whole, for a later call to end.
    bool Stop();
    /// The controller goes while a block is still inside the mixer: the hosting is left
    /// allocated for the block (never freed under it), only the slot worker is stopped.
    /// `alsoUsed` (what the product handed to the hosting) is kept with it.
    void Abandon(std::shared_ptr<void> alsoUsed = nullptr);
    /// For a product's destructor, before its members go: the hosting, which uses the product's
    /// MIDI output, ends first. A block still inside the mixer at the wait's bound keeps the
    /// hosting (never freed under it) and `keep` with it, which the hosting goes on using: false
    /// then, logged.
    bool StopBeforeProductGoes(const std::function<std::shared_ptr<void>()>& keep);
    /// One block of the host's audio thread: the slot switches and the mixer; outputs that no
    /// processor rendered (or of an instance not `initialized`) are cleared.
    void RunBlock(Steinberg::Vst::ProcessData& data, bool initialized);
    /// Whether any part of a hosting is left (a product may have ended it already).
    bool IsHosting() const { return mMixer != nullptr || mProcessDataManager != nullptr || mPlugInsManager != nullptr; }
    /// Whether processors are loaded and the host processes.
    bool IsProcessingActive() const;

    /// What the hosting calls for `controller`: a gate that forwards to it until Abandon closes
    /// it. The processor manager is initialised with it, Build hands it to the process data
    /// manager; processors left to a block then answer nothing into the controller that went.
    IProcessingHost& HostFor(IProcessingHost& controller);
    /// The controller's record of the values it gave host parameters on its own, which the gate
    /// answers the audio side's question of a host's copy from (IsHostCopyOfOwnValue) while the
    /// controller is there. Before HostFor.
    void SetHostOutputs(const HostOutputChanges& outputs) { mHostOutputs = &outputs; }

    /// The processor manager (null outside initialize ... terminate).
    PlugInsManager* Manager() const { return mPlugInsManager.get(); }
    ProcessDataManager* DataManager() const { return mProcessDataManager.get(); }
    PlugInsMixer* Mixer() const { return mMixer.get(); }
    SlotRunState& RunState() { return mRunState; }
    /// The processing flags, the working rate and the blocks inside the mixer.
    ControllerProcessingState& State() { return mState; }
    const ControllerProcessingState& State() const { return mState; }
    /// The per-sample steps of the fast (5 ms) and slow (2 s) slot fades at the working rate.
    std::array<float, 2> GetFadeSteps() const { return mRunState.mFadeStep; }
    /// The working sample rate of the last set-up (offered rates above the limit are capped).
    double GetWorkingSampleRate() const { return mState.mWorkingSampleRate; }
    bool IsSampleRateSupported() const { return mState.mSupportedSampleRate.load(); }
    void SetPresetLoadingFlag(bool loading) { mState.mPresetStateLoading = loading; }
    bool IsPresetLoadingFlag() const { return mState.mPresetStateLoading.load(); }
    /// The blocks inside the mixer, which the processors' tear-down waits for.
    MixerBlockCount& GetMixerBlocks() { return mState.mBlocksInMixer; }

    /// Answers a host controller's value that the edit stamps of the processor manager noted (a
    /// read-back of the host's MIDI origin), as it goes out of scope: once the read-back is
    /// applied and the edits it set off (the layers a morph link writes) are queued to the
    /// processor. Until then the audio side decides the controller's next value from its own
    /// mirror, not from what those older edits give (see HostControllerNotes). Nothing without
    /// a processor manager then. Message thread.
    struct HostControllerAnswer
    {
        const ControllerProcessors& mProcessors;
        uint32_t mId;
        float mValue;
        bool mHostMidi;
        ~HostControllerAnswer();
    };

private:
    class HostGate;
    ControllerSlotSwitch& mSwitches;
    ParamListenerRegistry& mListeners;
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::unique_ptr<PlugInsMixer> mMixer;
    /// Between the hosting and the controller (HostFor); goes with the hosting Abandon leaves.
    std::shared_ptr<HostGate> mHostGate;
    const HostOutputChanges* mHostOutputs = nullptr;
    /// The flags before the run state: what a block reads of this object lies in its first lines.
    ControllerProcessingState mState;
    SlotRunState mRunState;
};
} // namespace Korvane::WrapperLib
