#include "PresetBrowser/database/PresetDatabase.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/records/PresetDataId.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/database/DatabaseGuard.h"

#include <CLog.h>

#include <juce_events/juce_events.h>
#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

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

/// What the browser's queries need besides the tables: the indexes of the filter joins and the
/// variation row every preset refers to by default (key 1, the plain instrument). Made sure of on
/// every start.
constexpr const char* kQuerySupport = R"SQL(
CREATE INDEX IF NOT EXISTS Preset_Id_pack ON Preset_Id (pack);
CREATE INDEX IF NOT EXISTS Preset_Id_type_v2 ON Preset_Id (type_v2);
CREATE INDEX IF NOT EXISTS Preset_Characteristics_characteristic ON Preset_Characteristics (characteristic_key);
CREATE INDEX IF NOT EXISTS Preset_Tags_V2_tag ON Preset_Tags_V2 (tag_key);
INSERT OR IGNORE INTO Variations (key_id, name, display_name, variation_idx, instrument_id) VALUES (1, '', '', 0, 0);
)SQL";

/// One column as PRAGMA table_info tells it.
struct SchemaColumn
{
    std::string mName;
    std::string mType;
    std::string mDefault; ///< the default's SQL text
    bool mHasDefault = false;
    bool mNotNull = false;
    bool mKey = false;    ///< part of the primary key
    bool mUnique = false; ///< part of a UNIQUE constraint or unique index
};

int ReadSchemaColumn(void* context, int columns, char** texts, char**)
{
    // cid, name, type, notnull, dflt_value, pk
    if (columns < 6 || texts[1] == nullptr)
        return 0;
    SchemaColumn column;
    column.mName = texts[1];
    column.mType = texts[2] != nullptr ? texts[2] : "";
    column.mNotNull = texts[3] != nullptr && std::strcmp(texts[3], "0") != 0;
    column.mHasDefault = texts[4] != nullptr;
    column.mDefault = texts[4] != nullptr ? texts[4] : "";
    column.mKey = texts[5] != nullptr && std::strcmp(texts[5], "0") != 0;
    static_cast<std::vector<SchemaColumn>*>(context)->push_back(std::move(column));
    return 0;
}

std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

/// The columns of a table of the database (none when it has no such table), with the columns of
/// its unique indexes marked.
std::vector<SchemaColumn> ReadTableColumns(PresetDatabase& database, const std::string& table)
{
    std::vector<SchemaColumn> columns;
    database.execute("PRAGMA table_info(" + QuotedName(table) + ")", ReadSchemaColumn, &columns);
    std::vector<std::string> indexes;
    database.execute("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1", {table}, CollectColumnTexts,
                     &indexes);
    for (const std::string& index : indexes)
    {
        std::vector<std::string> names;
        database.execute("SELECT name FROM pragma_index_info(?)", {index}, CollectColumnTexts, &names);
        for (SchemaColumn& column : columns)
            if (std::find(names.begin(), names.end(), column.mName) != names.end())
                column.mUnique = true;
    }
    return columns;
}

const SchemaColumn* FindSchemaColumn(const std::vector<SchemaColumn>& columns, const std::string& name)
{
    for (const SchemaColumn& column : columns)
        if (sqlite3_stricmp(column.mName.c_str(), name.c_str()) == 0)
            return &column;
    return nullptr;
}

/// Result codes that say the file itself is wrong (rather than busy, full or out of reach).
bool IsDamageCode(int code)
{
    switch (code & 0xFF)
    {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

void SleepBeforeRetry(int attempt)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (attempt + 1)));
}

/// True for an empty file and for a file that begins with the SQLite header, read through the
/// connection's own descriptor. A file opened and closed beside SQLite's (an ifstream) would end
/// every lock this process holds on the database: another process's connection that closes then
/// takes itself for the last one and removes the write-ahead log and shared memory that this
/// process's connections still write into.
bool HoldsEmptyOrDatabaseFile(sqlite3* connection)
{
    static constexpr char kHeader[] = "SQLite format 3";
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr)
        return false;
    // An in-memory database has no file to look at.
    if (file->pMethods == nullptr)
        return true;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    char start[sizeof(kHeader)] = {};
    const int read = file->pMethods->xRead(file, start, static_cast<int>(sizeof(start)), 0);
    // A short read fills the rest with zeros. SQLite tells a one-byte file as empty: what that
    // byte is tells the two apart.
    if (read == SQLITE_IOERR_SHORT_READ)
        return size == 0 && std::all_of(std::begin(start), std::end(start), [](char c) { return c == 0; });
    return read == SQLITE_OK && std::memcmp(start, kHeader, sizeof(start)) == 0;
}

