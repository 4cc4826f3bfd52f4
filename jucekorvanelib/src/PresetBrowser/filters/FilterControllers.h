#pragma once
// The filter categories that differ from the plain one: banks, characteristics, sound designers,
// instrument variations, and the pair of types and subtypes.

#include "PresetBrowser/filters/SmartFilledController.h"

namespace Korvane::JuceKorvaneLib
{
/// Banks: "Factory" listed last, factory banks before user banks; a secondary view that shows
/// nothing while "Factory" is the only bank.
class PacksController : public SmartFilledController
{
public:
    SqlText BuildItemsQuery(const std::string& joins, const SqlText& where, const std::string& alias,
                            const std::string& extraColumns, const std::string& prefix) override;
    /// The factory banks, then the user's, then the legacy "Factory" bank, each group in the
    /// order a person reads the names (case aside, numbers by value: Bank 2 before Bank 10).
    void ReadItems(const SqlText& query, std::vector<std::string>& items) override;
    void UpdateViews() override;
    void SetSecondaryView(ISmartFilledView* view);

private:
    /// What the secondary view shows: the banks' snapshot, or none while "Factory" is the only
    /// bank (the same snapshot until the banks change: a refill with it reads no name).
    std::shared_ptr<const FilterItemNames::Names> SecondaryItems() const;
    FilterItemNames mNoItems;
};

/// Characteristics: several may be selected and a preset must carry all of them; one list per
/// characteristic type.
class FilterCharacteristicsController : public SmartFilledController
{
public:
    void ClearViews() override;
    SqlText BuildItemsQuery(const std::string& joins, const SqlText& where, const std::string& alias,
                            const std::string& extraColumns, const std::string& prefix) override;
    void Refresh(const SqlText& query) override;
    void UpdateViews() override;
    void GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins) override;
    /// Adds the list of one characteristic type (the last word of `name`), replacing an older
    /// view of the same name and component name.
    void AddTypeView(const std::string& name, ISmartFilledView* view);

    std::vector<std::pair<std::string, ISmartFilledView*>> mTypeViews;
    /// The characteristics of each type, each handed to its type's view as a snapshot (see
    /// FilterItemNames): a refill without a change of the type's names reads none.
    std::map<std::string, FilterItemNames> mCharacteristicsByType;

private:
    /// The names of the type the last word of `name` names; none for a type without names.
    std::shared_ptr<const FilterItemNames::Names> ListOfTypeView(const std::string& name) const;
    FilterItemNames mNoItems;
};

/// Sound designers: the makers of factory banks and those with at least kMinimumPresets presets,
/// the most prolific first.
class FilterDesignersController : public SmartFilledController
{
public:
    static constexpr int32_t kMinimumPresets = 15;
    void Refresh(const SqlText& query) override;
    void SortItems(std::vector<std::string>& items) override;

    std::vector<std::pair<std::string, int32_t>> mDesignerCounts;
    /// The designers of at least one factory preset.
    std::set<std::string> mFactoryDesigners;
};

/// Instrument variations, by display name; "Multi" alone stands for two-part presets.
class FilterVariationsController : public SmartFilledController
{
public:
    FilterVariationsController() { mUseDisplayName = true; }
    SqlText BuildItemsQuery(const std::string& joins, const SqlText& where, const std::string& alias,
                            const std::string& extraColumns, const std::string& prefix) override;
    std::string GetItemImagePath(const std::string& name) override;
    void GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins) override;
};

/// Types, in the vocabulary's order; a selected type with a selected subtype filters by the
/// subtype.
class FilterTypesController : public SmartFilledController
{
public:
    void SortItems(std::vector<std::string>& items) override;
    void UpdateViews() override;
    void OnSelectionReplaced() override;
    void GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins) override;
    bool TypeHasSelectedSubtype(const std::string& type, const std::vector<std::string>& selectedSubtypes);
};

/// Subtypes, listed under the selected types.
class FilterSubtypesController : public SmartFilledController
{
public:
    FilterSubtypesController() { mAllowEmptyNames = false; }
    void ForgetView(ISmartFilledView* view) override;
    void ClearViews() override;
    void Refresh(const SqlText& query) override;
    void UpdateViews() override;
    void SetHighlightedIndex(int32_t index, float value) override;
    std::vector<int32_t> GetVisibleIndices() override;
    int32_t GetNextVisibleIndex(int32_t current, int32_t step) override;
    std::string GetItemAt(int32_t index) override;
    std::vector<std::string> GetNavigationList() override;
    /// The subtypes of a type ("All" first when the category has the All item).
    std::vector<std::string> GetSubtypesOfType(const std::string& type) const;
    /// GetSubtypesOfType as a snapshot (see FilterItemNames), the same one until the subtypes are
    /// read again (Refresh): a view refilled with it again reads no name.
    std::shared_ptr<const FilterItemNames::Names> SubtypeSnapshotOfType(const std::string& type) const;

    std::vector<std::pair<std::string, ISmartFilledView*>> mTypeViews;
    std::vector<std::pair<std::string, std::vector<std::string>>> mSubtypesByType;

private:
    /// The first selected type, or empty while the owner is missing or no type is selected.
    std::string FirstSelectedType() const;
    /// SubtypeSnapshotOfType's snapshots by type, made at the first question after a Refresh
    /// (and after a change of mHasAllItem, which they follow).
    mutable std::map<std::string, FilterItemNames> mSubtypeSnapshots;
    mutable bool mSnapshotsHaveAllItem = false;
};

/// The type whose subtype list holds `subtype` in the vocabulary of the instrument; false when none.
bool FindTypeOfSubtype(int32_t instrumentId, const std::string& subtype, std::string& type);
/// The instrument of the library's own presets.
inline constexpr int32_t kOwnBrowserInstrumentId = 48;
/// The fifteen preset types in the browser's order.
const std::vector<std::string>& GetVocabularyTypeNames();
/// The factory bank names (no bank menu for them).
const std::vector<std::string>& GetFactoryBankNames();
/// The order of bank names wherever the library lists them: without regard to ASCII case, runs
/// of digits by their value ("Bank 2" before "Bank 10").
bool BankNameLess(const std::string& a, const std::string& b);
/// The instruments whose presets the variations list leaves out (they have their own entry).
const std::vector<int32_t>& GetVariationExcludedInstruments();
inline constexpr const char* kFactoryPackName = "Factory";
inline constexpr const char* kTesserineVariationName = "Tesserine";

} // namespace Korvane::JuceKorvaneLib
