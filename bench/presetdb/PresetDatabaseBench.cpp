// The preset library's database on a large generated library: the first population of 10,000
// preset files beside the bound SQLite itself sets (the same rows, lookup rows included, imported
// straight through its interface, in the same commits; the first scan from the disk, at 1,000 too, beside that import
// fed by the same files read from a copy of its own as cold), the re-scan of an unchanged library, the check of the file on opening, one filter
// query with three characteristics over the 10,000 rows, the info panel's record of a large
// selection, the same per row over selections of up to 50,000 presets beside SQLite reading their
// rows itself, and a controller keyboard's push on a bank.

#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/PresetInfoModel.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <ctime>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
constexpr int kPresets = 10000;
const std::vector<std::string> kTypes {"Bass", "Keys", "Lead", "Pad"};
const std::vector<std::string> kSubtypes {"Sub Bass", "Electric Piano", "Classic Lead", "Ambient Pad"};
/// The characteristics (type, name) that the filter benchmark selects.
const std::vector<std::pair<std::string, std::string>> kFilteredCharacteristics {
    {"Styles", "Bright"}, {"Styles", "Dark"}, {"Genres", "Ambient"}};

/// Writes the generated library into a new folder named after the process and `tag`: `count`
/// presets (10,000 unless told) in 40 user packs, each with three characteristics of the product's
/// vocabulary (of three types, as its presets have them). Preset i is the same in every size.
fs::path WriteLibrary(const std::string& tag, int count = kPresets)
{
    std::vector<std::pair<std::string, std::string>> characteristics; // (type, name)
    for (const auto& [type, names] : GetPresetVocabulary(false).mCharacteristics)
        for (const std::string& name : names)
            characteristics.emplace_back(type, name);
    uint32_t random = 12345;
    const auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    const fs::path folder = fs::temp_directory_path() / ("qnx-presetdb-bench-" + std::to_string(::getpid()) + tag);
    fs::remove_all(folder);
    for (int i = 0; i < count; ++i)
    {
        PresetData preset;
        PresetDataId& id = preset.mId;
        id.mName = "Preset " + std::to_string(i);
        id.mPackName = "Pack " + std::to_string(i % 40);
        id.mInstrumentId = 48;
        id.mType = kTypes[static_cast<std::size_t>(i) % kTypes.size()];
        id.mSubtype = kSubtypes[static_cast<std::size_t>(i) % kSubtypes.size()];
        id.mSoundDesigner = "Designer " + std::to_string(i % 25);
        // Every tenth preset carries the three characteristics the filter benchmark selects, the
        // others three at random: the filter's query then answers 1,000 rows, not none.
        std::vector<std::pair<std::string, std::string>> chosen;
        if (i % 10 == 0)
            chosen = kFilteredCharacteristics;
        else
            for (int c = 0; c < 3; ++c)
                chosen.push_back(characteristics[next() % characteristics.size()]);
        for (const auto& [type, name] : chosen)
        {
            std::vector<std::string>& list = id.mCharacteristics[type];
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        }
        preset.mValues["Mixer_Vco1_Level"] = static_cast<float>(i % 100) / 100.0f;
        WritePresetFile(folder / "Quartonyx Connect" / "User" / id.mPackName / id.mName, preset);
    }
    return folder;
}

/// The pages of `files` that the page cache holds (each file mapped and asked with mincore, which
/// reads nothing from the disk).
std::size_t ResidentPages(const std::vector<std::string>& files)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t resident = 0;
    std::vector<unsigned char> pages;
    for (const std::string& file : files)
        if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0)
        {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && status.st_size > 0)
            {
                const std::size_t size = static_cast<std::size_t>(status.st_size);
                if (void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0); mapped != MAP_FAILED)
                {
                    pages.assign((size + page - 1) / page, 0);
                    if (::mincore(mapped, size, pages.data()) == 0)
                        for (const unsigned char p : pages)
                            resident += p & 1u;
                    ::munmap(mapped, size);
                }
            }
            ::close(fd);
        }
    return resident;
}

/// Puts the library's files on the disk and out of memory, as after a restart of the machine
/// (only these files: the system's other cached files stay).
void LeaveOnlyOnDisk(const fs::path& library)
{
    for (const auto& entry : fs::recursive_directory_iterator(library))
        if (entry.is_regular_file())
            if (const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC); fd >= 0)
            {
                ::fdatasync(fd);
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
}

/// The processor time of the whole process (every thread) so far, in milliseconds.
double ProcessProcessorMs()
{
    timespec time {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

/// What the whole process (every thread) has taken of the system so far: its processor time, the
/// pages it faulted in (minor: found in memory; major: read from the disk), the times its
/// threads gave up a processor (voluntary: to wait; involuntary: taken from them) and the write
/// calls it made (a checkpoint of SQLite's log writes its pages to the database in calls of its
/// own). The difference of two tells what a run between them met. (The kernel's share is not told: for a run of a few
/// milliseconds getrusage's split of the time is a guess from the clock's ticks.)
struct ProcessUsage
{
    double processor_ms = 0.0;
    double minor_faults = 0.0;
    double major_faults = 0.0;
    double voluntary_switches = 0.0;
    double involuntary_switches = 0.0;
    double write_calls = 0.0;

    static ProcessUsage Now()
    {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        ProcessUsage now;
        now.processor_ms = ProcessProcessorMs();
        now.minor_faults = static_cast<double>(usage.ru_minflt);
        now.major_faults = static_cast<double>(usage.ru_majflt);
        now.voluntary_switches = static_cast<double>(usage.ru_nvcsw);
        now.involuntary_switches = static_cast<double>(usage.ru_nivcsw);
        if (std::FILE* io = std::fopen("/proc/self/io", "r"))
        {
            char line[128];
            unsigned long long calls = 0;
            while (std::fgets(line, sizeof line, io) != nullptr)
                if (std::sscanf(line, "syscw: %llu", &calls) == 1)
                    now.write_calls = static_cast<double>(calls);
            std::fclose(io);
        }
        return now;
    }

    ProcessUsage operator-(const ProcessUsage& before) const
    {
        return {processor_ms - before.processor_ms,
                minor_faults - before.minor_faults,
                major_faults - before.major_faults,
                voluntary_switches - before.voluntary_switches,
                involuntary_switches - before.involuntary_switches,
                write_calls - before.write_calls};
    }
};

/// Every thread of the process and the processor time it has run so far (the scheduler's own
/// count in /proc/self/task/<id>/schedstat, in nanoseconds).
std::map<long, double> ThreadRunTimes()
{
    std::map<long, double> times;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error))
    {
        std::FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (file == nullptr)
            continue;
        unsigned long long ran = 0;
        if (std::fscanf(file, "%llu", &ran) == 1)
            times[std::stol(task.path().filename().string())] = static_cast<double>(ran) / 1e6;
        std::fclose(file);
    }
    return times;
}

