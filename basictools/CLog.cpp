#include "CLog.h"
#include "CLogHolders.h"
#include "AtomicFile.h"
#include "CException.h"
#include "PathFunctions.h"
#include "Resources.h"
#include "StringFunctions.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace Korvane
{
const char* LogLevelName(int32_t level)
{
    static const char* const names[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
    return (level >= 0 && level <= 6) ? names[level] : "?";
}
} // namespace Korvane

namespace
{
using CategoryMap = std::map<std::string, int32_t, std::less<>>;

/// The category thresholds, read by log calls of every thread without a lock: readers look into
/// an immutable snapshot; a change publishes a new snapshot. A replaced snapshot is freed once no
/// reader can still be inside it (no reader was active after the new one was published), else at
/// the next change or with the table.
class CategoryTable
{
public:
    CategoryTable() : mCurrent(std::make_unique<CategoryMap>()) { mSnapshot.store(mCurrent.get()); }

    /// Threshold of `name`; false when the category is unknown. Lock-free, allocates nothing.
    bool Lookup(std::string_view name, int32_t& level) const
    {
        mReaders.fetch_add(1);
        const CategoryMap* map = mSnapshot.load();
        const auto it = map->find(name);
        const bool found = it != map->end();
        if (found)
            level = it->second;
        mReaders.fetch_sub(1);
        return found;
    }

    /// Threshold of `name`, adding it with `level` when it is unknown.
    int32_t FindOrAdd(std::string_view name, int32_t level)
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        const auto it = mCurrent->find(name);
        if (it != mCurrent->end())
            return it->second;
        auto next = std::make_unique<CategoryMap>(*mCurrent);
        next->emplace(std::string(name), level);
        Publish(std::move(next));
        return level;
    }

    void Set(const std::string& name, int32_t level)
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        auto next = std::make_unique<CategoryMap>(*mCurrent);
        (*next)[name] = level;
        Publish(std::move(next));
    }

    void Replace(CategoryMap map)
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        Publish(std::make_unique<CategoryMap>(std::move(map)));
    }

    int32_t Level(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        const auto it = mCurrent->find(name);
        return it == mCurrent->end() ? -1 : it->second;
    }

    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        return mCurrent->size();
    }

private:
    void Publish(std::unique_ptr<CategoryMap> next)
    {
        mSnapshot.store(next.get());
        mRetired.push_back(std::move(mCurrent));
        mCurrent = std::move(next);
        // A reader that arrives from now on sees the new snapshot: with no reader active, no one
        // can still be looking into a retired one.
        if (mReaders.load() == 0)
        {
            mRetired.clear();
            return;
        }
        // Readers stay inside for a few instructions only: when snapshots pile up, wait for a
        // moment without readers (bounded, so a writer never hangs).
        if (mRetired.size() > 64)
            for (int spin = 0; spin < 100000; ++spin)
            {
                if (mReaders.load() == 0)
                {
                    mRetired.clear();
                    return;
                }
                std::this_thread::yield();
            }
    }

    mutable std::atomic<int> mReaders {0};
    std::atomic<const CategoryMap*> mSnapshot {nullptr};
    mutable std::mutex mWriteMutex;
    std::unique_ptr<CategoryMap> mCurrent;
    std::vector<std::unique_ptr<CategoryMap>> mRetired;
};

/// The part of the logger's state that a configuration file replaces as a whole.
struct Configuration
{
    CategoryMap categories;
    std::string outputFile;
    int32_t logRotate = 0;
    bool extendedFileName = true;
    bool logInRelease = false;
    bool outputColours = true;
};

/// Integer as the C conversion of a decimal prefix reads it: sign and leading digits, else 0.
int32_t DecimalPrefix(const std::string& token)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str())
        return 0;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

/// Base-10 conversion that counts a token without digits or out of 32-bit range as 0.
int32_t StrictDecimal(const std::string& token)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return 0;
    return static_cast<int32_t>(value);
}

