#pragma once
// What the keyboard's browsing shows on the controller keyboard and asks of it: the filter, the
// likes and the result list of its browsing, the highlighted preset, the parts' pages and the
// browser state of its part control.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetData;
struct BrowserDisplayRecord;
struct BrowserPresetRecord;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
/// The controller keyboard's screen as its browsing drives it (the controller's side answers with
/// its hardware output manager, see OutputHWManager; tests give a fake). Message thread.
class BrowsingScreen
{
public:
    virtual ~BrowsingScreen() = default;

    //--- Presets and filters
    /// The filter entry that filter browsing highlights.
    virtual void ShowFilter(const JuceKorvaneLib::BrowserDisplayRecord& filter) = 0;
    virtual void ShowLikeChange(bool liked, const std::string& presetName) = 0;
    /// The browser's result list, for keyboards that show it.
    virtual void ShowResultList(const std::vector<JuceKorvaneLib::BrowserPresetRecord>& results) = 0;
    /// Moves the browser's highlight by `offset` and shows that preset; with `autoLoad` it loads.
    virtual void SelectPresetByOffset(int32_t offset, bool autoLoad) = 0;
    /// The keyboard's browser starts on a highlighted preset.
    virtual void EnsureHighlightedPreset() = 0;
    virtual void OnPresetChanged(const JuceKorvaneLib::PresetData& preset, bool resetToBrowsing) = 0;

    //--- The parts
    /// A part's octave or transpose entry.
    virtual void ShowPartShift(int32_t part, const std::string& valueText, bool transposition) = 0;
    virtual void ShowPartValue(int32_t part, const std::string& valueText) = 0;
    /// The range boundary the keyboard edits: 0 part 1 low, 1 part 1 high, 2 part 2 low, 3 part 2
    /// high (others edit none).
    virtual int32_t GetRangeSelection() const = 0;
    /// The parts' ranges as last selected and edited.
    virtual void ShowPartRanges() = 0;
    virtual void ShowSplitPointSetting() = 0;
    /// Whether the keyboard's browser is adding or replacing a part.
    virtual bool IsAddingOrReplacingPart() const = 0;
    /// The keyboard's browser controls a part (`controlling`) or browses presets.
    virtual void SwitchToPartControl(bool controlling) = 0;
};
} // namespace Korvane::WrapperLib
