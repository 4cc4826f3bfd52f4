// The product's editor built from its layout: opening cold and warm, the first complete frame in a
// host window cold and warm, the memory and threads of ten openings and closings, a full repaint, and drag steps on a morph knob's A layer with the
// actions file's morph link following them; and the two renderers beside each other, each in a
// process of its own (an OpenGL driver once loaded stays mapped): the memory the first editor adds
// and leaves (split into file pages, anonymous memory and heap in use), and the time of a frame
// that repaints the whole window.
// Run under an X display (xvfb-run) like the editor itself. The work runs on the module's message
// thread, so the times are wall-clock times.

#include "../ChildRun.h"
#include "../ProductSession.h"
#include "../MessageThreadCall.h"
#include "../RowFailure.h"
#include "WindowPixels.h"
#include "controller/QuartonyxController.h"
#include "GUI/JucedViewComp.h"
#include "VST3/controller/BaseController.h"
#include "vst3/MessageThread.h"
#include "widgets/sliders/ISlider.h"


#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <dirent.h>
#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Korvane;

namespace
{
/// Every new user is asked for the tutorial tour once, over the panel, by the first GUI the home
/// sees: with the rows in a random order, whichever row came first would build a different
/// editor, and the first-frame rows, which look at the panel under it, would wait for a frame
/// that never comes. The rows measure the editor past that question (this program's children
/// inherit the variable).
const bool gNoWelcome = ::setenv("QUARTONYX_NO_WELCOME", "1", 1) == 0;

/// One initialised controller on the module's message thread, and its editor's GUI.
struct Session : ProductSession
{
    bool LoadGui()
    {
        bool built = false;
        QnxBench::MustHaveRun(messageThread->CallSync([&] { built = controller->LoadGui(false); }));
        return built;
    }
};

/// A new controller opens its editor; the GUI's shared caches go with it each time.
void BM_EditorOpenCold(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        if (!session->ok)
        {
            QnxBench::FailRow(state, row, "cannot initialise the controller");
            break;
        }
        state.ResumeTiming();
        Steinberg::IPlugView* view = session->controller->createView("editor");
        state.PauseTiming();
        if (view == nullptr)
        {
            QnxBench::FailRow(state, row, "no editor view");
            break;
        }
        view->release();
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpenCold)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Whether both sessions started and the keeper built its GUI, which keeps the look, fonts and
/// images cached for the other; marks the benchmark as failed when not.
bool WarmSessions(benchmark::State& state, const char* row, Session& keeper, const Session& session)
{
    if (keeper.ok && session.ok && keeper.LoadGui())
        return true;
    QnxBench::FailRow(state, row, "cannot build the editor");
    return false;
}

/// The GUI built again while another GUI keeps the look, fonts and images cached.
void BM_EditorOpenWarm(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session keeper;
    Session session;
    if (!WarmSessions(state, __func__, keeper, session))
        return;
    for (auto _ : state)
        if (!session.LoadGui())
        {
            QnxBench::FailRow(state, row, "the editor could not be built");
            break;
        }
}
BENCHMARK(BM_EditorOpenWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Like a host, the benchmark outlives a failed X request (a window property the display does not
/// know): the error is counted, not fatal.
int gXErrors = 0;
int CountXError(Display*, XErrorEvent*)
{
    ++gXErrors;
    return 0;
}

/// A host's window of the panel's size, on the message thread.
struct HostWindow : juce::Component
{
    HostWindow()
    {
        XSetErrorHandler(CountXError);
        setOpaque(true);
        setSize(1184, 920);
        setTopLeftPosition(0, 0);
        addToDesktop(0);
        setVisible(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

/// Whether the host's window, once it is as large as the panel, shows each colour (RGB, give or
/// take 8 per channel) at its point.
bool WindowShows(juce::Component& window, const std::vector<std::pair<std::pair<int, int>, juce::uint32>>& expected)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return false;
    std::vector<std::pair<int, int>> points;
    for (const auto& [point, rgb] : expected)
        points.push_back(point);
    std::vector<std::uint32_t> colours;
    if (!QnxBench::ReadWindowPixels(peer->getNativeHandle(), 1100, 420, points, colours))
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const juce::Colour c(0xff000000u | colours[i]);
        const juce::Colour w(0xff000000u | expected[i].second);
        if (std::abs(c.getRed() - w.getRed()) > 8 || std::abs(c.getGreen() - w.getGreen()) > 8
            || std::abs(c.getBlue() - w.getBlue()) > 8)
            return false;
    }
    return true;
}

/// The painted panel's points: the gap between two sections in the panel's colour and the
/// Steiner screen's curve (its cutoff at the top, along the 0 dB row) in the accent colour.
const std::vector<std::pair<std::pair<int, int>, juce::uint32>> kFirstFrameColours {{{492, 420}, 0x1B1D22u},
                                                                                     {{1000, 293}, 0xE8A33Du}};

/// Whether the host's window shows the painted panel, both points drawn through the editor's
/// OpenGL frame.
bool ShowsFirstFrame(juce::Component& window)
{
    return WindowShows(window, kFirstFrameColours);
}

/// What the window showed instead, on stderr: a wait for its frame ended unmet.
void TellWhatTheWindowShows(const char* row, juce::Component& window)
{
    std::vector<std::pair<int, int>> points;
    for (const auto& [point, rgb] : kFirstFrameColours)
        points.push_back(point);
    auto* peer = window.getPeer();
    std::fprintf(stderr, "%s: the window never showed the painted panel: %s\n", row,
                 peer != nullptr ? QnxBench::DescribeWindowOnScreen(peer->getNativeHandle(), points).c_str() : "no peer");
}

/// An editor view in a host window of its own, made and attached on the session's message thread.
struct HostedEditor
{
    Steinberg::IPlugView* view = nullptr;
    std::unique_ptr<HostWindow> window;
    bool attached = false;

    /// The window and the view; false when the controller gives no view.
    bool Create(Session& session)
    {
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            window = std::make_unique<HostWindow>();
            view = session.controller->createView("editor");
        }));
        return view != nullptr;
    }
    bool Attach(Session& session)
    {
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            attached = view->attached(window->getPeer()->getNativeHandle(), Steinberg::kPlatformTypeX11EmbedWindowID)
                == Steinberg::kResultOk;
        }));
        return attached;
    }
    /// Removes the view (when attached), releases it and closes the window.
    void Close(Session& session)
    {
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            if (attached)
                view->removed();
            view->release();
            window.reset();
        }));
    }
};

