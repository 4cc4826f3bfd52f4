// The preset browser's model without its views: the filter query over filter selections, search
// and sort order, the filter categories' lists, stepping through results, liked presets and the
// user packs' folders.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include "Preset/files/PresetArchive.h"
#include "support/GlibcHeap.h"
#include "PresetBrowserTestSupport.h"

#include <testing/LogCapture.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <type_traits>

using namespace Korvane::JuceKorvaneLib;
namespace stdfs = std::filesystem;

namespace
{
class PresetBrowserModelTest : public QnxTest::PresetBrowserTest
{
protected:
    /// Rows whose fields are not all defaults: liked, a featured place, a multi with part
    /// instruments, an artist.
    void GiveRowsOtherThanDefaultFields()
    {
        PresetDatabase& database = mBrowser->GetDatabase();
        database.execute("INSERT INTO Artists (name) VALUES ('Zed')");
        database.execute("UPDATE Preset_Id SET favorite = 1, artist = (SELECT key_id FROM Artists WHERE name = 'Zed') "
                         "WHERE name = 'Deep Sub'");
        database.execute("UPDATE Preset_Id SET mode = 1, instrument_key_part1 = 48, instrument_key_part2 = 7 WHERE "
                         "name = 'Warm Glass'");
        database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT 3, 48, key_id FROM "
                         "Preset_Id WHERE name = 'Airy_1'");
    }
};

TEST_F(PresetBrowserModelTest, TheUnfilteredQueryListsEveryShownPresetByNameThenDesigner)
{
    const SqlText query = mBrowser->BuildFilterQuery();
    EXPECT_NE(query.mText.find(" WHERE (pi.hide_in_browser = 0) AND (pi.instrument_key=48)"), std::string::npos)
        << query.mText;
    EXPECT_NE(query.mText.find(" ORDER BY LOWER(pi.name) ASC , LOWER(sd.name) ASC "), std::string::npos) << query.mText;
    EXPECT_EQ(Names(), (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));

    mBrowser->GetModel().SortBy(1, true);
    EXPECT_EQ(Names().front(), "Warm Glass");
    mBrowser->GetModel().SortBy(1, false);
    mBrowser->GetModel().SetFirstResultOnly(true);
    EXPECT_EQ(Names(), std::vector<std::string> {"Airy_1"});
}