/// The processor time, in milliseconds, that threads other than `own` ran between two counts,
/// of the threads the first count found: what work of the process begun before a run (an earlier
/// row's thread) took beside it.
double OthersRunMs(const std::map<long, double>& before, const std::map<long, double>& after, const std::set<long>& own)
{
    double ran = 0.0;
    for (const auto& [thread, start] : before)
        if (own.count(thread) == 0)
            if (const auto end = after.find(thread); end != after.end())
                ran += end->second - start;
    return ran;
}

/// The regular files of a library's pack folders (<library>/<instrument>/<group>/<pack>/<file>), each
/// folder's in its listing order.
std::vector<std::string> LibraryFiles(const fs::path& instrument)
{
    std::vector<std::string> files;
    for (const auto& group : fs::directory_iterator(instrument))
        if (group.is_directory())
            for (const auto& pack : fs::directory_iterator(group.path()))
                if (pack.is_directory())
                    for (const auto& file : fs::directory_iterator(pack.path()))
                        if (file.is_regular_file())
                            files.push_back(file.path().string());
    return files;
}

/// The least a first scan does beyond its bound: each file of `files` read whole from the disk and
/// nothing else (no parse, no database), a second thread asking the disk for all of them ahead of
/// the reading (open, POSIX_FADV_WILLNEED, close), as the scan asks. Answers the bytes read.
std::size_t ReadFilesAskedAhead(const std::vector<std::string>& files)
{
    std::thread asker([&files] {
        for (const std::string& path : files)
            if (const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
            {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
                ::close(fd);
            }
    });
    std::size_t bytes = 0;
    std::vector<char> buffer(1 << 16);
    for (const std::string& path : files)
        if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0)
        {
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                bytes += static_cast<std::size_t>(n);
            ::close(fd);
        }
    asker.join();
    return bytes;
}

/// The files of a bound read as a first scan reads its files, beside the bound's import: a thread
/// asks the disk for all of them ahead (open, POSIX_FADV_WILLNEED, close; the scan asks at most
/// 4,096 ahead of its reading), another reads each
/// whole in turn (open, read to the end, close) and counts them, a group of 33 at a time, for the
/// importer to wait for a group's files before it writes the group's rows, as the scan's writer
/// waits for its reading thread. The destructor waits for both threads (they end with the files).
class FileFeed
{
public:
    static constexpr std::size_t kGroup = 33;

    explicit FileFeed(const std::vector<std::string>& files)
        : mFiles(files), mAsker([this] { Ask(); }), mReader([this] { Read(); })
    {
    }

    ~FileFeed()
    {
        mAsker.join();
        mReader.join();
    }

    FileFeed(const FileFeed&) = delete;
    FileFeed& operator=(const FileFeed&) = delete;

    /// Waits until the first `count` files (all, when there are fewer) are read; false when they
    /// were not within `bound`.
    bool WaitForRead(std::size_t count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, bound, [&] { return mRead >= std::min(count, mFiles.size()); });
    }

private:
    void Ask()
    {
        for (const std::string& path : mFiles)
            if (const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
            {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
                ::close(fd);
            }
    }

    void Read()
    {
        std::vector<char> buffer(1 << 16);
        for (std::size_t i = 0; i < mFiles.size(); ++i)
        {
            if (const int fd = ::open(mFiles[i].c_str(), O_RDONLY | O_CLOEXEC); fd >= 0)
            {
                while (::read(fd, buffer.data(), buffer.size()) > 0)
                {
                }
                ::close(fd);
            }
            if ((i + 1) % kGroup == 0 || i + 1 == mFiles.size())
            {
                {
                    std::lock_guard<std::mutex> lock(mLock);
                    mRead = i + 1;
                }
                mChanged.notify_all();
            }
        }
    }

    const std::vector<std::string>& mFiles;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::size_t mRead = 0;
    std::thread mAsker; ///< started once the members above are made
    std::thread mReader;
};

/// Writes what the page cache holds for the file system of `path` to the disk and waits for it:
/// a timed run then starts with no write-back of earlier work pending (the library just written,
/// an earlier run's database), so a first run and its bound meet the disk in the same state.
void SettleDisk(const fs::path& path)
{
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0)
    {
        ::syncfs(fd);
        ::close(fd);
    }
}

/// The generated library shared by the benchmarks, written once per process and removed at its
/// end.
const fs::path& Library()
{
    struct Written
    {
        fs::path root = WriteLibrary("");
        ~Written()
        {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    };
    static const Written library;
    return library.root;
}

std::string InstrumentFolder(const fs::path& library = Library())
{
    return fs::canonical(library / "Quartonyx Connect").string();
}

std::unique_ptr<PresetBrowserController> NewBrowser(const fs::path& database)
{
    PresetDatabase(database.string()).CreateTables();
    return std::make_unique<PresetBrowserController>(database.string(), std::vector<std::string> {"Quartonyx Connect"});
}

void RemoveDatabase(const fs::path& database)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(database.string() + suffix);
}

/// A browser over a new database named `name` in which the library was scanned.
std::unique_ptr<PresetBrowserController> PopulatedBrowser(const std::string& name)
{
    const fs::path database = Library() / name;
    RemoveDatabase(database);
    auto browser = NewBrowser(database);
    PresetFileTimes times;
    browser->processPresetsFiles(InstrumentFolder(), times, "", false);
    return browser;
}

/// The whole first scan into an empty database: every file read, every row written.
void BM_ProcessPresetsFilesNew(benchmark::State& state)
{
    const fs::path database = Library() / "new.db3";
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveDatabase(database);
        auto browser = NewBrowser(database);
        PresetFileTimes times;
        SettleDisk(Library());
        state.ResumeTiming();
        benchmark::DoNotOptimize(browser->processPresetsFiles(InstrumentFolder(), times, "", false));
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kPresets) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessPresetsFilesNew)->Unit(benchmark::kMillisecond)->Iterations(2);