bool IsBusyCode(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int StopAtFirstRow(void* context, int, char**, char**)
{
    *static_cast<bool*>(context) = true;
    return 1;
}

/// Binds the values without copying their texts: the statement is reset and its bindings cleared
/// (or it is finalized) before the run that binds them ends, while the values are still there.
int BindValues(sqlite3_stmt* statement, const std::vector<SqlValue>& values)
{
    int code = SQLITE_OK;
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
            code = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        else
            code = sqlite3_bind_null(statement, index);
    }
    return code;
}
} // namespace

bool DatabaseError::IsBusy() const
{
    return IsBusyCode(mCode);
}

/// Statements prepared once per connection and text: a scan runs the same few texts tens of
/// thousands of times, and preparing one costs more than running it.
struct PresetDatabase::ConnectionState
{
    /// Texts kept per connection; beyond them a statement is prepared for its run only (texts
    /// built with a varying number of values must not fill the memory).
    static constexpr std::size_t kMaxKept = 256;

    struct Kept
    {
        sqlite3_stmt* statement = nullptr;
        bool running = false; ///< in use by a run further up the stack (a callback's statement)
    };

    /// A statement text's hash from its length and its first and last bytes: the texts a scan
    /// runs per row are a kilobyte long, and hashing all of it cost more than looking the
    /// statement up should. Texts that differ only in their middle share a bucket and are still
    /// told apart by their whole text.
    struct TextHash
    {
        static constexpr std::size_t kEnds = 48;
        std::size_t operator()(const std::string& text) const noexcept
        {
            const std::string_view view(text);
            const std::hash<std::string_view> hash;
            if (view.size() <= 2 * kEnds)
                return hash(view);
            return hash(view.substr(0, kEnds)) ^ (hash(view.substr(view.size() - kEnds)) * 31u) ^ view.size();
        }
    };

    sqlite3* connection = nullptr;
    std::unordered_map<std::string, Kept, TextHash> statements;
    /// Preset keys above it have no characteristic link in the open write transaction (see
    /// ClearLinksAboveLastPreset); the largest key when unknown, and again at its end.
    int64_t unlinkedAbove = std::numeric_limits<int64_t>::max();
    /// The open transaction (or the statement outside one) changed the library's rows.
    bool changed = false;
    /// QuietWrite objects alive, runs of Run further up the stack (a callback's statement), and
    /// whether the change listener is running.
    int quiet = 0;
    int depth = 0;
    bool telling = false;

    ConnectionState() = default;
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;
    ~ConnectionState()
    {
        for (auto& [text, kept] : statements)
            sqlite3_finalize(kept.statement);
        if (connection != nullptr)
            sqlite3_close_v2(connection);
    }
};

namespace
{
/// The databases alive, for the ends of threads, and the thread key whose destructor tells a
/// thread's end (made with the first database, deleted with the last: no thread's end calls
/// into the module once no database is left, so the module may go while threads go on). A
/// thread's end reaches only the databases in the set, under its lock, which a database's
/// destructor takes to leave it. Never destroyed: a thread may end after the static objects.
struct LiveDatabases
{
    std::mutex lock;
    std::set<PresetDatabase*> databases;
    pthread_key_t threadEnd {};
    bool keyMade = false;
};
LiveDatabases& Live()
{
    static auto* live = new LiveDatabases();
    return *live;
}
} // namespace