TEST_F(PresetBrowserModelTest, FilterSelectionsNarrowTheResultsAndTheOtherLists)
{
    struct Case
    {
        std::string description;
        std::function<void(PresetBrowserController&)> select;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases {
        {"one pack", [](PresetBrowserController& b) { b.GetPacksController().SetItemSelected("Bass", false, false, false); },
         {"Deep Sub", "It's 50% Off"}},
        {"a type", [](PresetBrowserController& b) { b.GetTypesController().SetItemSelected("Pad", false, false, false); },
         {"Airy_1", "Warm Glass"}},
        {"a type and one of its subtypes",
         [](PresetBrowserController& b) {
             b.GetTypesController().SetItemSelected("Pad", false, false, false);
             b.GetSubtypesController().SetItemSelected("Atmosphere", false, false, false);
         },
         {"Airy_1"}},
        {"three characteristics, every one required",
         [](PresetBrowserController& b) {
             for (const char* name : {"Bright", "Dark", "Complex"})
                 b.GetCharacteristicsController().SetItemSelected(name, true, false, false);
         },
         {"Deep Sub", "Warm Glass"}},
        {"a designer", [](PresetBrowserController& b) { b.GetDesignersController().SetItemSelected("Cy", false, false, false); },
         {"It's 50% Off"}},
        {"search in name and comment, blanks and case ignored",
         [](PresetBrowserController& b) { b.SetSearchText("Deep  BASS"); }, {"Warm Glass"}},
        {"a wildcard typed is a character", [](PresetBrowserController& b) { b.SetSearchText("y_"); }, {"Airy_1"}},
        {"a wildcard typed matches no other character", [](PresetBrowserController& b) { b.SetSearchText("a_"); }, {}},
        {"a percent and a quote typed", [](PresetBrowserController& b) { b.SetSearchText("it's 50%"); }, {"It's 50% Off"}},
        {"the liked ones",
         [](PresetBrowserController& b) {
             b.GetDatabase().execute("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Deep Sub'");
             b.GetModel().SetBrowseMode(1);
         },
         {"Deep Sub"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        mBrowser->ClearAllFilters(false);
        mBrowser->GetModel().SetBrowseMode(0);
        c.select(*mBrowser);
        EXPECT_EQ(Names(), c.names);
    }

    mBrowser->ClearAllFilters(false);
    mBrowser->GetModel().SetBrowseMode(0);
    mBrowser->GetPacksController().SetItemSelected("Bass", false, false, false);
    Names();
    EXPECT_EQ(mBrowser->GetTypesController().mAvailableItems, (std::set<std::string> {"Bass"}))
        << "the types list keeps what still gives results in the chosen pack";
    EXPECT_EQ(mBrowser->GetPacksController().mAvailableItems, (std::set<std::string> {"Bass", "Pads"}))
        << "a category is not narrowed by its own selection";
}

/// A result row's fields that the filter query fills, as one text for comparison.
std::string RowFields(const PresetResultRow& row)
{
    const PresetDataId& id = row.mId;
    return id.mName + "|" + id.mType + "|" + id.mPackName + "|" + std::to_string(row.mKey) + "|" + row.mFilePath + "|" +
           id.mSoundDesigner + "|" + id.mSubtype + "|" + std::to_string(id.mInstrumentId) + "|" +
           std::to_string(id.mIsLiked) + "|" + std::to_string(id.mIsFactory) + "|" + std::to_string(id.mMode) + "|" +
           std::to_string(row.mFeatured) + "|" + std::to_string(id.mVariationIdx) + "|" +
           std::to_string(id.mInstrumentPart1) + "|" + std::to_string(id.mInstrumentPart2) + "|" + id.mArtist;
}

/// The same fields read by a plain query of its own: every shown preset of the instrument that
/// carries each of `characteristics` (one EXISTS each), in a pack of `pack` (any when empty),
/// liked only when asked, by name then designer; read as texts, as the database prints them.
std::vector<std::string> PlainQueryRows(PresetDatabase& database, const std::vector<std::string>& characteristics,
                                        const std::string& pack, bool likedOnly)
{
    SqlText query("SELECT pi.name, t.name, p.name, pi.key_id, pi.file_path, sd.name, st.name, pi.instrument_key, "
                  "pi.favorite, p.factory, pi.mode, f.featured_idx, v.variation_idx, pi.instrument_key_part1, "
                  "pi.instrument_key_part2, a.name FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = pi.type_v2 "
                  "LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 JOIN Packs p ON p.key_id = pi.pack "
                  "JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT JOIN Artists a ON a.key_id = "
                  "pi.artist JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT JOIN Featured f ON "
                  "f.preset_key = pi.key_id AND f.instrument_key = 48 WHERE pi.hide_in_browser = 0 AND "
                  "pi.instrument_key = 48");
    for (const std::string& name : characteristics)
        query += SqlText(" AND EXISTS (SELECT 1 FROM Preset_Characteristics pc JOIN Characteristics c ON c.key_id = "
                         "pc.characteristic_key WHERE pc.preset_key = pi.key_id AND c.name = ")
                     .Bind(name) +
                 SqlText(")");
    if (!pack.empty())
        query += SqlText(" AND p.name = ").Bind(pack);
    if (likedOnly)
        query += SqlText(" AND pi.favorite = 1");
    query += SqlText(" ORDER BY LOWER(pi.name), LOWER(sd.name)");
    std::vector<std::string> rows;
    database.execute(query,
                     [](void* context, int columns, char** texts, char**) {
                         const auto text = [&](int c) { return std::string(texts[c] != nullptr ? texts[c] : ""); };
                         const auto number = [&](int c) {
                             return std::to_string(static_cast<int32_t>(std::strtoll(text(c).c_str(), nullptr, 10)));
                         };
                         (void)columns;
                         static_cast<std::vector<std::string>*>(context)->push_back(
                             text(0) + "|" + text(1) + "|" + text(2) + "|" + text(3) + "|" + text(4) + "|" + text(5) + "|" +
                             text(6) + "|" + number(7) + "|" + std::to_string(text(8) == "1") + "|" +
                             std::to_string(text(9) == "1") + "|" + number(10) + "|" + std::to_string(texts[11] != nullptr) +
                             "|" + number(12) + "|" + number(13) + "|" + number(14) + "|" + text(15));
                         return 0;
                     },
                     &rows);
    return rows;
}

TEST_F(PresetBrowserModelTest, TheFilterQueryAnswersThePresetsCarryingEveryChosenCharacteristic)
{
    // Rows whose fields are not all defaults, and a mode stored as a real (read as its text reads).
    GiveRowsOtherThanDefaultFields();
    PresetDatabase& database = mBrowser->GetDatabase();
    database.execute("UPDATE Preset_Id SET mode = 1.5 WHERE name = 'Airy_1'");
    struct Case
    {
        std::vector<std::string> characteristics;
        std::string pack;
        bool likedOnly;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases {
        {{}, "", false, {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}},
        {{"Bright"}, "", false, {"Airy_1", "Deep Sub", "Warm Glass"}},
        {{"Complex"}, "", false, {"Deep Sub", "Warm Glass"}},
        {{"Bright", "Dark"}, "", false, {"Airy_1", "Deep Sub", "Warm Glass"}},
        {{"Bright", "Dark", "Complex"}, "", false, {"Deep Sub", "Warm Glass"}},
        {{"Bright", "Nobody's"}, "", false, {}},
        {{"Bright", "Complex"}, "Pads", false, {"Warm Glass"}},
        {{"Dark"}, "", true, {"Deep Sub"}},
    };
    for (const Case& c : cases)
    {
        std::string description = c.pack + (c.likedOnly ? " liked" : "");
        for (const std::string& name : c.characteristics)
            description += " " + name;
        SCOPED_TRACE(description);
        mBrowser->ClearAllFilters(false);
        mBrowser->GetModel().SetBrowseMode(c.likedOnly ? 1 : 0);
        for (const std::string& name : c.characteristics)
            mBrowser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
        if (!c.pack.empty())
            mBrowser->GetPacksController().SetItemSelected(c.pack, false, false, false);
        EXPECT_EQ(Names(), c.names);
        std::vector<std::string> fields;
        for (const PresetResultRow& row : mBrowser->GetResultRows())
            fields.push_back(RowFields(row));
        EXPECT_EQ(fields, PlainQueryRows(database, c.characteristics, c.pack, c.likedOnly));
    }
}

/// Every member of a result row, its identity's in-memory ones too, as one text for comparison.
std::string AllFields(const PresetResultRow& row)
{
    const PresetDataId& id = row.mId;
    std::string text;
    const auto add = [&](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            text += value;
        else
            text += std::to_string(value);
        text += "|";
    };
    const auto addList = [&](const auto& list) {
        for (const auto& value : list)
            add(value);
        text += ";";
    };
    add(row.mKey), add(row.mFilePath), add(row.mFeatured), add(row.mHidden);
    add(id.mName), add(id.mPackName), add(id.mInstrumentId), add(id.mSoundDesigner), add(id.mLegacyType);
    add(id.mLegacyCategory), addList(id.mLegacyList), add(id.mIsFactory), add(id.mIsLiked), add(id.mComment);
    add(id.mTimeLastSave), add(id.mInstrumentVersion), add(id.mVariationIdx), add(id.mAuxByte1), add(id.mAuxByte2);
    add(id.mAuxByte3), add(id.mMode), add(id.mRuntimeText), add(id.mRuntimeFlag1), add(id.mRuntimeFlag2);
    add(id.mTransientFlag), addList(id.mProductIds), add(id.mExtraText);
    for (const auto& [key, value] : id.mMetadata)
        add(key), add(value);
    add(id.mPlaylistPreset), add(id.mPlaylistMappingInitialized), add(id.mHardwareVersion), add(id.mIsInitPreset);
    add(id.mOriginalPackName), add(id.mOriginalPresetName), add(id.mOriginalFactory), add(id.mInstrumentPart1);
    add(id.mInstrumentPart2), add(id.mInstrumentPart1VariationIdx), add(id.mInstrumentPart2VariationIdx);
    add(id.mTSVersionFirst), add(id.mTSVersionLast), add(id.mArtist), add(id.mSubtype), add(id.mType);
    for (const auto& [type, names] : id.mCharacteristics)
        add(type), addList(names);
    return text;
}

/// A result row whose every member differs from a new row's and from any row of the fixture.
PresetResultRow RowOfOtherValues(int n)
{
    PresetResultRow row;
    PresetDataId& id = row.mId;
    const std::string tag = " of another listing, a text too long to be kept in the string itself " + std::to_string(n);
    row.mKey = 9000 + n, row.mFilePath = "/elsewhere/" + tag, row.mFeatured = true, row.mHidden = true;
    id.mName = "Name" + tag, id.mPackName = "Pack" + tag, id.mInstrumentId = 77, id.mSoundDesigner = "Designer" + tag;
    id.mLegacyType = "Legacy" + tag, id.mLegacyCategory = "Category" + tag, id.mLegacyList = {"one", "two"};
    id.mIsFactory = true, id.mIsLiked = true, id.mComment = "Comment" + tag, id.mTimeLastSave = 12345;
    id.mInstrumentVersion = "9.9", id.mVariationIdx = 5, id.mAuxByte1 = 1, id.mAuxByte2 = 2, id.mAuxByte3 = 3;
    id.mMode = 1, id.mRuntimeText = "Runtime" + tag, id.mRuntimeFlag1 = true, id.mRuntimeFlag2 = true;
    id.mTransientFlag = true, id.mProductIds = {4, 5}, id.mExtraText = "Extra" + tag, id.mMetadata = {{"Key", "Value"}};
    id.mPlaylistPreset = 3, id.mPlaylistMappingInitialized = true, id.mHardwareVersion = 2, id.mIsInitPreset = 1;
    id.mOriginalPackName = "Original pack" + tag, id.mOriginalPresetName = "Original name" + tag;
    id.mOriginalFactory = true, id.mInstrumentPart1 = 7, id.mInstrumentPart2 = 8, id.mInstrumentPart1VariationIdx = 1;
    id.mInstrumentPart2VariationIdx = 2, id.mTSVersionFirst = "1.0", id.mTSVersionLast = "2.0";
    id.mArtist = "Artist" + tag, id.mSubtype = "Subtype" + tag, id.mType = "Type" + tag;
    id.mCharacteristics = {{"Styles", {"Bright", "Dark"}}};
    return row;
}

TEST_F(PresetBrowserModelTest, ARefillOverTheListedRowsListsWhatAQueryIntoNoRowsLists)
{
    GiveRowsOtherThanDefaultFields();
    PresetDatabase& database = mBrowser->GetDatabase();
    PresetBrowserModel& model = mBrowser->GetModel();
    const auto listed = [&] {
        std::vector<std::string> rows;
        for (const PresetResultRow& row : mBrowser->GetResultRows())
            rows.push_back(AllFields(row));
        return rows;
    };
    struct Filter
    {
        std::vector<std::string> characteristics;
        std::vector<std::string> rows; ///< what a query into no rows lists
    };
    const auto choose = [&](const Filter& filter) {
        mBrowser->ClearAllFilters(false);
        for (const std::string& name : filter.characteristics)
            mBrowser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
    };
    for (const bool descending : {false, true})
    {
        SCOPED_TRACE(descending ? "names descending" : "names ascending");
        model.SortBy(1, descending);
        std::vector<Filter> filters {{{}, {}}, {{"Bright"}, {}}, {{"Complex"}, {}}, {{"Bright", "Nobody's"}, {}}};
        for (Filter& filter : filters)
        {
            choose(filter);
            model.ShowResults({});
            mBrowser->RunFilterQuery(1, false);
            filter.rows = listed();
            // The query's members as a plain query of its own reads them, in its order.
            std::vector<std::string> fields;
            for (const PresetResultRow& row : mBrowser->GetResultRows())
                fields.push_back(RowFields(row));
            std::vector<std::string> plain = PlainQueryRows(database, filter.characteristics, "", false);
            if (descending)
                std::reverse(plain.begin(), plain.end());
            EXPECT_EQ(fields, plain);
        }
        ASSERT_EQ(filters[0].rows.size(), 4u);
        ASSERT_EQ(filters[2].rows.size(), 2u);
        ASSERT_TRUE(filters[3].rows.empty());
        for (const Filter& filter : filters)
        {
            // Over the rows of every filter's listing, fewer, as many and more than the query
            // gives, and over rows that some other list showed, every member of them set.
            for (const Filter& before : filters)
            {
                SCOPED_TRACE(std::to_string(filter.rows.size()) + " rows over a listing of " +
                             std::to_string(before.rows.size()) + " rows of the query");
                choose(before);
                mBrowser->RunFilterQuery(1, false);
                choose(filter);
                mBrowser->RunFilterQuery(1, false);
                EXPECT_EQ(listed(), filter.rows);
            }
            for (const int count : {1, 2, 4, 6})
            {
                SCOPED_TRACE(std::to_string(filter.rows.size()) + " rows over " + std::to_string(count) +
                             " rows shown by another list");
                choose(filter);
                std::vector<PresetResultRow> other;
                for (int n = 0; n < count; ++n)
                    other.push_back(RowOfOtherValues(n));
                model.ShowResults(std::move(other));
                mBrowser->RunFilterQuery(1, false);
                EXPECT_EQ(listed(), filter.rows);
            }
            // A liked flag changed in a listed row is the query's to write again.
            choose(filter);
            mBrowser->RunFilterQuery(1, false);
            for (int32_t row = 0; row < static_cast<int32_t>(filter.rows.size()); ++row)
                model.SetRowLiked(row, row % 2 == 0);
            mBrowser->RunFilterQuery(1, false);
            EXPECT_EQ(listed(), filter.rows) << "after rows were marked liked";
        }
    }
}

TEST_F(PresetBrowserModelTest, RowsOrderedInMemoryComeInTheOrderOfTheStatementsOwnSort)
{
    // Forty more presets whose sort values tie and hold NULLs: names that differ only in case or
    // not at all and non-ASCII ones that LOWER() leaves as they are, three designers, two packs,
    // a subtype, an artist and a part's variation of no row, part instruments, the factory
    // player's bank, liked ones, featured places (two for some presets); inserted in an order
    // that no order of the results follows, and more of them than a sort could keep equal ones
    // in order by chance.
    PresetDatabase& database = mBrowser->GetDatabase();
    const std::string before = database.QueryText(SqlText("SELECT MAX(key_id) FROM Preset_Id"));
    database.execute("INSERT INTO Characteristics (name) VALUES ('Unused')");
    database.execute("INSERT INTO Variations (name, display_name, variation_idx, instrument_id) VALUES ('Velvet', "
                     "'Velvet', 2, 48)");
    database.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) INSERT INTO Preset_Id (name, "
        "type_v2, subtype_v2, instrument_key, sound_designer, pack, file_path, time_last_save, favorite, "
        "instrument_key_part1, instrument_variation_part1_key_id, tesserine_factory, artist) SELECT CASE i % 5 WHEN 0 "
        "THEN 'Deep Sub' WHEN 1 THEN 'deep sub' WHEN 2 THEN 'DEEP SUB' WHEN 3 THEN '\xC3\x84ther' ELSE "
        "'\xC3\xA4ther' END, pi.type_v2, CASE WHEN i % 4 = 0 THEN 999 ELSE pi.subtype_v2 END, pi.instrument_key, "
        "(SELECT key_id FROM Sound_Designers WHERE name = CASE i % 3 WHEN 0 THEN 'Ada' WHEN 1 THEN 'Bo' ELSE 'Cy' END), "
        "(SELECT pack FROM Preset_Id WHERE name = CASE i % 2 WHEN 0 THEN 'Warm Glass' ELSE 'Deep Sub' END), "
        "pi.file_path || '.' || i, pi.time_last_save, i % 3 = 0, CASE WHEN i % 6 = 0 THEN 48 ELSE 0 END, CASE i % 12 "
        "WHEN 0 THEN (SELECT key_id FROM Variations WHERE name = 'Velvet') WHEN 6 THEN 999 ELSE 1 END, i % 7 = 0, CASE "
        "WHEN i % 5 = 0 THEN 999 ELSE 0 END FROM n, Preset_Id pi WHERE pi.name = 'Deep Sub' ORDER BY (i * 17) % 41");
    database.execute("INSERT INTO Preset_Characteristics (preset_key, characteristic_key) SELECT pi.key_id, c.key_id "
                     "FROM Preset_Id pi, Characteristics c WHERE pi.key_id > " + before +
                     " AND (c.name = 'Bright' OR (c.name = 'Dark' AND pi.key_id % 2 = 0) OR (c.name = 'Complex' AND "
                     "pi.key_id % 3 = 0))");
    database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT idx, 48, key_id FROM "
                     "Preset_Id, (SELECT 3 AS idx UNION SELECT 5) WHERE key_id > " + before +
                     " AND (key_id % 4 = 1 OR (key_id % 4 = 2 AND idx = 3))");

    // The keys of the rows as the statement orders them itself, and whether each is featured.
    const auto statementOrder = [&] {
        std::vector<std::string> rows;
        database.ReadRows(mBrowser->BuildFilterQuery(),
                          [](void* context, const SqlRow& row) {
                              static_cast<std::vector<std::string>*>(context)->push_back(
                                  std::to_string(row.Integer(0)) + (row.IsNull(11) ? "" : " featured"));
                              return 0;
                          },
                          &rows);
        return rows;
    };
    struct Filter
    {
        std::string description;
        std::vector<std::string> characteristics;
        std::string pack;
    };
    const std::vector<Filter> filters {
        {"everything", {}, ""},
        {"one characteristic", {"Bright"}, ""},
        {"three characteristics", {"Bright", "Dark", "Complex"}, ""},
        {"a characteristic of no preset", {"Bright", "Unused"}, ""},
        {"one pack", {}, "Pads"},
    };
    auto& model = mBrowser->GetModel();
    std::size_t orderedInMemory = 0;
    for (const Filter& filter : filters)
    {
        mBrowser->ClearAllFilters(false);
        for (const std::string& name : filter.characteristics)
            mBrowser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
        if (!filter.pack.empty())
            mBrowser->GetPacksController().SetItemSelected(filter.pack, false, false, false);
        for (int32_t column = 1; column <= 5; ++column)
            for (const bool nameFirst : {true, false})
                for (const bool descending : {false, true})
                    for (const bool secondDescending : {false, true})
                        for (const bool favoritesFirst : {false, true})
                            for (const bool featuredFirst : {false, true})
                            {
                                // By name then the column, or by the column then name.
                                model.SetFeaturedFirst(false);
                                model.SortBy(nameFirst ? column : 1, secondDescending);
                                model.SortBy(nameFirst ? 1 : column, descending);
                                model.SetFavoritesFirst(favoritesFirst);
                                model.SetFeaturedFirst(featuredFirst);
                                SCOPED_TRACE(filter.description + ", by " + std::to_string(model.GetSortColumn()) +
                                             (model.IsSortDescending() ? " descending" : "") + " then " +
                                             std::to_string(model.GetSecondarySortColumn()) +
                                             (model.IsSecondarySortDescending() ? " descending" : "") +
                                             (favoritesFirst ? ", liked first" : "") +
                                             (featuredFirst ? ", featured first" : ""));
                                std::vector<PresetBrowserController::ResultOrderTerm> terms;
                                mBrowser->BuildFilterQuery(&terms);
                                orderedInMemory += terms.empty() ? 0 : 1;
                                Names();
                                std::vector<std::string> listed;
                                for (const PresetResultRow& row : mBrowser->GetResultRows())
                                    listed.push_back(std::to_string(row.mKey) + (row.mFeatured ? " featured" : ""));
                                EXPECT_EQ(listed, statementOrder());
                            }
    }
    EXPECT_EQ(orderedInMemory, filters.size() * 5 * 2 * 2 * 2 * 2 * 2) << "every one of these orders is given in memory";
    model.SortBy(1, false);
    mBrowser->ClearAllFilters(false);
    for (const char* name : {"Bright", "Dark", "Complex"})
        mBrowser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
    EXPECT_GT(Names().size(), 2u) << "the three characteristics leave more presets to order than the two of before";
}

TEST_F(PresetBrowserModelTest, APresetHasARowPerFeaturedPlaceAndOneWhateverItsMetadata)
{
    // The query's own joins give a preset one row but for each featured place it has; the
    // metadata an extra condition joins gives no preset a second row.
    PresetDatabase& database = mBrowser->GetDatabase();
    database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT idx, 48, key_id FROM "
                     "Preset_Id, (SELECT 3 AS idx UNION SELECT 5) WHERE name = 'Airy_1'");
    database.execute("INSERT INTO Preset_Metadata (preset_key, name, value) SELECT key_id, n, 'x' FROM Preset_Id, "
                     "(SELECT 'one' AS n UNION SELECT 'two') WHERE name IN ('Deep Sub', 'Warm Glass')");
    EXPECT_EQ(Names(), (std::vector<std::string> {"Airy_1", "Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));
    mBrowser->mExtraCondition = "metadata.value = 'x'";
    EXPECT_EQ(Names(), (std::vector<std::string> {"Deep Sub", "Warm Glass"}));
}

TEST_F(PresetBrowserModelTest, TheCharacteristicsFilterFindsItsPresetsRowsByKey)
{
    // The plan, not a time: the first chosen characteristic's presets come from its index, each is
    // checked for the others by a lookup of its own link, each preset's row is found by its key,
    // not through the instrument's index first, and the part instruments' variations, which no
    // row reads, are not looked up.
    for (const char* name : {"Bright", "Dark"})
        mBrowser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
    const SqlText query = mBrowser->BuildFilterQuery();
    std::vector<std::string> plan;
    mBrowser->GetDatabase().execute(SqlText("EXPLAIN QUERY PLAN " + query.mText, query.mValues),
                                    [](void* context, int columns, char** texts, char**) {
                                        if (columns >= 4 && texts[3] != nullptr)
                                            static_cast<std::vector<std::string>*>(context)->push_back(texts[3]);
                                        return 0;
                                    },
                                    &plan);
    const auto has = [&](const std::string& step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
    std::string all;
    for (const std::string& step : plan)
        all += step + "\n";
    EXPECT_TRUE(has("SEARCH pc0 USING INDEX Preset_Characteristics_characteristic (characteristic_key=?)")) << all;
    EXPECT_TRUE(has("SEARCH pc1 USING COVERING INDEX sqlite_autoindex_Preset_Characteristics_1 (preset_key=? AND "
                    "characteristic_key=?)"))
        << all;
    EXPECT_TRUE(has("SEARCH pi USING INTEGER PRIMARY KEY (rowid=?)")) << all;
    for (const std::string& step : plan)
    {
        EXPECT_EQ(step.find("SEARCH v1 "), std::string::npos) << all;
        EXPECT_EQ(step.find("SEARCH v2 "), std::string::npos) << all;
    }
    EXPECT_EQ(Names(), (std::vector<std::string> {"Airy_1", "Deep Sub", "Warm Glass"}));
}

TEST_F(PresetBrowserModelTest, FilterListsSortAndNavigateByTheirRules)
{
    SmartFilledController plain;
    plain.mItems = {"bass", "Bells", "All", "Acid", "Bass"};
    plain.SortItems(plain.mItems.Edit());
    EXPECT_EQ(plain.mItems, (std::vector<std::string> {"Acid", "All", "bass", "Bass", "Bells"}));

    FilterTypesController types;
    std::vector<std::string> found {"Pad", "Bass", "Ambient"};
    types.SortItems(found);
    EXPECT_EQ(found, (std::vector<std::string> {"Bass", "Pad"}));

    FilterDesignersController designers;
    designers.mDesignerCounts = {{"Many", 15}, {"Few", 14}, {"Maker", 3}};
    designers.mFactoryDesigners = {"Maker"};
    std::vector<std::string> listed {"Few", "Unknown", "Maker", "Many"};
    designers.SortItems(listed);
    EXPECT_EQ(listed, (std::vector<std::string> {"Many", "Maker", "Unknown"}))
        << "a factory bank's designer is listed with fewer presets than the others need";

    plain.RebuildAvailableItems({"Acid", "Bells"});
    plain.SetSelectedItems({"bass"}, false);
    EXPECT_EQ(plain.GetNextVisibleIndex(4, -3), 2) << "the nearest visible index below, whatever the step size";
    EXPECT_EQ(plain.GetNextVisibleIndex(0, 1), 2);
    EXPECT_EQ(plain.GetItemAt(5), "");
    plain.SetExpanded(false);
    EXPECT_EQ(plain.GetVisibleItems(), std::vector<std::string> {"bass"});

    plain.SetHasAllItem(true);
    plain.SetSelectedItems({"All", "Acid"}, false);
    EXPECT_TRUE(plain.mSelectedItems.empty()) << "All means no filter in the category";
}

TEST_F(PresetBrowserModelTest, SteppingWrapsAroundAndCountsFractions)
{
    Names();
    auto& model = mBrowser->GetModel();
    ASSERT_EQ(model.GetResultRows().size(), 4u);
    mBrowser->SetSelectedPreset(model.GetResultRows()[3].mId, model.GetResultRows()[3].mFilePath, 3);
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(1, 0.0f).mName, "Airy_1");
    EXPECT_EQ(model.GetPendingRow(), 0);
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(-1, 0.0f).mName, "Warm Glass");

    model.SetPendingRow(0);
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(0, 0.3f).mName, "Airy_1");
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(0, 0.3f).mName, "Deep Sub") << "0.6 makes a step";
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(0, -0.95f).mName, "Airy_1") << "-0.55 and below step back";

    std::vector<PresetResultRow> rows = model.GetResultRows();
    rows[1].mId.mInstrumentId = 0;
    model.ShowResults(rows);
    model.SetPendingRow(0);
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(1, 0.0f).mName, "It's 50% Off") << "rows without an instrument are skipped";

    std::vector<std::string> requested;
    std::vector<uint64_t> requestIds;
    mBrowser->GetHooks().mRequestPresetLoad = [&](const BrowserLoadRequest& request) {
        requested.push_back(request.mFilePath);
        requestIds.push_back(request.mRequestId);
    };
    mBrowser->LoadPendingRow();
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], model.GetResultRows()[2].mFilePath);
    EXPECT_EQ(model.GetSelectedRow(), 2);
    EXPECT_FALSE(mBrowser->LoadResultRow(4));
    EXPECT_FALSE(mBrowser->LoadPresetFromPath(0, false, "/elsewhere/preset", 0)) << "not in the library";

    // A load by path makes its row current before the load reports: a step asked for meanwhile
    // goes on from it. A part's load leaves the main row alone.
    rows[1].mId.mInstrumentId = rows[0].mId.mInstrumentId;
    model.ShowResults(rows);
    model.Clear();
    requested.clear();
    ASSERT_TRUE(mBrowser->LoadPresetFromPath(0, false, model.GetResultRows()[1].mFilePath, 3));
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(model.GetSelectedRow(), 1);
    EXPECT_EQ(model.GetSelectedPath(), model.GetResultRows()[1].mFilePath);
    ASSERT_TRUE(mBrowser->LoadPresetFromPath(1, false, model.GetResultRows()[3].mFilePath, 3));
    EXPECT_EQ(model.GetSelectedRow(), 1);

    // Two loads asked for in quick succession (row 1, then a next to row 2): their reports
    // come late, an older one twice (its load, then the synthesizer's answer), in any order,
    // each while its own preset is current. The row ends on the newest request, and a load the
    // browser did not ask for (a state, the host) moves the row to its preset.
    PresetDataId current;
    mBrowser->GetHooks().mGetCurrentPresetId = [&] { return current; };
    enum Report { kOlder, kNewer };
    const std::vector<std::vector<Report>> orders {
        {kOlder, kOlder, kNewer}, {kNewer, kOlder, kOlder}, {kOlder, kNewer, kOlder}, {kNewer, kOlder}};
    for (const std::vector<Report>& order : orders)
    {
        requestIds.clear();
        ASSERT_TRUE(mBrowser->LoadPresetAtIndex(1));
        ASSERT_TRUE(mBrowser->LoadPresetAtIndex(2));
        ASSERT_EQ(requestIds.size(), 2u);
        ASSERT_LT(requestIds[0], requestIds[1]);
        for (std::size_t n = 0; n < order.size(); ++n)
        {
            const int32_t row = order[n] == kOlder ? 1 : 2;
            current = model.GetResultRows()[static_cast<std::size_t>(row)].mId;
            mBrowser->NotifyPresetLoaded(false, requestIds[order[n] == kOlder ? 0 : 1]);
            EXPECT_EQ(model.GetSelectedRow(), 2) << "report " << n << " of order " << (&order - orders.data());
        }
    }
    current = model.GetResultRows()[1].mId;
    mBrowser->NotifyPresetLoaded(false);
    EXPECT_EQ(model.GetSelectedRow(), 1) << "a load from elsewhere";
}

