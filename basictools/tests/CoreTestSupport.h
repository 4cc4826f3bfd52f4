#pragma once
// Helpers of the basic tools' tests: a temporary folder, environment and working-directory
// scopes, and a log sink that collects lines.

#include "CLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace CoreTest
{

/// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qnx_core_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    /// Writes `text` to the relative path `name`, creating its folders.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = mPath + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::string mPath;
};

/// Sets (or with null unsets) an environment variable for its lifetime.
class EnvScope
{
public:
    EnvScope(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
        {
            mHadOld = true;
            mOld = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope()
    {
        if (mHadOld)
            ::setenv(mName.c_str(), mOld.c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    bool mHadOld = false;
};

/// Changes the working directory for its lifetime.
class CwdScope
{
public:
    explicit CwdScope(const std::string& folder) : mOld(std::filesystem::current_path().string())
    {
        std::filesystem::current_path(folder);
    }
    ~CwdScope() { std::filesystem::current_path(mOld); }

private:
    std::string mOld;
};

/// A log sink that keeps every line.
class CollectingSink : public CLog::Output
{
public:
    void WriteLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    std::string All()
    {
        std::string all;
        for (const auto& line : Lines())
            all += line;
        return all;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

/// A fresh logger for one test, destroyed again at the end (restoring the standard output).
class FreshLogger
{
public:
    FreshLogger() { CLog::DestroyInstance(); }
    ~FreshLogger() { CLog::DestroyInstance(); }
    CLog* operator->() const { return CLog::GetInstance(); }
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace CoreTest
