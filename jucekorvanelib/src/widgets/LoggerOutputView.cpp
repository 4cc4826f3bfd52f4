#include "widgets/LoggerOutputView.h"

namespace Korvane::JuceKorvaneLib
{

LoggerOutputView::LoggerOutputView(const std::string& title) : SmartComponent(title)
{
    mText.setMultiLine(true, false);
    mText.setReadOnly(true);
    mText.setScrollbarsShown(true);
    mText.setCaretVisible(false);
    addAndMakeVisible(mText);
}

LoggerOutputView::~LoggerOutputView()
{
    // No logged line may reach a view that is gone. SetOutput(nullptr) waits for writers still
    // inside WriteLine.
    CLog* log = CLog::GetInstance();
    if (log->GetOutput() == this)
        log->SetOutput(nullptr);
    cancelPendingUpdate();
}

void LoggerOutputView::InstallAsLoggerOutput()
{
    CLog::GetInstance()->SetOutput(this);
}

void LoggerOutputView::WriteLine(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        mPending += line;
        if (mPending.empty() || mPending.back() != '\n')
            mPending += '\n';
    }
    triggerAsyncUpdate();
}

void LoggerOutputView::FlushPendingLines()
{
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void LoggerOutputView::handleAsyncUpdate()
{
    std::string pending;
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        pending.swap(mPending);
    }
    if (pending.empty())
        return;
    std::size_t begin = 0;
    while (begin < pending.size())
    {
        const std::size_t end = pending.find('\n', begin);
        mLines.emplace_back(pending.substr(begin, end - begin));
        begin = end + 1;
    }
    while (mLines.size() > kMaxLines)
        mLines.pop_front();
    std::string text;
    for (const auto& line : mLines)
        text += line + "\n";
    mText.setText(juce::String::fromUTF8(text.c_str()), false);
    mText.moveCaretToEnd();
}

void LoggerOutputView::resized()
{
    SmartComponent::resized();
    mText.setBounds(getLocalBounds());
}

} // namespace Korvane::JuceKorvaneLib