TEST_F(PresetBrowserModelTest, APresetChosenWithoutItsRowIsSelectedOnItsRowAndStepsGoOnFromIt)
{
    // The toolbar's preset menu and the column browser choose a preset by its file, without a
    // row: its row among the results is the selection, and the next step goes on from it.
    Names();
    auto& model = mBrowser->GetModel();
    const int32_t quote = RowOf("It's 50% Off");
    ASSERT_EQ(quote, 2);
    const PresetResultRow chosen = model.GetResultRows()[static_cast<std::size_t>(quote)];
    mBrowser->SetSelectedPreset(chosen.mId, chosen.mFilePath, -1);
    EXPECT_EQ(model.GetSelectedRow(), quote);
    EXPECT_EQ(mBrowser->GetPresetIdAtStep(1, 0.0f).mName, "Warm Glass");

    // Told with another file's row, the chosen preset's row is selected all the same.
    mBrowser->SetSelectedPreset(chosen.mId, chosen.mFilePath, 0);
    EXPECT_EQ(model.GetSelectedRow(), quote);
    EXPECT_EQ(model.GetPendingRow(), -1) << "a selection made ends the pending row";
}

TEST_F(PresetBrowserModelTest, AStepFromTheCurrentPresetShownInsteadOfTheFirstResultLandsOnIt)
{
    // The keyboard's screen shows the current preset (Init, the synthesizer's sound), which no
    // row holds, while the browser highlights the first result behind it: the first step forward
    // is the first result, as the header's first Next, and a step back the last row. The first
    // result shown itself is left by a step forward. The rows may be listed before the highlight
    // is made or after it (the start's library pass).
    struct Case
    {
        bool shownInstead;
        bool rowsLater;
        std::vector<int32_t> steps;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases {
        {true, false, {1, 1}, {"Airy_1", "Deep Sub"}},
        {true, false, {2}, {"Deep Sub"}},
        {true, false, {-1, 1}, {"Warm Glass", "Airy_1"}},
        {true, true, {1, 1}, {"Airy_1", "Deep Sub"}},
        {true, true, {-1}, {"Warm Glass"}},
        {false, false, {1}, {"Deep Sub"}},
        {false, true, {1}, {"Deep Sub"}},
    };
    auto& model = mBrowser->GetModel();
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names, (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));
    const std::vector<PresetResultRow> rows = model.GetResultRows();
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.shownInstead ? "shown instead" : "first shown")
                                  + (c.rowsLater ? ", rows later" : "") + ", first step " + std::to_string(c.steps[0]);
        model.Clear();
        model.EndPendingRow();
        model.ShowResults(c.rowsLater ? std::vector<PresetResultRow> {} : rows);
        mBrowser->SelectFirstResultIfNone(c.shownInstead);
        model.ShowResults(rows);
        for (std::size_t n = 0; n < c.steps.size(); ++n)
            EXPECT_EQ(mBrowser->GetPresetAtOffset(c.steps[n]).mId.mName, c.names[n]) << label << ", step " << n;
    }

    // A keyboard's step while no listed row is selected or highlighted (a keyboard's start, the
    // synthesizer's sound read at Connect) lands on the first row too; a listed selection is
    // stepped from.
    model.Clear();
    model.EndPendingRow();
    mBrowser->StandBeforeFirstResultIfNone();
    EXPECT_EQ(mBrowser->GetPresetAtOffset(1).mId.mName, "Airy_1") << "nothing selected";
    mBrowser->SetSelectedPreset(rows[1].mId, rows[1].mFilePath, 1);
    mBrowser->StandBeforeFirstResultIfNone();
    EXPECT_EQ(mBrowser->GetPresetAtOffset(1).mId.mName, "It's 50% Off") << "a listed selection";

    // A selection made meanwhile (the editor's, a load) ends the stand before the first row.
    model.Clear();
    model.EndPendingRow();
    mBrowser->SelectFirstResultIfNone(true);
    mBrowser->SetSelectedPreset(rows[2].mId, rows[2].mFilePath, 2);
    EXPECT_EQ(mBrowser->GetPresetAtOffset(1).mId.mName, "Warm Glass");
    model.Clear();
    model.EndPendingRow();
    EXPECT_EQ(mBrowser->GetPresetAtOffset(1).mId.mName, "Deep Sub") << "the stand ended: from row 0 as before";
}

