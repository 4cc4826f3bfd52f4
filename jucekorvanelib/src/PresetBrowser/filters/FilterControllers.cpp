#include "PresetBrowser/filters/FilterControllers.h"

#include "Preset/vocabulary/PresetLibraryNames.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <StringFunctions.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The part of a type view's name after its last blank (the whole name without one).
std::string LastWord(const std::string& name)
{
    const std::size_t blank = name.find_last_of(' ');
    return blank == std::string::npos ? name : name.substr(blank + 1);
}

int ReadCharacteristicRow(void* context, int columns, char** texts, char**)
{
    auto* controller = static_cast<FilterCharacteristicsController*>(context);
    if (columns >= 2 && texts[0] != nullptr)
    {
        controller->mItems.emplace_back(texts[0]);
        if (texts[1] != nullptr)
            controller->mCharacteristicsByType[texts[1]].emplace_back(texts[0]);
    }
    return 0;
}

int ReadDesignerCountRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 2 && texts[0] != nullptr && texts[1] != nullptr)
        static_cast<std::vector<std::pair<std::string, int32_t>>*>(context)->emplace_back(
            texts[0], static_cast<int32_t>(std::atoi(texts[1])));
    return 0;
}

int ReadSubtypeRow(void* context, int columns, char** texts, char**)
{
    if (columns < 2 || texts[0] == nullptr || texts[1] == nullptr)
        return 0;
    auto& byType = *static_cast<std::vector<std::pair<std::string, std::vector<std::string>>>*>(context);
    const auto found = std::find_if(byType.begin(), byType.end(), [&](const auto& entry) { return entry.first == texts[1]; });
    if (found != byType.end())
        found->second.emplace_back(texts[0]);
    else
        byType.push_back({texts[1], {texts[0]}});
    return 0;
}

int ReadBankRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 2 && texts[0] != nullptr)
        static_cast<std::vector<std::pair<int, std::string>>*>(context)->emplace_back(
            texts[1] != nullptr ? std::atoi(texts[1]) : 1, texts[0]);
    return 0;
}

std::vector<std::string> SetToList(const std::set<std::string>& names)
{
    return {names.begin(), names.end()};
}
} // namespace

const std::vector<std::string>& GetVocabularyTypeNames() { return InstrumentTypeOrder(); }

const std::vector<std::string>& GetFactoryBankNames() { return FactoryPackLists(48); }

bool BankNameLess(const std::string& a, const std::string& b)
{
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    return NaturalLess(lower(a), lower(b));
}

const std::vector<int32_t>& GetVariationExcludedInstruments()
{
    static const std::vector<int32_t> kIds {1, 3, 4, 6, 7, 9, 16, 17, 18, 28};
    return kIds;
}

// ----- Banks -----

SqlText PacksController::BuildItemsQuery(const std::string& joins, const SqlText& where, const std::string& alias,
                                         const std::string& extraColumns, const std::string& prefix)
{
    // The second column is the bank's group: 0 a factory bank, 1 the user's, 2 the legacy bank.
    SqlText query(prefix + "SELECT DISTINCT p.name AS packname, CASE WHEN p.name = '" + kFactoryPackName
                  + "' THEN 2 WHEN " + alias + ".factory = 1 THEN 0 ELSE 1 END AS packgroup " + extraColumns
                  + " FROM Preset_Id pi " + joins);
    query += where;
    query += SqlText(" ORDER BY packgroup ASC, LOWER(p.name) ASC");
    return query;
}

void PacksController::ReadItems(const SqlText& query, std::vector<std::string>& items)
{
    std::vector<std::pair<int, std::string>> banks;
    mOwner->GetDatabase().execute(query, ReadBankRow, &banks);
    std::stable_sort(banks.begin(), banks.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return BankNameLess(a.second, b.second);
    });
    // A user bank named like a factory bank is one name of the list, as the filter is.
    for (auto& bank : banks)
        if (std::find(items.begin(), items.end(), bank.second) == items.end())
            items.push_back(std::move(bank.second));
}

std::shared_ptr<const FilterItemNames::Names> PacksController::SecondaryItems() const
{
    if (mItems.size() == 1 && mItems.front() == kFactoryPackName)
        return mNoItems.Snapshot();
    return mItems.Snapshot();
}

void PacksController::UpdateViews()
{
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
        {
            view->FillWithSharedNames(mItems.Snapshot(), false, true);
            view->EmitListenersColor();
        }
    if (mSecondaryView != nullptr)
        mSecondaryView->FillWithSharedNames(SecondaryItems(), false, true);
}

void PacksController::SetSecondaryView(ISmartFilledView* view)
{
    mSecondaryView = view;
    if (view != nullptr)
        view->FillWithSharedNames(SecondaryItems(), false, true);
}

// ----- Characteristics -----