/// The end of a thread that opened a connection closes it in each database still alive. A
/// connection is the thread's alone and lives in the database's map by the thread's id, so that
/// nothing else would ever close it: the message thread handed from thread to thread (a host's,
/// then the module's own again) left one behind on each thread that ended. A key's destructor
/// rather than a thread_local object's: the system keeps a module whose thread_local objects a
/// thread still has to destroy loaded past its unloading.
struct DatabaseThreadEndNotice
{
    static void Note(PresetDatabase& database)
    {
        LiveDatabases& live = Live();
        std::lock_guard<std::mutex> liveLock(live.lock);
        if (live.keyMade && live.databases.count(&database) != 0)
            pthread_setspecific(live.threadEnd, &live);
    }
    static void ThreadEnds(void*)
    {
        LiveDatabases& live = Live();
        std::lock_guard<std::mutex> liveLock(live.lock);
        // The key's destructor runs on the thread that ends: each database closes its own.
        for (PresetDatabase* database : live.databases)
            database->CloseConnection();
    }
    static void Arrives(PresetDatabase& database)
    {
        LiveDatabases& live = Live();
        std::lock_guard<std::mutex> lock(live.lock);
        if (!live.keyMade)
            live.keyMade = pthread_key_create(&live.threadEnd, &DatabaseThreadEndNotice::ThreadEnds) == 0;
        live.databases.insert(&database);
    }
    static void Leaves(PresetDatabase& database)
    {
        LiveDatabases& live = Live();
        std::lock_guard<std::mutex> lock(live.lock);
        live.databases.erase(&database);
        if (live.databases.empty() && live.keyMade)
        {
            pthread_key_delete(live.threadEnd);
            live.keyMade = false;
        }
    }
};

PresetDatabase::PresetDatabase(std::string path, int busyTimeoutMs)
    : mPath(std::move(path)), mBusyTimeoutMs(busyTimeoutMs)
{
    DatabaseThreadEndNotice::Arrives(*this);
}

PresetDatabase::~PresetDatabase()
{
    DatabaseThreadEndNotice::Leaves(*this);
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    mConnections.clear();
}

sqlite3* PresetDatabase::Connection()
{
    return State().connection;
}