int32_t LevelFromName(const std::string& name, bool& known)
{
    for (int32_t level = 0; level <= 6; ++level)
        if (name == Korvane::LogLevelName(level))
        {
            known = true;
            return level;
        }
    known = false;
    return Korvane::kLogError;
}

/// "Www Mmm dd hh:mm:ss yyyy" of the C library's time text, independent of the locale.
std::string CTimeText(std::chrono::system_clock::time_point when)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%s %s %2d %02d:%02d:%02d %d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return buffer;
}

/// The logger's own notices (the configuration it read, its problems). They go to the standard
/// error: a plug-in's standard output belongs to its host.
void Print(const std::string& text)
{
    std::cerr << text << '\n' << std::flush;
}

thread_local bool tInsideSink = false;
} // namespace

struct CLog::Impl
{
    // Sink: guarded by sinkMutex so that removing it waits for writers inside it.
    Output* output = nullptr;
    std::mutex sinkMutex;
    std::atomic<bool> hasOutput {false};

    uint8_t categoryColumnWidth = 11;

    // Configuration: the thresholds live in a lock-free table; the output-file settings are
    // guarded by stateMutex (conf.categories stays empty); the switches of the log calls are atomics.
    CategoryTable categories;
    mutable std::mutex stateMutex;
    Configuration conf;
    std::atomic<bool> logInRelease {false};
    std::atomic<bool> outputColours {true};
    std::atomic<bool> fileOpen {false};

    // Log file: lines go to its own descriptor. Only in the maker's standalone host (which owns
    // its process) is fd 1 redirected into it as well; savedStdout restores it. A host of
    // another maker keeps its standard output to itself.
    std::mutex writeMutex;
    int logFd = -1;
    int savedStdout = -1;
    std::atomic<bool> redirectStdout {false};
    bool writeFailureReported = false;

    std::mutex confMutex;
    std::chrono::system_clock::time_point start = std::chrono::system_clock::now();

    /// Closes the log file and gives the standard output back; writeMutex held.
    void CloseLogFile()
    {
        if (!fileOpen.load())
            return;
        RestoreStdout();
        ::close(logFd);
        logFd = -1;
        fileOpen.store(false);
    }

    /// Opens `name` for the lines (the standard output is redirected only as RedirectStdout
    /// says); writeMutex held. A `fresh` file is made new: when the name is taken (another
    /// process started in the same second) "-2", "-3"... is appended, and `name` becomes the
    /// file opened; nothing already there is truncated.
    bool OpenLogFile(std::string& name, bool fresh)
    {
        int fd = -1;
        if (!fresh)
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (int n = 1; fresh && fd < 0 && n < 1000; ++n)
        {
            const std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0)
                name = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (fd < 0)
            return false;
        logFd = fd;
        writeFailureReported = false;
        fileOpen.store(true);
        return true;
    }

    /// Sends fd 1 into the open log file (the maker's standalone host only); writeMutex held.
    bool RedirectStdout()
    {
        if (logFd < 0 || savedStdout >= 0)
            return savedStdout >= 0;
        std::cout.flush();
        std::fflush(stdout);
        savedStdout = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (savedStdout < 0 || ::dup2(logFd, STDOUT_FILENO) < 0)
        {
            if (savedStdout >= 0)
                ::close(savedStdout);
            savedStdout = -1;
            return false;
        }
        return true;
    }

    /// Gives fd 1 back to what it was before RedirectStdout; writeMutex held.
    void RestoreStdout()
    {
        if (savedStdout < 0)
            return;
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(savedStdout, STDOUT_FILENO);
        ::close(savedStdout);
        savedStdout = -1;
        std::cout.clear();
    }