/// One preset row as the scan wrote it: its columns (integers or texts) and the keys of its
/// characteristics.
struct ImportRow
{
    std::vector<std::variant<int64_t, std::string>> mColumns;
    std::vector<int64_t> mCharacteristics;
};

constexpr const char* kImportColumns =
    "name, type_v2, subtype_v2, instrument_key, sound_designer, pack, comment, file_path, time_last_save, favorite, "
    "instrument_variation_key_id, mode, instrument_key_part1, instrument_key_part2, "
    "instrument_variation_part1_key_id, instrument_variation_part2_key_id, hide_in_browser, artist";

void Check(sqlite3* connection, int code)
{
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(connection));
}

sqlite3* OpenLikeTheProduct(const fs::path& database)
{
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + database.string());
    Check(connection, sqlite3_exec(connection, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr));
    Check(connection, sqlite3_exec(connection, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
    return connection;
}

/// The preset rows and characteristic links of a first scan of the library, read back from the
/// database it wrote.
const std::vector<ImportRow>& ScannedRows()
{
    static const std::vector<ImportRow> rows = [] {
        PopulatedBrowser("import-source.db3").reset();
        sqlite3* connection = OpenLikeTheProduct(Library() / "import-source.db3");
        std::vector<ImportRow> read;
        std::map<int64_t, std::size_t> byKey;
        sqlite3_stmt* statement = nullptr;
        Check(connection, sqlite3_prepare_v2(connection,
                                             (std::string("SELECT key_id, ") + kImportColumns +
                                              " FROM Preset_Id ORDER BY key_id").c_str(),
                                             -1, &statement, nullptr));
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            ImportRow row;
            for (int c = 1; c < sqlite3_column_count(statement); ++c)
            {
                if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                    row.mColumns.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c)));
                else
                    row.mColumns.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
            }
            byKey[sqlite3_column_int64(statement, 0)] = read.size();
            read.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        Check(connection, sqlite3_prepare_v2(connection,
                                             "SELECT preset_key, characteristic_key FROM Preset_Characteristics "
                                             "ORDER BY key_id",
                                             -1, &statement, nullptr));
        while (sqlite3_step(statement) == SQLITE_ROW)
            read[byKey.at(sqlite3_column_int64(statement, 0))].mCharacteristics.push_back(
                sqlite3_column_int64(statement, 1));
        sqlite3_finalize(statement);
        sqlite3_close_v2(connection);
        return read;
    }();
    return rows;
}

/// The rows of ScannedRows that a library of the first `count` presets gives (preset i is the
/// same in every size), in their order.
std::vector<ImportRow> RowsOfFirstPresets(int count)
{
    std::vector<ImportRow> rows;
    for (const ImportRow& row : ScannedRows())
    {
        const std::string& name = std::get<std::string>(row.mColumns.front());
        if (std::strtol(name.c_str() + std::string("Preset ").size(), nullptr, 10) < count)
            rows.push_back(row);
    }
    return rows;
}

/// A row of a lookup table (an instrument, a type, a subtype, a sound designer, an artist, a pack,
/// a characteristic or its type) as the scan wrote it: its table and every column, its key first.
struct LookupRow
{
    std::string mTable;
    std::vector<std::variant<std::monostate, int64_t, std::string>> mColumns;
};

/// The lookup tables a first scan writes (from empty: the schema gives them no row), in the order
/// it writes a group's names into them.
const std::vector<std::string> kLookupTables {"Instruments", "Types_V2", "Types", "Subtypes_V2", "Sound_Designers",
                                              "Artists", "Packs", "Characteristics_Types", "Characteristics"};

/// The rows of the lookup tables of ScannedRows' database, by table and key.
const std::map<std::pair<std::string, int64_t>, LookupRow>& ScannedLookupRows()
{
    static const std::map<std::pair<std::string, int64_t>, LookupRow> rows = [] {
        ScannedRows();
        sqlite3* connection = OpenLikeTheProduct(Library() / "import-source.db3");
        std::map<std::pair<std::string, int64_t>, LookupRow> read;
        for (const std::string& table : kLookupTables)
        {
            sqlite3_stmt* statement = nullptr;
            Check(connection, sqlite3_prepare_v2(connection, ("SELECT * FROM " + table).c_str(), -1, &statement, nullptr));
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                LookupRow row {table, {}};
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                {
                    const int type = sqlite3_column_type(statement, c);
                    if (type == SQLITE_INTEGER)
                        row.mColumns.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c)));
                    else if (type == SQLITE_NULL)
                        row.mColumns.emplace_back(std::monostate {});
                    else
                        row.mColumns.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
                }
                read.emplace(std::make_pair(table, sqlite3_column_int64(statement, 0)), std::move(row));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(connection);
        return read;
    }();
    return rows;
}

std::size_t CountLookupRows(const std::vector<std::vector<const LookupRow*>>& groups)
{
    std::size_t count = 0;
    for (const auto& group : groups)
        count += group.size();
    return count;
}

/// The lookup rows that the preset rows `rows` refer to, each in the group of 33 rows of the first
/// row that refers to it (the legacy types in the first group): a scan writes a group's new names
/// just before the group's first preset, in its transaction.
std::vector<std::vector<const LookupRow*>> LookupRowsByGroup(const std::vector<ImportRow>& rows)
{
    const auto& lookups = ScannedLookupRows();
    std::vector<std::vector<const LookupRow*>> groups((rows.size() + FileFeed::kGroup - 1) / FileFeed::kGroup);
    std::set<std::pair<std::string, int64_t>> seen;
    const auto take = [&](std::size_t group, const std::string& table, const std::variant<int64_t, std::string>& key) {
        const auto* number = std::get_if<int64_t>(&key);
        if (number == nullptr || !seen.emplace(table, *number).second)
            return;
        if (const auto found = lookups.find({table, *number}); found != lookups.end())
            groups[group].push_back(&found->second);
    };
    if (!groups.empty())
        for (const auto& [key, row] : lookups)
            if (key.first == "Types")
                groups.front().push_back(&row);
    // Preset row columns (kImportColumns) that hold a lookup key.
    const std::vector<std::pair<std::size_t, std::string>> references {
        {3, "Instruments"}, {1, "Types_V2"}, {2, "Subtypes_V2"}, {4, "Sound_Designers"}, {17, "Artists"}, {5, "Packs"}};
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::size_t group = i / FileFeed::kGroup;
        for (const auto& [column, table] : references)
            take(group, table, rows[i].mColumns[column]);
        for (const int64_t characteristic : rows[i].mCharacteristics)
        {
            const auto found = lookups.find({"Characteristics", characteristic});
            if (found != lookups.end() && found->second.mColumns.size() > 2)
                if (const auto* type = std::get_if<int64_t>(&found->second.mColumns[2]))
                    take(group, "Characteristics_Types", *type);
            take(group, "Characteristics", characteristic);
        }
    }
    return groups;
}

