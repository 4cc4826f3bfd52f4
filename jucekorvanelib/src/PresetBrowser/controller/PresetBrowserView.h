#pragma once
// The browser panel as the browser's controller drives it, and the layout names it binds.

#include "PresetBrowser/controller/BrowseTree.h"
#include "PresetBrowser/filters/SmartFilledController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The browser panel as the model drives it. The panel registers itself with setBrowserComponent
/// (which binds its filter lists and buttons) and is forgotten by SetViewActive(false). Every
/// operation has a neutral default, so a panel overrides what it has.
class IPresetBrowserView
{
public:
    virtual ~IPresetBrowserView() = default;
    /// The panel's filter list of that layout name; null when it has none.
    virtual ISmartFilledView* FindFilterList(const std::string& name) { (void)name; return nullptr; }
    /// The panel's button of that layout name, as a browse-tree node sees it; null when none.
    virtual IVisitableButton* FindPanelButton(const std::string& name) { (void)name; return nullptr; }

    /// The result list takes the controller's rows; `showCurrentPreset`: then it selects and
    /// shows the current preset's row.
    virtual void UpdateResultList(bool showCurrentPreset) { (void)showCurrentPreset; }
    /// After the controller's result rows were replaced as a whole: the header counts them, the
    /// preset display is told, and the result list takes them.
    virtual void RefreshResultHeader() {}
    /// How many rows the result list has selected.
    virtual int32_t GetSelectedResultRowCount() const { return 0; }
    /// The panel follows the result list's selection (after a query that had several rows selected).
    virtual void OnSelectionChanged() {}
    /// Shows one row as the result list's selection (-1: none), scrolled into sight with `scroll`.
    virtual void SelectResultRows(int32_t row, bool scroll) { (void)row, (void)scroll; }
    /// No row matched the selected preset: the result list keeps a selection that fits its rows.
    virtual void KeepResultSelectionInRange() {}
    virtual void ScrollResultsToTop() {}
    /// The keyboard's stepping highlights a row, scrolled by the fraction of a step.
    virtual void HighlightResultRow(int32_t row, float fraction) { (void)row, (void)fraction; }

    virtual bool IsHomePageShown() const { return false; }
    virtual void OpenExplorePage() {}
    virtual bool IsFilterPanelShown() const { return true; }
    virtual void ShowFilterPanel() {}
    virtual void EndFilterBrowsing() {}
    /// The bank filter now selects `packs` (the packs of presets just imported, in their order,
    /// repeats kept): the panel shows what they are.
    virtual void ShowSelectedPacks(const std::vector<std::string>& packs) { (void)packs; }
    /// Emits one of the panel's signals ("OpenGuiPageLibrary", "OpenGuiPageInstrument",
    /// "ShowHideResultButton"...).
    virtual void EmitPanelSignal(const std::string& signal, const std::string& value) { (void)signal, (void)value; }
    virtual void Refresh() {}
    /// A preset was loaded (after the selection followed it).
    virtual void OnPresetLoaded() {}
    /// Shows what a filter item is (its centre in the top-level window, its texts and image).
    virtual void ShowFilterItemInfo(SmartFilledController* controller, int32_t centreX, int32_t centreY,
                                    const std::string& name, const std::string& text, float size,
                                    const std::string& description, const std::string& imagePath, bool firstInRow,
                                    bool lastInRow)
    {
        (void)controller, (void)centreX, (void)centreY, (void)name, (void)text, (void)size, (void)description,
            (void)imagePath, (void)firstInRow, (void)lastInRow;
    }

    /// The result list's header: its column count, the type names its second column offers, and
    /// the states the stored preferences give it back.
    virtual int32_t GetResultColumnCount() const { return 0; }
    virtual std::vector<std::string> GetColumn2TypeNames() const { return {}; }
    virtual void SetColumn2Type(int32_t typeIndex) { (void)typeIndex; }
    virtual void SetFavoritesToggle(bool on) { (void)on; }
    virtual void SetFeaturedToggle(bool on) { (void)on; }
};

/// The layout names of the panel's filter lists and buttons that setBrowserComponent binds.
namespace BrowserPanelNames
{
inline constexpr const char* kListPacksFilter = "List Packs Filter";
inline constexpr const char* kGridPacksFilter = "Grid Packs Filter";
inline constexpr const char* kSecondaryPacksFilter = "Secondary Packs Filter";
inline constexpr const char* kBankListFilter = "Bank List Filter";
inline constexpr const char* kListTypesFilter = "List Types Filter";
inline constexpr const char* kGridTypesFilter = "Grid Types Filter";
inline constexpr const char* kListSubtypesFilter = "List Subtypes Filter";
inline constexpr const char* kListDesignersFilter = "List Designers Filter";
inline constexpr const char* kGridDesignersFilter = "Grid Designers Filter";
inline constexpr const char* kListArtistsFilter = "List Artists Filter";
inline constexpr const char* kListVariationsFilter = "List Variations Filter";
/// One list per characteristic type: "List " + type + " Filter" (types Styles, Genres,
/// Characteristics).
inline constexpr const char* kCharacteristicTypes[] = {"Styles", "Genres", "Characteristics"};
inline constexpr const char* kVariationsFilterButton = "Variations Filter Button";
inline constexpr const char* kTypesFilterButton = "Types Filter Button";
inline constexpr const char* kPacksFilterButton = "Packs Filter Button";
inline constexpr const char* kLikedSoundsButton = "Liked Sounds Button";
} // namespace BrowserPanelNames
} // namespace Korvane::JuceKorvaneLib