    /// Writes the whole text to the log file; false when the file refused it. writeMutex held.
    bool WriteToFile(const std::string& text) const
    {
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0)
        {
            const ssize_t written = ::write(logFd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        return true;
    }
};

CLog::CLog() : mImpl(std::make_unique<Impl>()) {}

CLog::~CLog()
{
    std::lock_guard<std::mutex> lock(mImpl->writeMutex);
    mImpl->CloseLogFile();
}

bool CLog::IsEnabled(const char* category, std::size_t length, int32_t level)
{
    if (!mImpl->logInRelease.load(std::memory_order_relaxed) && !mImpl->fileOpen.load(std::memory_order_relaxed))
        return false;
    const std::string_view name(category, length);
    int32_t threshold = 0;
    if (mImpl->categories.Lookup(name, threshold))
        return level >= threshold;
    return level >= mImpl->categories.FindOrAdd(name, Korvane::kLogWarning);
}

std::string CLog::FormatLine(const char* category, std::size_t length, int32_t level,
                             const std::ostringstream& message) const
{
    const auto elapsedMs = GetElapsedMilliseconds();
    const auto tid = static_cast<int64_t>(::gettid());
    std::ostringstream line;
    line << std::left << "| " << std::setw(9) << elapsedMs << " | T" << std::setw(5) << tid << " | "
         << std::setw(mImpl->categoryColumnWidth) << std::string_view(category, length) << " | " << std::setw(7)
         << Korvane::LogLevelName(level) << " | " << message.str() << '\n';
    return line.str();
}

void CLog::Write(const char* category, std::size_t length, int32_t level, const std::ostringstream& message)
{
    const std::string line = FormatLine(category, length, level, message);
    {
        std::lock_guard<std::mutex> lock(mImpl->writeMutex);
        if (mImpl->fileOpen.load())
        {
            // What the host wrote to a redirected standard output goes first.
            if (mImpl->savedStdout >= 0)
                std::cout.flush();
            if (!mImpl->WriteToFile(line))
            {
                if (!mImpl->writeFailureReported)
                {
                    mImpl->writeFailureReported = true;
                    std::cerr << "CLog: writing to the log file failed" << std::endl;
                }
            }
        }
        else if (mImpl->logInRelease.load())
        {
            const bool colours = mImpl->outputColours.load();
            if (colours && level == Korvane::kLogError)
                std::cout << "\x1b[1;31m";
            else if (colours && level == Korvane::kLogWarning)
                std::cout << "\x1b[1;33m";
            std::cout << line;
            if (colours)
                std::cout << "\x1b[0m";
            std::cout << std::flush;
        }
    }
    if (!mImpl->hasOutput.load() || tInsideSink)
        return;
    std::lock_guard<std::mutex> lock(mImpl->sinkMutex);
    if (mImpl->output == nullptr)
        return;
    tInsideSink = true;
    try
    {
        mImpl->output->WriteLine(line);
    }
    catch (...)
    {
        // A failing sink must not break the caller's log call.
    }
    tInsideSink = false;
}

bool CLog::RaiseAssert(const char* category, std::size_t length, const char* condition, std::size_t conditionLength)
{
    if (IsEnabled(category, length, Korvane::kLogExcept))
        throw std::logic_error(std::string(condition, conditionLength));
    return IsEnabled(category, length, Korvane::kLogAssert);
}

void CLog::LoadConfFile(const std::string& path, bool verbose, bool reportMissing)
{
    std::lock_guard<std::mutex> lock(mImpl->confMutex);
    ParseConfFile(path, std::string(), verbose, reportMissing);
}

std::mutex& CLog::GetConfMutex() { return mImpl->confMutex; }

void CLog::ParseConfFile(const std::string& path, const std::string& overrideOutputFile, bool verbose,
                         bool reportMissing)
{
    bool readFile = false;
    Configuration fresh;
    // The settings read are echoed at once in verbose mode; otherwise they go into the log file
    // after its first line, and to the standard error only when no log file opens. A host's
    // streams are its own (a plug-in scanner's standard error reaches the host's output).
    std::vector<std::string> settings;
    const auto echoSetting = [&](const std::string& text) {
        if (verbose)
            Print(text);
        else
            settings.push_back(text);
    };
    if (path.empty())
    {
        Print("#### Log conf file empty.");
    }
    else
    {
        if (verbose)
            Print("## Config File : " + path);
        std::ifstream probe(path);
        if (!probe)
        {
            if (reportMissing)
                Print("Conf file " + path + " not found.");
        }
        else
        {
            probe.close();
            readFile = true;
        }
    }

    if (readFile)
    {
        if (verbose)
        {
            Print("###################### ");
            Print("## Log Conf parsing ## ");
            Print("###################### ");
        }
        int32_t debugAll = 0;
        std::ifstream file(path, std::ios::binary);
        std::string raw;
        while (file && std::getline(file, raw))
        {
            // At most 255 characters make one line; the rest of a longer line is read as further lines.
            for (std::size_t offset = 0; offset == 0 || offset < raw.size(); offset += 255)
            {
                std::string line = raw.substr(offset, 255);
                std::string cleaned;
                cleaned.reserve(line.size());
                for (char c : line)
                    if (c != '\r' && c != '\n')
                        cleaned.push_back(c);
                line.swap(cleaned);

                if (line.find_first_not_of(" \t") == std::string::npos)
                    continue;
                if (line[0] == '#' || line.compare(0, 2, "//") == 0)
                    continue;
                std::vector<std::string> tokens;
                Korvane::SplitString(line.data(), line.size(), tokens, "\t ", 2, false);
                if (!tokens.empty() && tokens[0].size() >= 5 && tokens[0].compare(0, 5, "PERF_") == 0)
                    continue;
                if (tokens.size() != 2)
                {
                    Print("## WARNING : this line is ignored as not well-formed " + line);
                    continue;
                }
                const std::string& key = tokens[0];
                const std::string& value = tokens[1];
                if (key == "LogRotate")
                {
                    echoSetting("## LogRotate : " + value);
                    fresh.logRotate = DecimalPrefix(value);
                    if (fresh.logRotate > 0)
                        fresh.extendedFileName = false;
                }
                else if (key == "OutputFile")
                {
                    echoSetting("## OutputFile : " + value);
                    fresh.outputFile = value;
                }
                else if (key == "LogInRelease")
                {
                    echoSetting("## LogInRelease : " + value);
                    fresh.logInRelease = DecimalPrefix(value) > 0;
                }
                else if (key == "ExtendedFilename")
                {
                    echoSetting("## ExtendedFilename : " + value);
                    if (fresh.logRotate == 0)
                        fresh.extendedFileName = DecimalPrefix(value) > 0;
                }
                else if (key == "LogOutputColors")
                {
                    echoSetting("## LogOutputColors : " + value);
                    fresh.outputColours = DecimalPrefix(value) > 0;
                }
                else if (key == "DebugAllFlag")
                {
                    echoSetting("## DebugAllFlag : " + value);
                    debugAll = StrictDecimal(value);
                }
                else
                {
                    if (verbose)
                    {
                        std::ostringstream echo;
                        echo << std::left << "## Category : " << std::setw(12) << key << " level : " << value;
                        Print(echo.str());
                    }
                    int32_t level = 0;
                    if (debugAll <= 0)
                    {
                        bool known = false;
                        level = LevelFromName(value, known);
                        if (!known)
                            Print("Log level " + value + " not existing.");
                    }
                    fresh.categories.emplace(key, level);
                }
            }
        }

        {
            std::lock_guard<std::mutex> writeLock(mImpl->writeMutex);
            mImpl->CloseLogFile();
            std::lock_guard<std::mutex> lock(mImpl->stateMutex);
            mImpl->categories.Replace(std::move(fresh.categories));
            fresh.categories.clear();
            mImpl->conf = std::move(fresh);
            mImpl->logInRelease.store(mImpl->conf.logInRelease);
            mImpl->outputColours.store(mImpl->conf.outputColours);
        }
        if (verbose)
            Print("###################### ");
    }

    // Output file rules: applied to the current name also when no file was read.
    std::string name;
    int32_t logRotate = 0;
    bool extendedFileName = true;
    {
        std::lock_guard<std::mutex> lock(mImpl->stateMutex);
        name = mImpl->conf.outputFile;
        logRotate = mImpl->conf.logRotate;
        extendedFileName = mImpl->conf.extendedFileName;
    }
    if (!overrideOutputFile.empty())
        name = overrideOutputFile;
    if (!name.empty())
    {
        if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        {
            std::string desktop;
            Korvane::GetSpecialFolder(Korvane::kFolderDesktop, desktop);
            // A user without a desktop folder yet gets one, as for the screenshots.
            std::error_code error;
            if (!desktop.empty() && !std::filesystem::is_directory(desktop, error))
                std::filesystem::create_directories(desktop, error);
            name = (!desktop.empty() && desktop.back() == '/') ? desktop + name : desktop + "/" + name;
        }
        if (logRotate > 0)
        {
            std::size_t dot = name.rfind('.');
            if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
                dot = name.size();
            std::string counterFile = name;
            counterFile.insert(dot, "_N");
            int32_t counter = 0;
            {
                std::ifstream in(counterFile);
                long long previous = 0;
                if (in && (in >> previous))
                    counter = static_cast<int32_t>((previous + 1) % logRotate);
            }
            if (!Korvane::WriteFileAtomically(counterFile, std::to_string(counter)))
                Print("#### Log rotation counter not written (" + counterFile + ")");
            name.insert(dot, "_" + std::to_string(counter));
        }
        else if (extendedFileName)
        {
            std::string text = CTimeText(mImpl->start);
            Korvane::ReplaceAll(text, " ", "_");
            Korvane::ReplaceAll(text, ":", "-");
            const std::string year = text.substr(text.rfind('_') + 1);
            std::string rest = text.size() > 5 ? text.substr(0, text.size() - 5) : std::string();
            const std::size_t firstUnderscore = rest.find('_');
            rest = firstUnderscore == std::string::npos ? std::string() : rest.substr(firstUnderscore);
            name += "_" + year + rest;
        }
    }
    // An open file keeps its name: the one of the file the lines go to.
    if (!mImpl->fileOpen.load())
    {
        std::lock_guard<std::mutex> lock(mImpl->stateMutex);
        mImpl->conf.outputFile = name;
    }
    const auto printSettings = [&settings] {
        for (const std::string& line : settings)
            Print(line);
    };
    if (name.empty())
    {
        printSettings();
        return;
    }

    if (verbose)
        Print("## Final Output File : " + name);
    std::lock_guard<std::mutex> writeLock(mImpl->writeMutex);
    if (!mImpl->fileOpen.load())
    {
        if (!mImpl->OpenLogFile(name, logRotate <= 0 && extendedFileName))
        {
            // A log file that cannot be made is always reported, not only in verbose mode.
            Print("#### Output file not open (" + name + ")");
            printSettings();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mImpl->stateMutex);
            mImpl->conf.outputFile = name;
        }
        if (mImpl->redirectStdout.load())
            RedirectStdoutLocked(name);
        else
            mImpl->WriteToFile("#### Log file " + name + '\n');
        for (const std::string& line : settings)
            mImpl->WriteToFile(line + '\n');
    }
    else
        printSettings();
}

