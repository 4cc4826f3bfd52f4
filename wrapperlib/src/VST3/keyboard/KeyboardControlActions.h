#pragma once
// What the keyboard's own controls do through the reserved reactions: its notes, its split
// point, its browse encoders and buttons.

#include "VST3/collaborators/RelativeStep.h"

#include <cstdint>

namespace Korvane::WrapperLib
{
/// The controller keyboard's controls as the reserved reactions hand them on (the controller's
/// side answers with its keyboard browsing; tests give a fake). Message thread.
class KeyboardControlActions
{
public:
    virtual ~KeyboardControlActions() = default;

    virtual void OnKeyboardNote(int32_t note, float value) = 0;
    virtual void OnSplitPointSwap() = 0;
    virtual void OnSplitPointMode() = 0;
    //--- Browsing
    virtual void RedirectBrowseControl(uint32_t& id) const = 0;
    virtual bool IsHardwareBrowsingBlocked(int32_t origin) const = 0;
    virtual RelativeStep GetBrowseStep(uint32_t id, float value) = 0;
    virtual float LatchButtonValue(uint32_t id, float value) const = 0;
    virtual void BrowseHardwarePreset(int32_t step) = 0;
    virtual void SetHardwarePresetBrowsing(bool on) = 0;
    virtual void BrowseHardwareFilter(int32_t step) = 0;
    virtual void SetHardwareFilterBrowsing(bool on) = 0;
    virtual void ShowBrowsedPresetOnHardware(int32_t result) = 0;
};
} // namespace Korvane::WrapperLib
