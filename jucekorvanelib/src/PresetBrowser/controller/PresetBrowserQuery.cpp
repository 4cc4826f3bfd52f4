// PresetBrowserController: the filter query of the browse state, the refresh of the filter lists
// and the library queries. Message thread. Texts (names, tags, search) are bound values; the SQL
// text holds only the program's own fragments and keys.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CLog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The joins of the filter query that every condition and sort term may refer to; the featured
/// order is that of the instrument appended after them.
constexpr const char* kFilterQueryJoins =
    "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack "
    "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id = "
    "pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
    "pi.instrument_variation_part2_key_id LEFT JOIN Artists a ON a.key_id = pi.artist INNER JOIN Sound_Designers sd "
    "ON sd.key_id = pi.sound_designer LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = ";
/// The columns of the filter query, in the order AppendResultRow reads them: only what a result
/// row holds, so that the sorter carries no more per row and the joins nothing selects (the part
/// instruments' variations) are left out of the plan unless a sort term names them.
constexpr const char* kFilterQueryColumns =
    " pi.key_id, pi.name, t.name, p.name, pi.file_path, sd.name, st.name, pi.instrument_key, pi.favorite, p.factory, "
    "pi.mode, f.featured_idx, v.variation_idx, pi.instrument_key_part1, pi.instrument_key_part2, a.name";
constexpr const char* kTagJoins =
    " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags ON tags.key_id = pt.tag_key ";

bool IsDecimal(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

/// Whether a column reads as the text "1" (an integer 1 does).
bool ReadsOne(const SqlRow& row, int column)
{
    return row.IsInteger(column) ? row.Integer(column) == 1 : row.Text(column) == "1";
}

using ResultOrderTerm = PresetBrowserController::ResultOrderTerm;

/// Where the rows of the filter query go: the results (rows of the query's last listing, if any,
/// written over first: mFilled of them so far), and the values of the order's terms when the rows
/// are ordered in memory (read from the columns ResultOrderTerm::mColumn names).
struct ResultSink
{
    std::vector<PresetResultRow>& mRows;
    const std::vector<ResultOrderTerm>& mTerms;
    std::vector<PresetBrowserController::ResultOrderValue>& mValues;
    std::string& mTexts;
    std::size_t mFilled = 0;
};

constexpr int kFilterQueryColumnCount = 16;

/// The column of kFilterQueryColumns that selects `value`; -1 for none.
int FilterQueryColumnOf(const std::string& value)
{
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names;
        std::string name;
        for (const char* c = kFilterQueryColumns;; ++c)
        {
            if (*c == ',' || *c == '\0')
            {
                names.push_back(name);
                name.clear();
                if (*c == '\0')
                    break;
            }
            else if (*c != ' ')
                name += *c;
        }
        return names;
    }();
    const auto found = std::find(columns.begin(), columns.end(), value);
    return found == columns.end() ? -1 : static_cast<int>(found - columns.begin());
}
/// The most terms ResultOrderTerms gives: the liked first, two of the primary and two of the
/// secondary column.
constexpr std::size_t kMostOrderTerms = 5;

/// The value of one order term of a row, as SQLite compares it: for a term compared as LOWER()
/// of its text, NULL or the text with A-Z made a-z (LOWER() makes a text of any other value and
/// folds nothing else); otherwise its own class and value.
void AppendOrderValue(ResultSink& sink, const SqlRow& row, int column, bool foldsCase)
{
    PresetBrowserController::ResultOrderValue& value = sink.mValues.emplace_back();
    const SqlRow::Class kind = row.ClassOf(column);
    if (kind == SqlRow::Class::Null)
        return;
    if (!foldsCase && (kind == SqlRow::Class::Integer || kind == SqlRow::Class::Real))
    {
        value.mRank = 1;
        value.mIsReal = kind == SqlRow::Class::Real;
        if (value.mIsReal)
            value.mReal = row.Real(column);
        else
            value.mInteger = row.Integer(column);
        return;
    }
    value.mRank = !foldsCase && kind == SqlRow::Class::Blob ? 3 : 2;
    const std::string_view bytes = row.Bytes(column);
    value.mOffset = static_cast<uint32_t>(sink.mTexts.size());
    value.mLength = static_cast<uint32_t>(bytes.size());
    sink.mTexts.append(bytes);
    if (foldsCase)
        for (std::size_t i = value.mOffset; i < sink.mTexts.size(); ++i)
            if (sink.mTexts[i] >= 'A' && sink.mTexts[i] <= 'Z')
                sink.mTexts[i] = static_cast<char>(sink.mTexts[i] - 'A' + 'a');
}

