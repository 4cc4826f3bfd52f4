#pragma once
// The browser's active filters, in the order they became active: they follow the selections of
// the filter lists, feed the chips of the active-filter bar, and each can toggle its value in its
// filter controller (quick search, chip clicks).

#include "PresetBrowser/database/PresetSql.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
class SimpleFilledComponent;
class ActiveFiltersComponent;
class ISmartFilledView;

/// One browser-wide list of active filters, owned by the PresetBrowserController. Message thread.
class SearchFilters
{
public:
    enum class FiltersCategories : int32_t
    {
        Instrument = 0,
        Type = 1,
        Subtype = 2,
        Style = 3,
        Bank = 4,
        Designer = 5,
        Artist = 6
    };
    static constexpr int32_t kCategoryCount = 7;

    /// One active filter (also carried by each quick-search suggestion).
    struct Filter
    {
        using Callback = std::function<void(const std::string& value, PresetBrowserController* controller)>;
        /// Chooses the callback by category; an unknown category throws std::runtime_error
        /// "Filter callback not found".
        Filter(FiltersCategories category, std::string value, PresetBrowserController* controller);

        FiltersCategories mCategory;
        std::string mValue;
        Callback mCallback;
        PresetBrowserController* mController;
    };

    /// "Instrument", "Type", ... ; the database table and the column of the category.
    static const char* GetDisplayName(FiltersCategories category);
    static const char* GetTableName(FiltersCategories category);
    static const char* GetColumnName(FiltersCategories category);
    /// The word of the spoken texts ("sub-type" ...); "unknown category" beyond the table.
    static const char* GetSpokenWord(int32_t category);

    void SetController(PresetBrowserController* controller) { mController = controller; }
    PresetBrowserController* GetController() const { return mController; }
    /// The bar whose chips show the filters (may be null).
    void SetActiveFiltersBar(SimpleFilledComponent* bar);
    SimpleFilledComponent* GetActiveFiltersBar() const;
    /// Makes `bar` the bar of the filters' chips and shows them on it; a click on a chip removes
    /// its filter (its value is toggled off in its controller). Null unbinds the bar.
    void BindActiveFiltersBar(ActiveFiltersComponent* bar);

    const std::vector<Filter>& GetFilters() const { return mFilters; }
    /// Whether a filter of that category and value is active.
    bool Contains(FiltersCategories category, const std::string& value) const;

    /// Rebuilds the filters from the browser's filter lists (types, subtypes, instrument while
    /// variations are in use, styles, banks, designers, artists) and sends the chip texts to the
    /// bar. Nothing without a controller.
    void UpdateFromBrowser();
    /// Removes the filter at `index`; with `apply` its value is first toggled off in its
    /// controller (which normally removes the filter already).
    void RemoveFilter(int32_t index, bool apply);
    /// The statement listing the category's names that match the pattern of a typed text.
    static SqlText BuildCategoryQuery(FiltersCategories category, const std::string& typedText,
                                      PresetBrowserController* controller);

private:
    void UpdateCategory(ISmartFilledView* view, FiltersCategories category);
    /// Sends the filters' values to the bar (nothing without one).
    void ShowOnBar();

    std::vector<Filter> mFilters;
    PresetBrowserController* mController = nullptr;
    juce::Component::SafePointer<juce::Component> mActiveFiltersBar;
};
} // namespace Korvane::JuceKorvaneLib
