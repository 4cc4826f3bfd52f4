#pragma once
// The preset library's SQLite database: one connection per thread, statements with bound
// values, write transactions that survive a busy database, the schema of the library's tables and
// the rows the browser and the library scan read and write.

#include "PresetBrowser/database/PresetSql.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Korvane::JuceKorvaneLib
{
class PresetDataId;

/// A statement of the preset database that failed; carries SQLite's result code.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int code, const std::string& message) : std::runtime_error(message), mCode(code) {}
    int GetCode() const { return mCode; }
    /// Whether another connection held the lock the statement needed (SQLITE_BUSY or _LOCKED).
    bool IsBusy() const;

private:
    int mCode;
};

/// The names a library scan met, to be written into the lookup tables in one go.
struct ScanVocabulary
{
    std::set<int32_t> mInstruments;
    std::set<std::pair<std::string, bool>> mPacks; ///< (name, factory)
    std::set<std::string> mTypesV2;
    std::set<std::string> mLegacyTypes;
    std::set<std::string> mSoundDesigners;
    std::set<std::string> mArtists;
    std::map<std::string, std::set<std::string>> mSubtypes;        ///< type -> subtypes
    std::map<std::string, std::set<std::string>> mCharacteristics; ///< characteristic type -> names

    /// Adds the names of a preset's identity (its part instruments too).
    void Add(const PresetDataId& id);
    /// Adds every name of `other`.
    void Merge(const ScanVocabulary& other);
    /// The names of this vocabulary that `known` does not hold (a subtype or characteristic
    /// keeps its type's entry, so that it is written under it).
    ScanVocabulary Without(const ScanVocabulary& known) const;
    bool empty() const { return mInstruments.empty() && mPacks.empty() && mTypesV2.empty(); }
    /// True when the vocabulary holds no name at all.
    bool HoldsNoName() const;
};

/// The keys of the lookup tables by name, read once before preset rows are written.
struct LookupKeys
{
    std::map<std::pair<std::string, bool>, int64_t> mPacks; ///< (name, factory) -> key
    std::unordered_map<std::string, int64_t> mSoundDesigners;
    std::unordered_map<std::string, int64_t> mArtists;
    std::unordered_map<std::string, int64_t> mTypesV2;
    std::map<std::pair<std::string, int64_t>, int64_t> mSubtypes; ///< (name, type key) -> key
    std::unordered_map<std::string, int64_t> mCharacteristics;
    /// The Variations key of each (instrument, variation index) that the rows written with these
    /// keys met, looked up (its row added or renamed) at its first row: a scan's presets share a
    /// few variations, and each lookup was two statements per row. Filled as rows are written;
    /// emptied with the other keys when they are read again.
    mutable std::map<std::pair<int32_t, int32_t>, int64_t> mVariations;
};

/// One result row as a statement delivers it, each column read in the type it is stored in (an
/// integer is not printed as text to be parsed back). Valid only during the call that receives it.
class SqlRow
{
public:
    explicit SqlRow(sqlite3_stmt* statement) : mStatement(statement) {}
    int ColumnCount() const;
    bool IsNull(int column) const;
    bool IsInteger(int column) const;
    /// The column as an integer: an integer as stored, NULL as 0, anything else as its text read
    /// as a decimal number (strtoll), as the column's text would be read.
    int64_t Integer(int column) const;
    /// The column's text as SQLite prints it, up to its first NUL; empty for NULL.
    std::string_view Text(int column) const;

    /// The storage class of a column's value, in the order SQLite compares values of different
    /// classes (integers and reals compare as numbers with each other).
    enum class Class
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    };
    Class ClassOf(int column) const;
    /// The column as a real as SQLite converts it (an integer exactly where a double holds it).
    double Real(int column) const;
    /// Every byte of the column's text as SQLite prints it (a NUL too; a blob's own bytes);
    /// empty for NULL.
    std::string_view Bytes(int column) const;

private:
    sqlite3_stmt* mStatement;
};

