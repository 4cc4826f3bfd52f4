#include "PresetBrowser/PresetDatabase.h"

#include "Preset/InstrumentNames.h"
#include "Preset/InstrumentTable.h"
#include "Preset/PresetDataId.h"

#include <CLog.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The tables and indexes of the library, each created only when missing.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS Instruments (
  key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, display_name TEXT NOT NULL DEFAULT '',
  version TEXT NOT NULL, category_id INTEGER);
CREATE TABLE IF NOT EXISTS Packs (
  key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, factory INTEGER DEFAULT 0, UNIQUE (name, factory));
CREATE INDEX IF NOT EXISTS Packs_name ON Packs (name);
CREATE TABLE IF NOT EXISTS Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS Types_V2 (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS Subtypes_V2 (
  key_id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '', type_key INTEGER NOT NULL, UNIQUE (name, type_key));
CREATE TABLE IF NOT EXISTS Variations (
  key_id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '', display_name TEXT NOT NULL DEFAULT '',
  variation_idx INTEGER DEFAULT 0, instrument_id INTEGER DEFAULT 0, UNIQUE (variation_idx, name, instrument_id));
CREATE TABLE IF NOT EXISTS Sound_Designers (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS Artists (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS Preset_Id (
  key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER, type_v2 INTEGER NOT NULL DEFAULT 0,
  subtype_v2 INTEGER NOT NULL DEFAULT 0, instrument_key INTEGER NOT NULL, sound_designer INTEGER NOT NULL,
  pack INTEGER NOT NULL, comment TEXT NOT NULL DEFAULT '', file_path TEXT UNIQUE NOT NULL,
  rating REAL, time_last_open TEXT, time_last_save TEXT NOT NULL, favorite INTEGER DEFAULT 0,
  instrument_variation_key_id INTEGER DEFAULT 1, mode INTEGER DEFAULT 0,
  instrument_key_part1 INTEGER DEFAULT 0, instrument_key_part2 INTEGER DEFAULT 0,
  instrument_variation_part1_key_id INTEGER DEFAULT 1, instrument_variation_part2_key_id INTEGER DEFAULT 1,
  hide_in_browser INTEGER DEFAULT 0, instrument_renamed INTEGER DEFAULT 0, tesserine_factory INTEGER DEFAULT 0,
  featured_idx INTEGER DEFAULT 10000, sample_duration INTEGER, artist INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS Preset_Id_instrument ON Preset_Id (instrument_key);
CREATE INDEX IF NOT EXISTS Preset_Id_instrument_part1 ON Preset_Id (instrument_key_part1);
CREATE INDEX IF NOT EXISTS Preset_Id_instrument_part2 ON Preset_Id (instrument_key_part2);
CREATE TABLE IF NOT EXISTS Characteristics_Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE INDEX IF NOT EXISTS Characteristics_Types_name ON Characteristics_Types (name);
CREATE TABLE IF NOT EXISTS Characteristics (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, type_key INTEGER);
CREATE INDEX IF NOT EXISTS Characteristics_name ON Characteristics (name);
CREATE TABLE IF NOT EXISTS Preset_Characteristics (
  key_id INTEGER PRIMARY KEY, preset_key INTEGER, characteristic_key INTEGER, UNIQUE (preset_key, characteristic_key));
CREATE TABLE IF NOT EXISTS Descriptions (
  key_id INTEGER PRIMARY KEY, table_display_name TEXT NOT NULL, name TEXT NOT NULL, description TEXT,
  UNIQUE (table_display_name, name));
CREATE TABLE IF NOT EXISTS Featured (
  key_id INTEGER PRIMARY KEY, featured_idx INTEGER NOT NULL, instrument_key INTEGER NOT NULL,
  preset_key INTEGER NOT NULL, UNIQUE (preset_key, instrument_key, featured_idx));
CREATE TABLE IF NOT EXISTS Preset_Metadata (
  key_id INTEGER PRIMARY KEY, preset_key INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  UNIQUE (preset_key, name));
CREATE TABLE IF NOT EXISTS Tags_V2 (
  key_id INTEGER PRIMARY KEY, idx INTEGER NOT NULL DEFAULT 0, name TEXT UNIQUE NOT NULL DEFAULT '',
  display_name TEXT UNIQUE NOT NULL DEFAULT '', show_in_menu INTEGER NOT NULL DEFAULT 1,
  color TEXT NOT NULL DEFAULT 'FFFFFF');
CREATE TABLE IF NOT EXISTS Preset_Tags_V2 (
  preset_key INTEGER NOT NULL, tag_key INTEGER NOT NULL, date_added TEXT NOT NULL, PRIMARY KEY (preset_key, tag_key));
CREATE TABLE IF NOT EXISTS Playlists_V2 (
  key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, instrument_key INTEGER NOT NULL, idx INTEGER DEFAULT 0,
  last_change TEXT, UNIQUE (name, instrument_key));
CREATE TABLE IF NOT EXISTS Playlist_Songs (
  key_id INTEGER PRIMARY KEY, playlist_key INTEGER NOT NULL, name TEXT NOT NULL, idx INTEGER DEFAULT 0,
  UNIQUE (playlist_key, name));
CREATE TABLE IF NOT EXISTS Playlist_Presets (
  preset_key INTEGER PRIMARY KEY, playlist_key INTEGER, song_key INTEGER, idx INTEGER DEFAULT 0, uuid TEXT);
CREATE TABLE IF NOT EXISTS Status (name TEXT PRIMARY KEY, value TEXT NOT NULL, timestamp TEXT NOT NULL);
)SQL";

void SleepWhileBusy()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

/// True for a missing or empty file and for a file that begins with the SQLite header.
bool IsEmptyOrDatabaseFile(const std::string& path)
{
    static constexpr char kHeader[] = "SQLite format 3";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return true;
    char start[sizeof(kHeader)] = {};
    file.read(start, sizeof(start));
    const std::streamsize read = file.gcount();
    return read == 0 || (read == static_cast<std::streamsize>(sizeof(start)) && std::memcmp(start, kHeader, sizeof(start)) == 0);
}

bool IsBusy(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// Runs one statement with bound values; true when it gave a row.
bool HasRow(PresetDatabase& database, const std::string& sql, const std::vector<SqlValue>& values)
{
    bool found = false;
    database.execute(sql, values,
                     [](void* context, int, char**, char**) {
                         *static_cast<bool*>(context) = true;
                         return 1;
                     },
                     &found);
    return found;
}

/// The key of the row of `table` named `name` (added when missing); 0 for an empty name.
int64_t KeyOfName(PresetDatabase& database, const std::string& table, const std::string& name)
{
    if (name.empty())
        return 0;
    database.execute("INSERT OR IGNORE INTO " + table + " (name) VALUES (?)", {name});
    uint64_t key = 0;
    database.execute("SELECT key_id FROM " + table + " WHERE name = ?", {name}, ReadCountRow, &key);
    return static_cast<int64_t>(key);
}

/// A transaction on the calling thread's connection, rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(PresetDatabase& database) : mDatabase(database) { mDatabase.execute("BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (mCommitted)
            return;
        try
        {
            mDatabase.execute("ROLLBACK");
        }
        catch (const DatabaseError&)
        {
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit()
    {
        mDatabase.execute("COMMIT");
        mCommitted = true;
    }

private:
    PresetDatabase& mDatabase;
    bool mCommitted = false;
};
} // namespace

PresetDatabase::PresetDatabase(std::string path) : mPath(std::move(path)) {}

PresetDatabase::~PresetDatabase()
{
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    for (auto& [thread, connection] : mConnections)
        sqlite3_close_v2(connection);
}

sqlite3* PresetDatabase::Connection()
{
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    sqlite3*& connection = mConnections[std::this_thread::get_id()];
    if (connection != nullptr)
        return connection;
    // SQLite takes a short file of any content for an empty database and writes over it: a file
    // that does not begin like a database is refused instead.
    if (!IsEmptyOrDatabaseFile(mPath))
    {
        mConnections.erase(std::this_thread::get_id());
        throw DatabaseError(SQLITE_NOTADB, mPath + " is not a database");
    }
    const int opened = sqlite3_open_v2(mPath.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK)
    {
        const std::string message = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(opened);
        sqlite3_close(connection);
        mConnections.erase(std::this_thread::get_id());
        throw DatabaseError(opened, "cannot open " + mPath + " : " + message);
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    return connection;
}

void PresetDatabase::Fail(sqlite3* connection, int code)
{
    const std::string text = std::string("[execute] query failed with error code ") + std::to_string(code) + " (" +
                             sqlite3_errstr(code) + "): " + sqlite3_errmsg(connection);
    KLOG("database", kLogError, text);
    throw DatabaseError(code, text);
}

int PresetDatabase::execute(const std::string& sql, RowCallback callback, void* context)
{
    sqlite3* connection = Connection();
    for (;;)
    {
        char* message = nullptr;
        const int code = sqlite3_exec(connection, sql.c_str(), callback, context, &message);
        sqlite3_free(message);
        if (code == SQLITE_OK)
            return SQLITE_OK;
        if (!IsBusy(code))
            Fail(connection, code);
        SleepWhileBusy();
    }
}

int PresetDatabase::execute(const std::string& sql, const std::vector<SqlValue>& values, RowCallback callback,
                            void* context)
{
    sqlite3* connection = Connection();
    sqlite3_stmt* statement = nullptr;
    int code = SQLITE_OK;
    while (IsBusy(code = sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr)))
        SleepWhileBusy();
    if (code != SQLITE_OK)
        Fail(connection, code);
    struct Finalizer
    {
        sqlite3_stmt* statement;
        ~Finalizer() { sqlite3_finalize(statement); }
    } finalizer {statement};
    if (statement == nullptr) // only white space or a comment
        return SQLITE_OK;

    for (std::size_t i = 0; i < values.size() && code == SQLITE_OK; ++i)
    {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = values[i];
        if (std::holds_alternative<int64_t>(value))
            code = sqlite3_bind_int64(statement, index, std::get<int64_t>(value));
        else if (std::holds_alternative<double>(value))
            code = sqlite3_bind_double(statement, index, std::get<double>(value));
        else if (std::holds_alternative<std::string>(value))
        {
            const std::string& text = std::get<std::string>(value);
            code = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        else
            code = sqlite3_bind_null(statement, index);
    }
    if (code != SQLITE_OK)
        Fail(connection, code);

    const int columns = sqlite3_column_count(statement);
    std::vector<char*> texts(static_cast<std::size_t>(columns));
    std::vector<char*> names(static_cast<std::size_t>(columns));
    for (;;)
    {
        code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            return SQLITE_OK;
        if (IsBusy(code))
        {
            sqlite3_reset(statement);
            SleepWhileBusy();
            continue;
        }
        if (code != SQLITE_ROW)
            Fail(connection, code);
        if (callback == nullptr)
            continue;
        for (int c = 0; c < columns; ++c)
        {
            texts[static_cast<std::size_t>(c)] =
                const_cast<char*>(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            names[static_cast<std::size_t>(c)] = const_cast<char*>(sqlite3_column_name(statement, c));
        }
        if (callback(context, columns, texts.data(), names.data()) != 0)
            return SQLITE_OK;
    }
}

int PresetDatabase::GetSchemaVersion()
{
    uint64_t version = 0;
    execute("PRAGMA user_version", ReadCountRow, &version);
    return static_cast<int>(version);
}

bool PresetDatabase::CreateTables()
{
    if (GetSchemaVersion() >= kSchemaVersion)
        return false;
    execute("BEGIN IMMEDIATE");
    try
    {
        execute(kSchema);
        execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        execute("COMMIT");
    }
    catch (const DatabaseError&)
    {
        sqlite3_exec(Connection(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return true;
}

bool PresetDatabase::InsertInstrument(uint32_t instrumentId)
{
    const InstrumentInfo& row = GetInstrumentInfo(instrumentId);
    if (instrumentId == 0 || row.mVersion == 0)
        return false;
    execute("INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, category_id) "
            "VALUES (?, ?, ?, ?, ?)",
            {int64_t {instrumentId}, row.mIdentifier, GetInstrumentName(instrumentId, true),
             std::to_string(row.mVersion), int64_t {row.mCategory}});
    return true;
}

bool PresetDatabase::PresetExists(const PresetDataId& id, bool withFactory)
{
    std::string sql = "SELECT pi.key_id FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                      "WHERE pi.hide_in_browser = 0 AND pi.name = ? AND pi.instrument_key = ? AND p.name = ?";
    std::vector<SqlValue> values {id.mName, int64_t {id.mInstrumentId}, id.mPackName};
    if (withFactory)
    {
        sql += " AND p.factory = ?";
        values.emplace_back(int64_t {id.mIsFactory ? 1 : 0});
    }
    return HasRow(*this, sql, values);
}

bool PresetDatabase::PackNameExists(const std::string& name)
{
    return HasRow(*this, "SELECT name FROM Packs WHERE name = ?", {name});
}

bool PresetDatabase::PresetNameExists(const std::string& name)
{
    return HasRow(*this, "SELECT file_path FROM Preset_Id WHERE name = ?", {name});
}

bool PresetDatabase::RegisterPresetFile(const PresetDataId& id, const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        KLOG("database", kLogError, "Cannot register the preset file ", path, " : no such file");
        return false;
    }
    Transaction transaction(*this);
    if (id.mInstrumentId > 0)
        InsertInstrument(static_cast<uint32_t>(id.mInstrumentId));
    const int64_t factory = id.mIsFactory ? 1 : 0;
    execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {id.mPackName, factory});
    uint64_t pack = 0;
    execute("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {id.mPackName, factory}, ReadCountRow, &pack);
    const int64_t designer = KeyOfName(*this, "Sound_Designers", id.mSoundDesigner);
    const int64_t type = KeyOfName(*this, "Types_V2", id.mType);
    const int64_t artist = KeyOfName(*this, "Artists", id.mArtist);
    execute("INSERT INTO Preset_Id (name, type_v2, instrument_key, sound_designer, pack, comment, file_path, "
            "time_last_save, favorite, mode, instrument_key_part1, instrument_key_part2, hide_in_browser, artist) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?) "
            "ON CONFLICT (file_path) DO UPDATE SET name = excluded.name, type_v2 = excluded.type_v2, "
            "instrument_key = excluded.instrument_key, sound_designer = excluded.sound_designer, "
            "pack = excluded.pack, comment = excluded.comment, time_last_save = excluded.time_last_save, "
            "favorite = excluded.favorite, mode = excluded.mode, "
            "instrument_key_part1 = excluded.instrument_key_part1, "
            "instrument_key_part2 = excluded.instrument_key_part2, hide_in_browser = 0, artist = excluded.artist",
            {id.mName, type, int64_t {id.mInstrumentId}, designer, static_cast<int64_t>(pack), id.mComment, path,
             std::to_string(static_cast<int64_t>(status.st_mtime)), int64_t {id.mIsLiked ? 1 : 0},
             int64_t {id.mMode}, int64_t {id.mInstrumentPart1}, int64_t {id.mInstrumentPart2}, artist});
    transaction.Commit();
    return true;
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

} // namespace Korvane::JuceKorvaneLib
