#include "PresetBrowser/database/PresetSql.h"

#include "Preset/records/PresetDataId.h"

#include <cctype>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string ColumnText(char** texts, int columnCount, int column)
{
    return column < columnCount && texts[column] != nullptr ? std::string(texts[column]) : std::string();
}

long long ColumnInteger(char** texts, int columnCount, int column)
{
    return column < columnCount && texts[column] != nullptr ? std::strtoll(texts[column], nullptr, 10) : 0;
}
} // namespace

std::string SqlPlaceholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

SqlText SqlInList(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return SqlText("(NULL)");
    SqlText list("(" + SqlPlaceholders(texts.size()) + ")");
    list.mValues.assign(texts.begin(), texts.end());
    return list;
}

std::string EscapeSqlString(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

std::string EscapeLikePattern(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string BuildNameSearchPattern(const std::string& searchText)
{
    std::string compact;
    for (char c : searchText)
        if (c != ' ')
            compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "%" + EscapeLikePattern(compact) + "%";
}

void AppendWhereCondition(SqlText& query, const SqlText& condition, bool& first)
{
    if (condition.empty())
        return;
    query += SqlText(first ? " WHERE " : " AND ");
    query += condition;
    first = false;
}

int CollectColumnTexts(void* context, int columnCount, char** texts, char** /*names*/)
{
    auto* list = static_cast<std::vector<std::string>*>(context);
    for (int c = 0; c < columnCount; ++c)
        if (texts[c] != nullptr)
            list->emplace_back(texts[c]);
    return 0;
}

int ReadCountRow(void* context, int columnCount, char** texts, char** /*names*/)
{
    if (columnCount == 1 && texts[0] != nullptr)
        *static_cast<uint64_t*>(context) = std::strtoull(texts[0], nullptr, 10);
    return 0;
}

int AppendPresetRow(void* context, int columnCount, char** texts, char** /*names*/)
{
    PresetDataId id;
    id.mName = ColumnText(texts, columnCount, 1);
    id.mInstrumentId = static_cast<int32_t>(ColumnInteger(texts, columnCount, 2));
    id.mInstrumentVersion = ColumnText(texts, columnCount, 3);
    id.mSoundDesigner = ColumnText(texts, columnCount, 4);
    id.mType = ColumnText(texts, columnCount, 5);
    id.mPackName = ColumnText(texts, columnCount, 6);
    id.mIsLiked = ColumnText(texts, columnCount, 7) == "1";
    id.mIsFactory = ColumnText(texts, columnCount, 8) == "1";
    id.mComment = ColumnText(texts, columnCount, 9);
    id.mMode = static_cast<int32_t>(ColumnInteger(texts, columnCount, 10));
    id.mTimeLastSave = static_cast<uint64_t>(ColumnInteger(texts, columnCount, 11));
    id.mVariationIdx = static_cast<int32_t>(ColumnInteger(texts, columnCount, 12));
    id.mSubtype = ColumnText(texts, columnCount, 14);
    id.mArtist = ColumnText(texts, columnCount, 15);
    static_cast<std::vector<PresetDataId>*>(context)->push_back(std::move(id));
    return 0;
}

int AppendCharacteristicRow(void* context, int columnCount, char** texts, char** /*names*/)
{
    if (columnCount >= 2 && texts[0] != nullptr && texts[1] != nullptr)
        AppendToListMap(texts[0], texts[1], *static_cast<std::map<std::string, std::vector<std::string>>*>(context));
    return 0;
}

void AppendToListMap(const std::string& value, const std::string& key,
                     std::map<std::string, std::vector<std::string>>& map)
{
    map[key].push_back(value);
}

std::string PresetSelectQuery()
{
    return std::string(kPresetSelectColumns) + kPresetFromClause + kPresetJoins;
}

} // namespace Korvane::JuceKorvaneLib
