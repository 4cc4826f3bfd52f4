#pragma once
// The bridge between preset records and an instance's parameters.

#include "Preset/PresetData.h"

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
/// Reads parameter values into preset records and applies records to the parameters.
/// Message thread, except GetCurrentPresetData, which reads values on any thread.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;
    /// A copy of the current preset with the values read back from the parameters of a slot.
    virtual PresetData GetCurrentPresetData(int32_t part, int32_t slot) = 0;
    /// Sets the parameters of a slot from a record; false (nothing applied) when the record
    /// cannot be applied.
    virtual bool ApplyPresetData(const PresetData& preset, int32_t slot) = 0;

    /// Set before the current preset is read back for a state.
    bool mReadBack = false;
};
} // namespace Korvane::JuceKorvaneLib