/// Writes `rows` into the empty tables of `connection` as the bound does, each group's lookup rows
/// (`lookups`, LookupRowsByGroup) before its first row; answers the rows written.
/// With a `feed`, each group of 33 rows is written once the feed has read as many files (one file
/// a row); throws when they are not read within a minute.
std::size_t ImportRows(sqlite3* connection, const std::vector<ImportRow>& rows,
                       const std::vector<std::vector<const LookupRow*>>& lookups, FileFeed* feed = nullptr)
{
    sqlite3_stmt* preset = nullptr;
    sqlite3_stmt* link = nullptr;
    std::map<std::string, sqlite3_stmt*> lookupInserts; // prepared once per table, at its first row
    const auto finalize = [&] {
        sqlite3_finalize(preset);
        sqlite3_finalize(link);
        for (auto& [table, statement] : lookupInserts)
            sqlite3_finalize(statement);
    };
    Check(connection, sqlite3_prepare_v2(connection,
                                         (std::string("INSERT INTO Preset_Id (") + kImportColumns +
                                          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").c_str(),
                                         -1, &preset, nullptr));
    Check(connection, sqlite3_prepare_v2(connection,
                                         "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) "
                                         "VALUES (?, ?)",
                                         -1, &link, nullptr));
    std::size_t written = 0;
    const auto writeLookups = [&](std::size_t group) {
        if (group >= lookups.size())
            return;
        for (const LookupRow* lookup : lookups[group])
        {
            sqlite3_stmt*& insert = lookupInserts[lookup->mTable];
            if (insert == nullptr)
            {
                std::string text = "INSERT OR IGNORE INTO " + lookup->mTable + " VALUES (?";
                for (std::size_t c = 1; c < lookup->mColumns.size(); ++c)
                    text += ", ?";
                Check(connection, sqlite3_prepare_v2(connection, (text + ")").c_str(), -1, &insert, nullptr));
            }
            for (std::size_t c = 0; c < lookup->mColumns.size(); ++c)
            {
                const int index = static_cast<int>(c) + 1;
                if (const auto* number = std::get_if<int64_t>(&lookup->mColumns[c]))
                    sqlite3_bind_int64(insert, index, *number);
                else if (const auto* text = std::get_if<std::string>(&lookup->mColumns[c]))
                    sqlite3_bind_text(insert, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(insert, index);
            }
            Check(connection, sqlite3_step(insert));
            sqlite3_reset(insert);
            ++written;
        }
    };
    Check(connection, sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (i % FileFeed::kGroup == 0)
        {
            if (feed != nullptr && !feed->WaitForRead(i + FileFeed::kGroup, std::chrono::minutes(1)))
            {
                finalize();
                throw std::runtime_error("the files of rows " + std::to_string(i) + " on were not read within a minute");
            }
            writeLookups(i / FileFeed::kGroup);
        }
        const ImportRow& row = rows[i];
        for (std::size_t c = 0; c < row.mColumns.size(); ++c)
        {
            const int index = static_cast<int>(c) + 1;
            if (const auto* number = std::get_if<int64_t>(&row.mColumns[c]))
                sqlite3_bind_int64(preset, index, *number);
            else
            {
                const std::string& text = std::get<std::string>(row.mColumns[c]);
                sqlite3_bind_text(preset, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        Check(connection, sqlite3_step(preset));
        sqlite3_reset(preset);
        const sqlite3_int64 key = sqlite3_last_insert_rowid(connection);
        ++written;
        for (const int64_t characteristic : row.mCharacteristics)
        {
            sqlite3_bind_int64(link, 1, key);
            sqlite3_bind_int64(link, 2, characteristic);
            Check(connection, sqlite3_step(link));
            sqlite3_reset(link);
            ++written;
        }
        if (i % 33 == 32)
        {
            Check(connection, sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr));
            Check(connection, sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        }
    }
    Check(connection, sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr));
    finalize();
    return written;
}

/// The bound of the first scan: the rows it writes (10,000 presets, their characteristic links
/// and the lookup rows of their names) inserted straight through SQLite into the same empty
/// tables, with the product's connection settings, each statement prepared once and a commit
/// every 33 presets, as the scan commits. No file is read. The lookup tables start empty, so a
/// first scan must write each pack, sound designer, type, subtype and characteristic the
/// library names (some 150 rows and their indexes at 1,000 presets, in the transactions of the
/// groups that first name them): a bound without them met fewer pages in those transactions
/// (counted with strace: the scan wrote about half again the bound's frames to the
/// write-ahead log) for work the product cannot leave out.
void BM_ImportBoundSqlite3(benchmark::State& state)
{
    const std::vector<ImportRow>& rows = ScannedRows();
    const std::vector<std::vector<const LookupRow*>> lookups = LookupRowsByGroup(rows);
    const fs::path database = Library() / "import.db3";
    std::size_t written = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveDatabase(database);
        PresetDatabase(database.string()).CreateTables();
        sqlite3* connection = OpenLikeTheProduct(database);
        SettleDisk(Library());
        state.ResumeTiming();
        written = ImportRows(connection, rows, lookups);
        state.PauseTiming();
        sqlite3_close_v2(connection);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(written);
    state.counters["lookup_rows"] = static_cast<double>(CountLookupRows(lookups));
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(rows.size()) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportBoundSqlite3)->Unit(benchmark::kMillisecond)->Iterations(2);

/// The pairs of BM_FirstScanOverImportBound that read their files from the disk, before the pairs
/// that find them in memory.
constexpr int kColdPairs = 3;

/// The first scan and its bound, seven pairs, each side on a library of its own: the first three
/// (cold) pairs are first scans of their library, its files on the disk and not in memory (a
/// user's first start after a restart of the machine: the first as the library was written, the
/// next two with both libraries' files put out of memory again and an empty database), run as the
/// start-up task's pass runs it (on a thread of its own, not the browser's), beside a bound that
/// reads the same files of its own copy, as cold, and writes their rows: the files listed, asked
/// for ahead and read whole on two threads as the scan reads them (FileFeed), the rows imported
/// straight through SQLite as they arrive (ImportRows, the lookup rows of a group's names before
/// its first row, as the scan). The bound reads no more of a file than its bytes and parses
/// nothing: what a first scan cannot do without. The later pairs find their files in memory.
/// Before each timed run the disk is settled (nothing of the libraries' writing or an earlier
/// run's database pending), and the side that runs first alternates, pair by pair and from one
/// repetition to the next (`first_scan_first` says whether the scan ran first in the first pair),
/// so neither meets the disk or the processors only after the other. Reports every pair's ratio
/// (the label, in order), the median of the cold pairs' ratios and the largest (`cold_ratio`,
/// `cold_ratio_max`: the goal is at most 1.3 for the median; at 1,000 presets a pair of some 30
/// ms is one sample, which work elsewhere on the machine in those milliseconds moves by half: see
/// docs/design.md), the first pair's times and ratio, the worst pair's ratio, and the fastest
/// scan over the fastest bound, for a library of 1,000 and of 10,000 presets. Beside them: the pages of each side's files that the page cache holds as the
/// first pair starts (`first_scan_resident_pages`, `first_bound_resident_pages`, and the most at
/// any cold pair, `cold_resident_pages`: none when both read their files from the disk), what
/// the whole process used during the first scan and the first bound (every thread's processor
/// time, the system's included; pages faulted in; processors given up; what threads begun before
/// the run ran beside it), and, after the pairs, the scan's files put out of memory again and
/// read with nothing else as the bound reads them, without writing a row (`cold_read_ms`,
/// `cold_read_cpu_ms`: the disk's and the system's share). What the first pair pays that the
/// later ones do not: the later scans' and bounds' median times and processor times
/// (`later_scan_ms`, `later_scan_cpu_ms`, `later_bound_ms`, `later_bound_cpu_ms`) and the first
/// scan over the later scans' median (`first_over_later`).
void BM_FirstScanOverImportBound(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(state.range(0));
    const std::vector<ImportRow> rows = RowsOfFirstPresets(count);
    if (rows.empty())
    {
        QnxBench::FailRow(state, row, "no rows to import");
        return;
    }
    const std::vector<std::vector<const LookupRow*>> lookups = LookupRowsByGroup(rows);
    // Each library is written and put out of memory before the next is written, so that each
    // lies on the disk as a library written alone.
    const fs::path library = WriteLibrary("-pair", count);
    LeaveOnlyOnDisk(library);
    const fs::path boundLibrary = WriteLibrary("-pair-bound", count);
    LeaveOnlyOnDisk(boundLibrary);
    const std::string instrument = InstrumentFolder(library);
    const std::string boundInstrument = InstrumentFolder(boundLibrary);
    if (const std::size_t files = LibraryFiles(boundInstrument).size(); files != rows.size())
    {
        fs::remove_all(library);
        fs::remove_all(boundLibrary);
        QnxBench::FailRow(state, row, "the bound's library holds " + std::to_string(files) + " files for " +
                                          std::to_string(rows.size()) + " rows");
        return;
    }
    static std::map<int, int> repetitions;
    const int repetition = repetitions[count]++;
    const fs::path scanned = library / "pair-scan.db3";
    const fs::path imported = boundLibrary / "pair-import.db3";
    struct Timed
    {
        double ms = 0.0;
        ProcessUsage used;
        double others_ms = 0.0; // what threads begun before the run, not its own, ran beside it
        double threads = 0.0;   // the process's threads as the run began
    };
    const long mainThread = static_cast<long>(::syscall(SYS_gettid));
    std::string failure;
    const auto runScan = [&] {
        RemoveDatabase(scanned);
        auto browser = NewBrowser(scanned);
        PresetFileTimes times;
        // As the start-up task's pass scans: on a thread of its own with a connection of its own
        // (opened before the timing starts, as the bound's is), not on the browser's thread,
        // whose change listener would otherwise advance the library's update counter in a
        // transaction of its own after every commit (31 more for 1,000 presets): the pass
        // advances the counter itself, once per instrument folder and at its end.
        std::promise<void> opened, go, done;
        std::shared_future<void> started = go.get_future().share();
        std::string passFailure; // the pass thread's, read once it is joined
        ProcessUsage usedEnd;
        Clock::time_point end;
        long passThread = 0;
        std::thread pass([&] {
            passThread = static_cast<long>(::syscall(SYS_gettid));
            try
            {
                browser->GetDatabase().InTransaction(); // this thread's connection
            }
            catch (const std::exception& e)
            {
                passFailure = e.what();
            }
            opened.set_value();
            started.wait();
            if (passFailure.empty())
                try
                {
                    benchmark::DoNotOptimize(browser->processPresetsFiles(instrument, times, "", false));
                }
                catch (const std::exception& e)
                {
                    passFailure = e.what();
                }
            end = Clock::now();
            usedEnd = ProcessUsage::Now();
            done.set_value();
        });
        if (opened.get_future().wait_for(std::chrono::minutes(1)) != std::future_status::ready)
            std::fprintf(stderr, "presetdb_bench: the scan's thread did not open its connection within a minute\n");
        SettleDisk(library);
        const std::map<long, double> threadsBefore = ThreadRunTimes();
        const ProcessUsage used = ProcessUsage::Now();
        const Clock::time_point start = Clock::now();
        go.set_value();
        if (done.get_future().wait_for(std::chrono::minutes(1)) != std::future_status::ready)
        {
            std::fprintf(stderr, "presetdb_bench: the first scan did not end within a minute\n");
            failure = "the first scan did not end within a minute";
        }
        const std::map<long, double> threadsAfter = ThreadRunTimes();
        pass.join();
        if (!passFailure.empty())
            failure = passFailure;
        const Timed timed {std::chrono::duration<double, std::milli>(end - start).count(), usedEnd - used,
                           OthersRunMs(threadsBefore, threadsAfter, {mainThread, passThread}),
                           static_cast<double>(threadsBefore.size())};
        browser.reset();
        return timed;
    };
    const auto runBound = [&] {
        RemoveDatabase(imported);
        PresetDatabase(imported.string()).CreateTables();
        sqlite3* connection = OpenLikeTheProduct(imported);
        SettleDisk(boundLibrary);
        const std::map<long, double> threadsBefore = ThreadRunTimes();
        const ProcessUsage used = ProcessUsage::Now();
        const Clock::time_point start = Clock::now();
        try
        {
            const std::vector<std::string> files = LibraryFiles(boundInstrument);
            FileFeed feed(files);
            benchmark::DoNotOptimize(ImportRows(connection, rows, lookups, &feed));
        }
        catch (const std::exception& e)
        {
            failure = e.what();
        }
        const Clock::time_point end = Clock::now();
        const ProcessUsage usedEnd = ProcessUsage::Now();
        const Timed timed {std::chrono::duration<double, std::milli>(end - start).count(), usedEnd - used,
                           OthersRunMs(threadsBefore, ThreadRunTimes(), {mainThread}),
                           static_cast<double>(threadsBefore.size())};
        sqlite3_close_v2(connection);
        return timed;
    };
    // Before the first pair, the rows imported once into a database of their own, no file read
    // and nothing timed: the side that runs first in the first pair then follows a run through
    // SQLite on these processors, as the side that runs second follows the first one's. Without
    // it the side that ran first came straight after the libraries' writing and paid more for
    // its cold files than when it ran second (the bound's first run 1.28-1.53 times its later
    // ones by the median when it ran first, 1.16-1.27 when second; 1.20 and 1.19 with it), and
    // the scan, first in two of three repetitions, met the cheaper bound more often.
    {
        const fs::path warm = boundLibrary / "pair-warm.db3";
        RemoveDatabase(warm);
        PresetDatabase(warm.string()).CreateTables();
        sqlite3* connection = OpenLikeTheProduct(warm);
        try
        {
            benchmark::DoNotOptimize(ImportRows(connection, rows, lookups));
        }
        catch (const std::exception& e)
        {
            failure = e.what();
        }
        sqlite3_close_v2(connection);
        RemoveDatabase(warm);
    }
    double scan = 1e9, bound = 1e9, worst = 0.0;
    Timed firstScan, firstBound;
    int pair = 0;
    std::string pairs;
    std::vector<double> coldRatios, laterScans, laterScanProcessor, laterBounds, laterBoundProcessor;
    double coldResident = 0.0;
    for (auto _ : state)
    {
        const bool cold = pair < kColdPairs;
        const bool scanFirst = (repetition + pair) % 2 == 0;
        if (cold)
        {
            // A cold pair measures two libraries read from the disk: the first as they were
            // written, the others put out of memory again. What of their files the page cache
            // still holds is told, and should be nothing.
            if (pair > 0)
            {
                LeaveOnlyOnDisk(library);
                LeaveOnlyOnDisk(boundLibrary);
            }
            const double scanResident = static_cast<double>(ResidentPages(LibraryFiles(instrument)));
            const double boundResident = static_cast<double>(ResidentPages(LibraryFiles(boundInstrument)));
            if (pair == 0)
            {
                state.counters["first_scan_resident_pages"] = scanResident;
                state.counters["first_bound_resident_pages"] = boundResident;
            }
            coldResident = std::max(coldResident, scanResident + boundResident);
            if (scanResident > 0.0 || boundResident > 0.0)
                std::fprintf(stderr,
                             "presetdb_bench: %.0f pages of the scan's files and %.0f of the bound's were "
                             "still in memory at cold pair %d\n",
                             scanResident, boundResident, pair + 1);
        }
        ++pair;
        Timed scanned_run, bound_run;
        if (scanFirst)
        {
            scanned_run = runScan();
            bound_run = runBound();
        }
        else
        {
            bound_run = runBound();
            scanned_run = runScan();
        }
        if (!failure.empty())
        {
            QnxBench::FailRow(state, row, failure);
            break;
        }
        if (pair == 1)
        {
            firstScan = scanned_run;
            firstBound = bound_run;
            state.counters["first_scan_first"] = scanFirst ? 1.0 : 0.0;
        }
        if (cold)
            coldRatios.push_back(scanned_run.ms / bound_run.ms);
        else
        {
            laterScans.push_back(scanned_run.ms);
            laterScanProcessor.push_back(scanned_run.used.processor_ms);
            laterBounds.push_back(bound_run.ms);
            laterBoundProcessor.push_back(bound_run.used.processor_ms);
        }
        scan = std::min(scan, scanned_run.ms);
        bound = std::min(bound, bound_run.ms);
        worst = std::max(worst, scanned_run.ms / bound_run.ms);
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%s%.2f", pairs.empty() ? "pairs " : " ", scanned_run.ms / bound_run.ms);
        pairs += ratio;
    }
    fs::remove_all(boundLibrary);
    if (!failure.empty())
    {
        fs::remove_all(library);
        return;
    }
    // The same files put out of memory again and read from the disk with nothing else: what the
    // system and the disk take to bring a first scan its files.
    const std::vector<std::string> files = LibraryFiles(instrument);
    LeaveOnlyOnDisk(library);
    SettleDisk(library);
    const double readProcessor = ProcessProcessorMs();
    const Clock::time_point readStart = Clock::now();
    benchmark::DoNotOptimize(ReadFilesAskedAhead(files));
    const double read_ms = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count();
    const double readProcessor_ms = ProcessProcessorMs() - readProcessor;
    fs::remove_all(library);
    state.SetLabel(pairs);
    state.counters["bound_lookup_rows"] = static_cast<double>(CountLookupRows(lookups));
    state.counters["first_scan_cpu_ms"] = firstScan.used.processor_ms;
    state.counters["first_bound_cpu_ms"] = firstBound.used.processor_ms;
    // What the first pair's processor time went to beyond the work: the kernel's share, pages
    // faulted in, processors given up. Told to attribute a first pair slower than the others
    // (whether its scan met the system, the disk or other work), not part of any goal.
    const auto tellUsage = [&state](const char* side, const Timed& run) {
        const std::string prefix = std::string("first_") + side + "_";
        state.counters[prefix + "minflt"] = run.used.minor_faults;
        state.counters[prefix + "majflt"] = run.used.major_faults;
        state.counters[prefix + "vcsw"] = run.used.voluntary_switches;
        state.counters[prefix + "ivcsw"] = run.used.involuntary_switches;
        state.counters[prefix + "write_calls"] = run.used.write_calls;
        state.counters[prefix + "others_cpu_ms"] = run.others_ms;
        state.counters[prefix + "threads"] = run.threads;
    };
    tellUsage("scan", firstScan);
    tellUsage("bound", firstBound);
    state.counters["cold_read_ms"] = read_ms;
    state.counters["cold_read_cpu_ms"] = readProcessor_ms;
    state.counters["first_scan_ms"] = firstScan.ms;
    state.counters["first_bound_ms"] = firstBound.ms;
    state.counters["first_ratio"] = firstScan.ms / firstBound.ms;
    state.counters["worst_ratio"] = worst;
    state.counters["scan_ms"] = scan;
    state.counters["bound_ms"] = bound;
    state.counters["ratio"] = scan / bound;
    const auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    };
    const double laterScan = median(laterScans);
    state.counters["later_scan_ms"] = laterScan;
    state.counters["later_scan_cpu_ms"] = median(laterScanProcessor);
    state.counters["later_bound_ms"] = median(laterBounds);
    state.counters["later_bound_cpu_ms"] = median(laterBoundProcessor);
    state.counters["first_over_later"] = laterScan > 0.0 ? firstScan.ms / laterScan : 0.0;
    state.counters["cold_ratio"] = median(coldRatios);
    state.counters["cold_ratio_max"] = coldRatios.empty() ? 0.0 : *std::max_element(coldRatios.begin(), coldRatios.end());
    state.counters["cold_resident_pages"] = coldResident;
}
BENCHMARK(BM_FirstScanOverImportBound)
    ->Arg(1000)
    ->Arg(kPresets)
    ->ArgNames({"presets"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kColdPairs + 4);

/// A start-up's scan of a library that did not change: one status query per file.
void BM_ProcessPresetsFilesUnchanged(benchmark::State& state)
{
    auto browser = PopulatedBrowser("unchanged.db3");
    for (auto _ : state)
    {
        PresetFileTimes times = browser->GetDatabase().GetPresetFileTimes(102);
        benchmark::DoNotOptimize(browser->processPresetsFiles(InstrumentFolder(), times, "", false));
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kPresets) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessPresetsFilesUnchanged)->Unit(benchmark::kMillisecond);

/// What every start-up does first with an existing file of 10,000 presets: its pages checked, its
/// version and tables compared with this release's (on a fresh connection, as a start-up opens it).
void BM_CheckSchemaOnOpening(benchmark::State& state)
{
    const fs::path database = Library() / "check.db3";
    PopulatedBrowser("check.db3").reset();
    std::string detail;
    for (auto _ : state)
    {
        PresetDatabase opened(database.string());
        benchmark::DoNotOptimize(opened.CheckSchema(detail));
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(database)) / 1e6;
}
BENCHMARK(BM_CheckSchemaOnOpening)->Unit(benchmark::kMillisecond);

/// One click on a filter: the filter query with three characteristics selected (and the narrowing
/// of the other lists it runs), over 10,000 rows.
void BM_FilterQueryThreeCharacteristics(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto browser = PopulatedBrowser("query.db3");
    browser->Initialize(false, false, false);
    browser->CompleteInitialization();
    for (const auto& [type, name] : kFilteredCharacteristics)
        browser->GetCharacteristicsController().SetItemSelected(name, true, false, false);
    const bool narrowing = state.range(0) != 0;
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&browser->GetTypesController(), &browser->GetSubtypesController(),
                                                         &browser->GetCharacteristicsController(),
                                                         &browser->GetVariationsController(), &browser->GetDesignersController(),
                                                         &browser->GetArtistsController(), &browser->GetPacksController()})
        controller->mMatchTracking = narrowing;
    for (auto _ : state)
    {
        browser->RunFilterQuery(1, false);
        benchmark::DoNotOptimize(browser->GetResultRows().size());
    }
    const std::size_t rows = browser->GetResultRows().size();
    state.counters["rows"] = static_cast<double>(rows);
    // A query that finds nothing times an empty result: the row would measure nothing.
    if (rows < static_cast<std::size_t>(kPresets / 10))
        QnxBench::FailRow(state, row, "the query answered " + std::to_string(rows) + " rows, fewer than the "
                             + std::to_string(kPresets / 10) + " presets with those characteristics");
}
BENCHMARK(BM_FilterQueryThreeCharacteristics)->Arg(0)->Arg(1)->ArgNames({"narrowing"})->Unit(benchmark::kMillisecond);

/// The info panel showing a selection of result rows (all 10,000 when everything is selected):
/// the common values and the mixed fields of the selected presets.
void BM_InfoOfSelectedRows(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto browser = PopulatedBrowser("info.db3");
    browser->Initialize(false, false, false);
    browser->RunFilterQuery(1, false);
    PresetInfoModel model(*browser);
    std::vector<int32_t> rows(static_cast<std::size_t>(std::min<int64_t>(state.range(0), kPresets)));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int32_t>(i);
    for (auto _ : state)
    {
        model.SetInfoFromRows(rows);
        benchmark::DoNotOptimize(model.GetRecord().presetKeys.size());
    }
    const std::size_t recorded = model.GetRecord().presetKeys.size();
    state.counters["rows"] = static_cast<double>(recorded);
    // A record of fewer presets than selected times a smaller selection than the row names.
    if (recorded != rows.size())
        QnxBench::FailRow(state, row,
                          "the record holds " + std::to_string(recorded) + " presets of the " +
                              std::to_string(rows.size()) + " selected");
}
BENCHMARK(BM_InfoOfSelectedRows)->Arg(100)->Arg(1000)->Arg(kPresets)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

/// A database of `presets` rows written straight into its tables (no library folder, no scan):
/// 40 user packs, the four types with a subtype each, 25 designers and two of 30 characteristics
/// per preset. Written once per process under `name` and removed at its end.
const fs::path& DirectDatabase(const std::string& name, int presets)
{
    struct Written
    {
        fs::path folder;
        fs::path path;
        ~Written()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    };
    static std::map<std::string, Written> written;
    Written& entry = written[name];
    if (!entry.path.empty())
        return entry.path;
    entry.folder = fs::temp_directory_path() / ("qnx-presetdb-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(entry.folder);
    fs::create_directories(entry.folder);
    entry.path = entry.folder / "db.db3";
    PresetDatabase database(entry.path.string());
    database.CreateTables();
    database.InsertInstrument(48);
    database.RunInTransaction([&] {
        for (int p = 0; p < 40; ++p)
            database.execute("INSERT INTO Packs (key_id, name, factory) VALUES (?, ?, 0)",
                             {int64_t {p + 1}, "Pack " + std::to_string(p)});
        for (std::size_t t = 0; t < kTypes.size(); ++t)
        {
            const auto key = static_cast<int64_t>(t + 1);
            database.execute("INSERT INTO Types_V2 (key_id, name) VALUES (?, ?)", {key, kTypes[t]});
            database.execute("INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (?, ?, ?)", {key, kSubtypes[t], key});
        }
        for (int d = 0; d < 25; ++d)
            database.execute("INSERT INTO Sound_Designers (key_id, name) VALUES (?, ?)",
                             {int64_t {d + 1}, "Designer " + std::to_string(d)});
        database.execute("INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles')");
        for (int c = 0; c < 30; ++c)
            database.execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (?, ?, 1)",
                             {int64_t {c + 1}, "Character " + std::to_string(c)});
        for (int i = 0; i < presets; ++i)
        {
            const auto type = static_cast<int64_t>(i % static_cast<int>(kTypes.size()) + 1);
            database.execute("INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, "
                             "pack, comment, file_path, time_last_save) VALUES (?, ?, ?, ?, 48, ?, ?, ?, ?, '0')",
                             {int64_t {i + 1}, "Preset " + std::to_string(i), type, type, int64_t {i % 25 + 1},
                              int64_t {i % 40 + 1}, "Comment " + std::to_string(i % 7),
                              "/bench/preset/" + std::to_string(i)});
            for (const int c : {i % 30, (i * 7 + 3) % 30})
                database.execute("INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) "
                                 "VALUES (?, ?)",
                                 {int64_t {i + 1}, int64_t {c + 1}});
        }
    });
    return entry.path;
}

constexpr int kLargeLibrary = 50000;

/// A browser over the large direct database with every preset in its result rows.
std::unique_ptr<PresetBrowserController> LargeBrowser()
{
    auto browser = std::make_unique<PresetBrowserController>(DirectDatabase("large", kLargeLibrary).string(),
                                                             std::vector<std::string> {"Quartonyx Connect"});
    browser->Initialize(false, false, false);
    browser->RunFilterQuery(1, false);
    return browser;
}

/// The info panel's record of the first `state.range(0)` result rows of a library of 50,000
/// presets (all of them at 50,000), with (1) or without (0) the characteristics of the selection
/// that the panel shows with it: the cost per row ("per_row") stays flat when the work grows
/// with the selection alone.
void BM_InfoOfSelectionPerRow(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0), state.range(1)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto browser = LargeBrowser();
    const auto count = static_cast<std::size_t>(state.range(0));
    if (browser->GetResultRows().size() < count)
    {
        QnxBench::FailRow(state, row,
                          "the query answered " + std::to_string(browser->GetResultRows().size()) +
                              " rows, fewer than " + std::to_string(count));
        return;
    }
    PresetInfoModel model(*browser);
    std::vector<int32_t> rows(count);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int32_t>(i);
    std::size_t names = 0;
    for (auto _ : state)
    {
        model.SetInfoFromRows(rows);
        benchmark::DoNotOptimize(model.GetRecord().presetKeys.size());
        if (state.range(1) != 0)
        {
            std::map<std::string, std::vector<std::string>> characteristics;
            model.GetCharacteristicsOfSelection(characteristics);
            names = 0;
            for (const auto& entry : characteristics)
                names += entry.second.size();
        }
    }
    state.counters["names"] = static_cast<double>(names);
    state.counters["rows"] = static_cast<double>(model.GetRecord().presetKeys.size());
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(count),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InfoOfSelectionPerRow)->ArgsProduct({{1000, 10000, kLargeLibrary}, {0, 1}})->ArgNames({"rows", "characteristics"})->Unit(benchmark::kMillisecond);

/// The peer of the info panel's record: the same rows' columns read straight through SQLite, one
/// statement prepared once and stepped for each key of the selection, on a connection of its
/// own; each text's length is summed (the least a merge reads). Its cost per row is the
/// database's (a lookup in a tree of 50,000 keys).
void BM_InfoOfSelectionPeerSqlite3(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto browser = LargeBrowser();
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<PresetResultRow>& results = browser->GetResultRows();
    if (results.size() < count)
    {
        QnxBench::FailRow(state, row, "the query answered fewer rows than asked");
        return;
    }
    std::vector<int64_t> keys;
    for (std::size_t i = 0; i < count; ++i)
        keys.push_back(results[i].mKey);
    sqlite3* connection = OpenLikeTheProduct(DirectDatabase("large", kLargeLibrary));
    sqlite3_stmt* statement = nullptr;
    Check(connection,
          sqlite3_prepare_v2(connection,
                             "SELECT pi.key_id, pi.name, pi.comment, p.name, p.key_id, pi.instrument_key, sd.name, "
                             "COALESCE(a.name, ''), t.key_id, t.name, st.key_id, st.name, pi.favorite, pi.file_path, "
                             "p.factory, pi.hide_in_browser FROM Preset_Id pi LEFT JOIN Packs p ON p.key_id = pi.pack "
                             "LEFT JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT JOIN Artists a ON "
                             "a.key_id = pi.artist LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st "
                             "ON st.key_id = pi.subtype_v2 WHERE pi.key_id = ?",
                             -1, &statement, nullptr));
    std::size_t length = 0;
    for (auto _ : state)
    {
        // One read transaction for the selection, as one statement of the product's has.
        Check(connection, sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr));
        for (const int64_t key : keys)
        {
            sqlite3_bind_int64(statement, 1, key);
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    length += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
            sqlite3_reset(statement);
        }
        Check(connection, sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr));
    }
    benchmark::DoNotOptimize(length);
    sqlite3_finalize(statement);
    sqlite3_close_v2(connection);
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(count),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InfoOfSelectionPeerSqlite3)->Arg(1000)->Arg(10000)->Arg(kLargeLibrary)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

/// A controller keyboard browsing a bank over 10,000 rows: the banks category started (filters
/// cleared, the query run), one turn, and the push (filters cleared, the bank selected, the query
/// run again).
void BM_KeyboardEnterBank(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    auto browser = PopulatedBrowser("keyboard.db3");
    browser->Initialize(false, false, false);
    browser->CompleteInitialization();
    for (auto _ : state)
    {
        browser->SetCurrentFilterCategory(3);
        browser->StepBrowse(1, 0.0f);
        benchmark::DoNotOptimize(browser->EnterBrowse(true).mItem);
    }
    const std::size_t rows = browser->GetResultRows().size();
    state.counters["rows"] = static_cast<double>(rows);
    // A push that selects an empty bank times a query that finds nothing.
    if (rows == 0)
        QnxBench::FailRow(state, row, "the bank's query answered no rows");
}
BENCHMARK(BM_KeyboardEnterBank)->Unit(benchmark::kMillisecond);
} // namespace
