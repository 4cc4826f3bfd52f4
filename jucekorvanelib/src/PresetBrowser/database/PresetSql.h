#pragma once
// Pieces of the preset library's SQL: statement texts with the values they bind, the escaping of
// literals and LIKE patterns, the row callbacks and the fragments the preset queries share.

#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetDataId;

/// A value bound to a statement parameter: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

/// A piece of SQL and the values of its "?" parameters, in the order the parameters appear.
/// Pieces are joined with their values kept in step, so texts from outside never become SQL.
struct SqlText
{
    std::string mText;
    std::vector<SqlValue> mValues;

    SqlText() = default;
    explicit SqlText(std::string text) : mText(std::move(text)) {}
    explicit SqlText(const char* text) : mText(text) {}
    SqlText(std::string text, std::vector<SqlValue> values) : mText(std::move(text)), mValues(std::move(values)) {}

    bool empty() const { return mText.empty(); }
    SqlText& operator+=(const SqlText& other)
    {
        mText += other.mText;
        mValues.insert(mValues.end(), other.mValues.begin(), other.mValues.end());
        return *this;
    }
    /// Appends "?" and binds the value to it.
    SqlText& Bind(SqlValue value)
    {
        mText += '?';
        mValues.push_back(std::move(value));
        return *this;
    }
};
inline SqlText operator+(SqlText left, const SqlText& right)
{
    left += right;
    return left;
}

/// A list of "?" for `count` values, separated by ", " ("?, ?, ?"): for IN lists.
std::string SqlPlaceholders(std::size_t count);
/// "(?, ?)" bound to the texts, for IN; an empty list gives "(NULL)", which matches nothing.
SqlText SqlInList(const std::vector<std::string>& texts);

/// The text with every single quote doubled, for a text literal between single quotes.
std::string EscapeSqlString(const std::string& text);
/// The members of a range of texts (a vector, a set...), each passed through `format`, joined with
/// `separator`: "" for an empty range, the one member formatted for a single one.
template <typename Texts, typename Format>
std::string JoinStrings(const std::string& separator, const Texts& texts, Format&& format)
{
    std::string joined;
    bool first = true;
    for (const auto& text : texts)
    {
        if (!first)
            joined += separator;
        joined += format(text);
        first = false;
    }
    return joined;
}
/// The text with the LIKE wildcards "%" and "_" and the escape character "\" escaped by "\", for a
/// pattern used with ESCAPE '\'.
std::string EscapeLikePattern(const std::string& text);
/// The search pattern of a typed text: blanks removed, lower-cased, LIKE-escaped, between "%".
/// Used as "REPLACE(LOWER(column), ' ', '') LIKE ? ESCAPE '\'".
std::string BuildNameSearchPattern(const std::string& searchText);
/// The ESCAPE clause that goes with the patterns above.
inline constexpr const char* kLikeEscape = " ESCAPE '\\'";

/// Appends a non-empty condition: " WHERE " before the first one written, " AND " before the
/// others. `first` tracks whether a condition was written yet.
void AppendWhereCondition(SqlText& query, const SqlText& condition, bool& first);

/// Row callback: appends every non-NULL column text to the std::vector<std::string> context.
int CollectColumnTexts(void* context, int columnCount, char** texts, char** names);
/// Row callback: for a row of exactly one column stores its value in the uint64_t context.
int ReadCountRow(void* context, int columnCount, char** texts, char** names);
/// Row callback over the columns of kPresetSelectColumns: appends one PresetDataId to the
/// std::vector<PresetDataId> context (NULL reads as an empty text or 0).
int AppendPresetRow(void* context, int columnCount, char** texts, char** names);
/// Row callback over (characteristic name, type name): appends the name to its type's list of
/// the std::map<std::string, std::vector<std::string>> context; rows with a NULL are skipped.
int AppendCharacteristicRow(void* context, int columnCount, char** texts, char** names);

/// Appends `value` to the list of `key`, creating the list on first use.
void AppendToListMap(const std::string& value, const std::string& key,
                     std::map<std::string, std::vector<std::string>>& map);

/// The columns that AppendPresetRow reads, in its order.
inline constexpr const char* kPresetSelectColumns =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, "
    "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
    "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, "
    "COALESCE(a.name, '') AS artistName";
inline constexpr const char* kPresetFromClause = " FROM Preset_Id pi ";
inline constexpr const char* kPresetJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 "
    "INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist ";
inline constexpr const char* kMetadataJoin =
    " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id ";
inline constexpr const char* kCharacteristicsJoin =
    " JOIN Preset_Characteristics pc ON pi.key_id = pc.preset_key JOIN Characteristics c ON "
    "pc.characteristic_key = c.key_id ";
inline constexpr const char* kCharacteristicTypeSelect =
    "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
    "c.type_key ";
inline constexpr const char* kCharacteristicPresetJoins =
    "INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN Preset_Id pi ON "
    "pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
/// kPresetSelectColumns + kPresetFromClause + kPresetJoins.
std::string PresetSelectQuery();

} // namespace Korvane::JuceKorvaneLib