/// Attaches a new editor view to a host window and waits (at most 20 s) until the window shows
/// the painted panel; the time from the attach to that frame is the iteration's time.
bool TimeFirstFrame(benchmark::State& state, const char* row, Session& session)
{
    HostedEditor editor;
    if (!editor.Create(session))
    {
        QnxBench::FailRow(state, row, "no editor view");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool attached = editor.Attach(session);
    bool shown = false;
    while (attached && !shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    {
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] { shown = ShowsFirstFrame(*editor.window); }));
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (attached && !shown)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] { TellWhatTheWindowShows(row, *editor.window); }));
    editor.Close(session);
    if (!shown)
    {
        QnxBench::FailRow(state, row, attached ? "the window never showed the painted panel" : "the view could not be attached");
        return false;
    }
    state.SetIterationTime(took.count());
    return true;
}

/// The first complete frame (panel and OpenGL screens) of a new controller's editor in a host
/// window; the GUI's shared caches go with the controller each time.
void BM_EditorFirstFrameCold(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        auto session = std::make_unique<Session>();
        if (!session->ok)
        {
            QnxBench::FailRow(state, row, "cannot initialise the controller");
            break;
        }
        if (!TimeFirstFrame(state, __func__, *session))
            break;
        session.reset();
    }
}
BENCHMARK(BM_EditorFirstFrameCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

/// The first complete frame of an editor opened again while another controller keeps the look,
/// fonts and images cached.
void BM_EditorFirstFrameWarm(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session keeper;
    Session session;
    if (!WarmSessions(state, __func__, keeper, session))
        return;
    for (auto _ : state)
        if (!TimeFirstFrame(state, __func__, session))
            break;
}
BENCHMARK(BM_EditorFirstFrameWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// The process's resident memory in MiB and its thread count, as the kernel tells them.
void ReadProcess(double& residentMiB, int& threads)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    residentMiB = 0.0;
    threads = 0;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            residentMiB = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("Threads:", 0) == 0)
            threads = std::stoi(line.substr(8));
    }
}

