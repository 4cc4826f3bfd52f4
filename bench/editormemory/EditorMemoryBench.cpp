// The memory the first editor of a plug-in adds to its host and what stays once it is closed, the
// product's bundle beside the test instrument's (whose editor is an empty view: what any editor
// costs the host), each hosted through JUCE's VST3 hosting in a process of its own, started with
// nothing else loaded. The editor is opened twice: what stays after the second closing shows
// whether a reopening adds more. "Open" is read at a steady state, once JUCE dropped the windows'
// repaint pictures (3 s after the last repaint) and the resident memory held still; "after the
// closing" once it held still again (`open_steady`, `closed_steady` say whether each was reached
// within the bound; `open_peak_MiB` is the most seen while open, pictures included). QNX_EDITOR_MEMORY_BASELINE names another build of the product's
// bundle to measure beside it in the same run (before and after a change). The same children
// tell the processor time the host's process takes while nothing happens, before the editor opens
// and with it open (percent of one processor): what an idle editor polls and redraws.
// Beside the editor's idle time: that of a bare JUCE window of the editor's size in the same host,
// embedded as the editor is (`bare_window`: the editor of a build of the test instrument that is a
// plain JUCE window with its own JUCE, in a host's window, on the host's run loop: the two
// windows' repaint clocks and nothing else, the peer of the editor's own share), and that of a
// bare window of the host's standing alone (`lone_window`: one clock, the host's), both once the
// editor has closed twice and the product's instance is gone, each with the polling loop
// (`runDispatchLoopUntil`, which wakes every millisecond while nothing is pending) and a host's
// blocking loop (`_blocking`).
// A single stretch of each spreads by more than the editor's own share (0.5-1 % of a processor
// between stretches of one state), so the product's open editor and the embedded bare window are
// also measured in alternated pairs within the child (`_alternated`): the first open stretch and
// the bare window's above are the first pair; each further pair makes the product's instance
// again, opens its editor to its steady state as the first one, measures it, and drops the
// instance before the bare window's instance opens (the pairs after the first in the order
// product, bare window, bare window, product, ...). The ratio is the pairs' processor time pooled,
// the open editor's over the bare window's; "beyond" is the mean of the pairs' differences
// (`_spread_pct` the widest minus the narrowest). QNX_EDITOR_MEMORY_IDLE_PAIRS sets the pairs (3
// unless told; the test instrument's row, which no ratio reads, measures only the first).
// The alternated pairs measure each side at another time than its peer, and what the machine
// does meanwhile (the bare window alone spreads 3-7 % of a processor between stretches) weighs on
// one side only; `BM_HostedEditorIdleBesideBareWindow` measures both at the same time instead: two
// host children started together (pinned to this process's processors), one with the product's
// editor open, one with the embedded bare window of its size, each brought to the steady state
// of the rows above, then measuring their own processor time over the same stretches, each
// stretch started in both by one command on a socket pair (`idle_beside_*`: each loop's stretches
// pooled, the lowest and highest stretch's ratio, the mean difference). Which child starts first
// alternates between repetitions, which is told a stretch first between stretches.
// QNX_EDITOR_IDLE_BESIDE_STRETCHES sets the stretches of each loop (4 unless told).
// For a heap profiler (heaptrack on the child: QNX_EDITOR_MEMORY_OUT, QNX_EDITOR_MEMORY_BUNDLE and
// --benchmark_filter=^BM_HostedEditorMemoryChild/), QNX_EDITOR_MEMORY_WHERE=before, open or closed
// ends the child before the first editor, with it open or right after its closing, with
// everything still held, and leaves its mappings and heap arenas beside QNX_EDITOR_MEMORY_OUT.
// Run under an X display (xvfb-run); pin it for figures that compare (taskset -c 12,13).

#include "../RowFailure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "../ChildRun.h"
#include "../HostEnvironment.h"
#include "../HostedEditorWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
/// The instance's start-up (the product's first fetch of its state, its timers) before the editor.
constexpr int kStartUpMs = 3000;
/// The bound of a window's first frames (the editor's, the bare one's), then an idle window.
constexpr int kOpenMs = 3000;
/// After the closing: what the editor posted on its way out has run.
constexpr int kClosedMs = 500;
/// The bound of the wait for an open editor's steady state, and for a closed one's.
constexpr int kSteadyBoundMs = 20000;
/// How long the resident memory must hold still for a steady state: longer than JUCE's own
/// delays (its window drops its repaint picture 3 s after the last repaint, its image cache an
/// unused image after 5 s).
constexpr int kStillMs = 6000;
/// What "still" allows the resident memory to change meanwhile.
constexpr double kStillMiB = 0.125;
/// The step of those waits.
constexpr int kStepMs = 100;
/// A count the environment variable `name` gives when it is a positive number, else `fallback`.
int PositiveFromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

/// The idle stretches whose processor time is told (QNX_EDITOR_MEMORY_IDLE_MS makes them longer,
/// for a profiler attached to the child meanwhile).
int IdleMs()
{
    return PositiveFromEnvironment("QNX_EDITOR_MEMORY_IDLE_MS", 5000);
}

/// The alternated pairs of the open editor's and the bare window's idle stretches, the first
/// included.
int IdlePairs()
{
    return PositiveFromEnvironment("QNX_EDITOR_MEMORY_IDLE_PAIRS", 3);
}

using QnxBench::HostWindow;