/// -1, 0 or 1 as SQLite orders two values (of the BINARY collation): NULL first, then numbers
/// (an integer and a real by their exact values), texts and blobs byte by byte, a shorter one
/// that begins the longer first.
int CompareOrderValues(const PresetBrowserController::ResultOrderValue& a,
                       const PresetBrowserController::ResultOrderValue& b, const std::string& texts)
{
    if (a.mRank != b.mRank)
        return a.mRank < b.mRank ? -1 : 1;
    if (a.mRank == 0)
        return 0;
    if (a.mRank == 1)
    {
        if (!a.mIsReal && !b.mIsReal)
            return a.mInteger < b.mInteger ? -1 : a.mInteger > b.mInteger ? 1 : 0;
        const long double x = a.mIsReal ? static_cast<long double>(a.mReal) : static_cast<long double>(a.mInteger);
        const long double y = b.mIsReal ? static_cast<long double>(b.mReal) : static_cast<long double>(b.mInteger);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int bytes = std::memcmp(texts.data() + a.mOffset, texts.data() + b.mOffset, std::min(a.mLength, b.mLength));
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    return a.mLength < b.mLength ? -1 : a.mLength > b.mLength ? 1 : 0;
}

/// One PresetResultRow per row of the filter query (kFilterQueryColumns), made in place in the
/// results, and the values of its order's terms. A row of the query's last listing is written
/// over: it differs from a new row only in the members written here (ShowQueryResults), and its
/// texts keep their room. SwapQueryMembers names the same members.
int AppendResultRow(void* context, const SqlRow& row)
{
    ResultSink& sink = *static_cast<ResultSink*>(context);
    // First: reading a value as the row does may convert it, after which its class is unknown.
    for (const ResultOrderTerm& term : sink.mTerms)
        AppendOrderValue(sink, row, term.mColumn, term.mFoldsCase);
    PresetResultRow& result = sink.mFilled < sink.mRows.size() ? sink.mRows[sink.mFilled] : sink.mRows.emplace_back();
    ++sink.mFilled;
    PresetDataId& id = result.mId;
    result.mKey = row.Integer(0);
    id.mName = row.Text(1);
    id.mType = row.Text(2);
    id.mPackName = row.Text(3);
    result.mFilePath = row.Text(4);
    id.mSoundDesigner = row.Text(5);
    id.mSubtype = row.Text(6);
    id.mInstrumentId = static_cast<int32_t>(row.Integer(7));
    id.mIsLiked = ReadsOne(row, 8);
    id.mIsFactory = ReadsOne(row, 9);
    id.mMode = static_cast<int32_t>(row.Integer(10));
    result.mFeatured = !row.IsNull(11);
    id.mVariationIdx = static_cast<int32_t>(row.Integer(12));
    id.mInstrumentPart1 = static_cast<int32_t>(row.Integer(13));
    id.mInstrumentPart2 = static_cast<int32_t>(row.Integer(14));
    id.mArtist = row.Text(15);
    return 0;
}

/// Exchanges the members AppendResultRow writes: between rows of the filter query, whose other
/// members all hold a new row's values, the same as exchanging the rows, without moving every
/// member of each.
void SwapQueryMembers(PresetResultRow& a, PresetResultRow& b)
{
    using std::swap;
    PresetDataId& x = a.mId;
    PresetDataId& y = b.mId;
    swap(a.mKey, b.mKey);
    x.mName.swap(y.mName);
    x.mType.swap(y.mType);
    x.mPackName.swap(y.mPackName);
    a.mFilePath.swap(b.mFilePath);
    x.mSoundDesigner.swap(y.mSoundDesigner);
    x.mSubtype.swap(y.mSubtype);
    swap(x.mInstrumentId, y.mInstrumentId);
    swap(x.mIsLiked, y.mIsLiked);
    swap(x.mIsFactory, y.mIsFactory);
    swap(x.mMode, y.mMode);
    swap(a.mFeatured, b.mFeatured);
    swap(x.mVariationIdx, y.mVariationIdx);
    swap(x.mInstrumentPart1, y.mInstrumentPart1);
    swap(x.mInstrumentPart2, y.mInstrumentPart2);
    x.mArtist.swap(y.mArtist);
}

std::string SortTerm(int32_t column, bool descending, bool featuredFirst)
{
    const std::string direction = descending ? " DESC " : " ASC ";
    if (column == 1 && featuredFirst)
        column = 6;
    switch (column)
    {
    case 1:
        return "LOWER(pi.name)" + direction;
    case 2:
        return "LOWER(t.name)" + direction + ", LOWER(st.name)" + direction;
    case 3:
        return "LOWER(sd.name)" + direction;
    case 4:
        return "(CASE WHEN pi.instrument_key_part1 != 0 THEN LOWER(v1.name) ELSE (CASE WHEN pi.instrument_key_part2 != "
               "0 THEN LOWER(v2.name) ELSE LOWER(i.name) END) END)" +
               direction;
    case 5:
        return "(CASE WHEN pi.tesserine_factory > 0 THEN LOWER('" +
               EscapeSqlString(GetInstrumentBaseName(kPresetPlayerInstrumentId)) +
               " Factory') ELSE LOWER(p.name) END)" + direction;
    case 6:
        return "f.featured_idx DESC, LOWER(pi.name)" + direction;
    default:
        return {};
    }
}

/// The terms of one sort column (codes as SortTerm's), as SortTerm orders: the same values, a
/// LOWER() of a text term being its fold.
std::vector<ResultOrderTerm> OrderTermsOf(int32_t column, bool descending, bool featuredFirst)
{
    if (column == 1 && featuredFirst)
        column = 6;
    switch (column)
    {
    case 1:
        return {{"pi.name", true, descending}};
    case 2:
        return {{"t.name", true, descending}, {"st.name", true, descending}};
    case 3:
        return {{"sd.name", true, descending}};
    case 4:
        return {{"(CASE WHEN pi.instrument_key_part1 != 0 THEN v1.name ELSE (CASE WHEN pi.instrument_key_part2 != 0 "
                 "THEN v2.name ELSE i.name END) END)",
                 true, descending}};
    case 5:
        return {{"(CASE WHEN pi.tesserine_factory > 0 THEN '" +
                     EscapeSqlString(GetInstrumentBaseName(kPresetPlayerInstrumentId)) + " Factory' ELSE p.name END)",
                 true, descending}};
    case 6:
        return {{"f.featured_idx", false, true}, {"pi.name", true, descending}};
    default:
        return {};
    }
}

/// The terms of BuildOrderByClause's order without a search, for the rows ordered in memory.
std::vector<ResultOrderTerm> ResultOrderTerms(bool favoritesFirst, bool featuredFirst, int32_t primary,
                                              bool primaryDescending, int32_t secondary, bool secondaryDescending)
{
    std::vector<ResultOrderTerm> first = OrderTermsOf(primary, primaryDescending, featuredFirst);
    if (first.empty())
        return {};
    const std::vector<ResultOrderTerm> second = OrderTermsOf(secondary, secondaryDescending, false);
    if (second.empty())
        return first;
    std::vector<ResultOrderTerm> terms;
    if (favoritesFirst)
        terms.push_back({"pi.favorite", false, true});
    terms.insert(terms.end(), first.begin(), first.end());
    terms.insert(terms.end(), second.begin(), second.end());
    return terms;
}

/// Puts the rows (of the filter query: see SwapQueryMembers) in the order of their terms' values,
/// as SQLite's sorter would: rows of equal values keep the order the statement gave them in (its
/// sort is stable).
void OrderRows(std::vector<PresetResultRow>& rows, const std::vector<ResultOrderTerm>& terms,
               const std::vector<PresetBrowserController::ResultOrderValue>& values, const std::string& texts,
               std::vector<uint32_t>& order)
{
    const std::size_t count = terms.size();
    if (count == 0 || rows.size() < 2)
        return;
    order.resize(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (std::size_t t = 0; t < count; ++t)
        {
            const int compared = CompareOrderValues(values[a * count + t], values[b * count + t], texts);
            if (compared != 0)
                return terms[t].mDescending ? compared > 0 : compared < 0;
        }
        return false;
    });
    // Place `at` takes the row order names, each cycle of the permutation gone round once: the
    // row of its first place travels along it by exchanges and ends at the place naming it.
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        std::size_t at = i;
        while (order[at] != i)
        {
            const std::size_t from = order[at];
            SwapQueryMembers(rows[at], rows[from]);
            order[at] = static_cast<uint32_t>(at);
            at = from;
        }
        order[at] = static_cast<uint32_t>(at);
    }
}

int ReadAvailableRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 1 && texts[0] != nullptr)
        static_cast<std::set<std::string>*>(context)->insert(texts[0]);
    return 0;
}
} // namespace

std::pair<std::string, std::string> PresetBrowserController::BuildInstrumentListFilter(const std::vector<std::string>& ids,
                                                                                     bool withParts, bool byIndex) const
{
    // Without the index, each instrument column is written "+pi...": the same values, but the
    // query reaches its presets by another condition (the keys a characteristics clause gives),
    // one lookup per preset where the index adds a second.
    const std::string column = byIndex ? "pi.instrument_key" : "+pi.instrument_key";
    std::vector<std::string> keys;
    for (const std::string& id : ids)
        if (IsDecimal(id))
            keys.push_back(id);
    if (keys.empty())
        return {"", "(" + column + "=" + std::to_string(mInstrumentId) + ")"};
    if (keys.size() == 1)
    {
        if (keys.front() == "26")
            return {"", "(pi.mode=1 AND " + column + "=26)"};
        return {"", "(" + column + "=" + keys.front() + ")"};
    }
    std::string values;
    for (const std::string& key : keys)
        values += (values.empty() ? "(" : ", (") + key + ")";
    const std::string prefix = byIndex ? "pi." : "+pi.";
    std::string condition = "(" + column + " IN (SELECT id FROM browser_instruments)";
    if (withParts)
        condition += " OR " + prefix + "instrument_key_part1 IN (SELECT id FROM browser_instruments) OR " + prefix +
                     "instrument_key_part2 IN (SELECT id FROM browser_instruments)";
    return {"WITH browser_instruments(id) AS (VALUES " + values + ") ", condition + ")"};
}