/// The editor opened in a host window and closed again ten times, in this process: the memory and
/// threads the open editor adds (largest of the ten, 6 s after opening: its first frames, then
/// idling), and what stays once it is closed, against the process before the first opening; written
/// to `out` one "name value" a line ("error 1" when no editor could be opened). Run in a process of
/// its own (BM_EditorOpenCloseMemory): what other rows left in a process would be counted as before.
void MeasureOpenCloseInThisProcess(const char* out)
{
    std::ofstream figures(out != nullptr ? out : "/dev/null");
    Session session;
    if (!session.ok)
    {
        figures << "error 1\n";
        return;
    }
    double before = 0.0, open = 0.0, closed = 0.0, resident = 0.0;
    int threadsBefore = 0, threadsOpen = 0, threadsClosed = 0, threads = 0;
    ReadProcess(before, threadsBefore);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 10; ++round)
    {
        HostedEditor editor;
        if (!editor.Create(session))
        {
            figures << "error 1\n";
            return;
        }
        const bool attached = editor.Attach(session);
        // The first frames, then an idle editor.
        std::this_thread::sleep_for(std::chrono::milliseconds(6000));
        ReadProcess(resident, threads);
        open = std::max(open, resident);
        threadsOpen = std::max(threadsOpen, threads);
        editor.Close(session);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ReadProcess(closed, threadsClosed);
        if (!attached)
        {
            figures << "error 2\n";
            return;
        }
    }
    figures << "loop_ms " << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
            << "\nrss_before_MiB " << before << "\neditor_open_MiB " << open - before << "\nafter_close_MiB "
            << closed - before << "\nthreads_before " << threadsBefore << "\nthreads_open " << threadsOpen
            << "\nthreads_closed " << threadsClosed << "\n";
}

/// Child mode: QNX_EDITOR_BENCH_OPENCLOSE_OUT names the file of the figures; the parent runs only
/// this benchmark in it.
void BM_EditorOpenCloseMemoryChild(benchmark::State& state)
{
    for (auto _ : state)
        MeasureOpenCloseInThisProcess(std::getenv("QNX_EDITOR_BENCH_OPENCLOSE_OUT"));
}
const bool gOpenCloseChildRegistered = std::getenv("QNX_EDITOR_BENCH_OPENCLOSE_OUT") != nullptr
    && benchmark::RegisterBenchmark("BM_EditorOpenCloseMemoryChild", BM_EditorOpenCloseMemoryChild)->Iterations(1)
        != nullptr;

/// Ten openings and closings of the editor measured in a process of its own (this program again,
/// running only the child benchmark), whatever rows ran before in this one. The iteration's time
/// is the child's whole loop; the counters are its figures (MiB against the child before its first
/// opening).
void BM_EditorOpenCloseMemory(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        auto figures = QnxBench::RunChild("^BM_EditorOpenCloseMemoryChild/", {}, "QNX_EDITOR_BENCH_OPENCLOSE_OUT",
                                          "BM_EditorOpenCloseMemory");
        if (figures.count("error") != 0 || figures.count("loop_ms") == 0)
        {
            QnxBench::FailRow(state, row, figures.count("error") == 0 ? "the child measured nothing"
                                    : figures["error"] == 2.0 ? "the view could not be attached"
                                                              : "the child could not open the editor");
            break;
        }
        state.SetIterationTime(figures["loop_ms"] / 1000.0);
        for (const auto& [key, figure] : figures)
            if (key != "loop_ms")
                state.counters[key] = figure;
    }
}
BENCHMARK(BM_EditorOpenCloseMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

/// The process's resident anonymous memory and resident file pages (code and data of the
/// libraries mapped, fonts), in MiB.
void ReadResidentKinds(double& anonMiB, double& fileMiB)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    anonMiB = fileMiB = 0.0;
    while (std::getline(status, line))
    {
        if (line.rfind("RssAnon:", 0) == 0)
            anonMiB = std::stod(line.substr(8)) / 1024.0;
        else if (line.rfind("RssFile:", 0) == 0)
            fileMiB = std::stod(line.substr(8)) / 1024.0;
    }
}

