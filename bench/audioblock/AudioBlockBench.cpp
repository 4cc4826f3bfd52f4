// The time of one 512-frame block at 44.1 kHz on a host's audio thread, as JUCE's VST3 hosting
// meets the bundle: the product beside the test instrument bundle in the same run, each with its
// editor closed and open. The test instrument comes twice: with its five parameters, and with the
// 2,080 hidden MIDI controller helpers the product has too, which the host looks over in every
// block (its own cost, the same for any plug-in with that many parameters). The blocks run at the
// pace of the sample rate on a thread of their own while the message thread runs its loop, as in
// a playing host; each row reports the median, 99th percentile and maximum of the blocks' times
// in microseconds. The product finds no synthesizer: its virtual MIDI port folder is private and
// empty.
// Pin the program to two processors for figures that compare (taskset -c 12,13).
// QNX_AUDIO_BENCH_PACE=none plays the blocks back to back (warm), =spin paces them spinning.
// QNX_AUDIO_BENCH_AUDIO_CPU=N moves the audio thread alone to processor N, away from the plug-in's
// other threads (taskset -c 13 with N = 12): what the block costs without them beside it.
// Each row also reports `calib_us`, the median time of a fixed walk the audio thread does after
// each block (the processor's own speed then), and `fast_median_us`, the median of the blocks
// whose walk ran at the run's faster speed (`fast_share` of them): this machine's processors
// change speed for stretches of a second or so, which doubles a warm block. QNX_AUDIO_BENCH_TRACE=1
// writes each row's medians of blocks and walk over ten stretches in playing order to the
// standard error.

#include "../RowFailure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "../HostEnvironment.h"
#include "../HostedEditorWindow.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;
/// Blocks played before the timed ones: the first touch of the instance's buffers and code.
constexpr int kWarmUpBlocks = 50;
/// Timed blocks of a row by default (about 11.6 s of playing); QNX_AUDIO_BENCH_BLOCKS sets another count.
constexpr int kTimedBlocks = 1000;

/// QNX_AUDIO_BENCH_EVICT_KB=N writes N KiB of other data before each block, as the machine's
/// other work does between two blocks: the block then meets its code and data out of the caches
/// that size covers (under callgrind's cache simulation, its misses count the lines it touches).
std::size_t EvictBytes()
{
    const char* text = std::getenv("QNX_AUDIO_BENCH_EVICT_KB");
    const long kib = text != nullptr ? std::atol(text) : 0;
    return kib > 0 ? static_cast<std::size_t>(kib) * 1024 : 0;
}

void Evict(std::vector<unsigned char>& other)
{
    for (std::size_t i = 0; i < other.size(); i += 64)
        other[i] = static_cast<unsigned char>(other[i] + 1);
}

/// How the blocks follow each other: QNX_AUDIO_BENCH_PACE=none plays them back to back (the
/// block meets its code and data warm), =spin waits for each block's time spinning instead of
/// sleeping (the thread keeps its processor); anything else sleeps until the block's time.
enum class Pace
{
    kSleep,
    kSpin,
    kNone
};

Pace BlockPace()
{
    const char* text = std::getenv("QNX_AUDIO_BENCH_PACE");
    const std::string pace = text != nullptr ? text : "";
    return pace == "none" ? Pace::kNone : (pace == "spin" ? Pace::kSpin : Pace::kSleep);
}

