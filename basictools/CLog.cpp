#include "CLog.h"
#include "CException.h"

#include <atomic>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unistd.h>
#include <sys/syscall.h>

namespace Korvane
{
const char* LogLevelName(int32_t level)
{
    static const char* const names[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
    return (level >= 0 && level <= 6) ? names[level] : "?";
}
} // namespace Korvane

struct CLog::Impl
{
    std::atomic<Output*> output {nullptr};
    uint8_t categoryColumnWidth = 11;
    mutable std::shared_mutex categoriesMutex;
    std::map<std::string, int32_t, std::less<>> categories;
    std::atomic<bool> logInRelease {false};
    std::atomic<bool> outputColours {true};
    std::atomic<bool> fileOpen {false};
    std::mutex writeMutex;
    std::mutex confMutex;
    std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
};

CLog::CLog() : mImpl(new Impl) {}

CLog::~CLog()
{
    delete mImpl;
}

bool CLog::IsEnabled(const char* category, std::size_t length, int32_t level)
{
    if (!mImpl->logInRelease.load(std::memory_order_relaxed) && !mImpl->fileOpen.load(std::memory_order_relaxed))
        return false;
    const std::string_view name(category, length);
    {
        std::shared_lock<std::shared_mutex> lock(mImpl->categoriesMutex);
        auto it = mImpl->categories.find(name);
        if (it != mImpl->categories.end())
            return level >= it->second;
    }
    std::unique_lock<std::shared_mutex> lock(mImpl->categoriesMutex);
    auto it = mImpl->categories.emplace(std::string(name), Korvane::kLogWarning).first;
    return level >= it->second;
}

std::string CLog::FormatLine(const char* category, std::size_t length, int32_t level,
                             const std::ostringstream& message) const
{
    const auto elapsedMs = GetElapsedMilliseconds();
    const auto tid = static_cast<int64_t>(::syscall(SYS_gettid));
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
            std::cout << line << std::flush;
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
    if (Output* output = mImpl->output.load())
        output->WriteLine(line);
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
    (void)path;
    (void)verbose;
    (void)reportMissing;
}

void CLog::SetOutput(Output* output) { mImpl->output.store(output); }
CLog::Output* CLog::GetOutput() const { return mImpl->output.load(); }

int64_t CLog::GetElapsedMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now() - mImpl->start).count() / 1000;
}

void CLog::SetLogInRelease(bool on) { mImpl->logInRelease.store(on); }
void CLog::SetOutputColours(bool on) { mImpl->outputColours.store(on); }

void CLog::SetCategoryLevel(const std::string& category, int32_t level)
{
    std::unique_lock<std::shared_mutex> lock(mImpl->categoriesMutex);
    mImpl->categories[category] = level;
}

int32_t CLog::GetCategoryLevel(const std::string& category) const
{
    std::shared_lock<std::shared_mutex> lock(mImpl->categoriesMutex);
    auto it = mImpl->categories.find(category);
    return it == mImpl->categories.end() ? -1 : it->second;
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
    // log.conf is looked up through the resource finder once it exists.
    ++gStartupCount;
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