/// The process's resident memory, its anonymous part and its file pages (code and data of the
/// libraries mapped, fonts) and its shared memory (the windows' pictures that the X server reads),
/// in MiB, and its threads, as the kernel tells them; and the heap, as
/// glibc tells it (all arenas): the bytes handed out and not had back (its own mapped blocks
/// included), and the free bytes it keeps in its arenas.
struct Resident
{
    double total = 0.0, anon = 0.0, file = 0.0, shmem = 0.0;
    int threads = 0;
    double heapInUse = 0.0, heapFree = 0.0;
};
/// The process's processor time (user and system, all threads) in seconds.
double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The share of one processor the process took while the message loop ran `ms` with nothing
/// happening, in percent.
double IdleCpuPercent(int ms, const char* stretch)
{
    std::fprintf(stderr, "editor_memory_bench: pid %d idle %s for %d ms\n", static_cast<int>(::getpid()), stretch, ms);
    const double before = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return wall > 0.0 ? 100.0 * (ProcessCpuSeconds() - before) / wall : 0.0;
}

} // namespace

namespace juce
{
// JUCE's own step of its Linux loop (juce_events): dispatches what is pending, or sleeps until
// something is (what `runDispatchLoop` does, without its end).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/// The same share with the message loop blocking as a host's does: it sleeps until an event
/// comes, and a timer ends the stretch after `ms`.
double BlockingIdleCpuPercent(int ms, const char* stretch)
{
    std::fprintf(stderr, "editor_memory_bench: pid %d idle %s, blocking loop, for %d ms\n", static_cast<int>(::getpid()),
                 stretch, ms);
    bool ended = false;
    const double before = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    juce::Timer::callAfterDelay(ms, [&ended] { ended = true; });
    while (!ended)
        juce::dispatchNextMessageOnSystemQueue(false);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return wall > 0.0 ? 100.0 * (ProcessCpuSeconds() - before) / wall : 0.0;
}

/// The X windows below `window`, at every depth.
int CountXWindowsBelow(::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    int total = static_cast<int>(count);
    for (unsigned int i = 0; i < count; ++i)
        total += CountXWindowsBelow(display, children[i]);
    if (children != nullptr)
        XFree(children);
    return total;
}

/// The X windows a host's window holds (its editor's embedding and the editor's own windows), as
/// the X server tells them; -1 when it cannot be asked.
int XWindowsIn(const juce::Component& hostWindow)
{
    const juce::ComponentPeer* peer = hostWindow.getPeer();
    ::Display* display = peer != nullptr ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return -1;
    const int count = CountXWindowsBelow(display, reinterpret_cast<::Window>(peer->getNativeHandle()));
    XCloseDisplay(display);
    return count;
}

/// A bare JUCE window of the given size: what any editor's window costs its host.
struct BareWindow : juce::Component
{
    BareWindow(int width, int height)
    {
        setOpaque(true);
        setSize(std::max(1, width), std::max(1, height));
        setTopLeftPosition(0, 0);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

Resident ReadResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    Resident r;
    auto mib = [&](std::size_t label) { return std::stod(line.substr(label)) / 1024.0; };
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            r.total = mib(6);
        else if (line.rfind("RssAnon:", 0) == 0)
            r.anon = mib(8);
        else if (line.rfind("RssFile:", 0) == 0)
            r.file = mib(8);
        else if (line.rfind("RssShmem:", 0) == 0)
            r.shmem = mib(9);
        else if (line.rfind("Threads:", 0) == 0)
            r.threads = std::stoi(line.substr(8));
    }
    const struct mallinfo2 heap = ::mallinfo2();
    r.heapInUse = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    r.heapFree = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
    return r;
}

/// Runs the message loop until the process's memory holds still, within kSteadyBoundMs: its
/// resident memory has changed by less than kStillMiB over the last kStillMs and, when
/// `pictureMiB` is over 0 (an open window of that picture's size), its shared memory is back to
/// less than half a picture beyond `before`'s (JUCE's repaint pictures, the editor's and its host
/// window's, dropped once idle). Answers the reading at the end, and the time taken and whether
/// the state was reached (told on stderr when it was not); `peak` takes the largest resident
/// figure seen meanwhile.
Resident WaitForSteady(const Resident& before, double pictureMiB, const char* stretch, double& ms, bool& reached,
                       double& peak)
{
    struct Sample
    {
        std::chrono::steady_clock::time_point at;
        double total;
    };
    std::vector<Sample> samples;
    const auto start = std::chrono::steady_clock::now();
    Resident now = ReadResident();
    reached = false;
    for (;;)
    {
        now = ReadResident();
        const auto at = std::chrono::steady_clock::now();
        peak = std::max(peak, now.total);
        samples.push_back({at, now.total});
        const bool picturesGone = pictureMiB <= 0.0 || now.shmem - before.shmem < pictureMiB / 2.0;
        const auto windowStart = at - std::chrono::milliseconds(kStillMs);
        bool still = samples.front().at <= windowStart;
        for (const Sample& s : samples)
            if (s.at >= windowStart && std::abs(s.total - now.total) >= kStillMiB)
                still = false;
        ms = std::chrono::duration<double, std::milli>(at - start).count();
        if (picturesGone && still)
        {
            reached = true;
            return now;
        }
        if (ms >= kSteadyBoundMs)
        {
            std::fprintf(stderr, "editor_memory_bench: %s: no steady state within %d ms (%.2f MiB resident, %.2f MiB shared)\n",
                         stretch, kSteadyBoundMs, now.total, now.shmem);
            return now;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kStepMs);
    }
}

/// Ends the process here for a heap profiler, with everything still held; the mappings as they
/// are now (/proc/self/smaps) and glibc's arenas (malloc_info) are left beside the figures' file,
/// in `<figures>.smaps` and `<figures>.malloc`.
[[noreturn]] void EndHere(const std::string& path)
{
    std::ifstream mappings("/proc/self/smaps");
    std::ofstream copy(path + ".smaps");
    copy << mappings.rdbuf();
    copy.close();
    if (FILE* heap = std::fopen((path + ".malloc").c_str(), "w"))
    {
        ::malloc_info(0, heap);
        std::fclose(heap);
    }
    std::_Exit(0);
}

/// The peer's idle time: the bare-window build of the test instrument, its editor (a plain JUCE
/// The plug-in of `type` instantiated and prepared to play; null when it could not be.
std::unique_ptr<juce::AudioPluginInstance> PreparedInstance(QnxBench::HostEnvironment& host,
                                                            const juce::PluginDescription& type)
{
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance = host.format.createInstanceFromDescription(type, 44100.0, 512, error);
    if (instance == nullptr)
        return nullptr;
    instance->enableAllBuses();
    instance->prepareToPlay(44100.0, 512);
    return instance;
}

/// One picture of the window's size in MiB (JUCE's repaint picture; the host window's is another).
double PictureMiB(const HostWindow& window)
{
    return 4.0 * window.getWidth() * window.getHeight() / (1024.0 * 1024.0);
}

/// The first frames of a window just opened: its pictures are made (within the bound), to be
/// dropped once idle.
void WaitForFirstFrames(const Resident& before, double pictureMiB)
{
    const auto painted = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenMs);
    while (ReadResident().shmem - before.shmem < pictureMiB / 2.0 && std::chrono::steady_clock::now() < painted)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kStepMs);
}

