#pragma once
// What the reserved reactions and the keyboard's browsing do with the presets: find the browser as
// the keyboard browses it, record the keyboard's use, set the filter list's hardware mode, read the
// parts' editing state and whether a save may run, like the current preset and send the browser's
// result list.

#include "Preset/manager/IPresetManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class KeyboardPresetBrowser;
}

namespace Korvane::WrapperLib
{
class IControllerPresetBrowser;

/// The presets as the reserved reactions and the keyboard's browsing reach them (the controller's
/// side answers with its preset manager, see IPresetManager; tests give a fake). Message thread.
class PresetBrowsing
{
public:
    /// What is logged or thrown while the manager has no browser controller.
    static constexpr const char* kNoBrowserText = "The preset Browser Controller hasn't been created yet";

    virtual ~PresetBrowsing() = default;

    /// The preset browser as the keyboard browses it, or null while the manager has none.
    virtual JuceKorvaneLib::KeyboardPresetBrowser* FindKeyboardBrowser() const = 0;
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

    //--- The current preset
    virtual const JuceKorvaneLib::PresetData& GetCurrentPreset() const = 0;
    virtual void SetCurrentPresetLiked(bool liked) = 0;
    /// The preset ids of the current preset's parts (empty for a single preset).
    virtual std::vector<int32_t> GetCurrentPartPresetIds() const = 0;

    //--- The result list for the controller keyboard
    /// The browser's side that keeps its result list, or null when the browser keeps none. Throws
    /// std::runtime_error "The preset Browser Controller hasn't been created yet" without a browser.
    virtual IControllerPresetBrowser* GetResultListBrowser() const = 0;
};
} // namespace Korvane::WrapperLib