void FilterCharacteristicsController::ClearViews()
{
    SmartFilledController::ClearViews();
    mTypeViews.clear();
}

SqlText FilterCharacteristicsController::BuildItemsQuery(const std::string& joins, const SqlText& where,
                                                         const std::string& alias, const std::string& extraColumns,
                                                         const std::string& prefix)
{
    SqlText query(prefix + "SELECT DISTINCT " + alias + ".name, ct.name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey " +
                  extraColumns + " FROM Preset_Id pi " + joins);
    query += where;
    query += SqlText(") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " + alias +
                     " ON pc.characteristic_key = " + alias + ".key_id JOIN Characteristics_Types ct ON ct.key_id = " +
                     alias + ".type_key ");
    return query;
}

void FilterCharacteristicsController::Refresh(const SqlText& query)
{
    mItems.clear();
    if (mHasAllItem)
        mItems.emplace_back(kAllItemName);
    mCharacteristicsByType.clear();
    if (mOwner != nullptr)
    {
        mOwner->GetDatabase().execute(query, ReadCharacteristicRow, this);
        for (auto& entry : mCharacteristicsByType)
            SortItems(entry.second.Edit());
    }
    RebuildAvailableItems(mItems);
}

std::shared_ptr<const FilterItemNames::Names> FilterCharacteristicsController::ListOfTypeView(const std::string& name) const
{
    const auto found = mCharacteristicsByType.find(LastWord(name));
    return found != mCharacteristicsByType.end() ? found->second.Snapshot() : mNoItems.Snapshot();
}

void FilterCharacteristicsController::UpdateViews()
{
    if (mTypeViews.empty())
        return;
    for (const auto& entry : mCharacteristicsByType)
        for (const auto& [name, view] : mTypeViews)
            if (name == entry.first && view != nullptr)
                view->FillWithSharedNames(ListOfTypeView(name), false, true);
}

void FilterCharacteristicsController::AddTypeView(const std::string& name, ISmartFilledView* view)
{
    if (view == nullptr)
        return;
    const auto older = std::find_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& entry) {
        return entry.first == name && entry.second != nullptr &&
               entry.second->GetComponentName() == view->GetComponentName();
    });
    if (older != mTypeViews.end())
        mTypeViews.erase(older);
    mTypeViews.emplace_back(name, view);
    view->FillWithSharedNames(ListOfTypeView(name), false, true);
}

void FilterCharacteristicsController::GetFilterClause(const std::string& separator, SqlText& clause,
                                                      std::string& joins)
{
    (void)separator;
    (void)joins;
    clause = SqlText();
    if (mSelectedItems.empty())
        return;
    // Presets that carry every selected characteristic, found from the characteristics' side:
    // the query then starts from the presets of the first one instead of the whole library, and
    // each of them is checked for the others in the links' own index (a link per preset and
    // characteristic), without grouping every link of every selected one.
    const std::vector<std::string> names = SetToList(mSelectedItems);
    constexpr const char* kKeyOfName = "(SELECT key_id FROM Characteristics WHERE name = ";
    clause = SqlText("pi.key_id IN (SELECT pc0.preset_key FROM Preset_Characteristics pc0 WHERE pc0.characteristic_key = ") +
             SqlText(kKeyOfName).Bind(names.front()) + SqlText(")");
    for (std::size_t i = 1; i < names.size(); ++i)
    {
        const std::string alias = "pc" + std::to_string(i);
        clause += SqlText(" AND EXISTS (SELECT 1 FROM Preset_Characteristics " + alias + " WHERE " + alias +
                          ".preset_key = pc0.preset_key AND " + alias + ".characteristic_key = ") +
                  SqlText(kKeyOfName).Bind(names[i]) + SqlText("))");
    }
    clause += SqlText(")");
}

// ----- Sound designers -----

void FilterDesignersController::Refresh(const SqlText& query)
{
    mDesignerCounts.clear();
    mFactoryDesigners.clear();
    if (mOwner != nullptr)
    {
        mOwner->GetDatabase().execute("SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON "
                                      "pi.sound_designer = sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC;",
                                      ReadDesignerCountRow, &mDesignerCounts);
        for (std::string& name : mOwner->GetDatabase().QueryTexts(
                 SqlText("SELECT DISTINCT sd.name FROM Sound_Designers sd JOIN Preset_Id pi ON pi.sound_designer = "
                         "sd.key_id JOIN Packs p ON p.key_id = pi.pack WHERE p.factory = 1")))
            mFactoryDesigners.insert(std::move(name));
    }
    SmartFilledController::Refresh(query);
}

