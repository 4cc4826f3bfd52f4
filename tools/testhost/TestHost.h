#pragma once
// A command-line VST3 host for tests and CI: loads a bundle through JUCE's VST3 hosting and runs a
// list of commands against one instance of its first instrument or effect.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Korvane::StandaloneHost
{
class IStandaloneHostLink;
}

namespace Steinberg
{
class FUnknown;
}

namespace Korvane::Tools
{
class TestHost
{
public:
    /// Counts what the plug-in reports to the host: gestures begun and ended, values performed
    /// (edits), and refreshes of every parameter (the host reading them all back).
    ///
    /// It listens to every parameter rather than to the instance: the plug-in reports from its
    /// own threads from the moment it is created, before the host watches it. JUCE tells a
    /// parameter's listeners under the parameter's lock, the one that adding a listener to it
    /// takes; the instance's listeners it reads without the lock that adding one to the instance
    /// takes, so a report on the plug-in's thread raced the host's adding of the recorder.
    class EditRecorder : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit EditRecorder(int parameterCount) : mParameterCount(parameterCount) {}
        void parameterValueChanged(int index, float value) override;
        void parameterGestureChanged(int index, bool starting) override;

        struct Counts
        {
            int begins = 0;
            int performs = 0;
            int ends = 0;
            int refreshes = 0;
        };
        /// The counts since the last call, which start again from 0.
        Counts TakeCounts();
        /// Whether the parameter was reported changed (then every record is forgotten).
        bool TakeChanged(int index);
        /// The highest value the plug-in reported for the parameter since ForgetPeaks; false
        /// when it reported none.
        bool GetPeak(int index, float& highest);
        void ForgetPeaks();
        /// The last value the plug-in reported for the parameter inside one of its gestures
        /// (begin ... end) since ForgetPeaks; false when it reported none there.
        bool GetGestureValue(int index, float& last);