/// The save time (decimal seconds) and key (decimal) of each preset file the database lists.
using PresetFileTimes = std::unordered_map<std::string, std::pair<std::string, std::string>>;

/// A tag of the library as the tag menus show it.
struct TagRow
{
    std::string mName;
    std::string mDisplayName;
    std::string mColor;
};

/// The preset database file. Every thread works on its own connection, opened on first use with a
/// busy time-out of 1000 ms and write-ahead logging; the connections close with the object.
/// Opening never replaces or truncates an existing file: a file that is not a database makes
/// every statement fail. A connection keeps the statements it prepared (up to a few hundred
/// texts) and runs them again with new values when the same text comes back.
///
/// Busy database: a statement outside a transaction that finds the database locked before it
/// delivered a row waits and tries again a bounded number of times; inside a transaction the
/// statement fails at once, because only the whole transaction can be retried (RunInTransaction
/// does that). A statement never runs again once it delivered rows.
class PresetDatabase
{
public:
    /// Receives one result row: the context, the column count, the column texts (null for SQL
    /// NULL) and the column names. A non-zero answer stops the statement.
    using RowCallback = int (*)(void* context, int columnCount, char** texts, char** names);
    /// Receives one result row with its columns in their own types; a non-zero answer stops the
    /// statement.
    using RowReader = int (*)(void* context, const SqlRow& row);

    /// The schema version (PRAGMA user_version) of the tables below.
    static constexpr int kSchemaVersion = 49;
    static constexpr int kBusyTimeoutMs = 1000;
    /// Tries of a statement (outside transactions) and of a whole write transaction before a busy
    /// database is reported as a failure.
    static constexpr int kBusyAttempts = 5;
    static constexpr int kTransactionAttempts = 8;

    /// The database of the file at `path`; nothing is opened before the first statement.
    explicit PresetDatabase(std::string path, int busyTimeoutMs = kBusyTimeoutMs);
    ~PresetDatabase();
    PresetDatabase(const PresetDatabase&) = delete;
    PresetDatabase& operator=(const PresetDatabase&) = delete;

    const std::string& GetPath() const { return mPath; }

    /// Runs the statements of `sql` on the calling thread's connection, calling `callback` once
    /// per result row. Answers 0 (SQLITE_OK); a failure is logged (category "database") and thrown
    /// as DatabaseError.
    int execute(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);
    /// Runs one statement whose "?" parameters take `values` in order; the same rows and
    /// failures. Texts from outside go in this way, never into the statement text.
    int execute(const std::string& sql, const std::vector<SqlValue>& values, RowCallback callback = nullptr,
                void* context = nullptr);
    int execute(const SqlText& statement, RowCallback callback = nullptr, void* context = nullptr)
    {
        return execute(statement.mText, statement.mValues, callback, context);
    }
    /// Runs one statement with its values, calling `reader` once per result row: for rows read
    /// by column type (many rows of integers and texts). The same failures as execute.
    int ReadRows(const SqlText& statement, RowReader reader, void* context);
    /// The texts of every non-NULL column of every row.
    std::vector<std::string> QueryTexts(const SqlText& statement);
    /// The first column of the first row; empty when there is no row.
    std::string QueryText(const SqlText& statement);
    /// The first column of the first row as an integer; 0 when there is no row.
    int64_t QueryInteger(const SqlText& statement);
    /// The key of the last row the calling thread's connection inserted (0 before any).
    int64_t LastInsertRowId();

    // ----- Transactions -----