/// The bytes the allocator has handed out and not had back (small blocks and mapped ones), in MiB.
double HeapInUseMiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

/// The names of the process's threads ("comm"), sorted.
std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (const dirent* entry = ::readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        ::closedir(tasks);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// Resident KiB per mapping ("path" or "[anon]"), summed over the mappings of each name.
std::map<std::string, long> ResidentByMapping()
{
    std::map<std::string, long> kib;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, name;
    while (std::getline(smaps, line))
    {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17)
        {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode;
            fields >> range >> perms >> offset >> device >> inode;
            name.clear();
            std::getline(fields >> std::ws, name);
            if (name.empty())
                name = "[anon]";
        }
        else if (line.rfind("Rss:", 0) == 0)
            kib[name] += std::stol(line.substr(4));
    }
    return kib;
}

/// What a closed editor left, for QNX_EDITOR_BENCH_WHERE=1: the mappings that grew by over
/// 256 KiB and the threads that were not there before, on stderr.
void PrintWhatStayed(const std::map<std::string, long>& before, const std::vector<std::string>& threadsBefore)
{
    for (const auto& [name, kib] : ResidentByMapping())
    {
        const auto old = before.find(name);
        const long grown = kib - (old != before.end() ? old->second : 0);
        if (grown > 256)
            std::fprintf(stderr, "stayed %8ld KiB %s\n", grown, name.c_str());
    }
    std::vector<std::string> left = ThreadNames();
    for (const auto& name : threadsBefore)
        if (auto found = std::find(left.begin(), left.end(), name); found != left.end())
            left.erase(found);
    for (const auto& name : left)
        std::fprintf(stderr, "stayed thread %s\n", name.c_str());
}

/// The process's peak resident memory in MiB.
double ReadPeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

/// Whether the host's window shows the panel (the gap between two sections in the panel's
/// colour, above the welcome question), whichever renderer drew it.
bool ShowsPanel(juce::Component& window)
{
    return WindowShows(window, {{{492, 100}, 0x1B1D22u}});
}

/// A transparent component over the whole editor view that counts its paints: the last one
/// painted in a frame of either renderer, right before the frame goes to the window.
struct PaintCounter : juce::Component
{
    PaintCounter()
    {
        setInterceptsMouseClicks(false, false);
        setOpaque(false);
    }
    void paint(juce::Graphics&) override
    {
        {
            const std::lock_guard<std::mutex> lock(paintedLock);
            ++paints;
        }
        painted.notify_all();
    }
    /// Waits until the count passes `before`, at most `limit`; whether it did.
    bool WaitForPaintAfter(int before, std::chrono::milliseconds limit) const
    {
        std::unique_lock<std::mutex> lock(paintedLock);
        return painted.wait_for(lock, limit, [&] { return paints.load() != before; });
    }
    std::atomic<int> paints {0};
    mutable std::mutex paintedLock;
    mutable std::condition_variable painted;
};

/// One frame of the open editor that repaints its whole window, from the request until the
/// window holds it; a negative time when it never came (5 s). The frame's last paint is the
/// counter's; then through the OpenGL context a job queued runs before the next frame, once
/// this one was swapped, and through the toolkit's software renderer a round trip to the X
/// server follows the image it was sent. Run on the benchmark's thread.
double TimeWholeFrame(Session& session, const PaintCounter& counter)
{
    auto* root = session.controller->GetViewComp();
    const int before = counter.paints.load();
    const auto start = std::chrono::steady_clock::now();
    juce::OpenGLContext* gl = nullptr;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        root->getParentComponent()->repaint();
        gl = root->GetOpenGLContext();
    }));
    if (!counter.WaitForPaintAfter(before, std::chrono::seconds(5)))
        return -1.0;
    if (gl != nullptr)
        gl->executeOnGLThread([](juce::OpenGLContext&) { juce::gl::glFinish(); }, true);
    else
        QnxBench::MustHaveRun(session.messageThread->CallSync([] { juce::ModifierKeys::getCurrentModifiersRealtime(); }));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The measurement of one renderer in this process (the child started by BM_EditorRenderer):