/// window of `width` x `height`) open in a host's window as the product's is, in the polling and
/// the blocking loop, and the X windows its host's window holds. Answers false when it could not
/// be opened.
bool MeasureBareView(QnxBench::HostEnvironment& host, int width, int height, double& polling, double& blocking,
                     int& xWindows)
{
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, QNX_BARE_VIEW_BUNDLE);
    if (types.isEmpty())
        return false;
    std::unique_ptr<juce::AudioPluginInstance> peer = PreparedInstance(host, *types[0]);
    if (peer == nullptr)
        return false;
    ::setenv("QNX_TEST_SYNTH_VIEW_SIZE", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 1);
    juce::AudioProcessorEditor* editor = peer->createEditor();
    if (editor == nullptr)
        return false;
    {
        const HostWindow window(editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kOpenMs);
        polling = IdleCpuPercent(IdleMs(), "bare window, embedded");
        blocking = BlockingIdleCpuPercent(IdleMs(), "bare window, embedded");
        xWindows = XWindowsIn(window);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
    peer->releaseResources();
    return true;
}

/// One further open editor of the product's: its instance made again, its editor opened to the
/// steady state the first one was measured in (the first frames, then the memory held still and
/// the pictures dropped), its idle time in the polling and the blocking loop, then the editor
/// closed and the instance dropped, so that the bare window's stretch that follows runs beside
/// nothing of it. Answers false when it could not be opened.
bool MeasureOpenAgain(QnxBench::HostEnvironment& host, const juce::PluginDescription& type, double& polling,
                      double& blocking)
{
    std::unique_ptr<juce::AudioPluginInstance> instance = PreparedInstance(host, type);
    if (instance == nullptr)
        return false;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kStartUpMs);
    const Resident before = ReadResident();
    juce::AudioProcessorEditor* editor = instance->createEditor();
    if (editor == nullptr)
        return false;
    {
        const HostWindow window(editor);
        const double pictureMiB = PictureMiB(window);
        WaitForFirstFrames(before, pictureMiB);
        bool reached = false;
        double ms = 0.0, peak = 0.0;
        WaitForSteady(before, pictureMiB, "open again", ms, reached, peak);
        polling = IdleCpuPercent(IdleMs(), "open again");
        blocking = BlockingIdleCpuPercent(IdleMs(), "open again");
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
    instance->releaseResources();
    instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
    return true;
}

