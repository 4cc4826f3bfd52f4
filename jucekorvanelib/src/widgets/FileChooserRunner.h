#pragma once
// File choosers shown without waiting: the one way every widget and dialog asks the user for a
// file or folder, answered later on the message thread, or by a runner that tests install.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// What a chooser asks for.
struct FileChooserRequest
{
    enum class Mode
    {
        OpenFile,
        OpenFiles,
        OpenFolder,
        /// A save dialog that warns before overwriting.
        Save
    };
    std::string title;
    juce::File start;
    /// Wildcards separated by ";" ("*.wav;*.aif"); empty for every file.
    std::string patterns;
    Mode mode = Mode::OpenFile;
};

/// The chosen files in the chooser's order; empty when the user cancelled.
using FileChooserAnswer = std::function<void(const std::vector<juce::File>& files)>;
/// Answers a request in place of the user (tests); it may answer at once or keep the answer.
using FileChooserRunner = std::function<void(const FileChooserRequest& request, FileChooserAnswer answer)>;

/// Installs the runner (null restores the toolkit's native chooser); answers the one replaced.
/// Message thread.
FileChooserRunner SetFileChooserRunner(FileChooserRunner runner);

/// Choosers shown without a runner are answered with these files instead of the user (a test
/// host driving a built plug-in, which cannot reach this process's runner): "<path>[:<path>...]",
/// one each in turn, the last one for every later chooser, later on the message thread. An empty
/// text gives the choosers back to the user. Any thread.
void AnswerFileChoosers(const std::string& paths);

/// Shows the chooser and returns at once; `answer` runs later on the message thread (at once
/// with a runner that answers at once). Whatever `answer` throws is logged, never passed to the
/// toolkit. A caller whose object may be gone by then guards `answer` itself (a SafePointer).
void LaunchFileChooserAsync(const FileChooserRequest& request, FileChooserAnswer answer);

/// Closes every chooser still shown, unanswered (the editor closes): none outlives the editor,
/// and none is left to the toolkit's shutdown, which cannot delete it. Message thread.
void DismissFileChoosers();
} // namespace Korvane::JuceKorvaneLib