PresetDatabase::ConnectionState& PresetDatabase::State()
{
    std::unique_lock<std::mutex> lock(mConnectionsLock);
    std::unique_ptr<ConnectionState>& state = mConnections[std::this_thread::get_id()];
    if (state != nullptr)
        return *state;
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(mPath.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK)
    {
        const std::string message = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(opened);
        sqlite3_close(connection);
        mConnections.erase(std::this_thread::get_id());
        throw DatabaseError(opened, "cannot open " + mPath + " : " + message);
    }
    // SQLite takes a short file of any content for an empty database and writes over it: a file
    // that does not begin like a database is refused instead (before anything is read or written).
    if (!HoldsEmptyOrDatabaseFile(connection))
    {
        sqlite3_close(connection);
        mConnections.erase(std::this_thread::get_id());
        throw DatabaseError(SQLITE_NOTADB, mPath + " is not a database");
    }
    sqlite3_busy_timeout(connection, mBusyTimeoutMs);
    // Write-ahead logging lets the browser read while a scan writes. A database that cannot
    // switch (busy, read-only) keeps its journal; it works, only with less concurrency.
    if (sqlite3_exec(connection, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        KLOG("database", kLogWarning, "Cannot switch ", mPath, " to write-ahead logging: ", sqlite3_errmsg(connection));
    sqlite3_exec(connection, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    state = std::make_unique<ConnectionState>();
    state->connection = connection;
    ConnectionState& made = *state;
    // The thread's end closes it (outside this database's lock: a thread's end takes the live
    // databases' lock first).
    lock.unlock();
    DatabaseThreadEndNotice::Note(*this);
    return made;
}

void PresetDatabase::CloseConnection()
{
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    mConnections.erase(std::this_thread::get_id());
}

void PresetDatabase::Fail(sqlite3* connection, int code)
{
    const std::string text = std::string("[execute] query failed with error code ") + std::to_string(code) + " (" +
                             sqlite3_errstr(code) + "): " + sqlite3_errmsg(connection);
    KLOG("database", kLogError, text);
    throw DatabaseError(code, text);
}

PresetDatabase::QuietWrite::QuietWrite(PresetDatabase& database) : mState(database.State())
{
    ++mState.quiet;
}

PresetDatabase::QuietWrite::~QuietWrite()
{
    --mState.quiet;
}

void PresetDatabase::SetChangeListener(std::function<void()> listener)
{
    mChangeListener = std::move(listener);
    mChangeListenerThread = mChangeListener ? std::this_thread::get_id() : std::thread::id();
    mChangeListenerOnMessageThread = mChangeListener && juce::MessageManager::existsAndIsCurrentThread();
}

bool PresetDatabase::IsChangeListenerThread() const
{
    if (mChangeListenerOnMessageThread.load())
        return juce::MessageManager::existsAndIsCurrentThread();
    return mChangeListenerThread.load() == std::this_thread::get_id();
}

void PresetDatabase::TellCommittedChange(ConnectionState& state)
{
    if (!state.changed || state.depth != 0 || sqlite3_get_autocommit(state.connection) == 0)
        return;
    state.changed = false;
    if (state.telling || !IsChangeListenerThread() || !mChangeListener)
        return;
    struct Telling
    {
        ConnectionState& state;
        explicit Telling(ConnectionState& s) : state(s) { state.telling = true; }
        ~Telling()
        {
            state.telling = false;
            state.changed = false; // what the listener wrote itself is told by no one
        }
    } telling(state);
    try
    {
        mChangeListener();
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "The change of ", mPath, " could not be told: ", e.what());
    }
}

int PresetDatabase::Run(ConnectionState& state, const std::string& text, const std::vector<SqlValue>* values,
                        const RowSink& sink)
{
    // A statement that changed rows makes its transaction a change of the library, told once it
    // is committed. A failed one too: a change told that was rolled back costs the other
    // instances one reload of their lists, a change not told leaves them stale.
    const sqlite3_int64 before = sqlite3_total_changes64(state.connection);
    const auto note = [&] {
        --state.depth;
        if (state.quiet == 0 && sqlite3_total_changes64(state.connection) != before)
            state.changed = true;
    };
    ++state.depth;
    int result = SQLITE_OK;
    try
    {
        result = RunStatements(state, text, values, sink);
    }
    catch (...)
    {
        note();
        throw;
    }
    note();
    TellCommittedChange(state);
    return result;
}

int PresetDatabase::RunStatements(ConnectionState& state, const std::string& text, const std::vector<SqlValue>* values,
                                  const RowSink& sink)
{
    sqlite3* connection = state.connection;
    const char* const sql = text.c_str();
    const char* tail = sql;
    while (tail != nullptr && *tail != '\0')
    {
        sqlite3_stmt* statement = nullptr;
        ConnectionState::Kept* kept = nullptr;
        const char* next = nullptr;
        if (tail == sql)
        {
            // A text run before as a single statement: its statement runs again.
            const auto found = state.statements.find(text);
            if (found != state.statements.end() && !found->second.running)
            {
                kept = &found->second;
                statement = kept->statement;
                next = sql + text.size();
            }
        }
        if (statement == nullptr)
        {
            int code = SQLITE_OK;
            for (int attempt = 0;; ++attempt)
            {
                code = sqlite3_prepare_v2(connection, tail, -1, &statement, &next);
                if (!IsBusyCode(code) || attempt + 1 >= kBusyAttempts || sqlite3_get_autocommit(connection) == 0)
                    break;
                SleepBeforeRetry(attempt);
            }
            if (code != SQLITE_OK)
                Fail(connection, code);
            if (statement != nullptr && tail == sql && state.statements.size() < ConnectionState::kMaxKept)
            {
                const char* rest = next;
                while (*rest != '\0' && std::isspace(static_cast<unsigned char>(*rest)) != 0)
                    ++rest;
                if (*rest == '\0')
                {
                    const auto [added, inserted] = state.statements.try_emplace(text);
                    if (inserted)
                    {
                        added->second.statement = statement;
                        kept = &added->second;
                    }
                }
            }
        }
        tail = next;
        if (statement == nullptr) // only white space or a comment
            continue;
        // A kept statement is reset for its next run (which also ends the read it holds); any
        // other one is finalized.
        struct Release
        {
            sqlite3_stmt* statement;
            ConnectionState::Kept* kept;
            ~Release()
            {
                if (kept == nullptr)
                {
                    sqlite3_finalize(statement);
                    return;
                }
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                kept->running = false;
            }
        } release {statement, kept};
        if (kept != nullptr)
            kept->running = true;
        if (values != nullptr && BindValues(statement, *values) != SQLITE_OK)
            Fail(connection, sqlite3_errcode(connection));

        const int columns = sqlite3_column_count(statement);
        // The names are the statement's: read once, not per row.
        std::vector<char*> texts;
        std::vector<char*> names;
        if (sink.callback != nullptr)
        {
            texts.resize(static_cast<std::size_t>(columns));
            names.resize(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
                names[static_cast<std::size_t>(c)] = const_cast<char*>(sqlite3_column_name(statement, c));
        }
        const SqlRow row(statement);
        bool delivered = false;
        for (int attempt = 0;;)
        {
            const int code = sqlite3_step(statement);
            if (code == SQLITE_DONE)
                break;
            if (IsBusyCode(code))
            {
                // Inside a transaction only the whole transaction may be retried, and a statement
                // that delivered rows must not deliver them twice.
                if (delivered || sqlite3_get_autocommit(connection) == 0 || ++attempt >= kBusyAttempts)
                    Fail(connection, code);
                sqlite3_reset(statement);
                SleepBeforeRetry(attempt);
                continue;
            }
            if (code != SQLITE_ROW)
                Fail(connection, code);
            delivered = true;
            if (sink.reader != nullptr)
            {
                if (sink.reader(sink.context, row) != 0)
                    return SQLITE_OK;
                continue;
            }
            if (sink.callback == nullptr)
                continue;
            for (int c = 0; c < columns; ++c)
                texts[static_cast<std::size_t>(c)] =
                    const_cast<char*>(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            if (sink.callback(sink.context, columns, texts.data(), names.data()) != 0)
                return SQLITE_OK;
        }
        values = nullptr; // values bind to the first statement only
    }
    return SQLITE_OK;
}

int PresetDatabase::execute(const std::string& sql, RowCallback callback, void* context)
{
    return Run(State(), sql, nullptr, RowSink {callback, nullptr, context});
}

int PresetDatabase::execute(const std::string& sql, const std::vector<SqlValue>& values, RowCallback callback,
                            void* context)
{
    return Run(State(), sql, &values, RowSink {callback, nullptr, context});
}

int PresetDatabase::ReadRows(const SqlText& statement, RowReader reader, void* context)
{
    return Run(State(), statement.mText, &statement.mValues, RowSink {nullptr, reader, context});
}

int SqlRow::ColumnCount() const
{
    return sqlite3_column_count(mStatement);
}

bool SqlRow::IsNull(int column) const
{
    return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

bool SqlRow::IsInteger(int column) const
{
    return sqlite3_column_type(mStatement, column) == SQLITE_INTEGER;
}

int64_t SqlRow::Integer(int column) const
{
    switch (sqlite3_column_type(mStatement, column))
    {
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(mStatement, column));
    case SQLITE_NULL:
        return 0;
    default:
    {
        const unsigned char* text = sqlite3_column_text(mStatement, column);
        return text != nullptr ? std::strtoll(reinterpret_cast<const char*>(text), nullptr, 10) : 0;
    }
    }
}

std::string_view SqlRow::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(mStatement, column);
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

SqlRow::Class SqlRow::ClassOf(int column) const
{
    switch (sqlite3_column_type(mStatement, column))
    {
    case SQLITE_INTEGER:
        return Class::Integer;
    case SQLITE_FLOAT:
        return Class::Real;
    case SQLITE_TEXT:
        return Class::Text;
    case SQLITE_BLOB:
        return Class::Blob;
    default:
        return Class::Null;
    }
}

double SqlRow::Real(int column) const
{
    return sqlite3_column_double(mStatement, column);
}

std::string_view SqlRow::Bytes(int column) const
{
    // The length is asked after the text: it is that of the text made for it.
    const unsigned char* text = sqlite3_column_text(mStatement, column);
    if (text == nullptr)
        return {};
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(mStatement, column)));
}

std::vector<std::string> PresetDatabase::QueryTexts(const SqlText& statement)
{
    std::vector<std::string> texts;
    execute(statement, CollectColumnTexts, &texts);
    return texts;
}

std::string PresetDatabase::QueryText(const SqlText& statement)
{
    std::string text;
    execute(statement,
            [](void* context, int columns, char** texts, char**) {
                if (columns > 0 && texts[0] != nullptr)
                    *static_cast<std::string*>(context) = texts[0];
                return 1;
            },
            &text);
    return text;
}

int64_t PresetDatabase::QueryInteger(const SqlText& statement)
{
    return std::strtoll(QueryText(statement).c_str(), nullptr, 10);
}

int64_t PresetDatabase::LastInsertRowId()
{
    return static_cast<int64_t>(sqlite3_last_insert_rowid(Connection()));
}

bool PresetDatabase::InTransaction()
{
    return sqlite3_get_autocommit(Connection()) == 0;
}

int64_t PresetDatabase::ClearLinksAboveLastPreset()
{
    if (!InTransaction())
        throw DatabaseError(SQLITE_MISUSE, "The links above the last preset are cleared inside a transaction only");
    const int64_t last = QueryInteger(SqlText("SELECT IFNULL(MAX(key_id), 0) FROM Preset_Id"));
    execute("DELETE FROM Preset_Characteristics WHERE preset_key > ?", {last});
    State().unlinkedAbove = last;
    return last;
}

int64_t PresetDatabase::UnlinkedAbove()
{
    ConnectionState& state = State();
    return sqlite3_get_autocommit(state.connection) == 0 ? state.unlinkedAbove : std::numeric_limits<int64_t>::max();
}

void PresetDatabase::BeginImmediate()
{
    ConnectionState& state = State();
    sqlite3* connection = state.connection;
    state.unlinkedAbove = std::numeric_limits<int64_t>::max();
    for (int attempt = 0;; ++attempt)
    {
        const int code = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            return;
        if (!IsBusyCode(code) || attempt + 1 >= kTransactionAttempts)
            Fail(connection, code);
        SleepBeforeRetry(attempt);
    }
}

bool PresetDatabase::CommitTransaction()
{
    ConnectionState& state = State();
    sqlite3* connection = state.connection;
    state.unlinkedAbove = std::numeric_limits<int64_t>::max();
    for (int attempt = 0;; ++attempt)
    {
        // A COMMIT refused because the database is busy leaves the transaction open: it may be
        // tried again.
        const int code = sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
        {
            TellCommittedChange(state);
            return true;
        }
        if (!IsBusyCode(code) || attempt + 1 >= kBusyAttempts)
        {
            KLOG("database", kLogError, "COMMIT failed (", sqlite3_errstr(code), "): ", sqlite3_errmsg(connection));
            return false;
        }
        SleepBeforeRetry(attempt);
    }
}

void PresetDatabase::RollbackTransaction()
{
    ConnectionState& state = State();
    sqlite3* connection = state.connection;
    state.unlinkedAbove = std::numeric_limits<int64_t>::max();
    if (sqlite3_get_autocommit(connection) != 0)
        return;
    state.changed = false; // nothing of the transaction stays
    if (sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        KLOG("database", kLogError, "ROLLBACK failed: ", sqlite3_errmsg(connection));
}

void PresetDatabase::RunInTransaction(const std::function<void()>& work)
{
    if (InTransaction())
    {
        work();
        return;
    }
    for (int attempt = 0;; ++attempt)
    {
        BeginImmediate();
        try
        {
            work();
            if (CommitTransaction())
                return;
            throw DatabaseError(SQLITE_BUSY, "COMMIT of " + mPath + " failed");
        }
        catch (const DatabaseError& error)
        {
            RollbackTransaction();
            if (!error.IsBusy() || attempt + 1 >= kTransactionAttempts)
                throw;
            KLOG("database", kLogWarning, "The preset database is busy: the transaction runs again");
            SleepBeforeRetry(attempt);
        }
        catch (...)
        {
            RollbackTransaction();
            throw;
        }
    }
}

void PresetDatabase::CommitAndBegin()
{
    std::lock_guard<std::mutex> lock(mTransactionLock);
    if (!CommitTransaction())
        throw DatabaseError(SQLITE_BUSY, "COMMIT of " + mPath + " failed");
    BeginImmediate();
}

int PresetDatabase::Checkpoint(int mode)
{
    return sqlite3_wal_checkpoint_v2(Connection(), nullptr, mode == 1 ? SQLITE_CHECKPOINT_FULL : SQLITE_CHECKPOINT_PASSIVE,
                                     nullptr, nullptr);
}

ScopedTransaction::ScopedTransaction(PresetDatabase& database) : mDatabase(database)
{
    if (mDatabase.InTransaction())
        return;
    mDatabase.BeginImmediate();
    mBegan = true;
}

ScopedTransaction::~ScopedTransaction()
{
    if (mBegan && !mDone)
    {
        try
        {
            mDatabase.RollbackTransaction();
        }
        catch (const DatabaseError&)
        {
        }
    }
}

bool ScopedTransaction::Commit()
{
    if (!mBegan || mDone)
        return true;
    mDone = true;
    if (mDatabase.CommitTransaction())
        return true;
    mDatabase.RollbackTransaction();
    return false;
}

int PresetDatabase::GetSchemaVersion()
{
    uint64_t version = 0;
    execute("PRAGMA user_version", ReadCountRow, &version);
    return static_cast<int>(version);
}

PresetDatabase::SchemaState PresetDatabase::CheckSchema(std::string& detail)
{
    detail.clear();
    try
    {
        std::vector<std::string> problems;
        execute("PRAGMA quick_check", CollectColumnTexts, &problems);
        if (problems.size() != 1 || problems.front() != "ok")
        {
            detail = problems.empty() ? std::string("the integrity check answers nothing") : problems.front();
            return SchemaState::Damaged;
        }
        const int version = GetSchemaVersion();
        if (version > kSchemaVersion)
        {
            detail = "schema version " + std::to_string(version) + ", this release reads " +
                     std::to_string(kSchemaVersion);
            return SchemaState::Newer;
        }
        // This release's tables, made in memory, are what the file is compared with.
        PresetDatabase reference(":memory:");
        reference.execute(kSchema);
        const std::vector<std::string> tables =
            reference.QueryTexts(SqlText("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        std::vector<std::string> additions;
        bool tablesMissing = false;
        for (const std::string& table : tables)
        {
            const std::vector<SchemaColumn> wanted = ReadTableColumns(reference, table);
            const std::vector<SchemaColumn> present = ReadTableColumns(*this, table);
            if (present.empty())
            {
                tablesMissing = true;
                continue;
            }
            for (const SchemaColumn& column : wanted)
            {
                if (FindSchemaColumn(present, column.mName) != nullptr)
                    continue;
                if (column.mKey || column.mUnique || (column.mNotNull && !column.mHasDefault))
                {
                    detail = "the table " + table + " lacks its column " + column.mName;
                    return SchemaState::Damaged;
                }
                std::string addition = "ALTER TABLE " + QuotedName(table) + " ADD COLUMN " +
                                       QuotedName(column.mName) + " " + column.mType;
                if (column.mNotNull)
                    addition += " NOT NULL";
                if (column.mHasDefault)
                    addition += " DEFAULT " + column.mDefault;
                additions.push_back(addition);
                detail += (detail.empty() ? "added " : ", ") + table + "." + column.mName;
            }
            for (const SchemaColumn& column : present)
                if (FindSchemaColumn(wanted, column.mName) == nullptr && column.mNotNull && !column.mHasDefault &&
                    !column.mKey)
                {
                    detail = "the table " + table + " has a column this release cannot fill: " + column.mName;
                    return SchemaState::Damaged;
                }
        }
        if (version == kSchemaVersion && additions.empty() && !tablesMissing)
            return SchemaState::Current;
        RunInTransaction([&] {
            for (const std::string& addition : additions)
                execute(addition);
            execute(kSchema);
            execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        });
        if (detail.empty())
            detail = "schema version " + std::to_string(version) + " completed";
        return SchemaState::Migrated;
    }
    catch (const DatabaseError& error)
    {
        detail = error.what();
        return IsDamageCode(error.GetCode()) ? SchemaState::Damaged : SchemaState::Unavailable;
    }
}

std::string PresetDatabase::SetAside(const std::string& suffix)
{
    {
        std::lock_guard<std::mutex> lock(mConnectionsLock);
        mConnections.clear();
    }
    namespace fs = std::filesystem;
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    const auto taken = [](const std::string& candidate) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(candidate, error)))
            return true;
        for (const char* companion : kCompanions)
            if (fs::exists(fs::symlink_status(candidate + companion, error)))
                return true;
        return false;
    };
    const auto nameOf = [&](int attempt) {
        return mPath + "." + suffix + (attempt == 0 ? "" : "." + std::to_string(attempt));
    };
    // Each copy is a whole database: the newest few are kept, the older ones go (with their
    // companions) before this one is set aside, so a name is always free.
    struct Copy
    {
        std::string path;
        fs::file_time_type time;
    };
    std::vector<Copy> copies;
    for (int attempt = 0; attempt < kSetAsideNames; ++attempt)
    {
        std::string candidate = nameOf(attempt);
        std::error_code error;
        if (!taken(candidate))
            continue;
        const fs::file_time_type time = fs::last_write_time(candidate, error);
        copies.push_back({std::move(candidate), error ? fs::file_time_type::min() : time});
    }
    if (copies.size() >= kKeptSetAsideCopies)
    {
        // Newest first; of copies of one time, the later name is the newer.
        std::reverse(copies.begin(), copies.end());
        std::stable_sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.time > b.time; });
        for (std::size_t k = kKeptSetAsideCopies - 1; k < copies.size(); ++k)
        {
            std::error_code error;
            fs::remove(copies[k].path, error);
            if (error)
                KLOG("database", kLogWarning, "The old copy ", copies[k].path, " cannot be removed: ", error.message());
            for (const char* companion : kCompanions)
                fs::remove(copies[k].path + companion, error);
        }
    }
    std::string aside;
    for (int attempt = 0; attempt < kSetAsideNames && aside.empty(); ++attempt)
    {
        std::string candidate = nameOf(attempt);
        if (!taken(candidate))
            aside = std::move(candidate);
    }
    std::error_code error;
    if (aside.empty())
        error = std::make_error_code(std::errc::file_exists);
    else
        fs::rename(mPath, aside, error);
    if (error)
    {
        KLOG("database", kLogError, "The preset database ", mPath, " cannot be set aside: ", error.message());
        return {};
    }
    for (const char* companion : kCompanions)
    {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(mPath + companion, ignored)))
            fs::rename(mPath + companion, aside + companion, ignored);
    }
    return aside;
}