/// The measurement in this process (the child): the bundle's instance, then its editor opened,
/// closed, opened and closed again; the figures go to `path`, one "name value" a line.
void MeasureInThisProcess(const std::string& bundle, const std::string& path)
{
    std::ofstream out(path);
    QnxBench::HostEnvironment host("qnx-editor-memory-bench");
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, bundle);
    if (types.isEmpty())
    {
        out << "error 1\n";
        return;
    }
    std::unique_ptr<juce::AudioPluginInstance> instance = PreparedInstance(host, *types[0]);
    if (instance == nullptr)
    {
        out << "error 2\n";
        return;
    }
    XSetErrorHandler(QnxBench::IgnoreAbsentAtoms);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kStartUpMs);
    const double idleClosed = IdleCpuPercent(IdleMs(), "closed");
    const Resident before = ReadResident();
    // For a heap profiler: the process ends here (where=before), with the first editor open
    // (where=open) or right after its closing (where=closed).
    const char* whereText = std::getenv("QNX_EDITOR_MEMORY_WHERE");
    const std::string where = whereText != nullptr ? whereText : "";
    if (where == "before")
        EndHere(path);
    Resident open, closed, reclosed;
    double idleOpen = 0.0, idleOpenBlocking = 0.0;
    int editorWidth = 0, editorHeight = 0, xWindowsOpen = -1, xWindowsBare = -1;
    double openPeak = before.total, openSteadyMs = 0.0, closedSteadyMs = 0.0, unused = 0.0;
    bool openSteady = false, closedSteady = false;
    for (int round = 0; round < 2; ++round)
    {
        juce::AudioProcessorEditor* editor = instance->createEditor();
        if (editor == nullptr)
        {
            out << "error 3\n";
            return;
        }
        auto window = std::make_unique<HostWindow>(editor);
        const double pictureMiB = PictureMiB(*window);
        WaitForFirstFrames(before, pictureMiB);
        openPeak = std::max(openPeak, ReadResident().total);
        bool reached = false;
        double ms = 0.0;
        const Resident steady = WaitForSteady(before, pictureMiB, "open", ms, reached, round == 0 ? openPeak : unused);
        if (round == 0)
        {
            open = steady;
            openSteady = reached;
            openSteadyMs = ms;
            if (where == "open")
                EndHere(path);
            idleOpen = IdleCpuPercent(IdleMs(), "open");
            idleOpenBlocking = BlockingIdleCpuPercent(IdleMs(), "open");
            xWindowsOpen = XWindowsIn(*window);
            editorWidth = window->getWidth();
            editorHeight = window->getHeight();
        }
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
        if (round == 0 && where == "closed")
            EndHere(path);
        (round == 0 ? closed : reclosed) = WaitForSteady(before, 0.0, "closed", ms, reached, unused);
        if (round == 0)
        {
            closedSteady = reached;
            closedSteadyMs = ms;
        }
    }
    // The peers run with the product's instance gone: what it keeps for the next editor (its
    // timers included) is its own, beside an instance of the peer that holds nothing else.
    instance->releaseResources();
    instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
    double idleLone = 0.0, idleLoneBlocking = 0.0;
    {
        const BareWindow bare(editorWidth, editorHeight);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kOpenMs);
        idleLone = IdleCpuPercent(IdleMs(), "lone bare window");
        idleLoneBlocking = BlockingIdleCpuPercent(IdleMs(), "lone bare window");
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
    double idleBare = 0.0, idleBareBlocking = 0.0;
    if (!MeasureBareView(host, editorWidth, editorHeight, idleBare, idleBareBlocking, xWindowsBare))
    {
        out << "error 4\n";
        return;
    }
    // The alternated pairs: the first is the stretches above.
    struct Pair
    {
        double editor = 0.0, editorBlocking = 0.0, bare = 0.0, bareBlocking = 0.0;
    };
    std::vector<Pair> pairs {{idleOpen, idleOpenBlocking, idleBare, idleBareBlocking}};
    const int pairCount = bundle == QNX_TEST_SYNTH_BUNDLE ? 1 : IdlePairs();
    for (int i = 1; i < pairCount; ++i)
    {
        Pair pair;
        int unusedWindows = 0;
        const bool productFirst = i % 2 == 1;
        for (int side = 0; side < 2; ++side)
        {
            const bool product = (side == 0) == productFirst;
            const bool measured = product ? MeasureOpenAgain(host, *types[0], pair.editor, pair.editorBlocking)
                                          : MeasureBareView(host, editorWidth, editorHeight, pair.bare,
                                                            pair.bareBlocking, unusedWindows);
            if (!measured)
            {
                out << (product ? "error 5\n" : "error 4\n");
                return;
            }
        }
        pairs.push_back(pair);
    }
    double pooledOpen = 0.0, pooledOpenBlocking = 0.0, pooledBare = 0.0, pooledBareBlocking = 0.0;
    double lowest = 0.0, highest = 0.0, lowestBlocking = 0.0, highestBlocking = 0.0;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        const Pair& p = pairs[i];
        pooledOpen += p.editor;
        pooledOpenBlocking += p.editorBlocking;
        pooledBare += p.bare;
        pooledBareBlocking += p.bareBlocking;
        const double beyond = p.editor - p.bare, beyondBlocking = p.editorBlocking - p.bareBlocking;
        lowest = i == 0 ? beyond : std::min(lowest, beyond);
        highest = i == 0 ? beyond : std::max(highest, beyond);
        lowestBlocking = i == 0 ? beyondBlocking : std::min(lowestBlocking, beyondBlocking);
        highestBlocking = i == 0 ? beyondBlocking : std::max(highestBlocking, beyondBlocking);
    }
    const auto over = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    const double count = static_cast<double>(pairs.size());
    out << "idle_pairs " << pairs.size() << "\nidle_open_over_bare_window_alternated " << over(pooledOpen, pooledBare)
        << "\nidle_open_over_bare_window_alternated_blocking " << over(pooledOpenBlocking, pooledBareBlocking)
        << "\nidle_open_beyond_bare_window_alternated_pct " << (pooledOpen - pooledBare) / count
        << "\nidle_open_beyond_bare_window_alternated_blocking_pct " << (pooledOpenBlocking - pooledBareBlocking) / count
        << "\nidle_open_beyond_bare_window_alternated_spread_pct " << highest - lowest
        << "\nidle_open_beyond_bare_window_alternated_blocking_spread_pct " << highestBlocking - lowestBlocking << "\n";
    out << "x_windows_open " << xWindowsOpen << "\nx_windows_bare_window " << xWindowsBare << "\n";
    out << "idle_cpu_lone_window_pct " << idleLone << "\nidle_cpu_lone_window_blocking_pct " << idleLoneBlocking << "\n";
    out << "idle_cpu_open_blocking_pct " << idleOpenBlocking << "\nidle_cpu_bare_window_pct " << idleBare
        << "\nidle_cpu_bare_window_blocking_pct " << idleBareBlocking << "\nidle_open_over_bare_window "
        << over(idleOpen, idleBare) << "\nidle_open_over_bare_window_blocking " << over(idleOpenBlocking, idleBareBlocking)
        << "\nidle_open_beyond_bare_window_pct " << idleOpen - idleBare
        << "\nidle_open_beyond_bare_window_blocking_pct " << idleOpenBlocking - idleBareBlocking << "\n";
    out << "open_peak_MiB " << openPeak - before.total << "\nopen_steady " << (openSteady ? 1 : 0) << "\nopen_steady_ms "
        << openSteadyMs << "\nclosed_steady " << (closedSteady ? 1 : 0) << "\nclosed_steady_ms " << closedSteadyMs << "\n";
    out << "rss_before_MiB " << before.total << "\neditor_open_MiB " << open.total - before.total
        << "\nafter_close_MiB " << closed.total - before.total << "\nfile_after_close_MiB " << closed.file - before.file
        << "\nanon_after_close_MiB " << closed.anon - before.anon << "\nshmem_open_MiB " << open.shmem - before.shmem << "\nheap_open_MiB "
        << open.heapInUse - before.heapInUse << "\nheap_after_close_MiB " << closed.heapInUse - before.heapInUse
        << "\nheap_free_after_close_MiB " << closed.heapFree - before.heapFree << "\nafter_second_close_MiB "
        << reclosed.total - before.total << "\nthreads_open " << open.threads - before.threads << "\nthreads_closed "
        << closed.threads - before.threads << "\nidle_cpu_closed_pct " << idleClosed << "\nidle_cpu_open_pct "
        << idleOpen << "\n";
}

