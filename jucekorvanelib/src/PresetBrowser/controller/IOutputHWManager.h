#pragma once
// What the plug-in and its preset browser ask of the output side of an attached controller
// keyboard: show presets, filters, likes, splits and parts on the keyboard, follow its browsing.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IOutputHWManager : public IBrowserHardwareOutput
{
public:
    ~IOutputHWManager() override = default;
    /// A preset became current or highlighted; `resetToBrowsing` brings the keyboard back to
    /// browsing presets.
    virtual void OnPresetChanged(const PresetData& preset, bool resetToBrowsing) = 0;
    /// The filter being browsed.
    virtual void ShowFilter(const FilterInfo& filter) = 0;
    virtual void ShowSplitPoint(uint8_t note, bool on) = 0;
    /// "Liked " or "Unliked " and the name, for 2 s.
    virtual void ShowLikeChange(bool liked, const std::string& presetName) = 0;
    virtual void ShowPartRanges() = 0;
    virtual void ShowPartOctavePage(int32_t part) = 0;
    virtual void ShowPartChannelPage(int32_t part) = 0;
    virtual void ShowRemovePart2Question() = 0;
    virtual void ValidateHighlightedPreset(bool pressed) = 0;
    virtual void StepFilterBrowsing(int32_t steps, float fraction) = 0;
    virtual void SetHardwareFilterBrowsing(bool on) = 0;
    /// The controlled part changed.
    virtual void OnControllerTabChanged() = 0;
    virtual bool SetControlledSlot(int32_t slot) = 0;
    virtual void SetFilterBrowsing(bool on) = 0;
    /// The mark of a liked preset on the line screens.
    virtual std::string GetLikedMarker() = 0;
    virtual void BeginPartLoad() = 0;
    virtual void ResetControlledSlot() = 0;
    virtual void EnsureHighlightedPreset() = 0;
    /// The models, by the current controller definition's name.
    virtual bool IsCXE3Controller() = 0;
    virtual bool IsPellorn3Controller() = 0;
    virtual bool IsCX3Controller() = 0;
    virtual bool CanSelectFilteringMode() = 0;
};
} // namespace Korvane::JuceKorvaneLib