    private:
        struct Sweep
        {
            int next = 0;
            int counted = 0;
        };
        const int mParameterCount;
        std::mutex mLock;
        std::set<int> mChanged;
        Counts mCounts;
        std::map<std::thread::id, Sweep> mSweeps;
        std::map<int, float> mPeaks;
        std::map<int, int> mOpenGestures; ///< parameter index -> gestures begun and not ended
        std::map<int, float> mGestureValues;
    };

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
    /// Runs blocks of silence through the instance; the loudest output sample goes to mLastPeak.
    /// The MIDI messages the standalone host received are played into the next block, and
    /// `firstBlockMidi` into the first; answers how many of the standalone host's were.
    int ProcessBlocks(int blocks, const juce::MidiBuffer& firstBlockMidi = {});
    /// Processes blocks of silence on an audio thread of its own at the pace of the sample rate,
    /// as a playing host does, until StopPlaying (or the instance goes).
    void StartPlaying();
    void StopPlaying();
    // Editor commands (TestHostEditor.cpp).
    class EditorWindow;
    /// Opens the editor when none is open; with `settle`, returns once it has painted all of its
    /// window the first time.
    bool OpenEditor(bool settle = true);
    // Waits for what was sent to have been handled (TestHostSettle.cpp).
    /// How long a wait for the plug-in to have handled a step may take before it says so.
    static constexpr int kSettleBoundMs = 20000;
    /// Posts a marker to the message thread and runs the loop until it ran; false at `deadline`.
    bool RoundTrip(juce::uint32 deadline);
    /// Round trips until no message, timer or X event is waiting; false at `deadline`.
    bool RunPendingWork(juce::uint32 deadline);
    /// The X server has handed the input sent so far over and the message loop's work has run
    /// out; false (logged, `step` naming the input) at `deadline`.
    bool AwaitHandled(const std::string& step, juce::uint32 deadline);
    /// The input window (all of it with `wholeWindow`) has drawn what was pending: an exposure
    /// asked of it is seen drawn. False (logged when it was asked) at `deadline` or without one.
    bool AwaitPaint(const std::string& step, bool wholeWindow, juce::uint32 deadline);
    /// After input or the opening (`step` names it for the log): the X server has handed the
    /// input over, the message loop's work has run out, then the input window (all of it with
    /// `wholeWindow`) has drawn what was pending. A wait that ends unmet is logged, not failed:
    /// the step's checks tell what is missing. True when every wait was met.
    bool SettleAfter(const std::string& step, bool wholeWindow = false);
    /// Before input (`step` names it): what the message loop has waiting (a timer that came due
    /// while the host ran a check) runs first, as a host's loop runs it between a person's
    /// actions. A wait that ends unmet is logged and the input goes.
    void SettleBeforeInput(const std::string& step);
    bool CloseEditor();
    /// Runs the message loop until a person closes the editor's window, then closes the editor.
    bool WaitForEditorClosed();
    bool WriteEditorScreenshot(const std::string& path);
    /// Number of arguments of an editor command (drag, click, expect-pixel, ...), -1 for others.
    static int EditorCommandArgCount(const std::string& command);
    /// Runs an editor command; false when it is not one (`handled` false) or when it fails.
    bool RunEditorCommand(const std::vector<std::string>& args, bool& handled);
    bool GrabEditor(juce::Image& image);
    /// Looks at the editor's pixel until `done` holds for it or `waitMs` pass; false when the
    /// editor cannot be grabbed or the point lies outside it. `actual` is the last colour seen.
    bool WaitForPixel(int x, int y, int waitMs, juce::Colour& actual, const std::function<bool(juce::Colour)>& done);
    /// click-if-pixel: once the editor shows either colour at (x, y), clicks `target` when it is
    /// the first (a question shown there) and waits until the second shows.
    bool ClickIfPixel(int x, int y, const std::string& colours, const std::string& target);
    /// expect-popup / expect-no-popup: waits until a pop-up window (a menu) shows over the
    /// editor, or until none does.
    bool WaitForPopup(bool shown);
    /// click-in-menu: once a pop-up menu shows at (x, y), clicks there until it closes: the
    /// toolkit's menu drops a button's release that comes too soon after it opened, and tells
    /// nothing of when that time is over. Each click is handled before the menu is looked at
    /// again, and the next goes only while the same menu still shows there; false when it still
    /// shows at the end of the pixel wait.
    bool ClickInMenu(int x, int y);
    /// Looks at the editor's picture until `done` holds for it or the pixel wait passes; false when
    /// it never held or the editor cannot be grabbed (`grabbed` false).
    bool WaitForPicture(const std::function<bool(const juce::Image&)>& done, bool& grabbed);
    /// expect-changed: waits until the area of the editor differs from the picture mark-screen kept.
    bool WaitForChange(const std::string& area);
    /// expect-still: waits until two pictures of the area `span` milliseconds apart are alike.
    bool WaitForStill(const std::string& area, const std::string& span);
    /// The X window that pointer input and screenshots go to: the one chosen by "window", else
    /// the editor's (0 when there is none).
    unsigned long InputWindow() const;
    /// "window <title>": a top-level window of that name ('_' for a blank), "editor" for the editor's.
    bool SelectInputWindow(const std::string& name);
    juce::AudioProcessorParameter* FindParameter(const std::string& name) const;
    // Several instances, crafted files and reported edits (TestHostInstances.cpp).
    /// The edit recorder of the instance in use (null when it has none).
    EditRecorder* GetEditRecorder() const;
    static int InstanceCommandArgCount(const std::string& command);
    bool RunInstanceCommand(const std::vector<std::string>& args, bool& handled);
    void WatchEdits(juce::AudioPluginInstance& instance);
    /// Releases and destroys the instance, then forgets its edit recorder.
    void CloseInstance(std::unique_ptr<juce::AudioPluginInstance>& instance);
    void CloseInstances();
    // Simulator commands (TestHostSynth.cpp): -1 when not one of them.
    static int SynthArgCount(const std::string& command);
    static const char* SynthUsage();
    int RunSynthCommand(const std::vector<std::string>& args);
    /// sim-hold: waits, up to `seconds`, until the simulator's edit buffer holds the ranges.
    bool WaitForEditBuffer(const std::string& ranges, const std::string& seconds);
    /// The plug-in's component behind the instance (not referenced), or null.
    Steinberg::FUnknown* InstanceComponent() const;
    // NKS commands (TestHostNks.cpp): -1 when not one of them, 1 done, 0 failed.
    static const char* NksUsage();
    int RunNksCommand(const std::vector<std::string>& args);
    // Simulated keyboard commands and the routing of its MIDI (TestHostKeyboard.cpp).
    class KeyboardRoute;
    static int KeyboardArgCount(const std::string& command);
    static const char* KeyboardUsage();
    int RunKeyboardCommand(const std::vector<std::string>& args);
    void StartKeyboardRouting();
    void StopKeyboardRouting();
    /// Runs `change` (mInstance replaced or prepared again) while the keyboard's route runs no
    /// block; its blocks go to mInstance after.
    void ChangeInstance(const std::function<void()>& change);
    // Edit counts, a DAW's restore and the outside validator's checks (TestHostChecks.cpp): -1
    // when not one of them, 1 done, 0 failed.
    static int CheckArgCount(const std::string& command);
    static const char* CheckUsage();
    int RunCheckCommand(const std::vector<std::string>& args);
    bool CheckThreadSafety(int rounds);
    bool CheckStateRestoration();