/// Child mode: QNX_EDITOR_MEMORY_OUT names the file of the figures, QNX_EDITOR_MEMORY_BUNDLE the
/// bundle; the parent runs only this benchmark in it.
void BM_HostedEditorMemoryChild(benchmark::State& state)
{
    for (auto _ : state)
        MeasureInThisProcess(std::getenv("QNX_EDITOR_MEMORY_BUNDLE"), std::getenv("QNX_EDITOR_MEMORY_OUT"));
}

/// One bundle measured in a process of its own: this program again, running only the child
/// benchmark. The counters are the child's figures (memory against the process before the first
/// editor, in MiB). A child that takes over its bound (120 s, and 60 s for each further pair of
/// idle stretches) is ended and reported.
void BM_HostedEditorMemory(benchmark::State& state, const std::string& bundle)
{
    const std::string row = "BM_HostedEditorMemory/" + bundle;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    for (auto _ : state)
    {
        // Each further pair of idle stretches takes some 40 s.
        const auto limit = std::chrono::seconds(120 + 60 * (IdlePairs() - 1));
        auto figures = QnxBench::RunChild("^BM_HostedEditorMemoryChild/", {"QNX_EDITOR_MEMORY_BUNDLE=" + bundle},
                                          "QNX_EDITOR_MEMORY_OUT", "BM_HostedEditorMemory", limit);
        if (figures.count("error") != 0 || figures.count("after_close_MiB") == 0)
        {
            const double why = figures.count("error") != 0 ? figures["error"] : 0.0;
            QnxBench::FailRow(state, row, why == 1.0   ? "the scan found no plug-in in the bundle"
                                : why == 2.0 ? "the plug-in could not be instantiated"
                                : why == 3.0 ? "the plug-in has no editor (or there is no display)"
                                : why == 4.0 ? "the bare window's build of the test instrument could not be opened"
                                : why == 5.0 ? "a further instance of the plug-in or its editor could not be opened"
                                             : "the child measured nothing");
            break;
        }
        for (const auto& [key, figure] : figures)
            state.counters[key] = figure;
    }
}

/// The descriptor of a side-by-side child's end of the socket pair it reads its commands from and
/// answers on (a socket: a write to a child gone fails instead of raising SIGPIPE).
constexpr int kBesideFd = 200;
/// The bound of a side-by-side child's readiness: its start-up, the first frames and the steady
/// state of its editor (kSteadyBoundMs), and the peer's wait for the product editor's size.
constexpr int kBesideReadyBoundMs = 90000;
/// What a stretch's answer may take beyond the stretch itself, and the end beyond the command.
constexpr int kBesideAnswerBoundMs = 20000;

/// The side-by-side stretches of one loop in a repetition (QNX_EDITOR_IDLE_BESIDE_STRETCHES).
int BesideStretches()
{
    return PositiveFromEnvironment("QNX_EDITOR_IDLE_BESIDE_STRETCHES", 4);
}

/// Writes one line to a socket, whole; false when the other side is gone.
bool WriteLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