    /// Runs `work` inside one IMMEDIATE write transaction and commits. When the database is busy
    /// (at BEGIN, inside `work` or at COMMIT) the transaction is rolled back and the whole of it
    /// runs again, up to kTransactionAttempts times, then DatabaseError is thrown. Any other
    /// failure rolls back and is rethrown. `work` must therefore be safe to run again. When the
    /// calling thread already has a transaction open, `work` simply runs inside it.
    void RunInTransaction(const std::function<void()>& work);
    /// Whether the calling thread's connection has a transaction open.
    bool InTransaction();
    /// "COMMIT" of the calling thread's open transaction (retried while busy); true when done.
    bool CommitTransaction();
    /// "ROLLBACK" of the calling thread's open transaction; failures are only logged.
    void RollbackTransaction();
    /// Commits the calling thread's transaction and opens the next one, under the database's
    /// transaction lock (a scan writing in batches).
    void CommitAndBegin();
    /// Checkpoints the write-ahead log of the calling thread's connection: mode 0 passive, 1 full.
    /// Answers SQLite's result code (a busy database is not an error here).
    int Checkpoint(int mode);
    /// Closes and forgets the calling thread's connection. A thread that ends closes its own on
    /// its way out (its statements, its page cache and its files go with it).
    void CloseConnection();

    // ----- Schema -----

    /// What CheckSchema found in an existing file.
    enum class SchemaState
    {
        Current,    ///< this release's version, tables and columns
        Migrated,   ///< older or incomplete: completed in place, every row kept
        Newer,      ///< written by a newer release: left as it is
        Damaged,    ///< not a database, damaged pages, or tables this release cannot complete
        Unavailable ///< busy, unreadable, read-only...: not judged now, left as it is
    };
    /// Checks a file before it is used: its pages (SQLite's quick check), its version, and its
    /// tables and columns against those of this release. A file of this or an older version
    /// whose tables, indexes or columns are missing is completed (columns added with their
    /// defaults) and takes the current version, in one transaction. A missing column that must
    /// be unique or has no default, or an extra one that must be given a value, cannot be
    /// completed: Damaged. `detail` tells what was found. Never throws.
    SchemaState CheckSchema(std::string& detail);
    /// Closes every connection and renames the file, with its write-ahead log, shared-memory and
    /// journal files, to "<file>.<suffix>" (".<suffix>.1", ".2"... up to ".<suffix>.999", the
    /// first free name). Of the copies set aside before under the suffix, the newest
    /// kKeptSetAsideCopies - 1 stay and older ones are removed first, so the newest
    /// kKeptSetAsideCopies remain. The next statement opens a new file at the path. Answers the
    /// new name; empty (logged) when the file could not be renamed. Only while no other thread
    /// uses this object.
    std::string SetAside(const std::string& suffix);
    /// How many copies SetAside keeps under one suffix (the one it makes included).
    static constexpr std::size_t kKeptSetAsideCopies = 3;
    /// How many names SetAside tries under one suffix.
    static constexpr int kSetAsideNames = 1000;
    /// The file's PRAGMA user_version (0 for a new database).
    int GetSchemaVersion();
    /// When the schema is older than kSchemaVersion: creates the missing tables and indexes and
    /// sets the version, all in one transaction (rows already there stay). Answers whether it
    /// did so. The query indexes and the base rows are made sure of in every case.
    bool CreateTables();
    /// Adds the row of an instrument of the instrument table (id, identifier, display name,
    /// version, category); an instrument listed already is left as it is. False for an id
    /// without a row.
    bool InsertInstrument(uint32_t instrumentId);

    // ----- Changes of the library -----

    /// Sets what runs after each write of the calling thread's connection that changed the
    /// library's rows and was committed (a write transaction, or a statement outside one): on that
    /// thread, outside any transaction, once per commit. The Status rows and a preset's time of
    /// last opening are no change of the library, and writes of other threads' connections (a
    /// population pass on its own thread) never run it; nor does a write `listener` makes itself.
    /// One listener per database object, set and run on one thread; an empty function removes it.
    void SetChangeListener(std::function<void()> listener);
private:
    struct ConnectionState;

public:
    /// While it lives, the writes of the calling thread's connection are no change of the library
    /// for the listener: the Status rows, a preset's time of last opening, and what each instance
    /// sets for itself (which factory banks its synthesizer shows).
    class QuietWrite
    {
    public:
        explicit QuietWrite(PresetDatabase& database);
        ~QuietWrite();
        QuietWrite(const QuietWrite&) = delete;
        QuietWrite& operator=(const QuietWrite&) = delete;

