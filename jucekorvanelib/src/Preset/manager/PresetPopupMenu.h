#pragma once
// The hierarchical menu through which the user picks a preset of the library: packs, types (or
// characteristic groups) and presets, with a table that turns the chosen item id back into a
// preset and a child index.

#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetDataId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
struct PresetResultRow;

/// Which presets a menu offers as plain items: in `Single` a multi preset is offered through its
/// children (or left out).
enum class PresetListMode : int32_t
{
    Single = 0,
    Multi = 1,
    All = 2
};

/// One row of the entry table: item id k names entry k - 1.
struct PresetMenuEntry
{
    /// The preset's identity as its query gave it; the entries of one preset share it (a menu
    /// lists a preset under several sections, and the Filter section under every pack).
    std::shared_ptr<const PresetDataId> mId;
    /// Child index of a multi's child item; 0 for plain items; -1 for the Filter section.
    int32_t mIndex = 0;
};

/// One entry of the characteristics filter: characteristic names joined by "+".
struct TypesFilterEntry
{
    std::string mText;
    std::vector<std::string> mSubentries;
};

/// Builds, shows and resolves the preset menu. Not a widget: held by value by its owners (the
/// preset toolbar, the preset loaders). Listens to the preset manager so that its entry table is
/// dropped when the manager's content changes. Message thread only; ShowPopupMenu waits for the
/// choice, ShowPopupMenuAsync does not.
class PresetPopupMenu : public IPresetManager::IListener
{
public:
    /// Menu kinds of ShowPopupMenu.
    static constexpr int32_t kPackMenu = 0;
    static constexpr int32_t kTypeMenu = 1;

    PresetPopupMenu(IPresetManager& manager, PresetListMode mode, bool showMultiChildren);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    /// Stores the flags and parses the characteristics filter: entries separated by ";", an
    /// entry's subentries after "[" ("A+B[C;D|E;F": A+B with C, D with the defaults E and F).
    void SetTypesFilter(bool showSubtypes, const std::string& filterText, bool preserveTypeOrder);
    /// Builds the pack menu (kind 0) or the type menu of all packs (kind 1; any other kind: an
    /// empty menu) and, with `show`, shows it. Answers -1 without `show`, the chosen item id, or 0
    /// (dismissed, or an id without entry). After a choice the current id and index are the
    /// chosen entry's. Throws std::runtime_error without a browser controller.
    int32_t ShowPopupMenu(int32_t menuKind, bool show);
    /// Builds the menu like ShowPopupMenu and shows it without waiting: `chosen` receives what
    /// ShowPopupMenu would answer (the chosen item id, or 0) once the user chose, after the
    /// current id and index took the chosen entry. Nothing comes once this object is gone.
    void ShowPopupMenuAsync(int32_t menuKind, std::function<void(int32_t result)> chosen);
    /// The menu of one pack (all packs for an empty name) for origin 0 factory, 1 user, 2 both.
    void BuildTypesMenu(const std::string& pack, int32_t origin, juce::PopupMenu& out);
    /// Replaces `out` by the presets that match, appending their entries.
    void AddPresetItems(const std::string& pack, int32_t origin, const std::string& type, const std::string& subtype,
                        const std::vector<std::string>& characteristics, juce::PopupMenu& out);
    /// The menu built by the last ShowPopupMenu (tests, and owners that only want the table).
    const juce::PopupMenu& GetMenu() const { return mMenu; }

    // IPresetManager::IListener
    /// The manager's content changed: the entry table is dropped.
    void OnPresetManagerStateChanged() override;
    void OnCurrentPresetChanged() override {}

    /// Number of children that a multi preset of the instrument offers (0: none).
    static int32_t GetChildCount(int32_t instrumentId);

    IPresetManager* mPresetManager;
    PresetListMode mListMode;
    bool mShowMultiChildren;
    uint32_t mInstrument = 60;
    int32_t mModeFilter = 2;
    bool mShowFilterSection = true;
    bool mShowSubtypes = false;
    std::vector<TypesFilterEntry> mCharacteristicsFilter;
    std::vector<std::string> mTypesWithSubtypes;
    bool mPreserveTypeOrder = false;
    PresetDataId mCurrentId;
    int32_t mCurrentIndex = 0;
    std::vector<PresetMenuEntry> mEntries;
    int32_t mFilterSectionCount = 0;
    int32_t mFirstSectionCount = 0;
    juce::Component* mAttachComponent = nullptr;

private:
    /// A preset that the menu offers: its shared identity, the text of its item and whether it
    /// is the current preset (Type, name and pack alike: its item is ticked).
    struct MenuPreset
    {
        std::shared_ptr<const PresetDataId> mId;
        juce::String mName;
        bool mCurrent = false;
    };
    /// The presets of the menu being built, read once by ShowPopupMenu and dropped at its end:
    /// those of the query (without the playlists' copies) with an index by pack name, and the
    /// browser's results.
    struct MenuPresets
    {
        std::vector<MenuPreset> mAll;
        std::unordered_map<std::string, std::vector<const MenuPreset*>> mByPack;
        std::optional<std::vector<MenuPreset>> mResults;
    };
    MenuPreset ToMenuPreset(PresetDataId id) const;
    /// The presets of a query as the menu lists them: without the playlists' copies.
    std::vector<MenuPreset> ToMenuPresets(std::vector<PresetDataId> presets) const;
    /// The browser's current results, in their order, as the Filter section lists them.
    std::vector<MenuPreset> ToMenuPresets(const std::vector<PresetResultRow>& rows) const;

    juce::PopupMenu::Options MenuOptions() const;
    /// The answer for the toolkit's result: current id and index take the chosen entry.
    int32_t ResolveChoice(int result);
    void ComputeInstrument();
    void BuildCharacteristicsMenus(const std::string& pack, int32_t origin, bool noTypeSelected, juce::PopupMenu& out);
    void BuildTaxonomyMenus(const std::string& pack, int32_t origin, std::vector<std::string> types, bool filtered,
                            bool typeSelected, juce::PopupMenu& out);

    juce::PopupMenu mMenu;
    std::optional<MenuPresets> mMenuPresets;
    /// Expires with this object: a choice that comes later is ignored.
    std::shared_ptr<int> mLifetime = std::make_shared<int>(0);
};
} // namespace Korvane::JuceKorvaneLib
