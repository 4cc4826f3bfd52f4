#pragma once
// The preset manager of a plug-in instance: the current preset, its modified flag and loading.

#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "Preset/PresetToLoadInfo.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager
{
public:
    /// Told about changes of the manager (notification codes: 0 the current preset changed).
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void PresetManagerNotification(int32_t code) = 0;
    };

    virtual ~IPresetManager() = default;

    /// The current preset (message thread; read by getState on the host's thread).
    virtual PresetData& GetCurrentPreset() = 0;
    virtual bool IsModified() const = 0;
    /// Sets the modified flag; posts notification 0 when it changes.
    virtual void SetModified(bool modified) = 0;
    /// Loads the record into the parameters; answers 1 when it was applied, 0 otherwise.
    virtual int32_t Load(PresetData& preset, const PresetToLoadInfo& info) = 0;
    /// True while a preset is being applied.
    virtual bool IsLoadingPreset() const = 0;
    /// A parameter of a slot changed: the preset counts as modified.
    virtual void OnParamChanged(uint32_t id, int32_t slot, int32_t modification) = 0;
    /// Throws CException when no parameter wrapper is set.
    virtual void CheckPresetParamWrapper() const = 0;
    virtual IPresetParamWrapper* GetPresetParamWrapper() const = 0;
    virtual void PostNotification(int32_t code) = 0;
    virtual void AddListener(IListener* listener) = 0;
    virtual void RemoveListener(IListener* listener) = 0;
};
} // namespace Korvane::JuceKorvaneLib