void FilterDesignersController::SortItems(std::vector<std::string>& items)
{
    // The count keeps out the many designers of a few presets each (a user preset without one
    // takes its file's name); the makers of the factory banks are listed however few presets
    // the library holds of them.
    std::vector<std::string> sorted;
    for (const auto& [name, count] : mDesignerCounts)
        if ((count >= kMinimumPresets || mFactoryDesigners.count(name) != 0) &&
            std::find(items.begin(), items.end(), name) != items.end())
            sorted.push_back(name);
    for (const std::string& name : items)
        if (std::none_of(mDesignerCounts.begin(), mDesignerCounts.end(),
                         [&](const auto& entry) { return entry.first == name; }))
            sorted.push_back(name);
    items = std::move(sorted);
}

// ----- Instrument variations -----

SqlText FilterVariationsController::BuildItemsQuery(const std::string& joins, const SqlText& where,
                                                    const std::string& alias, const std::string& extraColumns,
                                                    const std::string& prefix)
{
    SqlText query(prefix + "SELECT DISTINCT " + alias + ".display_name as name0 " + extraColumns + " FROM Preset_Id pi " +
                  joins);
    query += where;
    std::string excluded;
    for (const int32_t id : GetVariationExcludedInstruments())
        excluded += (excluded.empty() ? "" : ",") + std::to_string(id);
    query += SqlText(" AND pi.instrument_key NOT IN (" + excluded + ")");
    return query;
}

std::string FilterVariationsController::GetItemImagePath(const std::string& name)
{
    return SmartFilledController::GetItemImagePath(name);
}

void FilterVariationsController::GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins)
{
    SmartFilledController::GetFilterClause(separator, clause, joins);
    if (mSelectedItems.size() == 1 && *mSelectedItems.begin() == "Multi")
        clause = SqlText(std::string("(v.name='") + kTesserineVariationName +
                         "' AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)");
}

// ----- Types -----

void FilterTypesController::SortItems(std::vector<std::string>& items)
{
    std::vector<std::string> ordered;
    for (const std::string& type : GetVocabularyTypeNames())
        if (std::find(items.begin(), items.end(), type) != items.end())
            ordered.push_back(type);
    items = std::move(ordered);
}

void FilterTypesController::UpdateViews()
{
    SmartFilledController::UpdateViews();
    if (mOwner != nullptr)
        mOwner->GetSubtypesController().UpdateViews();
}

void FilterTypesController::OnSelectionReplaced()
{
    if (mOwner != nullptr)
        mOwner->GetSubtypesController().SetSelectedItems({}, false);
}

bool FilterTypesController::TypeHasSelectedSubtype(const std::string& type,
                                                   const std::vector<std::string>& selectedSubtypes)
{
    if (mOwner == nullptr)
        return false;
    FilterSubtypesController& subtypes = mOwner->GetSubtypesController();
    for (const std::string& subtype : subtypes.GetSubtypesOfType(type))
        if (std::find(selectedSubtypes.begin(), selectedSubtypes.end(), subtype) != selectedSubtypes.end())
            return !(subtypes.mHasAllItem && subtype == kAllItemName);
    return false;
}

void FilterTypesController::GetFilterClause(const std::string& separator, SqlText& clause, std::string& joins)
{
    std::vector<std::string> types = SetToList(mSelectedItems);
    SqlText subtypeClause;
    if (mOwner != nullptr && !types.empty())
    {
        const std::vector<std::string> selectedSubtypes = SetToList(mOwner->GetSubtypesController().mSelectedItems);
        types.erase(std::remove_if(types.begin(), types.end(),
                                   [&](const std::string& type) { return TypeHasSelectedSubtype(type, selectedSubtypes); }),
                    types.end());
    }
    clause = SqlText();
    BuildSelectionClause(separator, types, clause);
    if (mOwner != nullptr)
        mOwner->GetSubtypesController().GetFilterClause(" OR ", subtypeClause, joins);
    if (!clause.empty() && !subtypeClause.empty())
    {
        // One parenthesised list of alternatives: "(type_v2=2 OR subtype_v2=9)".
        clause.mText.pop_back();
        subtypeClause.mText.erase(0, 1);
        clause += SqlText(" OR ");
        clause += subtypeClause;
    }
    else if (clause.empty())
        clause = subtypeClause;
}

// ----- Subtypes -----

std::string FilterSubtypesController::FirstSelectedType() const
{
    if (mOwner == nullptr)
        return {};
    const std::set<std::string>& types = mOwner->GetTypesController().mSelectedItems;
    return types.empty() ? std::string() : *types.begin();
}

std::vector<std::string> FilterSubtypesController::GetSubtypesOfType(const std::string& type) const
{
    const auto found = std::find_if(mSubtypesByType.begin(), mSubtypesByType.end(),
                                    [&](const auto& entry) { return entry.first == type; });
    if (found == mSubtypesByType.end())
        return {};
    std::vector<std::string> subtypes = found->second;
    if (mHasAllItem)
        subtypes.insert(subtypes.begin(), kAllItemName);
    return subtypes;
}