    private:
        ConnectionState& mState;
    };
    /// Whether the calling thread is the one whose changes run the listener.
    bool IsChangeListenerThread() const;
    /// Advances the Status row "UpdateCounter" by one, in one write transaction: how the other
    /// instances on the library learn that it changed. Answers the new count, and in `previous`
    /// (when given) the count it advanced from; throws DatabaseError.
    std::string AdvanceUpdateCounter(std::string* previous = nullptr);

    // ----- "Status" rows shared by the instances on one library -----

    /// Reads the value and time (seconds) of a Status row; no row gives an empty value and time 0.
    /// Answers 0 or the failure's SQLite code (logged).
    int GetStatus(const std::string& name, std::string& value, int64_t& timestamp);
    /// Writes (name, value, now) with INSERT OR REPLACE. Answers 0 or the failure's code.
    int SetStatus(const std::string& name, const std::string& value);

    // ----- The library's presets (names are bound, never written into a statement; a failure
    // throws DatabaseError) -----

    /// Whether a preset shown in the browser has the id's name, instrument and pack; with
    /// `withFactory` also in a pack whose factory flag is the id's.
    bool PresetExists(const PresetDataId& id, bool withFactory);
    /// Whether a pack (user or factory) of that name is listed.
    bool PackNameExists(const std::string& name);
    bool PackExists(const std::string& name) { return PackNameExists(name); }
    /// Whether a preset of that name is listed (any instrument, any pack).
    bool PresetNameExists(const std::string& name);
    /// Adds the row of the preset file at `path`, or updates the row of that path, in one
    /// transaction: the id's name, instrument, pack (added when new), sound designer, types,
    /// artist, comment, liked flag, mode, part instruments and characteristics, and the file's
    /// time of last write. False (logged) when there is no such file.
    bool RegisterPresetFile(const PresetDataId& id, const std::string& path);
    bool AddPresetFile(const PresetDataId& id, const std::string& path) { return RegisterPresetFile(id, path); }

    /// The key of the row of a preset file; 0 when none.
    int64_t GetPresetKeyByFilePath(const std::string& path);
    /// The file path of a preset key; empty when none.
    std::string GetPresetFilePath(int64_t key);
    std::string FindPresetFilePath(int64_t key) { return GetPresetFilePath(key); }
    /// Save time and key of every preset file, of one instrument or of all (102).
    PresetFileTimes GetPresetFileTimes(int32_t instrumentId);
    void UpdatePresetFilePath(int64_t key, const std::string& path);
    void UpdatePresetNameAndFilePath(int64_t key, const std::string& name, const std::string& path);
    /// Stores now as the preset's time of last opening.
    void UpdateTimeLastOpen(int64_t key);
    /// Removes a preset's row and everything linked to it (characteristics, tags, featured place,
    /// metadata, playlist place). The file is not touched.
    void DeletePresetRow(int64_t key);
    /// Removes the rows of presets whose files no longer exist (files are never touched); answers
    /// how many went.
    std::size_t RemoveRowsOfMissingFiles();
    /// Sets the liked flag of the presets of the keys.
    void SetFavoriteOfKeys(const std::vector<int64_t>& keys, bool liked);
    /// Removes user packs, sound designers, artists and characteristics no preset refers to any
    /// more; with `withFactory` factory packs too.
    void DeleteUnusedLookupRows(bool withFactory);

    // ----- Lookups (the scan's vocabulary) -----

