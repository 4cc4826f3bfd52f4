#include "widgets/FileChooserRunner.h"

#include "widgets/WidgetGuard.h"

#include <CLog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
FileChooserRunner& InstalledChooserRunner()
{
    static FileChooserRunner runner;
    return runner;
}

/// The files a test host answers the choosers with (see AnswerFileChoosers).
struct ScriptedChooserAnswers
{
    std::mutex lock;
    juce::StringArray files;
};

ScriptedChooserAnswers& ScriptedAnswers()
{
    static ScriptedChooserAnswers answers;
    return answers;
}

/// The next file a test host gave, or none: one each in turn, the last one for every later chooser.
std::optional<juce::File> NextScriptedFile()
{
    ScriptedChooserAnswers& answers = ScriptedAnswers();
    std::lock_guard<std::mutex> guard(answers.lock);
    if (answers.files.isEmpty())
        return std::nullopt;
    const juce::File file(answers.files.getReference(0));
    if (answers.files.size() > 1)
        answers.files.remove(0);
    return file;
}

using ChooserHolder = std::shared_ptr<juce::FileChooser>;

/// The choosers shown and not answered yet; they are owned here, so that closing the editor can
/// close them.
std::vector<ChooserHolder>& ShownChoosers()
{
    static std::vector<ChooserHolder> shown;
    return shown;
}

void ForgetChooser(const juce::FileChooser* chooser)
{
    auto& shown = ShownChoosers();
    shown.erase(std::remove_if(shown.begin(), shown.end(), [chooser](const ChooserHolder& c) { return c.get() == chooser; }),
                shown.end());
}

int ChooserFlagsOf(FileChooserRequest::Mode mode)
{
    using F = juce::FileBrowserComponent;
    switch (mode)
    {
    case FileChooserRequest::Mode::OpenFiles:
        return F::openMode | F::canSelectFiles | F::canSelectMultipleItems;
    case FileChooserRequest::Mode::OpenFolder:
        return F::openMode | F::canSelectDirectories;
    case FileChooserRequest::Mode::Save:
        return F::saveMode | F::warnAboutOverwriting;
    case FileChooserRequest::Mode::OpenFile:
    default:
        return F::openMode | F::canSelectFiles;
    }
}
} // namespace

void AnswerFileChoosers(const std::string& paths)
{
    juce::StringArray files;
    files.addTokens(juce::String::fromUTF8(paths.c_str()), ":", {});
    files.removeEmptyStrings();
    ScriptedChooserAnswers& answers = ScriptedAnswers();
    std::lock_guard<std::mutex> guard(answers.lock);
    answers.files = std::move(files);
}

FileChooserRunner SetFileChooserRunner(FileChooserRunner runner)
{
    FileChooserRunner previous = std::move(InstalledChooserRunner());
    InstalledChooserRunner() = std::move(runner);
    return previous;
}

void LaunchFileChooserAsync(const FileChooserRequest& request, FileChooserAnswer answer)
{
    auto guarded = [answer = std::move(answer), title = request.title](const std::vector<juce::File>& files) {
        RunWidgetGuarded("file chooser", title, "answer", [&] { answer(files); });
    };
    if (InstalledChooserRunner())
    {
        InstalledChooserRunner()(request, std::move(guarded));
        return;
    }
    if (const std::optional<juce::File> scripted = NextScriptedFile())
    {
        KLOG("gui", kLogNotice, "File chooser \"", request.title, "\" (opened at ",
             request.start.getFullPathName().toStdString(), ") answered by the test host: ",
             scripted->getFullPathName().toStdString());
        juce::MessageManager::callAsync([file = *scripted, guarded] { guarded({file}); });
        return;
    }
    // The chooser lives until its answer has been handed over, whoever asked for it; it is let go
    // afterwards, outside its own callback.
    auto chooser = std::make_shared<juce::FileChooser>(juce::String::fromUTF8(request.title.c_str()), request.start,
                                                       juce::String::fromUTF8(request.patterns.c_str()));
    ShownChoosers().push_back(chooser);
    chooser->launchAsync(ChooserFlagsOf(request.mode), [guarded](const juce::FileChooser& shown) {
        std::vector<juce::File> files;
        for (const juce::File& file : shown.getResults())
            if (file != juce::File())
                files.push_back(file);
        guarded(files);
        const juce::FileChooser* answered = &shown;
        juce::MessageManager::callAsync([answered] { ForgetChooser(answered); });
    });
}

void DismissFileChoosers()
{
    // Destroying a chooser closes its dialog; its answer never comes.
    std::vector<ChooserHolder> shown;
    shown.swap(ShownChoosers());
    shown.clear();
}

} // namespace Korvane::JuceKorvaneLib
