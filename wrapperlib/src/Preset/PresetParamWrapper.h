#pragma once
// The plug-in's parameter wrapper: where preset records and the controller's parameters meet.

#include "Preset/manager/IPresetParamWrapper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class BaseController;
struct ParamDescriptor;

/// Writes preset values into the controller's parameters and reads them back. The access mask
/// chooses the parameters that take part (every bit of the mask set in the descriptor's flags);
/// the write origin chooses the path of a write: 2 the controller's full path (undo, host,
/// listeners, processors), 1 or 4 straight into the parameter object. Message thread, and the
/// loader's worker during asynchronous loads (then into the loading set, value set 1).
class PresetParamWrapper : public JuceKorvaneLib::IPresetParamWrapper
{
public:
    /// The plug-in's own instrument and the version text of its presets.
    static constexpr int32_t kOwnInstrumentId = 48;
    static constexpr const char* kOwnVersionText = "3.1.1.1188";

    PresetParamWrapper(JuceKorvaneLib::IPresetManager* manager, BaseController* controller);

    void ClearAccessMode() override { SetMask(0); }
    void SetStateLoadMode() override { mWriteOrigin = 1; SetMask(1); }
    void SetPresetLoadMode() override { mWriteOrigin = 4; SetMask(2); }
    void SetPresetReadMode() override { mWriteOrigin = 4; SetMask(2); }
    void SetChildCopyMode() override { mWriteOrigin = 2; SetMask(2); }
    void SetParamListMode() override { mWriteOrigin = 2; SetMask(0x10000); }
    void ReadPartExtras(JuceKorvaneLib::PresetData& preset, uint32_t slot, uint32_t valueSet) override;
    void PrepareParamValue(JuceKorvaneLib::PresetData& preset, uint32_t id, uint32_t valueSet) override;
    bool PreparePart(JuceKorvaneLib::PresetData& preset, uint32_t slot, uint32_t valueSet) override;
    void WriteParamValue(const JuceKorvaneLib::PresetData& preset, uint32_t id, uint32_t valueSet) override;
    void ReadParamValue(JuceKorvaneLib::PresetData& preset, uint32_t id, uint32_t valueSet) override;
    std::string GetParamName(uint32_t id) override;
    std::string GetParamKey(uint32_t id) override;
    int32_t GetParamSlot(uint32_t id) override;
    std::vector<uint32_t> GetParamIds(uint32_t part, uint32_t valueSet) override;
    bool LoadPreset(const JuceKorvaneLib::PresetData& preset, uint32_t part, uint32_t valueSet) override;
    std::string GetVersionText(int32_t instrumentId) override;

    uint32_t GetAccessMask() const { return mAccessMask & kMaskBits; }
    /// Whether a key the record lacks keeps the parameter's value instead of taking its default
    /// (records that are no preset file: a host state, the synthesizer's edit buffer).
    void SetKeepMissingValues(bool keep) { mKeepMissingValues = keep; }
    int32_t GetWriteOrigin() const { return mWriteOrigin; }

private:
    static constexpr uint32_t kMaskBits = 0x7FFFF;
    void SetMask(uint32_t mask) { mAccessMask = (mAccessMask & ~kMaskBits) | (mask & kMaskBits); }
    bool TakesPart(const ParamDescriptor& descriptor) const;
    /// The slots a preset operation on the part touches: [part], or those of 0 to 2 with an
    /// instrument in the set.
    std::vector<uint32_t> SlotsOf(uint32_t part, uint32_t valueSet) const;
    /// The key of a parameter in a preset: its name, with the slot's prefix for slots 1 and 2.
    static std::string KeyOf(const ParamDescriptor& descriptor, uint32_t slot);
    /// Upgrades the stored value of a versioned parameter saved by an older version.
    void UpgradeStoredValue(JuceKorvaneLib::PresetData& preset, const ParamDescriptor& descriptor, uint32_t slot);

    BaseController* mController;
    uint32_t mAccessMask = 0;
    int32_t mWriteOrigin = 4;
    bool mKeepMissingValues = false;
};
} // namespace Korvane::WrapperLib