std::string PresetBrowserController::BuildOrderByClause(bool favoritesFirst, bool featuredFirst, int32_t primary,
                                                        bool primaryDescending, int32_t secondary,
                                                        bool secondaryDescending, bool searching)
{
    const std::string first = SortTerm(primary, primaryDescending, featuredFirst);
    if (first.empty())
        return {};
    const std::string second = SortTerm(secondary, secondaryDescending, false);
    if (second.empty())
        return " ORDER BY " + first;
    return std::string(" ORDER BY ") + (searching ? " cast(search_found as text) ASC, " : "") +
           (favoritesFirst ? " favorite DESC, " : "") + first + ", " + second;
}

SqlText PresetBrowserController::BuildPresetConditions(const SmartFilledController* excluded, std::string& joins,
                                                       std::string& prefix, bool withGrouping)
{
    const PresetBrowserModel& model = mModel;
    SqlText conditions;
    bool first = true;
    AppendWhereCondition(conditions, SqlText(GetHiddenCondition()), first);
    if (model.GetBrowseMode() == 1)
        AppendWhereCondition(conditions, SqlText(" (pi.favorite = 1) "), first);
    else if (model.GetBrowseMode() == 2)
        AppendWhereCondition(conditions, SqlText(" (tags.name = ").Bind(mCurrentTagName) + SqlText(") "), first);
    if (model.IsUserOnly())
        AppendWhereCondition(conditions, SqlText(" (p.factory = 0) "), first);
    if (mVariationFilterActive)
        AppendWhereCondition(conditions, SqlText("pi.instrument_variation_key_id = " + std::to_string(mVariationKey)),
                             first);
    if (!mExtraCondition.empty())
        joins += kMetadataJoin;
    if (model.GetBrowseMode() == 2)
        joins += kTagJoins;

    const auto clauseOf = [&](SmartFilledController& controller, const char* separator) {
        SqlText clause;
        if (&controller != excluded)
            controller.GetFilterClause(separator, clause, joins);
        return clause;
    };
    const SqlText characteristics =
        mCharacteristicsController.mCategoryEnabled ? clauseOf(mCharacteristicsController, " AND ") : SqlText();
    // The characteristics' clause gives the few matching keys: the presets are reached by them.
    const std::pair<std::string, std::string> instruments =
        BuildInstrumentListFilter(model.GetInstrumentKeys(), true, characteristics.empty());
    prefix = instruments.first;
    AppendWhereCondition(conditions, clauseOf(mPacksController, " OR "), first);
    AppendWhereCondition(conditions, clauseOf(mTypesController, " OR "), first);
    AppendWhereCondition(conditions, characteristics, first);
    AppendWhereCondition(conditions, SqlText(instruments.second), first);
    AppendWhereCondition(conditions, clauseOf(mVariationsController, " OR "), first);
    AppendWhereCondition(conditions, clauseOf(mArtistsController, " OR "), first);
    AppendWhereCondition(conditions, clauseOf(mDesignersController, " OR "), first);
    if (!model.GetSearchText().empty())
        AppendWhereCondition(conditions, SqlText(" search_found ") +
                                             SqlText(mExtraCondition.empty() ? "" : " AND  " + mExtraCondition),
                             first);
    else if (!mExtraCondition.empty())
        AppendWhereCondition(conditions, SqlText(" " + mExtraCondition), first);
    // The characteristics' clause requires every selected one by itself: no grouping of the
    // whole query is needed.
    (void)withGrouping;
    return conditions;
}

SqlText PresetBrowserController::SearchColumn() const
{
    if (mModel.GetSearchText().empty())
        return SqlText();
    const std::string pattern = BuildNameSearchPattern(mModel.GetSearchText());
    return SqlText(std::string(", CASE WHEN REPLACE(LOWER(pi.name), ' ', '') LIKE ?") + kLikeEscape +
                       " THEN 1 WHEN REPLACE(LOWER(pi.comment), ' ', '') LIKE ?" + kLikeEscape + " THEN 2 END search_found ",
                   {pattern, pattern});
}

