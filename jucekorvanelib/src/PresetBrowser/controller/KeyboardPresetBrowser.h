#pragma once
// The preset browser as a controller keyboard browses it: the keyboard's buttons and shift on the
// browser, stepping through and loading presets, liking one, the filters and the parts.

#include "Preset/records/PresetData.h"
#include "PresetBrowser/controller/BrowseTree.h"
#include "PresetBrowser/controller/BrowserSelection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// What the controller keyboard's reactions do with the preset browser (the browser's controller,
/// PresetBrowserController, is one; its doc comments tell what each does). It gives out records
/// and answers, never a part of the browser. Message thread.
class KeyboardPresetBrowser
{
public:
    //--- The keyboard on the browser
    /// Speaks through `announce` unless a speaker is set already.
    virtual void SetAnnounceIfUnset(const std::function<void(const std::string&)>& announce) = 0;
    /// Completes an initialisation that is still pending.
    virtual void CompleteInitialization() = 0;
    /// The capability bytes of the current controller keyboard.
    virtual void SetHardwareCapabilities(uint64_t capabilities) = 0;
    /// The keyboard's shift ("HW Controller Shift"): held, the preset controls act on filters.
    virtual bool IsShiftHeld() const = 0;
    virtual void SetShiftHeld(bool held) = 0;
    /// The keyboard's validate, previous or next (`previous`) and part buttons (0 Live, 1, 2)
    /// were pressed (true) or released.
    virtual void SetValidateHeld(bool held) = 0;
    virtual void SetStepHeld(bool previous, bool held) = 0;
    virtual void SetPartButtonHeld(std::size_t button, bool held) = 0;
    /// Takes `prefix` as the context of the next browsing announcement: true when it is new.
    virtual bool TakeAnnouncementPrefix(const std::string& prefix) = 0;
    /// Announces "Browsing " + category + ", " + item.
    virtual void AnnounceBrowsing(const BrowserDisplayRecord& record) = 0;

    //--- The browser's view
    /// Whether a popup element of the view shows (hardware browsing waits then).
    virtual bool IsModalShowing() const = 0;
    virtual bool HasView() const = 0;
    virtual void RefreshViewIfHidden() = 0;
    virtual void RefreshShiftState() = 0;

    //--- Presets
    /// Whether the start's library pass has ended and the rows show what it found.
    virtual bool IsLibraryReady() const = 0;
    virtual bool IsPlaylistMode() const = 0;
    virtual bool IsBrowsingPlaylist() const = 0;
    virtual const std::vector<PresetResultRow>& GetResultRows() const = 0;
    virtual void StandBeforeFirstResultIfNone() = 0;
    /// Moves the highlight by `offset` (0 keeps it) and answers the highlighted preset.
    virtual PresetData GetPresetAtOffset(int32_t offset) = 0;
    virtual PresetDataId GetHighlightedPresetId() const = 0;
    virtual void SelectPreset(const PresetData& preset) = 0;
    virtual void LoadHighlightedPreset() = 0;
    virtual void StepAndLoad(int32_t step) = 0;
    /// Previous or next; answers the step made (0: none).
    virtual int32_t SelectPrevious(bool force) = 0;
    virtual int32_t SelectNext(bool force) = 0;
    /// Likes or unlikes the preset of result row `rowIndex` (database key `key`).
    virtual void SetFavorite(int64_t key, bool liked, int32_t rowIndex, bool write) = 0;
    virtual void SaveCurrentPresetFromToolbar() = 0;

    //--- Filters
    virtual BrowserDisplayRecord BrowseFilter(int32_t step) = 0;
    virtual BrowserDisplayRecord ValidateFilter(int32_t index, bool toggle) = 0;
    virtual BrowserDisplayRecord GetDisplayRecord() const = 0;
    virtual int32_t GetCurrentFilterCategoryId() const = 0;
    virtual bool SetMultiFilter(bool on) = 0;
    virtual void SelectSnapshot(int32_t category, int32_t number) = 0;
    virtual void ClearFilters(bool withSearchText) = 0;
    virtual BrowserPresetRecord ActivateFilterPreset(bool on) = 0;
    virtual void ActivateFilterCategory() = 0;
    virtual void GoBack() = 0;

    //--- Parts
    /// The part a keyboard's preset choice goes to.
    virtual bool SetTargetSlot(int32_t slot) = 0;
    /// Whether the browser agrees to move the controlled slot from `from` to `to`.
    virtual bool AcceptSlotSwitch(int32_t from, int32_t to) = 0;

protected:
    /// Never deleted through this interface: the preset manager owns the browser.
    ~KeyboardPresetBrowser() = default;
};
} // namespace Korvane::JuceKorvaneLib