/// The commands of a side-by-side child, read from its socket on the message loop (one more
/// descriptor of the host's run loop: the loop wakes when a command comes, and only then).
class BesideCommands
{
public:
    explicit BesideCommands(int fd) : mFd(fd)
    {
        juce::LinuxEventLoop::registerFdCallback(mFd, [this](int) { Read(); });
    }
    ~BesideCommands()
    {
        if (!mClosed)
            juce::LinuxEventLoop::unregisterFdCallback(mFd);
    }
    BesideCommands(const BesideCommands&) = delete;
    BesideCommands& operator=(const BesideCommands&) = delete;

    /// The next command, running the blocking loop until it comes, within `boundMs`; empty (and
    /// told on stderr) when the bound passed or the parent closed the socket.
    std::string Next(int boundMs)
    {
        struct Deadline : juce::Timer
        {
            bool passed = false;
            void timerCallback() override
            {
                passed = true;
                stopTimer();
            }
        } deadline;
        deadline.startTimer(boundMs);
        while (mLines.empty() && !mClosed && !deadline.passed)
            juce::dispatchNextMessageOnSystemQueue(false);
        deadline.stopTimer();
        if (mLines.empty())
        {
            std::fprintf(stderr, "editor_memory_bench: pid %d: %s\n", static_cast<int>(::getpid()),
                         mClosed ? "the parent closed the commands' socket" : "no command within the bound");
            return {};
        }
        std::string line = mLines.front();
        mLines.erase(mLines.begin());
        return line;
    }

private:
    void Read()
    {
        char bytes[256];
        const ssize_t n = ::read(mFd, bytes, sizeof(bytes));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0)
        {
            mClosed = true;
            juce::LinuxEventLoop::unregisterFdCallback(mFd);
            return;
        }
        mBuffer.append(bytes, static_cast<std::size_t>(n));
        for (std::size_t end = mBuffer.find('\n'); end != std::string::npos; end = mBuffer.find('\n'))
        {
            mLines.push_back(mBuffer.substr(0, end));
            mBuffer.erase(0, end + 1);
        }
    }

    int mFd;
    bool mClosed = false;
    std::string mBuffer;
    std::vector<std::string> mLines;
};

/// A side-by-side child (QNX_EDITOR_IDLE_BESIDE=product or peer): the product's editor, or the
/// bare-window peer's of the size the parent names ("open W H"), opened in a host's window as the
/// other rows open them and brought to the same steady state (the first frames, then the memory
/// still and the pictures dropped); the product tells its editor's size ("size W H") once it is
/// open, each tells "ready <reached>" at its steady state. Then each "polling MS" or "blocking MS"
/// measures one idle stretch of that loop and answers "stretch <percent of a processor>", until
/// "end". Each failure answers "error <n>" (the row's codes).
void ServeBeside(const std::string& role)
{
    const bool product = role == "product";
    const auto answer = [](const std::string& line) { WriteLine(kBesideFd, line); };
    QnxBench::HostEnvironment host("qnx-editor-memory-bench");
    // After the host's JUCE is up: its run loop exists from then on.
    BesideCommands commands(kBesideFd);
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, product ? QNX_PRODUCT_BUNDLE : QNX_BARE_VIEW_BUNDLE);
    if (types.isEmpty())
        return answer(product ? "error 1" : "error 4");
    std::unique_ptr<juce::AudioPluginInstance> instance = PreparedInstance(host, *types[0]);
    if (instance == nullptr)
        return answer(product ? "error 2" : "error 4");
    XSetErrorHandler(QnxBench::IgnoreAbsentAtoms);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kStartUpMs);
    if (!product)
    {
        int width = 0, height = 0;
        const std::string open = commands.Next(kBesideReadyBoundMs);
        if (std::sscanf(open.c_str(), "open %d %d", &width, &height) != 2)
            return answer("error 6");
        ::setenv("QNX_TEST_SYNTH_VIEW_SIZE", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 1);
    }
    const Resident before = ReadResident();
    juce::AudioProcessorEditor* editor = instance->createEditor();
    if (editor == nullptr)
        return answer(product ? "error 3" : "error 4");
    {
        const HostWindow window(editor);
        if (product)
            answer("size " + std::to_string(window.getWidth()) + " " + std::to_string(window.getHeight()));
        const double pictureMiB = PictureMiB(window);
        WaitForFirstFrames(before, pictureMiB);
        bool reached = false;
        double ms = 0.0, peak = 0.0;
        WaitForSteady(before, pictureMiB, product ? "beside, open" : "beside, bare window", ms, reached, peak);
        answer(std::string("ready ") + (reached ? "1" : "0"));
        for (;;)
        {
            const std::string command = commands.Next(kBesideReadyBoundMs + kBesideAnswerBoundMs);
            int stretchMs = 0;
            if (std::sscanf(command.c_str(), "polling %d", &stretchMs) == 1)
                answer("stretch " + std::to_string(IdleCpuPercent(stretchMs, "beside")));
            else if (std::sscanf(command.c_str(), "blocking %d", &stretchMs) == 1)
                answer("stretch " + std::to_string(BlockingIdleCpuPercent(stretchMs, "beside")));
            else
                break;
        }
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kClosedMs);
    instance->releaseResources();
}

/// Child mode of the side-by-side row: the parent runs only this benchmark in it.
void BM_HostedEditorIdleBesideChild(benchmark::State& state)
{
    for (auto _ : state)
        ServeBeside(std::getenv("QNX_EDITOR_IDLE_BESIDE"));
}

