#pragma once
// How the filter lists and the info viewer reach the browser panel of their controller without
// knowing the panel's class: the panel registers itself for its controller while it is wired.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class PresetBrowserController;

/// One row of the browser's result list as the panel builds it from a result row.
struct BrowserResultRow
{
    std::string mName;
    std::string mTypeText;
    /// Sound designer, bank or instrument, as the header's third column chooses.
    std::string mThirdText;
    bool mTwoPart = false;
    bool mLiked = false;
    bool mFeatured = false;
    /// The preset's database key: which preset the row shows (0: none known).
    int64_t mKey = 0;
    /// The file the preset lies in: with the key, which preset the row shows (the library gives a
    /// deleted preset's key to the next one added).
    std::string mFilePath;
    std::string GetText(int column) const
    {
        return column == 0 ? mName : column == 1 ? mTypeText : column == 2 ? mThirdText : std::string();
    }
};

/// The rows of `after` that show the presets of the selected rows of `before`, in the order of
/// the selection: a selection names presets, not places, so new rows move it with its presets and
/// drop those that are gone; no other preset is selected in their place. A row without a key
/// keeps its place when the row there has no key and the same name.
inline std::vector<int> FollowSelection(const std::vector<BrowserResultRow>& before,
                                        const std::vector<BrowserResultRow>& after, const std::vector<int>& selection)
{
    std::vector<int> kept;
    for (const int row : selection)
    {
        if (row < 0 || static_cast<std::size_t>(row) >= before.size())
            continue;
        const BrowserResultRow& old = before[static_cast<std::size_t>(row)];
        if (old.mKey == 0)
        {
            if (static_cast<std::size_t>(row) < after.size() && after[static_cast<std::size_t>(row)].mKey == 0
                && after[static_cast<std::size_t>(row)].mName == old.mName)
                kept.push_back(row);
            continue;
        }
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i].mKey == old.mKey)
            {
                kept.push_back(static_cast<int>(i));
                break;
            }
    }
    return kept;
}

/// The result list as the panel fills it (the list widget implements it).
class IBrowserResultRowsView
{
public:
    virtual ~IBrowserResultRowsView() = default;
    /// Replaces the rows and refreshes the list.
    virtual void SetBrowserRows(std::vector<BrowserResultRow>&& rows) = 0;
    virtual const std::vector<BrowserResultRow>& GetBrowserRows() const = 0;
};

/// The result list's header as the panel drives it (the header widget implements it).
class IBrowserResultHeaderView
{
public:
    virtual ~IBrowserResultHeaderView() = default;
    /// "<n> preset(s)" and "Show results (<n>)".
    virtual void UpdateCountText(int selected, int total) = 0;
    /// The first two columns back to their first type, the sort mark on column 0; with a type
    /// index the third column takes that type.
    virtual void ResetColumns(int typeIndex) = 0;
    virtual Button* GetFavoritesButton() const { return nullptr; }
    virtual Button* GetFeaturedButton() const { return nullptr; }
    virtual Button* GetRandomButton() const { return nullptr; }
};

/// What the views ask of the browser panel. Message thread only.
class IBrowserPanelLink
{
public:
    virtual ~IBrowserPanelLink() = default;
    /// The result list takes the keyboard focus (nothing without one).
    virtual void FocusResultList() = 0;
    /// Closes the filter panels and the banks panel.
    virtual void EndFilterBrowsing() = 0;
    /// The search bar takes the keyboard focus, or starts text entry; false when it is not shown.
    virtual bool FocusSearchBar(bool startEditing) = 0;
    /// The selected rows of the result list.
    virtual std::vector<int> GetSelectedRows() const = 0;
    /// Whether the keyboard focus is in the result list.
    virtual bool ResultListHasFocus() const = 0;
    /// After an accepted info edit: the explore page shows; the current preset is selected after
    /// an edit of one preset, and the rows selected together stay so after an edit of several
    /// (`selectionEdited`).
    virtual void ShowEditedPreset(bool selectionEdited) = 0;
};

/// Registers `panel` as the browser panel of `controller` (null: forgets the controller's panel).
void SetBrowserPanelLink(const PresetBrowserController* controller, IBrowserPanelLink* panel);
/// The registered panel of `controller`; null when none.
IBrowserPanelLink* FindBrowserPanelLink(const PresetBrowserController* controller);
/// Forgets `panel` wherever it is registered (its destructor calls it).
void ForgetBrowserPanelLink(const IBrowserPanelLink* panel);

} // namespace Korvane::JuceKorvaneLib
