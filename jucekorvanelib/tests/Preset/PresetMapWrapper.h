#pragma once
// A parameter wrapper of the preset tests: three parameters kept in a map.

#include "Preset/manager/IPresetParamWrapper.h"
#include "Preset/records/PresetData.h"

#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Parameters "A", "B" (slot 0) and "_Slot1_A" (slot 1) kept in a map; "refuse" in a preset's
/// values makes the load fail before anything is written.
class PresetMapWrapper : public IPresetParamWrapper
{
public:
    explicit PresetMapWrapper(std::map<std::string, float>& params) : mParams(params) {}
    void ClearAccessMode() override {}
    void SetStateLoadMode() override {}
    void SetPresetLoadMode() override {}
    void SetPresetReadMode() override {}
    void SetChildCopyMode() override {}
    void SetParamListMode() override {}
    void ReadPartExtras(PresetData&, uint32_t, uint32_t) override {}
    void PrepareParamValue(PresetData&, uint32_t, uint32_t) override {}
    bool PreparePart(PresetData&, uint32_t, uint32_t) override { return true; }
    void WriteParamValue(const PresetData& preset, uint32_t id, uint32_t) override
    {
        const auto found = preset.mValues.find(Key(id));
        mParams[Key(id)] = found != preset.mValues.end() ? found->second : 0.5f;
    }
    void ReadParamValue(PresetData& preset, uint32_t id, uint32_t) override { preset.mValues[Key(id)] = mParams[Key(id)]; }
    std::string GetParamName(uint32_t id) override { return "Name of " + Key(id); }
    std::string GetParamKey(uint32_t id) override { return Key(id); }
    int32_t GetParamSlot(uint32_t id) override { return id >= 1000000 ? 1 : 0; }
    std::vector<uint32_t> GetParamIds(uint32_t, uint32_t) override { return {0, 1, 1000000}; }
    bool LoadPreset(const PresetData& preset, uint32_t part, uint32_t valueSet) override
    {
        if (preset.mValues.count("refuse") != 0)
            return false;
        return IPresetParamWrapper::LoadPreset(preset, part, valueSet);
    }
    std::string GetVersionText(int32_t instrumentId) override { return "v" + std::to_string(instrumentId); }

private:
    static std::string Key(uint32_t id) { return id == 0 ? "A" : id == 1 ? "B" : "_Slot1_A"; }
    std::map<std::string, float>& mParams;
};
} // namespace Korvane::JuceKorvaneLib
