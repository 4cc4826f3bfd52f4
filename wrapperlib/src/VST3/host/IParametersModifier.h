#pragma once
// What the preset manager and the controller-keyboard output may change of the controller: the
// default preset, the slots and their processors, the slot tables of the state.

#include <array>
#include <cstdint>
#include <string>

namespace Steinberg::Vst
{
class ParameterContainer;
}

namespace Korvane::WrapperLib
{
struct ParamDescriptor;
struct SlotRecord;
class IParametersModifier;

/// Where the parameters of one slot live for a load: the record of the set in use, the host
/// parameter container of that set (slot 0 only; the other slots keep their host parameters in
/// their record), the owner, the slot and whether the alternate set is in use.
struct SlotParamContext
{
    SlotRecord* mRecord = nullptr;
    Steinberg::Vst::ParameterContainer* mParameters = nullptr;
    IParametersModifier* mOwner = nullptr;
    uint32_t mSlot = 0;
    bool mAlternate = false;
};

/// Implemented by BaseController. Message thread unless said otherwise.
class IParametersModifier
{
public:
    virtual ~IParametersModifier() = default;

    /// Reads the init preset of a variant (empty: the product's own) into the default preset
    /// record; false (logged) when none is found or it does not read.
    virtual bool LoadDefaultPreset(const std::string& variant) = 0;
    /// The process-wide empty slot record (no instrument, no parameters).
    static const SlotRecord& GetEmptySlotRecord();
    /// A slot's record of the set in use (the alternate set while the preset loader fills it)
    /// and whether it holds an instrument; a slot past the three answers the empty record.
    virtual const SlotRecord& GetSlotRecord(uint32_t slot, bool& hasInstrument) const = 0;
    /// The record and parameter container of a slot in the set in use; a slot past the three
    /// answers a context without record.
    virtual SlotParamContext GetSlotParamContext(uint32_t slot) = 0;
    /// Called when a preset load has ended; nothing by default.
    virtual void OnPresetLoadEnded() {}
    /// The slot-active flag of a position (0 to 2: the slots, 3: the slot-processing lock).
    virtual bool IsSlotActive(uint32_t slot) const = 0;
    /// The instrument id of a slot's record of the set in use (GetSlotRecord's), 0 when it has none.
    virtual uint32_t GetSlotInstrument(uint32_t slot) const = 0;
    /// The preset loader's mode (1: it fills the alternate slot records); 0 without a loader or
    /// while the alternate records are not used.
    virtual int32_t GetPresetLoaderMode() const = 0;
    /// The descriptor of a parameter id of any slot; ids of slot 4 and above, and unknown ones,
    /// answer the empty default descriptor.
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    /// Exchanges one slot between the current and the stored slot tables (flag 0: nothing).
    virtual void SwapSlotTables(uint32_t slot, int32_t flag) = 0;
    /// Remembers the name of the current MIDI controller model.
    virtual void SetMidiControllerName(const std::string& name) = 0;
    /// Whether the processors' second read-back list of a slot is read (any thread).
    virtual bool ReadsSecondEngineValueList(uint32_t slot) const = 0;

    /// Slot switch-over: every slot in use, or one slot, to the instrument given.
    virtual bool RequestSlotInstruments(const std::array<int32_t, 3>& instruments, bool alternate) = 0;
    virtual bool RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate) = 0;
    /// Releases the standby processors left after a request.
    virtual void ReleaseRetiredHandlers() = 0;
    /// Holds or gives back a slot's processing (slot 0: all slots) while a preset loads.
    virtual void LockSlotProcessing(bool lock, uint32_t slot) = 0;
    /// Mutes a slot with a short ramp around a load, or lets it play again.
    virtual void RequestSlotMute(uint32_t slot, bool mute) = 0;
    /// A background load of the slot finished: the slot takes its background copy.
    virtual void ExchangeBackgroundSlot(uint32_t slot, bool exchange) = 0;
    /// The preset preview mode changed (any thread).
    virtual void PreviewModeChanged(bool on) = 0;
};
} // namespace Korvane::WrapperLib
