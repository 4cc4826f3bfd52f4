#pragma once
// Test helper: turns logging on and collects the lines written while it lives.

#include "CLog.h"

#include <string>
#include <vector>

class SynthLogCapture : public CLog::Output
{
public:
    SynthLogCapture()
    {
        CLog::GetInstance()->SetLogInRelease(true);
        for (const char* category : {"midi", "parameters", "message", "internal", "description"})
            CLog::GetInstance()->SetCategoryLevel(category, 0);
        mPrevious = CLog::GetInstance()->GetOutput();
        CLog::GetInstance()->SetOutput(this);
    }
    ~SynthLogCapture() override
    {
        CLog::GetInstance()->SetOutput(mPrevious);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void WriteLine(const std::string& line) override { mLines.push_back(line); }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : mLines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    std::vector<std::string> mLines;

private:
    CLog::Output* mPrevious = nullptr;
};