/// One child of the side-by-side row, seen from the parent: its process and the socket of its
/// commands and answers.
class BesideChild
{
public:
    /// Starts this program again running only the side-by-side child, as `role`; `what` names it
    /// in the row's messages.
    BesideChild(const std::string& role, std::string what) : mWhat(std::move(what))
    {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("QNX_EDITOR_IDLE_BESIDE=", 0) != 0)
                environment.emplace_back(*e);
        environment.push_back("QNX_EDITOR_IDLE_BESIDE=" + role);
        std::vector<char*> envp;
        for (auto& v : environment)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe", filter = "--benchmark_filter=^BM_HostedEditorIdleBesideChild/";
        char* argv[] = {self.data(), filter.data(), nullptr};
        // The end the child keeps, at a fixed descriptor (a dup2 clears close-on-exec); its
        // console table goes to the standard error, as the other rows' children's.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], kBesideFd);
        ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        const int spawned = ::posix_spawn(&mPid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        mSocket = ends[0];
        if (spawned != 0)
            mPid = -1;
    }

    /// Ends the child: "end", then its exit within the bound, or it is killed (told on stderr).
    ~BesideChild()
    {
        if (mSocket >= 0)
            WriteLine(mSocket, "end");
        if (mPid > 0)
        {
            const int exited = static_cast<int>(::syscall(SYS_pidfd_open, mPid, 0));
            pollfd end {exited, POLLIN, 0};
            if (exited < 0 || ::poll(&end, 1, kBesideAnswerBoundMs) <= 0)
            {
                ::kill(mPid, SIGKILL);
                std::fprintf(stderr, "BM_HostedEditorIdleBesideBareWindow: %s did not end within %d ms and was killed\n",
                             mWhat.c_str(), kBesideAnswerBoundMs);
            }
            int status = 0;
            ::waitpid(mPid, &status, 0);
            if (exited >= 0)
                ::close(exited);
        }
        if (mSocket >= 0)
            ::close(mSocket);
    }
    BesideChild(const BesideChild&) = delete;
    BesideChild& operator=(const BesideChild&) = delete;

    bool Started() const { return mPid > 0; }
    const std::string& What() const { return mWhat; }
    bool Send(const std::string& line) { return WriteLine(mSocket, line); }