SqlText PresetBrowserController::BuildFilterQuery(std::vector<ResultOrderTerm>* orderedHere)
{
    std::string joins;
    std::string prefix;
    const SqlText conditions = BuildPresetConditions(nullptr, joins, prefix, !mModel.IsFirstResultOnly());
    mLastWhereClause = conditions;
    // Each of the query's own joins gives a preset at most one row but for its featured places,
    // which differ in the featured index selected: its rows are distinct without asking. Only the
    // metadata of the extra condition and the tags of the tag mode may repeat a preset's row.
    const bool repeatsRows = joins.find(kMetadataJoin) != std::string::npos || joins.find(kTagJoins) != std::string::npos;
    // SQLite's sorter would carry every column of every row through the sort (most of the time
    // of a query of a thousand rows): the plain query selects its terms' values instead and its
    // rows are ordered in memory, in the same order.
    std::vector<ResultOrderTerm> terms;
    if (orderedHere != nullptr && !repeatsRows && mModel.GetSearchText().empty() && !mModel.IsFirstResultOnly())
        terms = ResultOrderTerms(mModel.IsFavoritesFirst(), mModel.IsFeaturedFirst(), mModel.GetSortColumn(),
                                 mModel.IsSortDescending(), mModel.GetSecondarySortColumn(),
                                 mModel.IsSecondarySortDescending());
    // A term that is one of the row's columns is read from it: SQLite computes and hands over
    // each value once.
    std::string columns = kFilterQueryColumns;
    int added = 0;
    for (ResultOrderTerm& term : terms)
    {
        term.mColumn = FilterQueryColumnOf(term.mValue);
        if (term.mColumn < 0)
        {
            columns += ", " + term.mValue;
            term.mColumn = kFilterQueryColumnCount + added++;
        }
    }
    SqlText query(prefix + (repeatsRows ? "SELECT DISTINCT" : "SELECT") + columns);
    query += SearchColumn();
    query += SqlText(std::string(" FROM Preset_Id pi ") + kFilterQueryJoins + std::to_string(mInstrumentId) + joins);
    query += conditions;
    if (terms.empty())
        query += SqlText(BuildOrderByClause(mModel.IsFavoritesFirst(), mModel.IsFeaturedFirst(), mModel.GetSortColumn(),
                                            mModel.IsSortDescending(), mModel.GetSecondarySortColumn(),
                                            mModel.IsSecondarySortDescending(), !mModel.GetSearchText().empty()));
    if (orderedHere != nullptr)
        *orderedHere = std::move(terms);
    if (mModel.IsFirstResultOnly())
        query += SqlText(" LIMIT 1 ");
    return query;
}

void PresetBrowserController::RunFilterQuery(int32_t rebuild, bool resetScroll)
{
    if (mQueryRunning || !HasDatabase())
        return;
    struct Running
    {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running {mQueryRunning};

    const bool multipleSelection = mBrowserView != nullptr && mBrowserView->GetSelectedResultRowCount() >= 2;
    if (rebuild != 0)
    {
        // The rows are refilled in the storage of the listed ones, over those of the last query,
        // whatever the query gives.
        std::vector<PresetResultRow> rows = mModel.TakeResultsForRefill();
        try
        {
            std::vector<ResultOrderTerm> terms;
            const SqlText query = BuildFilterQuery(&terms);
            KLOG("database", kLogDebug, "[Filter Query] ", query.mText);
            // The room of the values is made once, for as many rows as the results' room and the
            // most terms an order has (texts of 16 bytes on average): a room grown query by query
            // would hand each smaller block back (see TakeResultsForRefill).
            mResultOrderValues.clear();
            mResultOrderTexts.clear();
            if (!terms.empty() && mResultOrderValues.capacity() < rows.capacity() * kMostOrderTerms)
            {
                mResultOrderValues.reserve(rows.capacity() * kMostOrderTerms);
                mResultOrderTexts.reserve(rows.capacity() * kMostOrderTerms * 16);
            }
            ResultSink sink {rows, terms, mResultOrderValues, mResultOrderTexts};
            GetDatabase().ReadRows(query, AppendResultRow, &sink);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(sink.mFilled), rows.end());
            OrderRows(rows, terms, mResultOrderValues, mResultOrderTexts, mResultOrder);
            if (mShuffleResults && rows.size() >= 2)
            {
                std::size_t liked = 0;
                if (mModel.GetBrowseMode() == 1)
                    while (liked < rows.size() && rows[liked].mId.mIsLiked)
                        ++liked;
                mModel.ShuffleRows(rows, 0, liked);
                mModel.ShuffleRows(rows, liked, rows.size());
            }
            // The selected preset keeps its row.
            mModel.ShowQueryResults(std::move(rows));
            if (!mModel.IsFirstResultOnly())
                UpdateSmartFilledMatchingNames(mLastWhereClause);
        }
        catch (const DatabaseError& e)
        {
            // Called from the views' events: a database that fails lists nothing (the next query
            // tries again).
            KLOG("database", kLogError, "The presets cannot be listed: ", e.what());
            rows.clear();
            mModel.ShowResults(std::move(rows));
        }
    }
    if (mBrowserView != nullptr)
    {
        mBrowserView->UpdateResultList(resetScroll);
        if (multipleSelection)
            mBrowserView->OnSelectionChanged();
    }
}

void PresetBrowserController::SetBrowseMode(int32_t mode, bool keepFilters)
{
    if (mode == mModel.GetBrowseMode())
        return;
    mModel.SetBrowseMode(mode);
    if (mode == 0)
    {
        if (keepFilters)
            ClearAllFilters(true);
        else
            RunFilterQuery(1, true);
    }
    else
    {
        if (mode == 1 || mode == 2)
            ClearAllFilters(false);
        if (mBrowserView != nullptr)
            mBrowserView->ScrollResultsToTop();
        RunFilterQuery(1, true);
    }
    SelectRowOfPath(mModel.GetSelectedPath());
}

void PresetBrowserController::SetUserOnly(bool on)
{
    if (on == mModel.IsUserOnly())
        return;
    mModel.SetUserOnly(on);
    if (on && mBrowserView != nullptr)
        mBrowserView->ScrollResultsToTop();
    RunFilterQuery(1, true);
    SelectRowOfPath(mModel.GetSelectedPath());
}