std::shared_ptr<const FilterItemNames::Names> FilterSubtypesController::SubtypeSnapshotOfType(const std::string& type) const
{
    if (mSnapshotsHaveAllItem != mHasAllItem)
    {
        mSubtypeSnapshots.clear();
        mSnapshotsHaveAllItem = mHasAllItem;
    }
    auto found = mSubtypeSnapshots.find(type);
    if (found == mSubtypeSnapshots.end())
        found = mSubtypeSnapshots.emplace(type, FilterItemNames(GetSubtypesOfType(type))).first;
    return found->second.Snapshot();
}

void FilterSubtypesController::ForgetView(ISmartFilledView* view)
{
    const auto found = std::find_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& entry) { return entry.second == view; });
    if (found != mTypeViews.end())
        found->second = nullptr;
}

void FilterSubtypesController::ClearViews()
{
    SmartFilledController::ClearViews();
    mTypeViews.clear();
}

void FilterSubtypesController::Refresh(const SqlText& query)
{
    SmartFilledController::Refresh(query);
    mSubtypesByType.clear();
    mSubtypeSnapshots.clear();
    SqlText pairs = query;
    const std::size_t from = pairs.mText.find(" FROM Preset_Id pi");
    if (from != std::string::npos)
        pairs.mText.insert(from, " , t.name ");
    if (mOwner != nullptr && from != std::string::npos)
        mOwner->GetDatabase().execute(pairs, ReadSubtypeRow, &mSubtypesByType);
    for (auto& entry : mSubtypesByType)
        SmartFilledController::SortItems(entry.second);
    UpdateViews();
}

void FilterSubtypesController::UpdateViews()
{
    if (mOwner == nullptr)
        return;
    for (const std::string& type : mOwner->GetTypesController().mItems)
    {
        const auto found = std::find_if(mTypeViews.begin(), mTypeViews.end(),
                                        [&](const auto& entry) { return entry.first == type; });
        if (found != mTypeViews.end() && found->second != nullptr)
            found->second->FillWithSharedNames(SubtypeSnapshotOfType(type), false, true);
    }
    std::vector<std::string> types = SetToList(mOwner->GetTypesController().mSelectedItems);
    for (const std::string& subtype : mSelectedItems)
    {
        std::string type;
        if (FindTypeOfSubtype(kOwnBrowserInstrumentId, subtype, type) &&
            std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    std::vector<std::string> shown;
    for (const std::string& type : types)
    {
        const std::vector<std::string> subtypes = GetSubtypesOfType(type);
        shown.insert(shown.end(), subtypes.begin(), subtypes.end());
    }
    // Gathered afresh from the selected types: handed over, not copied.
    const auto snapshot = std::make_shared<const std::vector<std::string>>(std::move(shown));
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->FillWithSharedNames(snapshot, false, true);
}

void FilterSubtypesController::SetHighlightedIndex(int32_t index, float value)
{
    SmartFilledController::SetHighlightedIndex(index, value);
    if (mTypeViews.empty() || mOwner == nullptr)
        return;
    const std::string type = FirstSelectedType();
    const auto found =
        std::find_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& entry) { return entry.first == type; });
    if (found != mTypeViews.end() && found->second != nullptr)
        found->second->HighlightItem(index, value);
}

std::vector<std::string> FilterSubtypesController::GetNavigationList()
{
    const std::string type = FirstSelectedType();
    return type.empty() ? mItems : GetSubtypesOfType(type);
}

std::vector<int32_t> FilterSubtypesController::GetVisibleIndices()
{
    if (mOwner == nullptr)
        return {};
    if (FirstSelectedType().empty())
        return SmartFilledController::GetVisibleIndices();
    const std::vector<std::string> list = GetNavigationList();
    std::vector<int32_t> indices;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (IsItemVisible(list[i], mAllowEmptyNames))
            indices.push_back(static_cast<int32_t>(i));
    return indices;
}

int32_t FilterSubtypesController::GetNextVisibleIndex(int32_t current, int32_t step)
{
    return NextVisibleIndexIn(GetNavigationList(), current, step);
}

std::string FilterSubtypesController::GetItemAt(int32_t index)
{
    if (FirstSelectedType().empty())
        return SmartFilledController::GetItemAt(index);
    const std::vector<std::string> list = GetNavigationList();
    if (list.empty())
        return {};
    return list[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int32_t>(list.size()) - 1))];
}

bool FindTypeOfSubtype(int32_t instrumentId, const std::string& subtype, std::string& type)
{
    const PresetVocabulary& vocabulary = GetPresetVocabulary(UsesEffectVocabulary(instrumentId));
    for (const auto& [name, subtypes] : vocabulary.mTypes)
        if (std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end())
        {
            type = name;
            return true;
        }
    return false;
}

} // namespace Korvane::JuceKorvaneLib
