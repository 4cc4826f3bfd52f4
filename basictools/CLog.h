#pragma once
// The process-wide logger: categories, levels 0..6, one line format, optional sink.

#include "CException.h"
#include "CSingleton.h"

#include <chrono>
#include <mutex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace Korvane
{
/// Log levels; the name is what a line shows.
enum LogLevel : int32_t
{
    kLogDebug = 0,
    kLogInfo = 1,
    kLogNotice = 2,
    kLogWarning = 3,
    kLogError = 4,
    kLogExcept = 5,
    kLogAssert = 6
};

/// "debug", "info", ... for levels 0..6; "?" for anything else.
const char* LogLevelName(int32_t level);
} // namespace Korvane

/// The process-wide logger. Log calls may come from any thread; a disabled call formats nothing
/// and allocates nothing. The configuration read from log.conf is replaced as one block, safely
/// against log calls running on other threads.
class CLog : public CSingleton<CLog>
{
public:
    /// The one optional sink that receives every written line (the log console view).
    class Output
    {
    public:
        virtual void WriteLine(const std::string& line) = 0;
        virtual ~Output() = default;
    };

    CLog();
    ~CLog() override;

    /// True when a call of this category and level writes a line. May add an unknown category
    /// with the default threshold (warning) while logging is on.
    bool IsEnabled(const char* category, std::size_t length, int32_t level);

    /// Formats one line: "| ms | Ttid | category | level | message\n".
    std::string FormatLine(const char* category, std::size_t length, int32_t level,
                           const std::ostringstream& message) const;

    /// Formats and emits one line to the log file or the standard output, and to the sink.
    void Write(const char* category, std::size_t length, int32_t level, const std::ostringstream& message);

    /// The log call of the whole system: formats the values only when enabled; answers enabled.
    template <typename... Args>
    bool LogFormat(const char* category, std::size_t length, int32_t level, const Args&... values)
    {
        if (!IsEnabled(category, length, level))
            return false;
        std::ostringstream stream;
        (stream << ... << values);
        Write(category, length, level, stream);
        return true;
    }

    /// Same, with the category given as a string literal or view.
    template <typename... Args>
    bool Log(std::string_view category, int32_t level, const Args&... values)
    {
        return LogFormat(category.data(), category.size(), level, values...);
    }

    /// Assertion failure: throws std::logic_error(condition) when the category is enabled at
    /// level 5, else answers whether it is enabled at level 6.
    bool RaiseAssert(const char* category, std::size_t length, const char* condition, std::size_t conditionLength);

    /// Loads a log configuration file under the logger's mutex (ParseConfFile with no override).
    void LoadConfFile(const std::string& path, bool verbose, bool reportMissing);

    /// Parses a log configuration file and applies it as one block; an empty or missing file keeps
    /// the configuration and only re-applies the output-file rules. `overrideOutputFile`, when not
    /// empty, replaces the log file name. The caller holds GetConfMutex().
    void ParseConfFile(const std::string& path, const std::string& overrideOutputFile, bool verbose,
                       bool reportMissing);

    /// The mutex held while a configuration is loaded (the editor's log activation takes it too).
    std::mutex& GetConfMutex();

    /// Installs (or with null removes) the one output sink. After SetOutput(nullptr) returns, no
    /// other thread is inside the old sink's WriteLine.
    void SetOutput(Output* output);
    Output* GetOutput() const;

    /// Whether an open log file also takes the process's standard output (fd 1). Only a program
    /// that owns its process may ask for it; the plug-in never does, in any host, and its log file
    /// takes the logger's lines alone. Off until asked; applies at once to an open log file and to
    /// those opened later.
    void SetStandardOutputRedirect(bool on);
    /// Whether fd 1 goes into the log file now.
    bool IsStandardOutputRedirected() const;

    /// Milliseconds since this logger was created.
    int64_t GetElapsedMilliseconds() const;

    // Configuration (normally set by the configuration file; exposed for tools and tests).
    void SetLogInRelease(bool on);
    void SetOutputColours(bool on);
    void SetCategoryLevel(const std::string& category, int32_t level);
    /// Threshold of a category, or -1 when the category is not in the map.
    int32_t GetCategoryLevel(const std::string& category) const;
    /// Number of categories in the map.
    std::size_t GetCategoryCount() const;
    bool IsLogInRelease() const;
    bool IsOutputColours() const;
    bool IsFileOpen() const;
    /// Log file name after the naming rules (Desktop folder, rotation or date suffix).
    std::string GetOutputFile() const;
    int32_t GetLogRotate() const;
    bool IsExtendedFileName() const;

private:
    /// Redirects fd 1 into the open log file `name` with its two lines; the write mutex held.
    void RedirectStdoutLocked(const std::string& name);

    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

/// Shorthands: the message at level 3 (warning) or 4 (error) in the category.
void LogWarning(const std::string& category, const std::string& message);
void LogError(const std::string& category, const std::string& message);

/// Start-up and shut-down of the logger per plug-in instance: the first AcquireLogger loads
/// log.conf; the last ReleaseLogger destroys the logger and answers true.
void AcquireLogger();
bool ReleaseLogger();

namespace Korvane
{
/// Scoped probe that logs the time spent in its scope: "name : value unit".
class CTiming
{
public:
    CTiming(std::string name, int32_t level, bool inMilliseconds, const char* category, std::size_t length);
    virtual ~CTiming();
    virtual const char* GetUnitName() const;

private:
    std::string mName;
    std::string mCategory;
    int32_t mLevel;
    bool mInMilliseconds;
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::time_point mEnd {};
};
} // namespace Korvane

/// Log through the process-wide logger: KLOG("midi", Korvane::kLogError, "text ", value).
#define KLOG(category, level, ...) ::CLog::GetInstance()->Log(std::string_view(category), (level), __VA_ARGS__)

/// The system's assertion check: logs "assert fail  => ..." in "internal" at level 4 and raises.
#define KORVANE_ASSERT(condition)                                                                       \
    do                                                                                                  \
    {                                                                                                   \
        if (!(condition))                                                                               \
        {                                                                                               \
            ::CLog::GetInstance()->LogFormat("internal", 8, 4, "assert fail  => ", #condition, "\n",   \
                                             "at file : ", ::Korvane::FileNameFromPath(__FILE__, "/", 1), \
                                             ":", __LINE__, "\n");                                      \
            ::CLog::GetInstance()->RaiseAssert("internal", 8, #condition, sizeof(#condition) - 1);      \
        }                                                                                               \
    } while (false)
