#pragma once
// Test helper shared by the tests of every library (header only, not compiled into the library):
// turns logging on for the given categories and collects the lines the process-wide logger writes
// while it lives. Safe to feed from any thread: the logger is handed a final member, whole before
// it is installed and until it is taken off, so a class derived from this one (which sets its own
// categories) is never reached half-built from a thread that logs meanwhile.

#include "CLog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace QnxTest
{
class LogCapture
{
public:
    /// Enables every level of `categories` and installs itself as the logger's output.
    explicit LogCapture(const std::vector<std::string>& categories = {})
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true);
        for (const std::string& category : categories)
            log->SetCategoryLevel(category, 0);
        mPrevious = log->GetOutput();
        log->SetOutput(&mSink);
    }
    virtual ~LogCapture()
    {
        CLog::GetInstance()->SetOutput(mPrevious);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void WriteLine(const std::string& line)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back(line);
        }
        mWritten.notify_all();
    }
    /// Waits until a captured line contains `text`, at most `bound`; false when none came.
    bool WaitFor(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mWritten.wait_for(lock, bound, [&] {
            return std::any_of(mLines.begin(), mLines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        });
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    /// Every captured line, one after the other.
    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }
    /// Number of captured lines that contain `text`.
    int Count(const std::string& text) const
    {
        const std::vector<std::string> lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    /// The first line holding `text`, or an empty text.
    std::string LineWith(const std::string& text) const
    {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return line;
        return std::string();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    class Sink final : public CLog::Output
    {
    public:
        explicit Sink(LogCapture& owner) : mOwner(owner) {}
        void WriteLine(const std::string& line) override { mOwner.WriteLine(line); }

    private:
        LogCapture& mOwner;
    };

    mutable std::mutex mMutex;
    std::condition_variable mWritten;
    std::vector<std::string> mLines;
    CLog::Output* mPrevious = nullptr;
    Sink mSink {*this};
};
} // namespace QnxTest
