#pragma once
// The bridge between preset records and an instance's parameters.

#include "Preset/records/PresetData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

/// Writes preset values into parameters and reads them back. A preset manager owns exactly one
/// and touches parameters through nothing else. Message thread, and the preset loader's worker
/// during asynchronous loads (the loader never overlaps two loads).
///
/// `valueSet` selects the parameter set of the plug-in: 1 the loading set that an asynchronous
/// load fills, any other value the live set.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;

    /// Ends a batch started by one of the next five.
    virtual void ClearAccessMode() = 0;
    /// Before a whole plug-in state is written into the parameters: the values are the host's
    /// own, which it hears as one refresh of its parameters, never as edits.
    virtual void SetStateLoadMode() = 0;
    /// Before a preset is written into the parameters.
    virtual void SetPresetLoadMode() = 0;
    /// Before live values are read into a preset.
    virtual void SetPresetReadMode() = 0;
    /// Before one child's parameters are copied onto another: the mode of the writes that follow.
    virtual void SetChildCopyMode() = 0;
    /// Before the ids of a part are listed.
    virtual void SetParamListMode() = 0;
    /// Reads part-level values that are not plain parameters; once before the per-id reads.
    virtual void ReadPartExtras(PresetData& preset, uint32_t part, uint32_t valueSet) = 0;
    /// Adjusts the stored value of one id before it is written (version migration).
    virtual void PrepareParamValue(PresetData& preset, uint32_t id, uint32_t valueSet) = 0;
    /// Adjusts a whole part before it is written.
    virtual bool PreparePart(PresetData& preset, uint32_t part, uint32_t valueSet) = 0;
    /// Writes the preset's value of one id into the parameter.
    virtual void WriteParamValue(const PresetData& preset, uint32_t id, uint32_t valueSet) = 0;
    /// Reads the parameter's value of one id into the preset.
    virtual void ReadParamValue(PresetData& preset, uint32_t id, uint32_t valueSet) = 0;
    virtual std::string GetParamName(uint32_t id) = 0;
    /// The key under which the value is stored in a preset's maps.
    virtual std::string GetParamKey(uint32_t id) = 0;
    /// The slot (child position) the parameter belongs to.
    virtual int32_t GetParamSlot(uint32_t id) = 0;
    /// The ids that a preset operation on the part touches.
    virtual std::vector<uint32_t> GetParamIds(uint32_t part, uint32_t valueSet) = 0;
    /// Writes a whole preset, or one part of it, into the parameters (see the default body).
    virtual bool LoadPreset(const PresetData& preset, uint32_t part, uint32_t valueSet);

    /// The preset loader's names: the state-restore mode, and the write of a record's values for
    /// a part (`async` nonzero: into the loading set of a background load).
    void SetStateRestoreMode() { SetStateLoadMode(); }
    bool SetPresetParameters(const PresetData& preset, uint32_t part, int32_t async)
    {
        return LoadPreset(preset, part, async != 0 ? 1u : 0u);
    }
    /// The version text of the code handling presets of the instrument; "" when unknown.
    virtual std::string GetVersionText(int32_t instrumentId) = 0;

    /// The manager that owns the wrapper (not owned).
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    /// Set by the manager that takes the wrapper over.
    void SetPresetManager(IPresetManager* manager) { mPresetManager = manager; }

    /// The steps of a voice loader under its own names: SetPresetLoadMode, StampPresetVersions and
    /// ResetSlotParameters on this wrapper.
    void SetPresetLoadChangeKind() { SetPresetLoadMode(); }
    void FillVersionFields(PresetData& preset);
    bool ResetChildParameters(int32_t child, uint32_t part);

protected:
    explicit IPresetParamWrapper(IPresetManager* manager = nullptr) : mPresetManager(manager) {}
    IPresetManager* mPresetManager;
};

/// The ids of `GetParamIds`(part, valueSet) whose slot is `slot`, in their order.
std::vector<uint32_t> GetParamIdsOfSlot(IPresetParamWrapper& wrapper, int32_t slot, uint32_t part,
                                        uint32_t valueSet);
/// The version text of the id, of every child and of every group entry becomes the wrapper's
/// version text of that record's own instrument.
void StampPresetVersions(IPresetParamWrapper& wrapper, PresetData& preset);
/// Prepares the values of `ids` and the part, then stamps the versions; nothing when the part's
/// child has no name or no pack.
void PrepareParams(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& ids, PresetData& preset,
                   uint32_t part, uint32_t valueSet);
/// A copy of the manager's current preset holding the values of the part's parameters.
PresetData GetCurrentPresetData(IPresetParamWrapper& wrapper, uint32_t part, uint32_t valueSet);
/// A default preset holding the live values of the parameters of one slot of the part.
PresetData ReadPresetData(IPresetParamWrapper& wrapper, int32_t slot, uint32_t part);
/// Gives the parameters of one slot of the part the values used for missing keys.
bool ResetSlotParameters(IPresetParamWrapper& wrapper, int32_t slot, uint32_t part);
/// Copies the parameters of child `fromChild` onto those of child `toChild`.
bool CopyChildParameters(IPresetParamWrapper& wrapper, int32_t fromChild, int32_t toChild, uint32_t part,
                         uint32_t valueSet);
/// A single preset made of one child of the part being edited, under the identity `id`.
/// Throws the manager's missing-wrapper CException.
PresetData ExtractChildPreset(IPresetManager& manager, const PresetDataId& id, int32_t child);
} // namespace Korvane::JuceKorvaneLib
