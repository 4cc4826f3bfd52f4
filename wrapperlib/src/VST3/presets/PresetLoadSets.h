#pragma once
// The preset manager's side of a load: two sets of parameters per slot, the live set and the
// loading set (value set 1) that an asynchronous load fills on the loader's worker; direct stores,
// making loaded values live, the processors and the announcement after the load.

#include "Params/ParamValue.h"
#include "VST3/slots/SlotRecord.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class BaseParameter;
struct ParamDescriptor;

/// What the load sets reach of their controller, handed to them at construction (the
/// controller's side implements it). The controller's own operations keep its names.
class PresetLoadSetsHost
{
public:
    virtual ~PresetLoadSetsHost() = default;

    /// A slot's live record and its loading copy (the background slot), slot below 3.
    virtual SlotRecord& GetLiveRecord(uint32_t slot) const = 0;
    virtual SlotRecord& GetLoadingRecord(uint32_t slot) const = 0;
    virtual void CreateBackgroundSlotParams(uint32_t slot, uint32_t instrumentId) = 0;
    virtual void ExchangeBackgroundSlot(uint32_t slot, bool exchange) = 0;
    /// Writes a loaded value into the live set through the full edit path, recorded as no edit.
    virtual bool ApplyLoadedValue(uint32_t id, const ParamValue& value) = 0;

    //--- The processors and the host
    /// Whether processors are loaded (the processor hosting and its data manager exist).
    virtual bool HasLoadedProcessors() const = 0;
    virtual bool SendParamDataToProcessor(uint32_t id, const ParamValue& value) = 0;
    virtual ParamValue GetValueForProcessor(uint32_t id, const ParamValue& value) const = 0;
    /// Keeps the loaded float value of a host parameter by name (the copies a preset load leaves).
    virtual void KeepPresetValueCopy(const std::string& name, float value) = 0;
    /// Initialised and not terminating: edits may reach the host.
    virtual bool IsRunning() const = 0;
    virtual void PerformHostEdit(uint32_t id, const ParamValue& value) = 0;

    //--- After a load
    virtual bool IsRestoringState() const = 0;
    virtual void RefreshSlots(int32_t slot, int32_t origin) = 0;
    virtual bool RestoreLockedValues(uint32_t slot) = 0;
    virtual void SettleLoadedValues(uint32_t slot) = 0;
    /// Tells the preset manager (when there is one) that the slot's load is over.
    virtual void EndPresetLoading(uint32_t slot) = 0;
};

/// The live and the loading set of one controller's slots as the preset manager loads them.
/// Message thread, except where a function says otherwise.
class PresetLoadSets
{
public:
    explicit PresetLoadSets(PresetLoadSetsHost& host) : mHost(host) {}
    PresetLoadSets(const PresetLoadSets&) = delete;
    PresetLoadSets& operator=(const PresetLoadSets&) = delete;

    /// The instrument of a slot in the live set or the loading set (0: none or no such slot).
    uint32_t GetSetSlotInstrument(uint32_t slot, uint32_t valueSet) const;
    /// The parameter object of an id in a set; null when there is none.
    BaseParameter* FindParamOfSet(uint32_t id, uint32_t valueSet) const;
    /// The descriptor of an id for the instrument of its slot in a set; the empty descriptor for
    /// slots without an instrument and for ids of no slot (3 and above).
    const ParamDescriptor& GetSetParamDescriptor(uint32_t id, uint32_t valueSet) const;
    /// Stores the value straight into the parameter of the set (no undo, host or processors); false
    /// when the kinds differ or the data is too large.
    bool StoreParamValue(uint32_t valueSet, const ParamDescriptor& descriptor, int32_t origin, uint32_t id,
                         const ParamValue& value);
    /// The live values of the slot, for a load that another thread prepares.
    SlotValues CopyLiveSlotValues(uint32_t slot) const;
    /// Before an asynchronous load: the slot's loading set holds the instrument's parameters with
    /// `live` (the worker never reads the live set). Loader's worker.
    void PrepareLoadingSet(uint32_t slot, const SlotValues& live);
    /// The loading set's values of the slot (0: every slot) become the live values.
    void CommitLoadedSlotValues(uint32_t slot);
    /// Makes a loaded slot the live one: a part whose instrument changed exchanges its sets.
    void ActivateLoadedSlot(uint32_t slot, int32_t loadMode);
    /// Sends the values the load changed in the slot (0: every slot) to the processors.
    bool SendSlotParamsToProcessors(uint32_t slot);
    /// After a load: the slot's parameters are announced again with `origin`.
    void RefreshLoadedSlots(uint32_t slot, int32_t origin);
    /// Sets the refresh flag of a slot below 3: the controller's next RefreshSlots announces it again.
    void MarkSlotForRefresh(uint32_t slot) { mHost.GetLiveRecord(slot).mNeedsRefresh = true; }
    /// Whether the refresh flag of a slot below 3 is set.
    bool IsSlotRefreshPending(uint32_t slot) const { return mHost.GetLiveRecord(slot).mNeedsRefresh; }

private:
    PresetLoadSetsHost& mHost;
};
} // namespace Korvane::WrapperLib