void CLog::RedirectStdoutLocked(const std::string& name)
{
    std::cout << "#### Redirect stdout to file " << name << '\n' << std::flush;
    if (mImpl->RedirectStdout())
        std::cout << "#### Stdout redirected to file " << name << '\n' << std::flush;
}

void CLog::SetStandardOutputRedirect(bool on)
{
    std::lock_guard<std::mutex> writeLock(mImpl->writeMutex);
    if (mImpl->redirectStdout.exchange(on) == on || !mImpl->fileOpen.load())
        return;
    if (on)
        RedirectStdoutLocked(GetOutputFile());
    else
        mImpl->RestoreStdout();
}

bool CLog::IsStandardOutputRedirected() const
{
    std::lock_guard<std::mutex> writeLock(mImpl->writeMutex);
    return mImpl->savedStdout >= 0;
}

void CLog::SetOutput(Output* output)
{
    std::lock_guard<std::mutex> lock(mImpl->sinkMutex);
    mImpl->output = output;
    mImpl->hasOutput.store(output != nullptr);
}

CLog::Output* CLog::GetOutput() const
{
    std::lock_guard<std::mutex> lock(mImpl->sinkMutex);
    return mImpl->output;
}

int64_t CLog::GetElapsedMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now() - mImpl->start).count() / 1000;
}

