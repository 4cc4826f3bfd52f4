#pragma once
// Test helper: turns logging on and collects the lines written while it lives.

#include "CLog.h"

#include <string>
#include <vector>

class ParamsLogCapture : public CLog::Output
{
public:
    ParamsLogCapture()
    {
        CLog::GetInstance()->SetLogInRelease(true);
        CLog::GetInstance()->SetCategoryLevel("internal", 0);
        CLog::GetInstance()->SetCategoryLevel("parameters", 0);
        CLog::GetInstance()->SetCategoryLevel("gui", 0);
        CLog::GetInstance()->SetCategoryLevel("Preferences ", 0);
        mPrevious = CLog::GetInstance()->GetOutput();
        CLog::GetInstance()->SetOutput(this);
    }
    ~ParamsLogCapture() override
    {
        CLog::GetInstance()->SetOutput(mPrevious);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void WriteLine(const std::string& line) override { mLines.push_back(line); }

    /// Number of captured lines that contain `text`.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : mLines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string All() const
    {
        std::string all;
        for (const auto& line : mLines)
            all += line;
        return all;
    }

    std::vector<std::string> mLines;

private:
    CLog::Output* mPrevious = nullptr;
};
