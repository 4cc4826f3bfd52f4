#pragma once
// What the reserved reactions do with the presets: find the browser, record the keyboard's use,
// set the filter list's hardware mode, read the parts' editing state and whether a save may run.

#include "Preset/manager/IPresetManager.h"

#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
}

namespace Korvane::WrapperLib
{
/// The presets as the reserved reactions reach them (the controller's side answers with its preset
/// manager, see IPresetManager; tests give a fake). Message thread.
class PresetBrowsing
{
public:
    virtual ~PresetBrowsing() = default;

    /// The preset browser's controller, or null while the manager has none.
    virtual JuceKorvaneLib::PresetBrowserController* FindPresetBrowserController() const = 0;
    /// Records a usage-statistics event (category "HW" for the controller keyboard).
    virtual void RecordUsage(const std::string& category, const std::string& action,
                             const std::vector<std::string>& values) = 0;
    /// The filter list's hardware mode (0 or 1).
    virtual void SetHardwareFilterMode(float value) = 0;
    virtual JuceKorvaneLib::IPresetManager::MultiEditingState GetMultiEditingState() const = 0;

    //--- Whether the keyboard's save button may save
    virtual bool CanSaveCurrentPreset() const = 0;
    virtual bool IsModified() const = 0;
    virtual bool CanSaveUnmodifiedPreset() const = 0;
};
} // namespace Korvane::WrapperLib