void PresetBrowserController::SelectRowOfPath(const std::string& path)
{
    const std::vector<PresetResultRow>& rows = mModel.GetResultRows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const PresetResultRow& row) { return row.mFilePath == path; });
    if (found == rows.end())
    {
        ResetSelection();
        if (mBrowserView != nullptr)
            mBrowserView->KeepResultSelectionInRange();
        return;
    }
    if (path.empty())
    {
        ResetSelection();
        if (mBrowserView != nullptr)
            mBrowserView->SelectResultRows(-1, GetScrollToSelectedRow());
        return;
    }
    const auto row = static_cast<int32_t>(found - rows.begin());
    if (!found->mId.mName.empty())
    {
        mModel.Select(row, found->mId, found->mFilePath, rows);
    }
    if (mBrowserView != nullptr)
        mBrowserView->SelectResultRows(row, GetScrollToSelectedRow());
}

void PresetBrowserController::UpdateSmartFilledControllers(bool force)
{
    (void)force;
    if (!HasDatabase())
        return;
    // Each list shows the names of the presets the browser may list at all.
    SqlText where;
    bool first = true;
    AppendWhereCondition(where, SqlText(GetHiddenCondition()), first);
    const std::pair<std::string, std::string> instruments =
        BuildInstrumentListFilter(mModel.GetInstrumentKeys(), true, true);
    AppendWhereCondition(where, SqlText(instruments.second), first);
    if (mVariationFilterActive)
        AppendWhereCondition(where, SqlText("pi.instrument_variation_key_id = " + std::to_string(mVariationKey)), first);
    const std::string joins = kFilterQueryJoins + std::to_string(mInstrumentId) + " ";
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&mTypesController, &mSubtypesController,
                                                         &mCharacteristicsController, &mVariationsController,
                                                         &mDesignersController, &mArtistsController, &mPacksController,
                                                         &mPacksController2})
        try
        {
            controller->Refresh(controller->BuildItemsQuery(joins, where, controller->mAlias, "", instruments.first));
        }
        catch (const DatabaseError& e)
        {
            KLOG("database", kLogError, "The names of the filter ", controller->mDisplayName, " cannot be read: ",
                 e.what());
        }
    // Lists shown before the library was read (a first start's scan runs behind the editor) get
    // the names now.
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&mTypesController, &mCharacteristicsController,
                                                         &mVariationsController, &mDesignersController,
                                                         &mArtistsController, &mPacksController, &mPacksController2})
        controller->UpdateViews();
    // The reload offers every name again: the lists stay narrowed to what the filters chosen
    // still leave (the end of a scan meets lists the user has already filtered).
    try
    {
        UpdateSmartFilledMatchingNames(mLastWhereClause);
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "The filter lists cannot be narrowed: ", e.what());
    }
}

void PresetBrowserController::UpdateSmartFilledMatchingNames(const SqlText& where)
{
    (void)where;
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&mTypesController, &mSubtypesController,
                                                         &mCharacteristicsController, &mVariationsController,
                                                         &mDesignersController, &mArtistsController, &mPacksController})
    {
        if (!controller->mMatchTracking || !controller->mCategoryEnabled)
            continue;
        // The names that still give results under the other categories' filters. Characteristics
        // add up (a preset carries every one chosen): for them the chosen ones count too, so
        // only what their presets also carry stays.
        std::string joins;
        std::string prefix;
        const SmartFilledController* excluded = controller == &mCharacteristicsController ? nullptr : controller;
        const SqlText conditions = BuildPresetConditions(excluded, joins, prefix, true);
        const std::string from = std::string(" FROM Preset_Id pi ") + kFilterQueryJoins + std::to_string(mInstrumentId) + joins;
        SqlText query;
        if (controller == &mCharacteristicsController)
            query = SqlText(prefix + "SELECT DISTINCT c.name FROM (SELECT pi.key_id AS pKey") + SearchColumn() +
                    SqlText(from) + conditions +
                    SqlText(") res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics c ON "
                            "c.key_id = pc.characteristic_key");
        else
            query = SqlText(prefix + "SELECT DISTINCT " + controller->mAlias + "." +
                            (controller->mUseDisplayName ? "display_name" : "name")) +
                    SearchColumn() + SqlText(from) + conditions;
        std::set<std::string> available;
        GetDatabase().execute(query, ReadAvailableRow, &available);
        controller->SetAvailableItems(available);
    }
}

// ----- Library queries -----

std::string PresetBrowserController::EffectInstrumentIds()
{
    std::string ids;
    for (uint32_t id = 1; id < kInstrumentCount; ++id)
        if (UsesEffectVocabulary(static_cast<int32_t>(id)))
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
    // No such instrument: a list that matches no key (never an empty "IN ()").
    return ids.empty() ? "0" : ids;
}