int TimedBlocks()
{
    const char* text = std::getenv("QNX_AUDIO_BENCH_BLOCKS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : kTimedBlocks;
}
/// The instance's start-up (the product's first fetch of its state, its timers) before playing.
constexpr int kStartUpMs = 3000;
/// The editor's first frames before playing.
constexpr int kEditorSettleMs = 1500;


using QnxBench::HostWindow;

/// The value below which the given share of the sorted times lies.
double Quantile(const std::vector<double>& sorted, double share)
{
    if (sorted.empty())
        return 0.0;
    const auto index = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

/// Plays blocks of silence through the instance on an audio thread of its own at the pace of the
/// sample rate while this (the message) thread runs its loop; answers each timed block's time in
/// microseconds.
/// What happened on the audio thread during the blocks over the idle limit: the page faults it
/// took and the times the system took the processor from it.
struct SlowBlocks
{
    static constexpr double kLimitUs = 500.0;
    int mCount = 0;
    long mMinorFaults = 0;
    long mMajorFaults = 0;
    long mPreempted = 0;
    long mWaits = 0;
    /// The longest processor time the audio thread itself spent in one of those blocks: far below
    /// the block's own time when the thread ran, unswitched, on a processor that was not running
    /// (a virtual machine's processor taken away by its host).
    double mMaxThreadCpuUs = 0.0;
};

double ThreadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

/// A fixed piece of the host's own kind of work (a walk over 2,080 flags, one bit at a time, as
/// the host's parameter loop), timed on the audio thread after each block: the processor's own
/// speed at that moment, whatever the plug-in. A row whose blocks and this both come out slow met
/// a slow processor (another virtual processor's work on the same core, say), not a slow block.
double CalibrationUs()
{
    static volatile std::uint32_t flags[65] = {};
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (int word = 0; word < 65; ++word)
    {
        const std::uint32_t bits = flags[word];
        for (int bit = 0; bit < 32; ++bit)
            if ((bits >> bit) & 1u)
                ++found;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

std::vector<double> PlayBlocks(juce::AudioPluginInstance& instance, SlowBlocks& slow, std::vector<double>& calibration)
{
    const int timedBlocks = TimedBlocks();
    std::vector<double> times(static_cast<std::size_t>(timedBlocks), 0.0);
    calibration.assign(static_cast<std::size_t>(timedBlocks), 0.0);
    std::atomic<bool> done {false};
    std::thread audio([&] {
        pthread_setname_np(pthread_self(), "Host Audio");
        if (const char* cpu = std::getenv("QNX_AUDIO_BENCH_AUDIO_CPU"); cpu != nullptr && *cpu != '\0')
        {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(std::atoi(cpu), &set);
            pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
        }
        const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(std::max(2, channels), kBlockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kBlockSize / kSampleRate));
        std::vector<unsigned char> other(EvictBytes(), 0);
        const Pace pace = BlockPace();
        auto next = std::chrono::steady_clock::now();
        for (int b = -kWarmUpBlocks; b < timedBlocks; ++b)
        {
            Evict(other);
            buffer.clear();
            midi.clear();
            rusage before {};
            getrusage(RUSAGE_THREAD, &before);
            const double cpuBefore = ThreadCpuUs();
            const auto start = std::chrono::steady_clock::now();
            instance.processBlock(buffer, midi);
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double cpuUs = ThreadCpuUs() - cpuBefore;
            rusage after {};
            getrusage(RUSAGE_THREAD, &after);
            const double us = std::chrono::duration<double, std::micro>(elapsed).count();
            const double calibrationUs = CalibrationUs();
            if (b >= 0)
            {
                times[static_cast<std::size_t>(b)] = us;
                calibration[static_cast<std::size_t>(b)] = calibrationUs;
            }
            if (b >= 0 && us > SlowBlocks::kLimitUs)
            {
                ++slow.mCount;
                slow.mMinorFaults += after.ru_minflt - before.ru_minflt;
                slow.mMajorFaults += after.ru_majflt - before.ru_majflt;
                slow.mPreempted += after.ru_nivcsw - before.ru_nivcsw;
                slow.mWaits += after.ru_nvcsw - before.ru_nvcsw;
                slow.mMaxThreadCpuUs = std::max(slow.mMaxThreadCpuUs, cpuUs);
            }
            next += period;
            if (pace == Pace::kSleep)
                std::this_thread::sleep_until(next);
            else if (pace == Pace::kSpin)
                while (std::chrono::steady_clock::now() < next)
                {
                }
        }
        done = true;
    });
    while (!done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    audio.join();
    return times;
}

/// One row: the bundle's instance, its editor open or not, its blocks' median, p99 and maximum.
void BM_AudioBlock(benchmark::State& state, const std::string& bundle, bool editorOpen)
{
    const std::string row = std::string("BM_AudioBlock/") + bundle + (editorOpen ? "/editor_open" : "/editor_closed");
    if (QnxBench::RowFailedBefore(state, row))
        return;
    // The toolkit's shutdown at the end of the row unloads the module.
    QnxBench::HostEnvironment host("qnx-audio-block-bench");
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, bundle);
    if (types.isEmpty())
    {
        QnxBench::FailRow(state, row, "the scan found no plug-in in the bundle");
        return;
    }
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance =
        host.format.createInstanceFromDescription(*types[0], kSampleRate, kBlockSize, error);
    if (instance == nullptr)
    {
        const std::string message = ("the plug-in could not be instantiated: " + error).toStdString();
        QnxBench::FailRow(state, row, message);
        return;
    }
    instance->enableAllBuses();
    instance->prepareToPlay(kSampleRate, kBlockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kStartUpMs);
    std::unique_ptr<HostWindow> window;
    if (editorOpen)
    {
        XSetErrorHandler(QnxBench::IgnoreAbsentAtoms);
        juce::AudioProcessorEditor* editor = instance->createEditor();
        if (editor == nullptr)
        {
            QnxBench::FailRow(state, row, "the plug-in has no editor (or there is no display)");
            return;
        }
        window = std::make_unique<HostWindow>(editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kEditorSettleMs);
    }
    // What the host looks over in every block: one flag per parameter.
    const auto parameters = static_cast<double>(instance->getParameters().size());
    std::vector<double> times;
    std::vector<double> calibration;
    SlowBlocks slow;
    for (auto _ : state)
        times = PlayBlocks(*instance, slow, calibration);
    window.reset();
    instance->releaseResources();
    instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    if (std::getenv("QNX_AUDIO_BENCH_TRACE") != nullptr)
    {
        // The medians of ten stretches of the row in playing order: a row slow from its start to
        // its end, or a machine that changed under it.
        std::string line;
        const std::size_t stretch = times.size() / 10;
        for (std::size_t i = 0; stretch > 0 && i < 10; ++i)
        {
            std::vector<double> part(times.begin() + static_cast<long>(i * stretch), times.begin() + static_cast<long>((i + 1) * stretch));
            std::vector<double> cal(calibration.begin() + static_cast<long>(i * stretch), calibration.begin() + static_cast<long>((i + 1) * stretch));
            std::sort(part.begin(), part.end());
            std::sort(cal.begin(), cal.end());
            char text[64];
            std::snprintf(text, sizeof(text), " %.2f/%.2f", Quantile(part, 0.5), Quantile(cal, 0.5));
            line += text;
        }
        std::fprintf(stderr, "trace %s%s:%s\n", bundle.c_str(), editorOpen ? " (editor open)" : "", line.c_str());
    }
    // The blocks the processor ran at its faster speed (the walk after them within a quarter of
    // the fastest tenth of a row so far in this run): rows in different states of the machine
    // compare there. A row that met only the slower speed after one that met the faster has none.
    std::vector<double> sortedCalibration = calibration;
    std::sort(sortedCalibration.begin(), sortedCalibration.end());
    static double fastestWalkUs = 1e300; // the rows run one after the other on this thread
    fastestWalkUs = std::min(fastestWalkUs, Quantile(sortedCalibration, 0.1));
    const double fastWalk = 1.25 * fastestWalkUs;
    std::vector<double> fastTimes;
    for (std::size_t i = 0; i < times.size(); ++i)
        if (calibration[i] <= fastWalk)
            fastTimes.push_back(times[i]);
    std::sort(fastTimes.begin(), fastTimes.end());
    std::sort(times.begin(), times.end());
    state.counters["calib_us"] = Quantile(sortedCalibration, 0.5);
    state.counters["fast_share"] = times.empty() ? 0.0 : static_cast<double>(fastTimes.size()) / static_cast<double>(times.size());
    state.counters["fast_median_us"] = Quantile(fastTimes, 0.5);
    state.counters["median_us"] = Quantile(times, 0.5);
    state.counters["p99_us"] = Quantile(times, 0.99);
    state.counters["max_us"] = times.empty() ? 0.0 : times.back();
    state.counters["blocks"] = static_cast<double>(times.size());
    state.counters["parameters"] = parameters;
    state.counters["over_500us"] = slow.mCount;
    state.counters["slow_minflt"] = static_cast<double>(slow.mMinorFaults);
    state.counters["slow_majflt"] = static_cast<double>(slow.mMajorFaults);
    state.counters["slow_preempt"] = static_cast<double>(slow.mPreempted);
    state.counters["slow_waits"] = static_cast<double>(slow.mWaits);
    state.counters["slow_cpu_max_us"] = slow.mMaxThreadCpuUs;
}

void RegisterRows()
{
    // QNX_AUDIO_BENCH_BUNDLE names another build of the product's bundle to measure in its place;
    // QNX_AUDIO_BENCH_BASELINE one to measure beside it (an earlier build: before and after a change).
    const char* other = std::getenv("QNX_AUDIO_BENCH_BUNDLE");
    const std::string product = other != nullptr && *other != '\0' ? other : QNX_PRODUCT_BUNDLE;
    const char* baseline = std::getenv("QNX_AUDIO_BENCH_BASELINE");
    // The peers first and the product after them, so that each row is measured beside its peers.
    std::vector<std::pair<const char*, std::string>> bundles = {{"QnxTestSynth", QNX_TEST_SYNTH_BUNDLE},
                                                                {"QnxTestSynthHelpers", QNX_TEST_SYNTH_HELPERS_BUNDLE}};
    if (baseline != nullptr && *baseline != '\0')
        bundles.emplace_back("QuartonyxConnectBaseline", baseline);
    bundles.emplace_back("QuartonyxConnect", product);
    for (const bool editorOpen : {false, true})
        for (const auto& [name, bundle] : bundles)
        {
            const std::string row = std::string("BM_AudioBlock/") + name + (editorOpen ? "/editor_open" : "/editor_closed");
            benchmark::RegisterBenchmark(row.c_str(), BM_AudioBlock, bundle, editorOpen)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
}

const bool kRegistered = (RegisterRows(), true);
} // namespace