    /// The child's next answer within `boundMs` (empty when none came: the bound passed or the
    /// child ended).
    std::string Answer(int boundMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;)
        {
            if (const std::size_t end = mBuffer.find('\n'); end != std::string::npos)
            {
                std::string line = mBuffer.substr(0, end);
                mBuffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable {mSocket, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char bytes[256];
            const ssize_t n = ::read(mSocket, bytes, sizeof(bytes));
            if (n <= 0)
            {
                mEnded = true;
                return {};
            }
            mBuffer.append(bytes, static_cast<std::size_t>(n));
        }
    }

    /// Whether the child closed its end (it ended) before an awaited answer.
    bool Ended() const { return mEnded; }

private:
    std::string mWhat;
    pid_t mPid = -1;
    int mSocket = -1;
    bool mEnded = false;
    std::string mBuffer;
};

/// The row's reason for a child's answer that is not the one awaited (`expected`, a command's word).
std::string BesideFailure(const BesideChild& child, const std::string& answer, const std::string& expected, int boundMs)
{
    int code = 0;
    if (std::sscanf(answer.c_str(), "error %d", &code) == 1)
    {
        const char* why = code == 1   ? "the scan found no plug-in in the bundle"
                        : code == 2 ? "the plug-in could not be instantiated"
                        : code == 3 ? "the plug-in has no editor (or there is no display)"
                        : code == 4 ? "the bare window's build of the test instrument could not be opened"
                                      : "it was told no editor size";
        return child.What() + ": " + why;
    }
    if (answer.empty() && child.Ended())
        return child.What() + " ended without telling '" + expected + "'";
    if (answer.empty())
        return child.What() + " told no '" + expected + "' within " + std::to_string(boundMs / 1000) + " s";
    return child.What() + " told '" + answer + "' where '" + expected + "' was awaited";
}

/// The product's open editor and the bare-window peer measured at the same time: two children
/// started together (`productFirst` says whose process starts first), pinned to the processors of
/// this process, each at its steady state, then measuring their own processor time over the same
/// stretches, each stretch started in both by one command (whose child is told first alternates),
/// polling and blocking loops in turn. What the machine does to both in a stretch then shows in
/// both. The figures go to `counters`; answers the row's reason when it failed, or nothing.
std::string MeasureBeside(bool productFirst, benchmark::UserCounters& counters)
{
    std::unique_ptr<BesideChild> product, peer;
    for (int i = 0; i < 2; ++i)
    {
        if (productFirst == (i == 0))
            product = std::make_unique<BesideChild>("product", "the product's child");
        else
            peer = std::make_unique<BesideChild>("peer", "the bare window's child");
    }
    if (!product->Started() || !peer->Started())
        return "a child could not be started";
    // The peer's window takes the size of the product's editor, then both reach their steady state.
    const std::string size = product->Answer(kBesideReadyBoundMs);
    int width = 0, height = 0;
    if (std::sscanf(size.c_str(), "size %d %d", &width, &height) != 2)
        return BesideFailure(*product, size, "size", kBesideReadyBoundMs);
    if (!peer->Send("open " + std::to_string(width) + " " + std::to_string(height)))
    {
        // It ended on its own: what it said before it ended tells why.
        const std::string said = peer->Answer(kBesideAnswerBoundMs);
        return BesideFailure(*peer, said, "ready", kBesideAnswerBoundMs);
    }
    double steady = 1.0;
    for (BesideChild* child : {product.get(), peer.get()})
    {
        const std::string ready = child->Answer(kBesideReadyBoundMs);
        int reached = 0;
        if (std::sscanf(ready.c_str(), "ready %d", &reached) != 1)
            return BesideFailure(*child, ready, "ready", kBesideReadyBoundMs);
        steady = std::min(steady, static_cast<double>(reached));
    }
    struct Loop
    {
        std::vector<double> product, peer;
    } loops[2];
    const int stretchMs = IdleMs(), answerBoundMs = stretchMs + kBesideAnswerBoundMs;
    for (int stretch = 0; stretch < 2 * BesideStretches(); ++stretch)
    {
        const bool blocking = stretch % 2 == 1;
        const std::string command = std::string(blocking ? "blocking " : "polling ") + std::to_string(stretchMs);
        BesideChild* first = (stretch / 2) % 2 == 0 ? product.get() : peer.get();
        BesideChild* second = first == product.get() ? peer.get() : product.get();
        if (!first->Send(command) || !second->Send(command))
            return "a child ended before its stretch";
        double percent[2] = {0.0, 0.0};
        for (BesideChild* child : {product.get(), peer.get()})
        {
            const std::string answer = child->Answer(answerBoundMs);
            if (std::sscanf(answer.c_str(), "stretch %lf", &percent[child == product.get() ? 0 : 1]) != 1)
                return BesideFailure(*child, answer, "stretch", answerBoundMs);
        }
        loops[blocking ? 1 : 0].product.push_back(percent[0]);
        loops[blocking ? 1 : 0].peer.push_back(percent[1]);
    }
    for (int blocking = 0; blocking < 2; ++blocking)
    {
        const Loop& loop = loops[blocking];
        const std::string suffix = blocking == 1 ? "_blocking" : "";
        double open = 0.0, bare = 0.0, lowest = 0.0, highest = 0.0;
        for (std::size_t i = 0; i < loop.product.size(); ++i)
        {
            open += loop.product[i];
            bare += loop.peer[i];
            const double ratio = loop.peer[i] > 0.0 ? loop.product[i] / loop.peer[i] : 0.0;
            lowest = i == 0 ? ratio : std::min(lowest, ratio);
            highest = i == 0 ? ratio : std::max(highest, ratio);
        }
        const double count = static_cast<double>(loop.product.size());
        counters["idle_beside_over_bare_window" + suffix] = bare > 0.0 ? open / bare : 0.0;
        counters["idle_beside_beyond_bare_window" + suffix + "_pct"] = (open - bare) / count;
        counters["idle_beside_stretch_lowest" + suffix] = lowest;
        counters["idle_beside_stretch_highest" + suffix] = highest;
        counters["idle_beside_open" + suffix + "_pct"] = open / count;
        counters["idle_beside_bare_window" + suffix + "_pct"] = bare / count;
    }
    counters["idle_beside_stretches"] = static_cast<double>(loops[0].product.size());
    counters["idle_beside_steady"] = steady;
    counters["idle_beside_product_first"] = productFirst ? 1.0 : 0.0;
    return {};
}

/// The side-by-side row: the product's open editor beside the bare-window peer, measured at the
/// same time (MeasureBeside); which child starts first alternates from one repetition to the next.
/// The ratios are each loop's stretches pooled (the product's processor time over the peer's),
/// beside the lowest and highest stretch's; "beyond" is the mean of the stretches' differences.
void BM_HostedEditorIdleBesideBareWindow(benchmark::State& state)
{
    const std::string row = "BM_HostedEditorIdleBesideBareWindow";
    if (QnxBench::RowFailedBefore(state, row))
        return;
    static int repetition = 0;
    const bool productFirst = repetition++ % 2 == 0;
    for (auto _ : state)
    {
        const std::string failure = MeasureBeside(productFirst, state.counters);
        if (!failure.empty())
        {
            QnxBench::FailRow(state, row, failure);
            break;
        }
    }
}

/// The peer first, then the product (and its baseline build, when named), each beside the others.
const bool gRegistered = [] {
    if (std::getenv("QNX_EDITOR_MEMORY_OUT") != nullptr)
    {
        benchmark::RegisterBenchmark("BM_HostedEditorMemoryChild", BM_HostedEditorMemoryChild)->Iterations(1);
        return true;
    }
    if (std::getenv("QNX_EDITOR_IDLE_BESIDE") != nullptr)
    {
        benchmark::RegisterBenchmark("BM_HostedEditorIdleBesideChild", BM_HostedEditorIdleBesideChild)->Iterations(1);
        return true;
    }
    std::vector<std::pair<std::string, std::string>> bundles = {{"QnxTestSynth", QNX_TEST_SYNTH_BUNDLE},
                                                                {"Product", QNX_PRODUCT_BUNDLE}};
    if (const char* baseline = std::getenv("QNX_EDITOR_MEMORY_BASELINE"); baseline != nullptr && *baseline != '\0')
        bundles.emplace_back("ProductBaseline", baseline);
    for (const auto& [name, bundle] : bundles)
        benchmark::RegisterBenchmark(("BM_HostedEditorMemory/" + name).c_str(), BM_HostedEditorMemory, bundle)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_HostedEditorIdleBesideBareWindow", BM_HostedEditorIdleBesideBareWindow)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    return true;
}();
} // namespace