std::vector<std::string> PresetBrowserController::GetPacks(int32_t factorySelector)
{
    std::string condition = factorySelector == 0 ? " p.factory = 1" : factorySelector == 1 ? " p.factory = 0" : "";
    if (factorySelector != 1)
        condition += std::string(condition.empty() ? "" : " AND ") +
                     " (pi.instrument_key IS NULL OR NOT(pi.instrument_key = 26 AND pi.mode = 0))";
    if (mAlternateMode)
    {
        // The alternate product lists the packs of the effect instruments only.
        condition += std::string(condition.empty() ? "" : " AND ") + " pi.instrument_key IN (" + EffectInstrumentIds() + ")";
        if (mVariationFilterActive)
            condition += " AND pi.instrument_variation_key_id = " + std::to_string(mVariationKey);
    }
    return GetDatabase().QueryTexts(SqlText("SELECT DISTINCT(p.name) FROM Packs p  LEFT OUTER JOIN Preset_Id pi ON pi.pack = "
                                            "p.key_id " +
                                            (condition.empty() ? std::string() : " WHERE " + condition) +
                                            " ORDER BY p.key_id"));
}

std::vector<std::string> PresetBrowserController::GetPackNames(int32_t factorySelector, int32_t mode, int32_t instrumentKey)
{
    SqlText query("SELECT DISTINCT(t.name) FROM Packs t  INNER JOIN Preset_Id pi ON pi.pack = t.key_id ");
    if (instrumentKey != 102)
        query += SqlText(" INNER JOIN Instruments i ON i.key_id = pi.instrument_key ");
    bool first = true;
    if (mode != 2)
        AppendWhereCondition(query, SqlText(" pi.mode =").Bind(int64_t {mode}), first);
    if (instrumentKey != 102)
        AppendWhereCondition(query, SqlText(" pi.instrument_key =").Bind(int64_t {instrumentKey}), first);
    if (factorySelector == 0 || factorySelector == 1)
        AppendWhereCondition(query, SqlText(factorySelector == 0 ? "t.factory = 1" : "t.factory = 0"), first);
    // The menus list the banks in the order of the library's own list.
    std::vector<std::string> names = GetDatabase().QueryTexts(query);
    std::stable_sort(names.begin(), names.end(), BankNameLess);
    return names;
}

std::vector<std::string> PresetBrowserController::GetTypeNames(int32_t mode, const std::string& packName,
                                                               int32_t factorySelector, int32_t instrumentKey)
{
    SqlText query("SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = t.key_id INNER JOIN "
                  "Packs p ON pi.pack = p.key_id ");
    if (instrumentKey != 102)
        query += SqlText(" INNER JOIN Instruments i ON i.key_id = pi.instrument_key ");
    if (!mExtraCondition.empty())
        query += SqlText(kMetadataJoin);
    bool first = true;
    if (!packName.empty())
        AppendWhereCondition(query, SqlText(" p.name = ").Bind(packName), first);
    if (factorySelector == 0 || factorySelector == 1)
        AppendWhereCondition(query, SqlText(factorySelector == 1 ? " p.factory = 0" : " p.factory = 1"), first);
    if (mode != 2)
        AppendWhereCondition(query, SqlText("  pi.mode =").Bind(int64_t {mode}), first);
    if (instrumentKey != 102)
        AppendWhereCondition(query, SqlText(" pi.instrument_key =").Bind(int64_t {instrumentKey}), first);
    if (mVariationFilterActive)
        AppendWhereCondition(query, SqlText(" pi.instrument_variation_key_id = " + std::to_string(mVariationKey)), first);
    AppendWhereCondition(query, SqlText(" (pi.hide_in_browser = 0) "), first);
    if (!mExtraCondition.empty())
        AppendWhereCondition(query, SqlText(mExtraCondition), first);
    // The menus list the banks in the order of the library's own list.
    std::vector<std::string> names = GetDatabase().QueryTexts(query);
    std::stable_sort(names.begin(), names.end(), BankNameLess);
    return names;
}

bool PresetBrowserController::IsUserPack(const std::string& name)
{
    const std::vector<std::string> packs = GetPacks(1);
    return std::find(packs.begin(), packs.end(), name) != packs.end();
}

SqlText PresetBrowserController::BuildNameCompletionQuery(const std::string& table, const std::string& column,
                                                          const std::string& typed)
{
    // The table and column come from the search bar's fixed list of categories.
    SqlText query("SELECT DISTINCT(t.name) FROM " + table + " t ");
    if (table == "Characteristics")
        query += SqlText("INNER JOIN Preset_Characteristics pc ON pc." + column +
                         " = t.key_id LEFT  JOIN Preset_Id pi ON pi.key_id = pc.preset_key ");
    else
        query += SqlText("LEFT JOIN Preset_Id pi ON pi." + column + " = t.key_id ");
    query += SqlText("WHERE pi.hide_in_browser = 0  AND pi.instrument_key = " + std::to_string(kOwnBrowserInstrumentId));
    if (mVariationFilterActive)
        query += SqlText(" AND pi.instrument_variation_key_id = " + std::to_string(mVariationKey));
    query += SqlText(std::string(" AND REPLACE(LOWER(t.name), ' ', '') LIKE ?") + kLikeEscape, {BuildNameSearchPattern(typed)});
    return query;
}

