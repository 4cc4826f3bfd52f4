#include "widgets/text/LoggerOutputView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

namespace Korvane::JuceKorvaneLib
{

namespace
{
const std::array<const char*, 7> kLevelNames {"debug", "info", "notice", "warning", "error", "except", "assert"};
const std::array<uint32_t, 7> kLevelColours {0xFF0000FF, 0xFF000000, 0xFF000000, 0xFFFFA500,
                                             0xFFFF0000, 0xFF800080, 0xFFFF0000};

/// Colours each line (one token with its newline) by the level it names.
class LevelTokeniser : public juce::CodeTokeniser
{
public:
    int readNextToken(juce::CodeDocument::Iterator& source) override
    {
        juce::String line;
        while (!source.isEOF() && source.peekNextChar() != '\n')
            line += source.nextChar();
        if (!source.isEOF())
            source.skip();
        mLastType = LoggerOutputView::LineLevel(line, mLastType);
        return mLastType;
    }
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override
    {
        juce::CodeEditorComponent::ColourScheme scheme;
        for (std::size_t i = 0; i < kLevelNames.size(); ++i)
            scheme.set(kLevelNames[i], juce::Colour(kLevelColours[i]));
        return scheme;
    }

private:
    int mLastType = 0;
};
} // namespace

struct LoggerOutputView::Console
{
    juce::CodeDocument document;
    LevelTokeniser tokeniser;
    juce::CodeEditorComponent editor {document, &tokeniser};
};

LoggerOutputView::LoggerOutputView(const std::string& title)
    : SmartComponent(title), mConsole(std::make_unique<Console>())
{
    mConsole->editor.setReadOnly(true);
    mConsole->editor.setLineNumbersShown(false);
    addAndMakeVisible(mConsole->editor);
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

int LoggerOutputView::LineLevel(const juce::String& line, int previous)
{
    int level = previous;
    for (std::size_t i = 0; i < kLevelNames.size(); ++i)
        if (line.contains(kLevelNames[i]))
            level = static_cast<int>(i);
    return level;
}

juce::Colour LoggerOutputView::LevelColour(int level)
{
    return juce::Colour(kLevelColours[static_cast<std::size_t>(juce::jlimit(0, 6, level))]);
}

juce::String LoggerOutputView::GetShownText() const { return mConsole->document.getAllContent(); }

juce::Colour LoggerOutputView::GetLineColour(int index) const
{
    int level = 0;
    for (int i = 0; i <= index && i < mConsole->document.getNumLines(); ++i)
        level = LineLevel(mConsole->document.getLine(i), level);
    return LevelColour(level);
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
    auto& document = mConsole->document;
    document.insertText(document.getNumCharacters(), juce::String::fromUTF8(pending.data(), static_cast<int>(pending.size())));
    // The document ends with a newline, so its last "line" is empty: kMaxLines text lines remain.
    const int excess = document.getNumLines() - 1 - static_cast<int>(kMaxLines);
    if (excess > 0)
        document.deleteSection(0, juce::CodeDocument::Position(document, excess, 0).getPosition());
    document.clearUndoHistory();
    mConsole->editor.moveCaretToEnd(false);
    mConsole->editor.scrollToKeepCaretOnScreen();
}

void LoggerOutputView::resized()
{
    SmartComponent::resized();
    mConsole->editor.setBounds(getLocalBounds());
}

} // namespace Korvane::JuceKorvaneLib
