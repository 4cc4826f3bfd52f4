#pragma once
// A command-line VST3 host for tests and CI: loads a bundle through JUCE's VST3 hosting and runs a
// list of commands against one instance of its first instrument or effect.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Korvane::Tools
{
class TestHost
{
public:
    TestHost(std::ostream& out, std::ostream& err);
    ~TestHost();

    /// Scans the bundle and creates the instance; false (with a message) when it cannot.
    bool Open(const std::string& bundlePath);
    /// Runs the commands in order; answers the number of failed commands (a failed check or
    /// command stops the run).
    int Run(const std::vector<std::string>& commands);

    /// The command list, for --help.
    static const char* Usage();

private:
    bool RunCommand(const std::vector<std::string>& args, std::size_t& next, const std::vector<std::string>& all);
    bool CreateInstance();
    // Editor commands (TestHostEditor.cpp).
    class EditorWindow;
    bool OpenEditor();
    bool CloseEditor();
    bool WriteEditorScreenshot(const std::string& path);
    /// Number of arguments of an editor command (drag, click, expect-pixel, ...), -1 for others.
    static int EditorCommandArgCount(const std::string& command);
    /// Runs an editor command; false when it is not one (`handled` false) or when it fails.
    bool RunEditorCommand(const std::vector<std::string>& args, bool& handled);
    bool GrabEditor(juce::Image& image);
    juce::AudioProcessorParameter* FindParameter(const std::string& name) const;

    std::ostream& mOut;
    std::ostream& mErr;
    juce::VST3PluginFormat mFormat;
    juce::OwnedArray<juce::PluginDescription> mTypes;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    std::unique_ptr<EditorWindow> mEditorWindow;
    float mLastPeak = 0.0f;
    double mSampleRate = 44100.0;
    int mBlockSize = 512;
};
} // namespace Korvane::Tools
