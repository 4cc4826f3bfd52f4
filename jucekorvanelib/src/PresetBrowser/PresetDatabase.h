#pragma once
// The preset library's SQLite database: one connection per thread, statements with bound
// values, and the schema of the library's tables.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;

namespace Korvane::JuceKorvaneLib
{
class PresetDataId;

/// A statement of the preset database that failed; carries SQLite's result code.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int code, const std::string& message) : std::runtime_error(message), mCode(code) {}
    int GetCode() const { return mCode; }

private:
    int mCode;
};

/// A value bound to a statement parameter: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

/// The preset database file. Every thread works on its own connection, opened on first use with a
/// busy time-out of 1000 ms; the connections close with the object. Opening never replaces or
/// truncates an existing file: a file that is not a database makes every statement fail.
class PresetDatabase
{
public:
    /// Receives one result row: the context, the column count, the column texts (null for SQL
    /// NULL) and the column names. A non-zero answer stops the statement.
    using RowCallback = int (*)(void* context, int columnCount, char** texts, char** names);

    /// The schema version (PRAGMA user_version) of the tables below.
    static constexpr int kSchemaVersion = 49;
    static constexpr int kBusyTimeoutMs = 1000;

    /// The database of the file at `path`; nothing is opened before the first statement.
    explicit PresetDatabase(std::string path);
    ~PresetDatabase();
    PresetDatabase(const PresetDatabase&) = delete;
    PresetDatabase& operator=(const PresetDatabase&) = delete;

    const std::string& GetPath() const { return mPath; }

    /// Runs the statements of `sql` on the calling thread's connection, calling `callback` once
    /// per result row. Answers 0 (SQLITE_OK); a failure is logged (category "database") and thrown
    /// as DatabaseError. While the database is busy it waits and tries again.
    int execute(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);
    /// Runs one statement whose "?" parameters take `values` in order; the same rows and
    /// failures. Texts from outside go in this way, never into the statement text.
    int execute(const std::string& sql, const std::vector<SqlValue>& values, RowCallback callback = nullptr,
                void* context = nullptr);

    /// The file's PRAGMA user_version (0 for a new database).
    int GetSchemaVersion();
    /// When the schema is older than kSchemaVersion: creates the missing tables and indexes and
    /// sets the version, all in one transaction (rows already there stay). Answers whether it
    /// did so; a failure rolls back and throws DatabaseError.
    bool CreateTables();
    /// Adds the row of an instrument of the instrument table (id, identifier, display name,
    /// version, category); an instrument listed already is left as it is. False for an id
    /// without a row.
    bool InsertInstrument(uint32_t instrumentId);

    // ----- The library's presets (names are bound, never written into a statement; a failure
    // throws DatabaseError) -----

    /// Whether a preset shown in the browser has the id's name, instrument and pack; with
    /// `withFactory` also in a pack whose factory flag is the id's.
    bool PresetExists(const PresetDataId& id, bool withFactory);
    /// Whether a pack (user or factory) of that name is listed.
    bool PackNameExists(const std::string& name);
    /// Whether a preset of that name is listed (any instrument, any pack).
    bool PresetNameExists(const std::string& name);
    /// Adds the row of the preset file at `path`, or updates the row of that path, in one
    /// transaction: the id's name, instrument, pack (added when new), sound designer, type,
    /// artist, comment, liked flag, mode and part instruments, and the file's time of last
    /// write. False (logged) when there is no such file.
    bool RegisterPresetFile(const PresetDataId& id, const std::string& path);

private:
    sqlite3* Connection();
    [[noreturn]] void Fail(sqlite3* connection, int code);

    std::string mPath;
    std::mutex mConnectionsLock;
    std::unordered_map<std::thread::id, sqlite3*> mConnections;
};

/// The text with every single quote doubled, for a text literal between single quotes.
std::string EscapeSqlString(const std::string& text);

/// Row callback: appends every non-NULL column text to the std::vector<std::string> context.
int CollectColumnTexts(void* context, int columnCount, char** texts, char** names);
/// Row callback: for a row of exactly one column stores its value in the uint64_t context.
int ReadCountRow(void* context, int columnCount, char** texts, char** names);

} // namespace Korvane::JuceKorvaneLib