    /// Writes every name of the vocabulary into its lookup table (INSERT OR IGNORE), in the order
    /// instruments, V2 types, legacy types, V2 subtypes, sound designers, artists, packs,
    /// characteristic types and characteristics.
    void InsertVocabulary(const ScanVocabulary& vocabulary);
    /// The rows of the instruments of the instrument table among the ids (ids 0 and below, and
    /// ids without a table row, are left out).
    void InsertInstruments(const std::set<int32_t>& instruments);
    /// INSERT OR IGNORE of the names into Types_V2, Types, Sound_Designers and Artists, a few
    /// hundred rows per statement; empty names are left out.
    void InsertTypesV2(const std::set<std::string>& types);
    void InsertTypes(const std::set<std::string>& legacyTypes);
    void InsertSoundDesigners(const std::set<std::string>& soundDesigners);
    void InsertArtists(const std::set<std::string>& artists);
    /// The subtypes under the key of their V2 type (a type without a row takes none).
    void InsertSubtypesV2(const std::map<std::string, std::set<std::string>>& subtypesByType);
    /// The packs with their factory flag.
    void InsertPacks(const std::set<std::pair<std::string, bool>>& packs);
    /// The characteristic types, then the non-empty characteristics under the key of their type.
    void InsertCharacteristics(const std::map<std::string, std::set<std::string>>& characteristicsByType);
    void LoadLookupKeys(LookupKeys& keys);
    /// Adds to `keys` the keys of the rows that the names of `names` have (those just written
    /// with InsertVocabulary): the entries LoadLookupKeys would add, without reading every table
    /// again. A name without a row adds nothing; a subtype is looked up under its type's key in
    /// `keys`, so the types come first.
    void AddLookupKeys(const ScanVocabulary& names, LookupKeys& keys);
    /// The key of a pack, the row added when missing; 0 for an empty name.
    int64_t GetOrCreatePackKey(const std::string& name, bool factory);
    /// The key of a pack, of a V2 type, of a subtype under a type: decimal text, empty when none.
    std::string GetPackKey(const std::string& name, bool factory);
    std::string GetTypeKey(const std::string& type);
    std::string GetSubtypeKey(const std::string& subtype, const std::string& type);
    void AddType(const std::string& type);
    void AddSubtype(const std::string& subtype, const std::string& type);
    /// The Variations key of an instrument's variation (its index in the instrument's variation
    /// names), the row added or renamed when needed; 1 (the plain instrument) for no variation.
    int64_t GetVariationKey(int32_t variationIdx, int32_t instrumentId);
    /// Replaces the characteristics of a preset by those of the identity (`unlinked`: the preset
    /// is known to have none yet, so none is removed first).
    void LinkPresetToCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics,
                                     int64_t presetKey, const LookupKeys& keys, bool unlinked = false);
    /// Inside a write transaction: removes the characteristic links of keys above the last
    /// preset row (links of no row, which a new row would take over) and answers that row's key
    /// (0 for none). Until the transaction ends, a row this connection inserts under a key above
    /// it is known to have no link yet.
    int64_t ClearLinksAboveLastPreset();
    /// Adds the row of a scanned preset and its characteristics; answers its key. The old links
    /// of the row are replaced, unless it is known to have none (see ClearLinksAboveLastPreset).
    int64_t InsertPresetRow(const PresetDataId& id, const std::string& path, const LookupKeys& keys,
                            int64_t lastWrite, bool hidden);
    /// Rewrites the row of a scanned preset and its characteristics.
    void UpdatePresetRow(int64_t key, const PresetDataId& id, const std::string& path, const LookupKeys& keys,
                         int64_t lastWrite, bool hidden);

    // ----- Tags -----

    /// The tags in their order; only those shown in menus when asked.
    std::vector<TagRow> GetTags(bool onlyMenu);
    int64_t GetTagKey(const std::string& name);
    /// Adds a tag at the end of the order; answers its key (the existing one for a known name).
    int64_t AddTag(const std::string& name, const std::string& displayName, const std::string& color);
    void UpdateTag(const std::string& name, const std::string& displayName, const std::string& color, int32_t idx);
    void SetTagShowInMenu(const std::string& name, bool shown);
    void SetTagDisplayName(const std::string& name, const std::string& displayName);
    std::string GetTagNameByDisplayName(const std::string& displayName);
    /// The names of a preset's tags.
    std::vector<std::string> GetPresetTags(int64_t presetKey);
    void TagPreset(int64_t presetKey, const std::string& tagName, bool tagged);
    /// Removes every tag whose name is not in the list (and its links); an empty list removes
    /// nothing (a library whose tag files could not be read keeps its tags).
    void DeleteTagsOtherThan(const std::vector<std::string>& names);

    // ----- Playlists -----

    std::vector<std::string> GetPlaylistNames(int32_t instrumentId);
    int64_t GetPlaylistKey(const std::string& name, int32_t instrumentId);
    int64_t AddPlaylist(const std::string& name, int32_t instrumentId);
    void RenamePlaylist(int64_t playlistKey, const std::string& name);
    /// Removes a playlist's row, its songs and its preset places.
    void DeletePlaylistRows(int64_t playlistKey);
    int64_t AddPlaylistSong(int64_t playlistKey, const std::string& name);
    int64_t GetPlaylistSongKey(int64_t playlistKey, const std::string& name);
    bool SongExists(int64_t playlistKey, const std::string& name) { return GetPlaylistSongKey(playlistKey, name) != 0; }
    void RenamePlaylistSong(int64_t songKey, const std::string& name);
    void DeletePlaylistSong(int64_t songKey);
    std::string GetPlaylistLastChange(int64_t playlistKey);
    /// Stores now as the playlist's time of last change.
    void TouchPlaylist(int64_t playlistKey);
    void SetPlaylistIndex(int64_t playlistKey, int32_t idx);
    void SetSongIndex(int64_t songKey, int32_t idx);

