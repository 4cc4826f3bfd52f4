#include "widgets/FileChooserRunner.h"

#include "widgets/WidgetGuard.h"

#include <CLog.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// With QNX_FILE_CHOOSER_ANSWER set (the end-to-end tests of a built plug-in, which cannot reach
/// this process's runner), the choosers answer its files, separated by ":", one each in turn (the
/// last one for every later chooser), later on the message thread.
FileChooserRunner RunnerOfTheEnvironment()
{
    const char* answers = std::getenv("QNX_FILE_CHOOSER_ANSWER");
    if (answers == nullptr || *answers == 0)
        return {};
    auto files = std::make_shared<juce::StringArray>();
    files->addTokens(juce::String::fromUTF8(answers), ":", {});
    files->removeEmptyStrings();
    if (files->isEmpty())
        return {};
    return [files](const FileChooserRequest& request, FileChooserAnswer done) {
        const juce::File file(files->getReference(0));
        if (files->size() > 1)
            files->remove(0);
        KLOG("gui", kLogNotice, "File chooser \"", request.title, "\" (opened at ",
             request.start.getFullPathName().toStdString(), ") answered by the environment: ",
             file.getFullPathName().toStdString());
        juce::MessageManager::callAsync([file, done = std::move(done)] { done({file}); });
    };
}

FileChooserRunner& InstalledChooserRunner()
{
    static FileChooserRunner runner = RunnerOfTheEnvironment();
    return runner;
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
