#include "widgets/FileChooserRunner.h"

#include "widgets/WidgetGuard.h"

#include <memory>

namespace Korvane::JuceKorvaneLib
{
namespace
{
FileChooserRunner& InstalledChooserRunner()
{
    static FileChooserRunner runner;
    return runner;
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
    auto holder = std::make_shared<std::unique_ptr<juce::FileChooser>>(std::make_unique<juce::FileChooser>(
        juce::String::fromUTF8(request.title.c_str()), request.start, juce::String::fromUTF8(request.patterns.c_str())));
    (*holder)->launchAsync(ChooserFlagsOf(request.mode), [holder, guarded](const juce::FileChooser& shown) {
        std::vector<juce::File> files;
        for (const juce::File& file : shown.getResults())
            if (file != juce::File())
                files.push_back(file);
        guarded(files);
        juce::MessageManager::callAsync([holder] { holder->reset(); });
    });
}

} // namespace Korvane::JuceKorvaneLib
