#pragma once
// What the processor hosting asks of the plug-in controller that owns it.

#include "Params/ParamValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
}

namespace Korvane::WrapperLib
{
/// The controller as the processor hosting sees it. Implemented by the plug-in controller; the
/// message-thread operations are called by the process data manager's timer and pushes, the
/// query operations also by the processor manager while it binds and sends parameters.
class IProcessingHost
{
public:
    virtual ~IProcessingHost() = default;

    /// Number of slots of the instrument description (3 in this product).
    virtual uint32_t GetSlotCount() const = 0;
    /// Instrument id of a slot whose processor plays now (never the set a preset is being loaded
    /// into), 0 when the slot has none.
    virtual uint32_t GetPlayingSlotInstrument(uint32_t slot) const = 0;
    /// True while the host calls process (set at each audio block, cleared when processing stops).
    virtual bool IsAudioProcessing() const = 0;
    /// Whether the controller lets the mixer run its slots now; while it does not (processors
    /// not set up, a preset state loading), edits queued for them wait for it.
    virtual bool MixerRunsSlots() const { return true; }
    /// Message thread: a value reported by the processors (origin 3).
    virtual void SetParamValueFromProcessor(uint32_t paramId, const ParamValue& value) = 0;
    /// Message thread, before a reported value of `paramId` is judged and applied. A host may
    /// tell the controller a value from its own thread and hand it to the processors in its next
    /// block (JUCE's hosting does): a value the processors derived from it can then come here
    /// before the host's tell. The controller applies such a tell first where the report
    /// derives from it.
    virtual void BeforeProcessorReport(uint32_t paramId) {}
    /// Message thread, after BeforeProcessorReport: true when the processors derived the reported
    /// `value` of `paramId` from other parameters (a morphed value from its layers) of which an
    /// edit has not reached them yet. Produced from the older values, it would undo that edit. A
    /// value they took as it came (a step of the host's controller) derives from nothing else.
    virtual bool ReportPredatesSourceEdit(uint32_t paramId, const ParamValue& value) { return false; }
    /// The current float of a parameter; false when the controller does not know the id.
    virtual bool FindParamFloatValue(uint32_t paramId, float& value) const = 0;
    /// The current value of a parameter (float or data); false when unknown.
    virtual bool GetParamValue(uint32_t paramId, ParamValue& value) const = 0;
    /// The id of a reserved parameter of a slot by name ("MIDI Channel", "KeyboardNote1",
    /// "PresetLoading" ...), absent when the instrument has none.
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    /// Message thread, after each timer tick: deliver the engine values read back from the processors.
    virtual void DeliverEngineValues() = 0;
    /// Message thread, at the end of a tick: the controller has work of its own on the ticks
    /// (DeliverEngineValues), so they go on even while the processors have nothing to deliver.
    /// Whatever brings it such work while they rest wakes them (ProcessDataManager::Wake).
    virtual bool KeepsOutputTick() const { return false; }
    /// Whether the second read-back list of a slot is read too.
    virtual bool ReadsSecondEngineValueList(uint32_t slot) const { return false; }
    /// The same question as a plain function and its context, which a block's read-back asks
    /// without a call through this interface's table of functions (a page of read-only data a
    /// block would meet for it alone). It answers as ReadsSecondEngineValueList, on any thread
    /// that may ask that; by default it makes that very call.
    struct SecondListQuestion
    {
        bool (*mFunction)(const void* context, uint32_t slot) = nullptr;
        const void* mContext = nullptr;
        bool operator()(uint32_t slot) const { return mFunction(mContext, slot); }
    };
    /// Asked once, on the controller's thread, by whatever keeps the question (before any block).
    virtual SecondListQuestion GetSecondListQuestion() const { return {&AskReadsSecondEngineValueList, this}; }
    /// Audio side: whether the controller itself takes care of a host change of this slot-0
    /// parameter (it then reaches a processor only through RedirectParamChange).
    virtual bool IsParamHandledByController(uint32_t paramId) const { return false; }
    /// Audio side: the parameter and value that a host change of a controller-handled parameter
    /// stands for; false when it stands for nothing. Must not allocate or block.
    virtual bool RedirectParamChange(uint32_t paramId, float value, uint32_t& targetId, float& targetValue)
    {
        return false;
    }
    /// Audio side: whether the host's hand-over of the normalised `value` of slot-0 parameter
    /// `paramId` is its copy of a value the controller holds or held on its own since the host's
    /// last word on it (a Morph move's current value, or the one it replaced): the host read it or
    /// was handed it, and hands it on until it is told another. No edit, whatever the processor
    /// was handed before it in the block. Must not allocate or block.
    virtual bool IsHostCopyOfOwnValue(uint32_t paramId, float value) const { return false; }
    /// The controller's MIDI assignment manager (controllers from the host's MIDI-CC helper
    /// parameters, takeover), or null when there is none. Its lookups and the audio takeover
    /// table are used from the audio side.
    virtual JuceKorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() const { return nullptr; }

private:
    static bool AskReadsSecondEngineValueList(const void* host, uint32_t slot)
    {
        return static_cast<const IProcessingHost*>(host)->ReadsSecondEngineValueList(slot);
    }
};
} // namespace Korvane::WrapperLib