TEST_F(PresetBrowserModelTest, LikingAUserPresetKeepsItsValuesAndMarksItsFile)
{
    Names();
    const PresetResultRow row = mBrowser->GetResultRows()[0];
    mBrowser->SetFavorite(row.mKey, true, 0, true);
    EXPECT_TRUE(mBrowser->GetResultRows()[0].mId.mIsLiked);
    EXPECT_EQ(Texts(mBrowser->GetDatabase(), "SELECT favorite FROM Preset_Id WHERE key_id = " + std::to_string(row.mKey)),
              std::vector<std::string> {"1"});
    PresetData preset;
    std::ifstream in(row.mFilePath, std::ios::binary);
    ReadPresetDataFromStream(preset, in);
    EXPECT_TRUE(preset.mId.mIsLiked);
    EXPECT_EQ(preset.mValues.at("Mixer_Vco1_Level"), 0.5f) << "the values survive the rewrite";

    PresetFileTimes times = mBrowser->GetDatabase().GetPresetFileTimes(102);
    EXPECT_FALSE(mBrowser->processPresetsFiles((mRoot / mBrowser->GetOwnInstrumentFolderName()).string(), times, "",
                                               false))
        << "the rewritten file is not taken for a changed one";
}

TEST_F(PresetBrowserModelTest, PackFoldersComeOnlyFromPlainUserPackNames)
{
    const stdfs::path outside = mRoot / "outside.txt";
    std::ofstream(outside) << "keep";
    // A pack named ".." can reach the database through a playlist preset's own pack name.
    mBrowser->GetDatabase().GetOrCreatePackKey("..", false);
    mBrowser->GetDatabase().GetOrCreatePackKey("a/b", false);
    QnxTest::LogCapture log({"preset"});
    for (const std::string name : {"..", ".", "a/b", "", "Factory", "CON", "Missing"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(mBrowser->DeletePack(name));
        if (name != "Missing")
        {
            EXPECT_FALSE(mBrowser->RenamePack("Pads", name));
        }
        EXPECT_FALSE(mBrowser->RenamePack(name, "Renamed"));
    }
    EXPECT_TRUE(stdfs::exists(outside));
    EXPECT_TRUE(stdfs::exists(UserFolder() / "Pads" / "Airy_1"));
    EXPECT_TRUE(stdfs::exists(UserFolder() / "Bass"));
    EXPECT_EQ(mBrowser->GetUserPackFolder(".."), "");

    const stdfs::path images = mRoot / "images";
    stdfs::create_directories(images);
    std::ofstream(images / "Pads.png") << "png";
    EXPECT_TRUE(mBrowser->RenamePack("Pads", "Soft Pads", images.string()));
    EXPECT_TRUE(stdfs::exists(UserFolder() / "Soft Pads" / "Warm Glass"));
    EXPECT_TRUE(stdfs::exists(images / "Soft Pads.png"));
    EXPECT_TRUE(mBrowser->IsUserPack("Soft Pads"));
    EXPECT_NE(mBrowser->GetDatabase().GetPresetKeyByFilePath((UserFolder() / "Soft Pads" / "Warm Glass").string()), 0);

    EXPECT_TRUE(mBrowser->DeletePack("Soft Pads"));
    EXPECT_FALSE(stdfs::exists(UserFolder() / "Soft Pads"));
    EXPECT_TRUE(stdfs::exists(UserFolder() / "Bass" / "Deep Sub"));
    EXPECT_EQ(Names(), (std::vector<std::string> {"Deep Sub", "It's 50% Off"}));
}

TEST_F(PresetBrowserModelTest, LibraryQueriesAnswerByPackTypeAndCharacteristics)
{
    EXPECT_EQ(mBrowser->GetPacks(1), (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_TRUE(mBrowser->GetPacks(0).empty());
    EXPECT_FALSE(mBrowser->IsUserPack("Factory"));
    EXPECT_EQ(mBrowser->GetTypeNames(2, "Pads", 2, 102), std::vector<std::string> {"Pad"});
    EXPECT_EQ(mBrowser->GetPackNames(2, 2, 48), (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(mBrowser->GetPresets(2, 102).size(), 4u);
    const std::vector<PresetDataId> both =
        mBrowser->GetPresetsByTypesAndPacks(2, "", 2, "", 102, "", {"Bright", "Complex"}, false);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(mBrowser->GetPresetsByTypesAndPacks(2, "", 2, "", 102, "", {"Dark", "Dark"}, false).size(), 0u);
    EXPECT_EQ(mBrowser->GetPresetsByTypesAndPacks(2, "Bass", 1, "Bass", 48, "Hard Bass", {}, false).front().mName,
              "It's 50% Off");

    std::map<std::string, std::vector<std::string>> byType;
    mBrowser->GetCharacteristicsByType(byType);
    ASSERT_EQ(byType.count("Styles"), 1u);
    const std::vector<std::string>& character = byType["Styles"];
    EXPECT_EQ(std::vector<std::string>(character.begin(), character.begin() + 3),
              (std::vector<std::string> {"Bright", "Complex", "Dark"}))
        << "the characteristics in use first, then the rest of the vocabulary";
    EXPECT_GT(character.size(), 3u);
    std::vector<std::string> completions;
    mBrowser->GetDatabase().execute(mBrowser->BuildNameCompletionQuery("Sound_Designers", "sound_designer", "a"),
                                    CollectColumnTexts, &completions);
    EXPECT_EQ(completions, std::vector<std::string> {"Ada"});
}
} // namespace

namespace
{
TEST_F(PresetBrowserModelTest, TheBrowseTreeListsTheCategoriesAndSurvivesItsFavouritesBeingRebuilt)
{
    std::vector<std::string> top;
    for (const auto& node : mBrowser->GetRootVisitable().mChildren)
        top.push_back(node->mName);
    EXPECT_EQ(top, (std::vector<std::string> {"Types", "My Favorites", "Sound Banks"}))
        << "no instrument variations and no playlists here";

    mBrowser->GetDatabase().AddTag("live", "Live Set", "FFFFFF");
    mBrowser->RebuildMyFavoritesFilter();
    Visitable* favorites = mBrowser->GetRootVisitable().mChildren[1].get();
    ASSERT_EQ(favorites->mChildren.size(), 2u);
    EXPECT_EQ(favorites->mChildren[1]->mName, "Live Set");

    // The keyboard stands on the tag when the tags change: it moves up to "My Favorites".
    mBrowser->SetCurrentVisitable(favorites->mChildren[1].get());
    mBrowser->GetDatabase().AddTag("studio", "Studio", "FFFFFF");
    mBrowser->RebuildMyFavoritesFilter();
    EXPECT_EQ(mBrowser->GetCurrentVisitable(), favorites);
    EXPECT_EQ(favorites->mChildren.size(), 3u);
    mBrowser->BuildBrowseTree();
    EXPECT_EQ(mBrowser->GetCurrentVisitable(), &mBrowser->GetRootVisitable());

    QnxTest::LogCapture log({"controllers"});
    EXPECT_FALSE(mBrowser->SetCurrentFilterCategory(0));
    EXPECT_EQ(log.Count("Subvisitable not found - 0"), 1);
    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(3));
    EXPECT_EQ(mBrowser->GetBrowseDisplay().mCategory, "Sound Banks");
    EXPECT_EQ(mBrowser->GetBrowseDisplay().mItem, "Bass");
    mBrowser->GetCurrentVisitable()->mHighlightedIndex = 1;
    mBrowser->ApplyHighlightedItem();
    EXPECT_EQ(Names(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
}

TEST_F(PresetBrowserModelTest, TheKeyboardsTypeButtonsSelectOneTypeAndLoadItsFirstPreset)
{
    std::vector<std::string> loaded;
    std::vector<std::string> announced;
    mBrowser->GetHooks().mRequestPresetLoad = [&](const BrowserLoadRequest& request) { loaded.push_back(request.mFilePath); };
    mBrowser->mAnnounce = [&](const std::string& text) { announced.push_back(text); };
    EXPECT_TRUE(mBrowser->SelectHardwareType(0, 4));
    EXPECT_EQ(mBrowser->GetTypesController().mSelectedItems, std::set<std::string> {"Pad"});
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(loaded[0].find("Airy_1"), std::string::npos);
    EXPECT_EQ(announced, std::vector<std::string> {"Select Pad"});
    mBrowser->SelectHardwareType(4, 4);
    EXPECT_TRUE(mBrowser->GetTypesController().mSelectedItems.empty()) << "the same button again clears the type";
    EXPECT_EQ(mBrowser->GetResultRows().size(), 4u);
}
} // namespace

namespace
{
TEST_F(PresetBrowserModelTest, TypedNamesCompleteAmongTheBrowsersInstrumentsWithWildcardsTakenLiterally)
{
    const std::vector<std::string> all {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"};
    EXPECT_EQ(mBrowser->FindPresetNames("", "", 0), all);
    EXPECT_EQ(mBrowser->FindPresetNames("It's 5", "", 0), std::vector<std::string> {"It's 50% Off"});
    EXPECT_EQ(mBrowser->FindPresetNames("Airy_", "", 48), std::vector<std::string> {"Airy_1"});
    EXPECT_TRUE(mBrowser->FindPresetNames("Air%", "", 0).empty()) << "a typed % is a character";
    EXPECT_TRUE(mBrowser->FindPresetNames("A_ry", "", 0).empty()) << "a typed _ is a character";
    EXPECT_EQ(mBrowser->FindPresetNames("", "Pads", 0), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    EXPECT_TRUE(mBrowser->FindPresetNames("", "", 12).empty()) << "an instrument the browser does not list";

    EXPECT_EQ(mBrowser->FindPackNames("P", "", 0), std::vector<std::string> {"Pads"});
    EXPECT_EQ(mBrowser->FindPackNames("", "Deep Sub", 48), std::vector<std::string> {"Bass"});
    EXPECT_EQ(mBrowser->FindInstrumentNames("", "Deep Sub", "Bass").size(), 1u);
    EXPECT_TRUE(mBrowser->FindInstrumentNames("", "Deep Sub", "Pads").empty());

    const auto files = mBrowser->FindPresetFiles("Deep Sub", "", 0);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, (UserFolder() / "Bass" / "Deep Sub").string());
    EXPECT_EQ(files[0].second, 48);
    EXPECT_TRUE(mBrowser->FindPresetFiles("Deep Sub", "Pads", 0).empty());
}

TEST_F(PresetBrowserModelTest, NextAndPreviousPresetStopAtTheEnds)
{
    std::vector<std::string> loaded;
    mBrowser->GetHooks().mRequestPresetLoad = [&](const BrowserLoadRequest& request) { loaded.push_back(request.mFilePath); };
    Names();
    EXPECT_FALSE(mBrowser->SelectPreviousPreset()) << "nothing selected";
    EXPECT_TRUE(mBrowser->SelectNextPreset());
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(mBrowser->SelectNextPreset());
    EXPECT_FALSE(mBrowser->SelectNextPreset()) << "the last row is an end";
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), 3);
    EXPECT_TRUE(mBrowser->SelectPreviousPreset());
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), 2);
    EXPECT_EQ(loaded.size(), 5u);
}

TEST_F(PresetBrowserModelTest, QueriesRefillTheRoomMadeOnceAndHandNoLargeBlockBack)
{
    const auto& rows = mBrowser->GetModel().GetResultRows();
    mBrowser->RunFilterQuery(1, false);
    ASSERT_GE(rows.capacity(), PresetBrowserModel::kReservedResultRows);
    const PresetResultRow* storage = rows.data();
    EXPECT_EQ(Names(), (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));
    mBrowser->GetModel().SetSearchText("Airy");
    EXPECT_EQ(Names(), std::vector<std::string> {"Airy_1"});
    EXPECT_EQ(rows.data(), storage) << "a refill lists into the room of the rows before";
    if (!GlibcHeap::ServesMalloc())
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): no threshold to measure";
    // In a new process (the test program again): after its queries the heap still maps a block
    // of 1 MiB for itself, as it did at the start. A room freed by a query (7 MiB) would have
    // raised glibc's threshold above it for the rest of the process: a host's too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 3; ++i)
                mBrowser->RunFilterQuery(1, false);
            std::_Exit(GlibcHeap::MapsABlockOf(std::size_t {1} << 20) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace

namespace
{
/// The small library beside one factory preset, as a new user's holds only factory presets: a
/// lead by the factory's designer, with a characteristic no user preset has.
class FactoryPresetModelTest : public PresetBrowserModelTest
{
protected:
    void WriteFactoryPresets() override
    {
        PresetDataId lead = MakeId("Factory 3.0", "Night Lead", "Lead", "Solo Lead", "Korvane");
        lead.mIsFactory = true;
        lead.mCharacteristics = {{"Styles", {"Bright", "Warm"}}};
        mFactoryPath = WriteLibraryPreset("Factory", lead);
    }
    const std::set<std::string>& AvailableCharacteristics() const
    {
        return mBrowser->GetCharacteristicsController().mAvailableItems;
    }
    stdfs::path mFactoryPath;
};

TEST_F(FactoryPresetModelTest, ChosenCharacteristicsNarrowTheCharacteristicsListed)
{
    // A preset must carry every chosen characteristic: only those its presets also carry still
    // give results, the chosen ones among them.
    struct Case
    {
        std::vector<std::string> chosen;
        std::vector<std::string> names;
        std::set<std::string> available;
    };
    const std::vector<Case> cases {
        {{}, {"Airy_1", "Deep Sub", "It's 50% Off", "Night Lead", "Warm Glass"}, {"Bright", "Complex", "Dark", "Warm"}},
        {{"Complex"}, {"Deep Sub", "Warm Glass"}, {"Bright", "Complex", "Dark"}},
        {{"Warm"}, {"Night Lead"}, {"Bright", "Warm"}},
        {{"Bright", "Dark"}, {"Airy_1", "Deep Sub", "Warm Glass"}, {"Bright", "Complex", "Dark"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen.empty() ? std::string("none") : c.chosen.front());
        mBrowser->ClearAllFilters(false);
        for (const std::string& name : c.chosen)
            mBrowser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(AvailableCharacteristics(), c.available);
    }
    // The other lists follow the characteristics as before.
    EXPECT_EQ(mBrowser->GetTypesController().mAvailableItems, (std::set<std::string> {"Bass", "Pad"}));
}

TEST_F(FactoryPresetModelTest, AReloadOfTheListsKeepsThemNarrowedByTheChosenFilters)
{
    // The end of a scan reloads every list's names while the user's filters stay chosen.
    mBrowser->GetCharacteristicsController().SetItemSelected("Warm", true, false, false);
    EXPECT_EQ(Names(), std::vector<std::string> {"Night Lead"});
    mBrowser->UpdateSmartFilledControllers(false);
    EXPECT_EQ(AvailableCharacteristics(), (std::set<std::string> {"Bright", "Warm"}));
    EXPECT_EQ(mBrowser->GetTypesController().mAvailableItems, std::set<std::string> {"Lead"});
    mBrowser->ClearAllFilters(true);
    mBrowser->UpdateSmartFilledControllers(false);
    EXPECT_EQ(mBrowser->GetTypesController().mAvailableItems, (std::set<std::string> {"Bass", "Lead", "Pad"}));
}

TEST_F(FactoryPresetModelTest, TheFactorysDesignerIsListedWithItsFewPresets)
{
    mBrowser->UpdateSmartFilledControllers(true);
    EXPECT_EQ(mBrowser->GetDesignersController().mItems, std::vector<std::string> {"Korvane"})
        << "the user's designers have fewer than 15 presets each";
    mBrowser->GetDesignersController().SetItemSelected("Korvane", false, false, false);
    EXPECT_EQ(Names(), std::vector<std::string> {"Night Lead"});
}

TEST_F(FactoryPresetModelTest, ALikeReachesWhatALoadOfThePresetReads)
{
    // A load reads the preset's file: a like given in the list (or by the header's heart) shows
    // on the heart when the preset is loaded again, for a factory preset (whose file is never
    // rewritten) as for a user's.
    for (const std::string name : {"Night Lead", "Deep Sub"})
    {
        SCOPED_TRACE(name);
        Names();
        const int32_t row = RowOf(name);
        ASSERT_NE(row, -1);
        const PresetResultRow listed = mBrowser->GetResultRows()[static_cast<std::size_t>(row)];
        const auto bytes = [&listed] {
            std::ifstream in(listed.mFilePath, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string before = bytes();
        for (const bool liked : {true, false})
        {
            mBrowser->SetFavorite(listed.mKey, liked, row, true);
            PresetData loaded;
            ASSERT_TRUE(ReadPresetFile(listed.mFilePath, loaded, 0));
            EXPECT_EQ(loaded.mId.mIsLiked, liked);
        }
        if (listed.mId.mIsFactory)
        {
            EXPECT_EQ(bytes(), before) << "the factory file stays as it is";
        }
    }
}
} // namespace