bool PresetDatabase::CreateTables()
{
    bool created = false;
    RunInTransaction([&] {
        created = false;
        if (GetSchemaVersion() < kSchemaVersion)
        {
            execute(kSchema);
            execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
            created = true;
        }
        execute(kQuerySupport);
    });
    return created;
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

int PresetDatabase::GetStatus(const std::string& name, std::string& value, int64_t& timestamp)
{
    value.clear();
    timestamp = 0;
    try
    {
        std::vector<std::string> row;
        execute("SELECT value, timestamp FROM Status WHERE name = ?", {name}, CollectColumnTexts, &row);
        if (row.size() >= 1)
            value = row[0];
        if (row.size() >= 2)
            timestamp = std::strtoll(row[1].c_str(), nullptr, 10);
        return SQLITE_OK;
    }
    catch (const DatabaseError& error)
    {
        return error.GetCode();
    }
}

std::string PresetDatabase::AdvanceUpdateCounter(std::string* previous)
{
    std::string next;
    RunInTransaction([&] {
        std::string value;
        int64_t time = 0;
        if (const int code = GetStatus("UpdateCounter", value, time); code != SQLITE_OK)
            throw DatabaseError(code, "The update counter of " + mPath + " cannot be read");
        const long long count = std::strtoll(value.c_str(), nullptr, 10);
        if (previous != nullptr)
            *previous = std::to_string(count);
        next = std::to_string(count + 1);
        if (const int code = SetStatus("UpdateCounter", next); code != SQLITE_OK)
            throw DatabaseError(code, "The update counter of " + mPath + " cannot be written");
    });
    return next;
}

int PresetDatabase::SetStatus(const std::string& name, const std::string& value)
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    try
    {
        const QuietWrite quiet(*this);
        execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                {name, value, std::to_string(now)});
        return SQLITE_OK;
    }
    catch (const DatabaseError& error)
    {
        return error.GetCode();
    }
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
    bool found = false;
    execute(sql, values, StopAtFirstRow, &found);
    return found;
}