std::vector<PresetDataId> PresetBrowserController::GetPresets(int32_t mode, int32_t instrumentKey)
{
    return GetPresetsByTypesAndPacks(mode, "", 2, "", instrumentKey, "", {}, true);
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    int32_t mode, const std::string& packName, int32_t factorySelector, const std::string& typeName,
    int32_t instrumentKey, const std::string& subtypeName, const std::vector<std::string>& characteristics,
    bool useInstrumentList)
{
    std::string prefix;
    SqlText instrumentCondition;
    if (instrumentKey == 60 && useInstrumentList)
    {
        const std::pair<std::string, std::string> list =
            BuildInstrumentListFilter(mModel.GetInstrumentKeys(), true, true);
        prefix = list.first;
        instrumentCondition = SqlText(list.second);
    }
    else if (instrumentKey != 102)
        instrumentCondition = SqlText(" pi.instrument_key =").Bind(int64_t {instrumentKey});

    SqlText conditions;
    bool first = true;
    if (!packName.empty())
        AppendWhereCondition(conditions, SqlText(" p.name = ").Bind(packName), first);
    if (factorySelector == 0 || factorySelector == 1)
        AppendWhereCondition(conditions, SqlText(factorySelector == 1 ? " p.factory = 0" : " p.factory = 1"), first);
    if (!typeName.empty())
        AppendWhereCondition(conditions, SqlText("t.name = ").Bind(typeName), first);
    if (!subtypeName.empty())
        AppendWhereCondition(conditions, SqlText("st.name = ").Bind(subtypeName), first);
    if (!characteristics.empty())
        AppendWhereCondition(conditions, SqlText("c.name IN ") + SqlInList(characteristics), first);
    if (mode != 2)
        AppendWhereCondition(conditions, SqlText("  pi.mode =").Bind(int64_t {mode}), first);
    if (mVariationFilterActive)
        AppendWhereCondition(conditions, SqlText(" pi.instrument_variation_key_id = " + std::to_string(mVariationKey)),
                             first);
    AppendWhereCondition(conditions, SqlText(" pi.hide_in_browser=0 "), first);
    if (!mExtraCondition.empty())
        AppendWhereCondition(conditions, SqlText(mExtraCondition), first);
    AppendWhereCondition(conditions, instrumentCondition, first);

    const std::size_t wanted = characteristics.size();
    SqlText body(std::string(wanted > 0 ? ", COUNT(DISTINCT c.name) AS nbCharacs " : "") + kPresetFromClause + kPresetJoins +
                 (mExtraCondition.empty() ? "" : kMetadataJoin) + (wanted > 0 ? kCharacteristicsJoin : ""));
    body += conditions;
    if (wanted > 0)
        body += SqlText(" GROUP BY pi.name HAVING nbCharacs = " + std::to_string(wanted));
    const std::string order = BuildOrderByClause(mModel.IsFavoritesFirst(), false, mModel.GetSortColumn(),
                                                 mModel.IsSortDescending(), mModel.GetSecondarySortColumn(),
                                                 mModel.IsSecondarySortDescending(), false);
    std::vector<PresetDataId> presets;
    if (wanted == 0)
    {
        uint64_t count = 0;
        GetDatabase().execute(SqlText(prefix + "SELECT COUNT(pi.key_id) ") + body, ReadCountRow, &count);
        presets.reserve(static_cast<std::size_t>(count));
    }
    const SqlText rows = SqlText(prefix + kPresetSelectColumns) + body + SqlText(order);
    KLOG("database", kLogDebug, "[GetPresetsByTypesAndPacks] ", rows.mText);
    GetDatabase().execute(rows, AppendPresetRow, &presets);
    return presets;
}

void PresetBrowserController::GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& byType)
{
    const PresetVocabulary& vocabulary = GetPresetVocabulary(mAlternateMode);
    if (mHooks.mIsSoundDesignMode && mHooks.mIsSoundDesignMode())
    {
        byType = vocabulary.mCharacteristics;
        return;
    }
    byType.clear();
    // The effects' characteristics belong to the effect instruments; an empty list of them
    // leaves the condition out instead of writing "IN ()".
    const std::string ids = EffectInstrumentIds();
    std::string query = std::string(kCharacteristicTypeSelect) + kCharacteristicPresetJoins;
    if (mAlternateMode)
        query += " WHERE i.key_id IN (" + ids + ")";
    else if (ids != "0")
        query += " WHERE i.key_id NOT IN (" + ids + ")";
    query += " ORDER BY c.name == 'Vintage Factory' DESC, LOWER(c.name) ASC";
    GetDatabase().execute(query, AppendCharacteristicRow, &byType);
    for (const auto& [type, names] : vocabulary.mCharacteristics)
    {
        std::vector<std::string>& list = byType[type];
        for (const std::string& name : names)
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
    }
}

void PresetBrowserController::GetAllCharacteristics(std::vector<std::string>& all)
{
    std::map<std::string, std::vector<std::string>> byType;
    GetCharacteristicsByType(byType);
    all.clear();
    for (const auto& entry : byType)
        all.insert(all.end(), entry.second.begin(), entry.second.end());
}

} // namespace Korvane::JuceKorvaneLib
