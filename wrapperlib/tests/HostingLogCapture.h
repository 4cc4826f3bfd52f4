#pragma once
// Captures the lines the process-wide logger writes while a test runs.

#include <CLog.h>

#include <mutex>
#include <string>
#include <vector>

namespace HostingTest
{
class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        CLog::GetInstance()->SetLogInRelease(true);
        CLog::GetInstance()->SetOutput(this);
    }
    ~LogCapture() override
    {
        CLog::GetInstance()->SetOutput(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void WriteLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    bool Contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    /// The first line holding the text, or an empty text.
    std::string LineWith(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLines)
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
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};
} // namespace HostingTest