bool PresetDatabase::PackNameExists(const std::string& name)
{
    bool found = false;
    execute("SELECT name FROM Packs WHERE name = ?", {name}, StopAtFirstRow, &found);
    return found;
}

bool PresetDatabase::PresetNameExists(const std::string& name)
{
    bool found = false;
    execute("SELECT file_path FROM Preset_Id WHERE name = ?", {name}, StopAtFirstRow, &found);
    return found;
}

// ----- Calls from outside the library meeting a failing database -----

void ReportDatabaseFailure(std::string_view where, const DatabaseError& error, DatabaseCaller caller)
{
    KLOG("database", kLogError, std::string(where), ": the preset library's database failed (code ", error.GetCode(),
         "): ", error.what());
    if (caller != DatabaseCaller::kUser)
        return;
    UserNotices::Get().Post(std::string(kDatabaseFailureNotice), "Preset Library",
                            "The preset library's database could not be read or written (" + std::string(error.what())
                                + "): what the library shows may be out of date.");
}

bool RunGuardingDatabase(std::string_view where, DatabaseCaller caller, const std::function<void()>& call)
{
    try
    {
        call();
        return true;
    }
    catch (const DatabaseError& error)
    {
        ReportDatabaseFailure(where, error, caller);
    }
    return false;
}
} // namespace Korvane::JuceKorvaneLib