/// the first editor opened in a host window, its panel awaited (at most 20 s), its memory once
/// idle, 30 whole frames, then closed; the figures go to `path`, one "name value" a line.
void MeasureRendererInThisProcess(const std::string& path)
{
    std::ofstream out(path);
    Session session;
    if (!session.ok)
    {
        out << "error 1\n";
        return;
    }
    double before = 0.0, resident = 0.0, closed = 0.0;
    int threadsBefore = 0, threads = 0, threadsClosed = 0;
    ReadProcess(before, threadsBefore);
    const double heapBefore = HeapInUseMiB();
    double anonBefore = 0.0, fileBefore = 0.0, anonClosed = 0.0, fileClosed = 0.0;
    ReadResidentKinds(anonBefore, fileBefore);
    const auto mappingsBefore = ResidentByMapping();
    const auto threadNamesBefore = ThreadNames();
    const char* where = std::getenv("QNX_EDITOR_BENCH_WHERE");
    // For a heap profiler: the process ends here (where=before) or right after the close
    // (where=closed), with everything still held.
    if (where != nullptr && std::string(where) == "before")
        std::_Exit(0);
    HostedEditor editor;
    PaintCounter counter;
    if (!editor.Create(session) || !editor.Attach(session))
    {
        out << "error 2\n";
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    {
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] { shown = ShowsPanel(*editor.window); }));
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double firstPanelMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Its first frames, then an idle editor.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ReadProcess(resident, threads);
    bool opengl = false;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] { opengl = session.controller->GetViewComp()->GetOpenGLContext() != nullptr; }));
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        auto* view = session.controller->GetViewComp()->getParentComponent();
        counter.setBounds(view->getLocalBounds());
        view->addAndMakeVisible(counter);
    }));
    std::vector<double> frames;
    for (int i = 0; i < 30; ++i)
    {
        const double took = TimeWholeFrame(session, counter);
        if (took < 0.0)
        {
            out << "error 4\n";
            QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
                if (auto* view = counter.getParentComponent())
                    view->removeChildComponent(&counter);
            }));
            editor.Close(session);
            return;
        }
        frames.push_back(took);
    }
    std::sort(frames.begin(), frames.end());
    double open = 0.0;
    int threadsOpen = 0;
    ReadProcess(open, threadsOpen);
    const double heapOpen = HeapInUseMiB();
    open = std::max(open, resident);
    threadsOpen = std::max(threadsOpen, threads);
    const double peak = ReadPeakMiB();
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        if (auto* view = counter.getParentComponent())
            view->removeChildComponent(&counter);
    }));
    editor.Close(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ReadProcess(closed, threadsClosed);
    const double heapClosed = HeapInUseMiB();
    ReadResidentKinds(anonClosed, fileClosed);
    if (where != nullptr && std::string(where) == "1")
        PrintWhatStayed(mappingsBefore, threadNamesBefore);
    if (where != nullptr && std::string(where) == "closed")
        std::_Exit(0);
    out << "heap_open_MiB " << heapOpen - heapBefore << "\nheap_after_close_MiB " << heapClosed - heapBefore
        << "\nanon_after_close_MiB " << anonClosed - anonBefore << "\nfile_after_close_MiB " << fileClosed - fileBefore << "\n";
    out << "shown " << (shown ? 1 : 0) << "\nfirst_panel_ms " << firstPanelMs << "\nopengl_context " << (opengl ? 1 : 0)
        << "\nrss_before_MiB " << before << "\neditor_open_MiB " << open - before << "\npeak_MiB " << peak - before
        << "\nafter_close_MiB " << closed - before << "\nthreads_open " << threadsOpen - threadsBefore
        << "\nthreads_closed " << threadsClosed - threadsBefore << "\nframe_median_ms " << frames[frames.size() / 2]
        << "\nframe_p90_ms " << frames[frames.size() * 9 / 10] << "\n";
}

/// Child mode: QNX_EDITOR_BENCH_RENDERER_OUT names the file of the figures; the parent runs only
/// this benchmark in it.
void BM_EditorRendererChild(benchmark::State& state)
{
    for (auto _ : state)
        MeasureRendererInThisProcess(std::getenv("QNX_EDITOR_BENCH_RENDERER_OUT"));
}
const bool gChildRegistered = std::getenv("QNX_EDITOR_BENCH_RENDERER_OUT") != nullptr
    && benchmark::RegisterBenchmark("BM_EditorRendererChild", BM_EditorRendererChild)->Iterations(1) != nullptr;