void CLog::SetLogInRelease(bool on)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->conf.logInRelease = on;
    mImpl->logInRelease.store(on);
}

void CLog::SetOutputColours(bool on)
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    mImpl->conf.outputColours = on;
    mImpl->outputColours.store(on);
}

void CLog::SetCategoryLevel(const std::string& category, int32_t level)
{
    mImpl->categories.Set(category, level);
}

int32_t CLog::GetCategoryLevel(const std::string& category) const
{
    return mImpl->categories.Level(category);
}

std::size_t CLog::GetCategoryCount() const
{
    return mImpl->categories.Size();
}

bool CLog::IsLogInRelease() const { return mImpl->logInRelease.load(); }
bool CLog::IsOutputColours() const { return mImpl->outputColours.load(); }
bool CLog::IsFileOpen() const { return mImpl->fileOpen.load(); }

std::string CLog::GetOutputFile() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    return mImpl->conf.outputFile;
}

int32_t CLog::GetLogRotate() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    return mImpl->conf.logRotate;
}

bool CLog::IsExtendedFileName() const
{
    std::lock_guard<std::mutex> lock(mImpl->stateMutex);
    return mImpl->conf.extendedFileName;
}

void LogWarning(const std::string& category, const std::string& message)
{
    CLog::GetInstance()->LogFormat(category.data(), category.size(), Korvane::kLogWarning, message);
}