private:
    /// A thread's connection and the statements it prepared, kept for the next run of the same text.
    struct ConnectionState;
    ConnectionState& State();
    sqlite3* Connection();
    [[noreturn]] void Fail(sqlite3* connection, int code);
    /// Where a statement's rows go: as texts to `callback`, or typed to `reader` (one of them or
    /// neither).
    struct RowSink
    {
        RowCallback callback = nullptr;
        RowReader reader = nullptr;
        void* context = nullptr;
    };
    int Run(ConnectionState& state, const std::string& sql, const std::vector<SqlValue>* values, const RowSink& sink);
    int RunStatements(ConnectionState& state, const std::string& sql, const std::vector<SqlValue>* values,
                      const RowSink& sink);
    /// Runs the change listener when the connection committed a change of the library since it
    /// last ran (nothing inside a transaction, nor on another thread than the listener's).
    void TellCommittedChange(ConnectionState& state);
    /// BEGIN IMMEDIATE, retried while busy; throws when it never got the lock.
    void BeginImmediate();
    /// The key above which a preset row of the open transaction has no link yet (the largest key
    /// outside a transaction, or when ClearLinksAboveLastPreset did not run in it).
    int64_t UnlinkedAbove();
    friend class ScopedTransaction;

    std::string mPath;
    int mBusyTimeoutMs;
    std::mutex mConnectionsLock;
    std::mutex mTransactionLock;
    std::unordered_map<std::thread::id, std::unique_ptr<ConnectionState>> mConnections;
    std::function<void()> mChangeListener;
    /// The thread SetChangeListener ran on: only its connection's writes run the listener.
    /// Set on the message thread, the listener follows the message thread instead, whichever
    /// thread of the process that is at the time (a host hands it from thread to thread).
    std::atomic<std::thread::id> mChangeListenerThread {};
    std::atomic<bool> mChangeListenerOnMessageThread {false};
};

/// A write transaction on the calling thread's connection, begun IMMEDIATE unless the thread has
/// one open already (then it began nothing and commits nothing); rolled back at its end unless
/// committed.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(PresetDatabase& database);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    bool Began() const { return mBegan; }
    /// Commits a transaction this object began; false when the commit failed (then rolled back).
    bool Commit();

private:
    PresetDatabase& mDatabase;
    bool mBegan = false;
    bool mDone = false;
};

} // namespace Korvane::JuceKorvaneLib