    // The standalone host's commands and receiver (TestHostStandalone.cpp): -1 when not one.
    class StandaloneReceiver;
    static const char* StandaloneUsage();
    static int StandaloneArgCount(const std::string& command);
    int RunStandaloneCommand(const std::vector<std::string>& args);
    /// Calls `call` with the instance's standalone-host link; false when it has none.
    bool WithStandaloneLink(const std::function<void(StandaloneHost::IStandaloneHostLink&)>& call);
    int PlayStandaloneMidi(juce::MidiBuffer& midi);
    void DetachStandalone();
    /// Hands the plug-in answers for its menus (`menu`) or file choosers through its
    /// IScriptedAnswers; false when the instance has none.
    bool AnswerInPlugin(bool menu, const std::string& answer);

    std::ostream& mOut;
    std::ostream& mErr;
    juce::VST3PluginFormat mFormat;
    juce::OwnedArray<juce::PluginDescription> mTypes;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    std::size_t mLogMark = 0;
    /// Per file (its absolute path), the size file-mark saw: expect-file-line looks past it.
    std::map<std::string, std::uintmax_t> mFileMarks;
    std::unique_ptr<EditorWindow> mEditorWindow;
    /// The editor opens in an ordinary window (title bar, close button) for a person to use.
    bool mOrdinaryWindow = false;
    /// The window chosen by "window", 0 for the editor's.
    unsigned long mInputWindow = 0;
    /// The editor's picture that mark-screen kept.
    juce::Image mMarkedScreen;
    /// The instances not in use (the place of the one in `mInstance` is empty), and what each
    /// reported; they go before the format.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> mInstances;
    std::size_t mActiveInstance = 0;
    std::map<juce::AudioPluginInstance*, std::shared_ptr<EditRecorder>> mEditRecorders;
    /// The parameter watched since "watch" (TestHostChecks.cpp); null when none is.
    class ValueWatch;
    std::shared_ptr<ValueWatch> mValueWatch; ///< shared: its type is complete only in its source
    std::shared_ptr<StandaloneReceiver> mStandalone;
    bool mStandaloneAttached = false;
    float mLastPeak = 0.0f;
    std::thread mPlayer;
    std::atomic<bool> mPlaying {false};
    std::shared_ptr<KeyboardRoute> mKeyboardRoute; ///< shared: its type is complete only in its source
    double mSampleRate = 44100.0;
    int mBlockSize = 512;
};
} // namespace Korvane::Tools