void LogError(const std::string& category, const std::string& message)
{
    CLog::GetInstance()->LogFormat(category.data(), category.size(), Korvane::kLogError, message);
}

namespace
{
std::mutex gStartupMutex;
int64_t gStartupCount = 0;
} // namespace

void AcquireLogger()
{
    std::lock_guard<std::mutex> lock(gStartupMutex);
    if (gStartupCount == 0)
    {
        std::string path;
        if (Korvane::Resources::GetInstance()->FindFile("log.conf", path, true, false))
            CLog::GetInstance()->LoadConfFile(path, false, true);
    }
    ++gStartupCount;
}

int64_t LoggerHolderCount()
{
    std::lock_guard<std::mutex> lock(gStartupMutex);
    return gStartupCount;
}

bool ReleaseLogger()
{
    std::lock_guard<std::mutex> lock(gStartupMutex);
    const int64_t before = gStartupCount--;
    if (before <= 1 && CLog::IsCreated())
        CLog::DestroyInstance();
    if (gStartupCount < 0)
        gStartupCount = 0;
    return before < 2;
}

namespace Korvane
{
CTiming::CTiming(std::string name, int32_t level, bool inMilliseconds, const char* category, std::size_t length)
    : mName(std::move(name)), mCategory(category, length), mLevel(level), mInMilliseconds(inMilliseconds),
      mStart(std::chrono::steady_clock::now())
{
}

CTiming::~CTiming()
{
    if (mEnd == std::chrono::steady_clock::time_point {})
        mEnd = std::chrono::steady_clock::now();
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(mEnd - mStart).count();
    const int64_t value = mInMilliseconds ? ns / 1000000 : ns / 1000;
    CLog::GetInstance()->LogFormat(mCategory.data(), mCategory.size(), mLevel, mName, " : ", value, " ", GetUnitName());
}

const char* CTiming::GetUnitName() const { return mInMilliseconds ? "ms" : "micros"; }
} // namespace Korvane