/// One renderer (QUARTONYX_RENDERER=`renderer`) measured in a process of its own: this program
/// again, running only the child benchmark. The iteration's time is a whole frame's median
/// time; the counters are the child's figures (memory against the process before the first
/// editor, in MiB). A child that takes over 120 s is ended and reported.
void BM_EditorRenderer(benchmark::State& state, const char* renderer)
{
    const std::string row = std::string("BM_EditorRenderer/") + renderer;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        auto figures = QnxBench::RunChild("^BM_EditorRendererChild/", {std::string("QUARTONYX_RENDERER=") + renderer},
                                          "QNX_EDITOR_BENCH_RENDERER_OUT", std::string("BM_EditorRenderer/") + renderer);
        if (figures.count("error") != 0 || figures.count("frame_median_ms") == 0)
        {
            const std::string why = figures.count("error") == 0 ? "the child measured nothing"
                : figures["error"] == 4.0 ? "a frame never came"
                                           : "the child could not open the editor";
            QnxBench::FailRow(state, row, why.c_str());
            break;
        }
        if (figures["shown"] == 0.0)
            QnxBench::FailRow(state, row, "the window never showed the panel");
        state.SetIterationTime(figures["frame_median_ms"] / 1000.0);
        for (const auto& [key, figure] : figures)
            if (key != "shown")
                state.counters[key] = figure;
    }
}
BENCHMARK_CAPTURE(BM_EditorRenderer, software, "software")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_EditorRenderer, opengl, "opengl")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

/// One software repaint of the whole panel.
void BM_EditorFullRepaint(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session session;
    if (!session.ok || !session.LoadGui())
    {
        QnxBench::FailRow(state, row, "cannot build the editor");
        return;
    }
    juce::Component* root = session.controller->GetViewComp();
    juce::Image image(juce::Image::ARGB, root->getWidth(), root->getHeight(), true);
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            juce::Graphics g(image);
            root->paintEntireComponent(g, true);
        }));
    state.counters["pixels"] = static_cast<double>(root->getWidth()) * root->getHeight();
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

/// 1,000 drag steps over the ring of the panel's VCO 1 pulse-width knob with the left button:
/// each writes its A layer through the controller, where the actions file's morph link over the
/// layers hears every change.
void BM_MorphLayerDragStepsWithLink(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session session;
    if (!session.ok || !session.LoadGui())
    {
        QnxBench::FailRow(state, row, "cannot build the editor");
        return;
    }
    auto* knob = dynamic_cast<JuceKorvaneLib::ISlider*>(session.controller->GetViewComp()->GetChildComponent("Vco1_Pw", true));
    const uint32_t layerA = session.controller->GetFunParamNameToId(0)("Vco1_Pw_A");
    if (knob == nullptr || layerA == WrapperLib::kNoParamId)
    {
        QnxBench::FailRow(state, row, "no VCO 1 pulse-width knob with its layers");
        return;
    }
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // On the ring, 19 px above the centre: the layers' zone.
    const juce::Point<float> ring(static_cast<float>(knob->getWidth()) * 0.5f, static_cast<float>(knob->getHeight()) * 0.5f - 19.0f);
    auto event = [&](float dy, bool dragged) {
        return juce::MouseEvent(source, ring + juce::Point<float>(0.0f, dy), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, knob, knob, time, ring, time, 1, dragged);
    };
    bool hovered = false;
    float before = 0.0f;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        knob->mouseMove(event(0.0f, false));
        hovered = knob->IsHovered();
        before = session.controller->GetParamFloatValue(layerA);
    }));
    if (!hovered)
    {
        QnxBench::FailRow(state, row, "the pointer is not over the ring");
        return;
    }
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            knob->mouseDown(event(0.0f, false));
            for (int step = 0; step < 1000; ++step)
                knob->mouseDrag(event(static_cast<float>(step % 40), true));
            knob->mouseUp(event(0.0f, true));
        }));
    float after = before;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] { after = session.controller->GetParamFloatValue(layerA); }));
    if (after == before)
        QnxBench::FailRow(state, row, "the drag did not reach the A layer");
    state.counters["steps"] = 1000;
}
BENCHMARK(BM_MorphLayerDragStepsWithLink)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
