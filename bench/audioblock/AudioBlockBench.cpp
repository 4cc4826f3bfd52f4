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
// change speed for stretches of a second or so, which doubles a warm block. Paced, the walk is
// made twice: the second (`calib_again_us`) keeps its figure where the first doubles, so a slow
// first walk tells a processor whose caches were taken while the thread slept, not a slower
// processor; `cold_share` says how many blocks met that and `cold_median_us` / `warm_median_us`
// the medians of either kind. QNX_AUDIO_BENCH_TRACE=1 writes each row's medians of blocks, walk
// and walk again over ten stretches in playing order to the standard error, and what each thread
// of the process had of the processors during its blocks; QNX_AUDIO_BENCH_DUMP=<folder> writes
// every timed block of each row there. Paced, BM_AudioBlockPacedPair plays the product and the
// helpers' instrument in one row, half a block's length apart, so that both meet the same states
// of the machine's caches: once with both editors closed, and once (`editor_open`) with both open,
// each in a host's window as the open rows have it (the product's over the peer's), past their
// first frames before the timed blocks and drawn by the message thread's loop during them. With
// QNX_AUDIO_BENCH_TRACE it also writes, per repetition beside its ratio, where the process's
// large-page regions lie (the product's region for its block objects: its address, how much of it
// a large page backs, its frame, the store mapped beside it), where each bundle's code was loaded
// and what the process's other threads had of the processors, and QNX_AUDIO_BENCH_DUMP writes
// each pair's two times and start (pair-N.txt, pair-N-open.txt).
// A row reports the audio thread's share of the wall time on a processor and waiting in a
// processor's queue (`audio_run_share`, `audio_queued_share`) and the other threads' processor
// time over the wall time (`others_run_share`) and their switches per thousand blocks.
// Back to back, one more row plays the product and the helpers' instrument in one process, in
// alternating stretches of 1,000 blocks, and compares each product stretch with the peer's
// beside it (BM_AudioBlockAlternating, AlternatingStretches.h): two rows played seconds apart
// may have met the processor's two speeds.

#include "../RowFailure.h"
#include "AlternatingStretches.h"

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
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <string>
#include <sys/syscall.h>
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

/// What one thread of the process had had of the processors at a moment: its time on them and in
/// their queues (the kernel's schedstat, in nanoseconds) and its switches away from them.
struct ThreadTime
{
    long mTid = 0;
    std::string mName;
    double mRunNs = 0.0;
    double mQueuedNs = 0.0;
    long mVoluntary = 0;
    long mInvoluntary = 0;
    int mProcessor = -1;
};

long CurrentTid()
{
    return static_cast<long>(syscall(SYS_gettid));
}

/// Every thread of the process now (read from /proc: a few hundred microseconds, taken only
/// before the first timed block and after the last).
std::vector<ThreadTime> ThreadTimes()
{
    std::vector<ThreadTime> threads;
    DIR* folder = opendir("/proc/self/task");
    if (folder == nullptr)
        return threads;
    while (const dirent* entry = readdir(folder))
    {
        if (entry->d_name[0] == '.')
            continue;
        ThreadTime thread;
        thread.mTid = std::atol(entry->d_name);
        const std::string base = std::string("/proc/self/task/") + entry->d_name + "/";
        std::ifstream(base + "comm") >> thread.mName;
        std::ifstream(base + "schedstat") >> thread.mRunNs >> thread.mQueuedNs;
        std::ifstream status(base + "status");
        for (std::string line; std::getline(status, line);)
        {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                thread.mVoluntary = std::atol(line.c_str() + 24);
            else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                thread.mInvoluntary = std::atol(line.c_str() + 27);
        }
        // The processor it last ran on: field 39 of stat, counted after the name's closing bracket.
        std::ifstream statFile(base + "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos)
        {
            std::istringstream fields(stat.substr(close + 1));
            std::string field;
            for (int number = 3; number < 39 && fields >> field; ++number)
            {
            }
            fields >> thread.mProcessor;
        }
        threads.push_back(thread);
    }
    closedir(folder);
    return threads;
}

/// What the process's threads had of the processors during the timed blocks.
struct ThreadShares
{
    /// The audio thread's time on a processor, and in a queue waiting for one, over the blocks' wall time.
    double mAudioRun = 0.0;
    double mAudioQueued = 0.0;
    /// The other threads' time on a processor over the same wall time (2 = both of a pair, all the time).
    double mOthersRun = 0.0;
    /// The other threads' switches away (mostly waits ended by a wake) per thousand blocks.
    double mOthersSwitchesPerKiloBlock = 0.0;
    /// Each thread that ran during the blocks: "name(tid) run ms / switches @processor".
    std::string mReport;
};

ThreadShares CompareThreadTimes(const std::vector<ThreadTime>& before, const std::vector<ThreadTime>& after,
                                long audioTid, double wallNs, int blocks)
{
    ThreadShares shares;
    if (wallNs <= 0.0)
        return shares;
    for (const ThreadTime& now : after)
    {
        ThreadTime then;
        then.mTid = now.mTid;
        for (const ThreadTime& earlier : before)
            if (earlier.mTid == now.mTid)
                then = earlier;
        const double runNs = now.mRunNs - then.mRunNs;
        const long switches = (now.mVoluntary - then.mVoluntary) + (now.mInvoluntary - then.mInvoluntary);
        if (now.mTid == audioTid)
        {
            shares.mAudioRun = runNs / wallNs;
            shares.mAudioQueued = (now.mQueuedNs - then.mQueuedNs) / wallNs;
            continue;
        }
        shares.mOthersRun += runNs / wallNs;
        shares.mOthersSwitchesPerKiloBlock += blocks > 0 ? 1000.0 * static_cast<double>(switches) / blocks : 0.0;
        if (runNs > 0.0 || switches > 0)
        {
            char text[160];
            std::snprintf(text, sizeof(text), " %s(%ld) %.2f ms/%ld @%d", now.mName.c_str(), now.mTid, runNs / 1e6,
                          switches, now.mProcessor);
            shares.mReport += text;
        }
    }
    return shares;
}

/// What the audio thread met in one block: its time, the walk's after it, the thread's own
/// processor time in it and the system's counts for it.
struct BlockTiming
{
    double mUs = 0.0;
    double mCalibrationUs = 0.0;
    /// The same walk once more right after: what it takes with its own lines warm. Slow as the
    /// first when the processor itself runs slower; near its fast figure when only the caches
    /// were cold after the sleep.
    double mCalibrationAgainUs = 0.0;
    double mCpuUs = 0.0;
    rusage mBefore {};
    rusage mAfter {};
};

/// One block of silence through the instance, timed, and the walk after it (audio thread).
BlockTiming PlayOneBlock(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                         std::vector<unsigned char>& other)
{
    BlockTiming timing;
    Evict(other);
    buffer.clear();
    midi.clear();
    getrusage(RUSAGE_THREAD, &timing.mBefore);
    const double cpuBefore = ThreadCpuUs();
    const auto start = std::chrono::steady_clock::now();
    instance.processBlock(buffer, midi);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    timing.mCpuUs = ThreadCpuUs() - cpuBefore;
    getrusage(RUSAGE_THREAD, &timing.mAfter);
    timing.mUs = std::chrono::duration<double, std::micro>(elapsed).count();
    timing.mCalibrationUs = CalibrationUs();
    timing.mCalibrationAgainUs = CalibrationUs();
    return timing;
}

void NoteIfSlow(const BlockTiming& timing, SlowBlocks& slow)
{
    if (timing.mUs <= SlowBlocks::kLimitUs)
        return;
    ++slow.mCount;
    slow.mMinorFaults += timing.mAfter.ru_minflt - timing.mBefore.ru_minflt;
    slow.mMajorFaults += timing.mAfter.ru_majflt - timing.mBefore.ru_majflt;
    slow.mPreempted += timing.mAfter.ru_nivcsw - timing.mBefore.ru_nivcsw;
    slow.mWaits += timing.mAfter.ru_nvcsw - timing.mBefore.ru_nvcsw;
    slow.mMaxThreadCpuUs = std::max(slow.mMaxThreadCpuUs, timing.mCpuUs);
}

/// The audio thread's name, and its processor when QNX_AUDIO_BENCH_AUDIO_CPU names one.
void SetUpAudioThread()
{
    pthread_setname_np(pthread_self(), "Host Audio");
    if (const char* cpu = std::getenv("QNX_AUDIO_BENCH_AUDIO_CPU"); cpu != nullptr && *cpu != '\0')
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(std::atoi(cpu), &set);
        pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
    }
}

/// Runs `play` on an audio thread of its own while this (the message) thread runs its loop.
template <typename Play>
void OnAudioThread(Play&& play)
{
    std::atomic<bool> done {false};
    std::thread audio([&] {
        SetUpAudioThread();
        play();
        done = true;
    });
    while (!done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    audio.join();
}

std::vector<double> PlayBlocks(juce::AudioPluginInstance& instance, SlowBlocks& slow, std::vector<double>& calibration,
                               std::vector<double>& calibrationAgain, ThreadShares& shares)
{
    const int timedBlocks = TimedBlocks();
    std::vector<double> times(static_cast<std::size_t>(timedBlocks), 0.0);
    calibration.assign(static_cast<std::size_t>(timedBlocks), 0.0);
    calibrationAgain.assign(static_cast<std::size_t>(timedBlocks), 0.0);
    OnAudioThread([&] {
        const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(std::max(2, channels), kBlockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kBlockSize / kSampleRate));
        std::vector<unsigned char> other(EvictBytes(), 0);
        const Pace pace = BlockPace();
        auto next = std::chrono::steady_clock::now();
        const long audioTid = CurrentTid();
        std::vector<ThreadTime> threadsBefore;
        auto timedStart = next;
        for (int b = -kWarmUpBlocks; b < timedBlocks; ++b)
        {
            if (b == 0)
            {
                threadsBefore = ThreadTimes();
                timedStart = std::chrono::steady_clock::now();
            }
            const BlockTiming timing = PlayOneBlock(instance, buffer, midi, other);
            if (b >= 0)
            {
                times[static_cast<std::size_t>(b)] = timing.mUs;
                calibration[static_cast<std::size_t>(b)] = timing.mCalibrationUs;
                calibrationAgain[static_cast<std::size_t>(b)] = timing.mCalibrationAgainUs;
                NoteIfSlow(timing, slow);
            }
            next += period;
            if (pace == Pace::kSleep)
                std::this_thread::sleep_until(next);
            else if (pace == Pace::kSpin)
                while (std::chrono::steady_clock::now() < next)
                {
                }
        }
        const double wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - timedStart).count();
        shares = CompareThreadTimes(threadsBefore, ThreadTimes(), audioTid, wallNs, timedBlocks);
    });
    return times;
}

/// The bundle's first plug-in, instantiated and prepared to play; null with `failure` told.
std::unique_ptr<juce::AudioPluginInstance> LoadInstance(QnxBench::HostEnvironment& host, const std::string& bundle,
                                                        std::string& failure)
{
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile(types, bundle);
    if (types.isEmpty())
    {
        failure = "the scan found no plug-in in the bundle";
        return nullptr;
    }
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance =
        host.format.createInstanceFromDescription(*types[0], kSampleRate, kBlockSize, error);
    if (instance == nullptr)
    {
        failure = ("the plug-in could not be instantiated: " + error).toStdString();
        return nullptr;
    }
    instance->enableAllBuses();
    instance->prepareToPlay(kSampleRate, kBlockSize);
    return instance;
}

/// What a row that plays the peer and the product on one audio thread hands its playing: both
/// instances ([0] the peer, [1] the product), a buffer for each, the MIDI buffer and the data
/// written before each block.
struct PairPlay
{
    juce::AudioPluginInstance* mInstances[2] = {};
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> mBuffers;
    juce::MidiBuffer mMidi;
    std::vector<unsigned char> mOther;

    BlockTiming Play(int which)
    {
        return PlayOneBlock(*mInstances[which], *mBuffers[static_cast<std::size_t>(which)], mMidi, mOther);
    }
};

/// Loads the peer and then the product in one host, lets them start, with `editorOpen` opens the
/// peer's editor and then the product's, each in a host's window (the product's over the peer's),
/// and lets their first frames pass, and runs `play` (given a PairPlay) on the audio thread once
/// per iteration of the row while this thread runs its loop; closes the editors and releases both
/// after. Answers false when either failed to load or had no editor (the row is marked failed).
template <typename Play>
bool PlayPairOnAudioThread(benchmark::State& state, const std::string& row, const std::string& peerBundle,
                           const std::string& productBundle, bool editorOpen, Play&& play)
{
    if (QnxBench::RowFailedBefore(state, row))
        return false;
    QnxBench::HostEnvironment host("qnx-audio-block-bench");
    std::string failure;
    std::unique_ptr<juce::AudioPluginInstance> peer = LoadInstance(host, peerBundle, failure);
    std::unique_ptr<juce::AudioPluginInstance> product = peer != nullptr ? LoadInstance(host, productBundle, failure) : nullptr;
    if (peer == nullptr || product == nullptr)
    {
        QnxBench::FailRow(state, row, failure);
        return false;
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kStartUpMs);
    // [0] the peer's window, [1] the product's; closed before the instances go.
    std::unique_ptr<HostWindow> windows[2];
    if (editorOpen)
    {
        XSetErrorHandler(QnxBench::IgnoreAbsentAtoms);
        juce::AudioPluginInstance* instances[2] = {peer.get(), product.get()};
        for (int which = 0; which < 2; ++which)
        {
            juce::AudioProcessorEditor* editor = instances[which]->createEditor();
            if (editor == nullptr)
            {
                QnxBench::FailRow(state, row, std::string(which == 0 ? "the peer" : "the product")
                                                  + " has no editor (or there is no display)");
                return false;
            }
            windows[which] = std::make_unique<HostWindow>(editor);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kEditorSettleMs);
    }
    for (auto _ : state)
        OnAudioThread([&] {
            PairPlay pair;
            pair.mInstances[0] = peer.get();
            pair.mInstances[1] = product.get();
            for (juce::AudioPluginInstance* instance : pair.mInstances)
            {
                const int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
                pair.mBuffers.push_back(std::make_unique<juce::AudioBuffer<float>>(std::max(2, channels), kBlockSize));
            }
            pair.mOther.assign(EvictBytes(), 0);
            play(pair);
        });
    windows[1].reset();
    windows[0].reset();
    product->releaseResources();
    peer->releaseResources();
    product.reset();
    peer.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    return true;
}

/// The process's mappings that were asked to be backed by large pages (madvise, the `hg` flag)
/// and are one large page long, as the product's region for its block objects is: each one's
/// address, how much of it a large page backs, and the mapping right after it (the region's room
/// for a slot store: its length and access). Read from /proc/self/smaps (a millisecond or so;
/// taken before a row's first block).
std::string LargePageRegions()
{
    struct Mapping
    {
        unsigned long mStart = 0;
        unsigned long mEnd = 0;
        std::string mAccess;
        std::string mPath;
        long mHugeKb = 0;
        bool mAdvised = false;
    };
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);)
    {
        unsigned long start = 0;
        unsigned long end = 0;
        char access[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, access) == 3 && line.find(':') > line.find(' '))
        {
            const std::size_t path = line.find('/');
            mappings.push_back({start, end, access, path != std::string::npos ? line.substr(path) : std::string()});
        }
        else if (!mappings.empty() && line.rfind("AnonHugePages:", 0) == 0)
            mappings.back().mHugeKb = std::atol(line.c_str() + 14);
        else if (!mappings.empty() && line.rfind("VmFlags:", 0) == 0)
            mappings.back().mAdvised = line.find(" hg") != std::string::npos;
    }
    std::string report;
    constexpr unsigned long kLargePage = 2ul << 20;
    for (std::size_t i = 0; i < mappings.size(); ++i)
    {
        const Mapping& mapping = mappings[i];
        if (!mapping.mAdvised || mapping.mEnd - mapping.mStart != kLargePage || mapping.mStart % kLargePage != 0)
            continue;
        char text[160];
        std::snprintf(text, sizeof(text), " %lx %s large %ld KiB", mapping.mStart, mapping.mAccess.c_str(), mapping.mHugeKb);
        report += text;
        // The frame of the system's memory behind its first page (/proc/self/pagemap: bits 0-54,
        // bit 63 when present; read as root only), which tells one region's memory from another's.
        if (std::FILE* pagemap = std::fopen("/proc/self/pagemap", "rb"))
        {
            std::uint64_t entry = 0;
            if (std::fseek(pagemap, static_cast<long>(mapping.mStart / 4096 * sizeof(entry)), SEEK_SET) == 0
                && std::fread(&entry, sizeof(entry), 1, pagemap) == 1 && (entry >> 63) != 0)
            {
                std::snprintf(text, sizeof(text), " frame %llx", static_cast<unsigned long long>(entry & ((1ull << 55) - 1)));
                report += text;
            }
            std::fclose(pagemap);
        }
        if (i + 1 < mappings.size() && mappings[i + 1].mStart == mapping.mEnd)
        {
            std::snprintf(text, sizeof(text), ", beside %lu KiB %s", (mappings[i + 1].mEnd - mappings[i + 1].mStart) >> 10,
                          mappings[i + 1].mAccess.c_str());
            report += text;
        }
        report += ";";
    }
    // Where each bundle's code was loaded (a bundle is loaded again for each row).
    for (const Mapping& mapping : mappings)
        if (mapping.mAccess.find('x') != std::string::npos && mapping.mPath.find(".vst3/") != std::string::npos)
        {
            char text[64];
            std::snprintf(text, sizeof(text), " code %lx+%lu KiB", mapping.mStart, (mapping.mEnd - mapping.mStart) >> 10);
            report += mapping.mPath.substr(mapping.mPath.rfind('/') + 1) + text + ";";
        }
    return report.empty() ? " none" : report;
}

/// A walk that took this many times the row's median of the walks made again right after it met
/// its own lines out of the caches: the processor's caches had been taken while the thread slept.
constexpr double kColdWalkFactor = 1.25;

/// The medians of the blocks whose walk after them came out cold and of the others, and the
/// share of cold ones.
struct ColdAndWarm
{
    double mColdShare = 0.0;
    double mColdMedianUs = 0.0;
    double mWarmMedianUs = 0.0;
};

ColdAndWarm SplitByWalk(const std::vector<double>& times, const std::vector<double>& walks, const std::vector<double>& again)
{
    ColdAndWarm result;
    std::vector<double> sortedAgain = again;
    std::sort(sortedAgain.begin(), sortedAgain.end());
    const double coldWalk = kColdWalkFactor * Quantile(sortedAgain, 0.5);
    std::vector<double> cold;
    std::vector<double> warm;
    for (std::size_t i = 0; i < times.size() && i < walks.size(); ++i)
        (walks[i] > coldWalk ? cold : warm).push_back(times[i]);
    std::sort(cold.begin(), cold.end());
    std::sort(warm.begin(), warm.end());
    result.mColdShare = times.empty() ? 0.0 : static_cast<double>(cold.size()) / static_cast<double>(times.size());
    result.mColdMedianUs = Quantile(cold, 0.5);
    result.mWarmMedianUs = Quantile(warm, 0.5);
    return result;
}

/// One row: the bundle's instance, its editor open or not, its blocks' median, p99 and maximum.
void BM_AudioBlock(benchmark::State& state, const std::string& bundle, bool editorOpen)
{
    const std::string row = std::string("BM_AudioBlock/") + bundle + (editorOpen ? "/editor_open" : "/editor_closed");
    if (QnxBench::RowFailedBefore(state, row))
        return;
    // The toolkit's shutdown at the end of the row unloads the module.
    QnxBench::HostEnvironment host("qnx-audio-block-bench");
    std::string failure;
    std::unique_ptr<juce::AudioPluginInstance> instance = LoadInstance(host, bundle, failure);
    if (instance == nullptr)
    {
        QnxBench::FailRow(state, row, failure);
        return;
    }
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
    std::vector<double> calibrationAgain;
    SlowBlocks slow;
    ThreadShares shares;
    for (auto _ : state)
        times = PlayBlocks(*instance, slow, calibration, calibrationAgain, shares);
    window.reset();
    instance->releaseResources();
    instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    const ColdAndWarm split = SplitByWalk(times, calibration, calibrationAgain);
    if (const char* folder = std::getenv("QNX_AUDIO_BENCH_DUMP"); folder != nullptr && *folder != '\0')
    {
        // Every timed block of the row in playing order: its time, the walk after it and the
        // walk again, in microseconds, one file per row.
        static int rowNumber = 0;
        const std::string name = juce::File(bundle).getFileNameWithoutExtension().removeCharacters(" ").toStdString();
        std::ofstream dump(std::string(folder) + "/" + std::to_string(++rowNumber) + "-" + name
                           + (editorOpen ? "-open" : "-closed") + ".txt");
        for (std::size_t i = 0; i < times.size(); ++i)
            dump << times[i] << ' ' << calibration[i] << ' ' << calibrationAgain[i] << '\n';
    }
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
            std::vector<double> again(calibrationAgain.begin() + static_cast<long>(i * stretch),
                                      calibrationAgain.begin() + static_cast<long>((i + 1) * stretch));
            std::sort(part.begin(), part.end());
            std::sort(cal.begin(), cal.end());
            std::sort(again.begin(), again.end());
            char text[80];
            std::snprintf(text, sizeof(text), " %.2f/%.2f/%.2f", Quantile(part, 0.5), Quantile(cal, 0.5), Quantile(again, 0.5));
            line += text;
        }
        std::fprintf(stderr, "trace %s%s:%s\n", bundle.c_str(), editorOpen ? " (editor open)" : "", line.c_str());
        std::fprintf(stderr, "threads %s%s: audio %.3f run %.4f queued;%s\n", bundle.c_str(),
                     editorOpen ? " (editor open)" : "", shares.mAudioRun, shares.mAudioQueued, shares.mReport.c_str());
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
    std::vector<double> sortedAgain = calibrationAgain;
    std::sort(sortedAgain.begin(), sortedAgain.end());
    state.counters["calib_again_us"] = Quantile(sortedAgain, 0.5);
    state.counters["cold_share"] = split.mColdShare;
    state.counters["cold_median_us"] = split.mColdMedianUs;
    state.counters["warm_median_us"] = split.mWarmMedianUs;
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
    state.counters["audio_run_share"] = shares.mAudioRun;
    state.counters["audio_queued_share"] = shares.mAudioQueued;
    state.counters["others_run_share"] = shares.mOthersRun;
    state.counters["others_switches_per_kblock"] = shares.mOthersSwitchesPerKiloBlock;
}

/// Blocks of one stretch of the alternating row: a few milliseconds back to back.
constexpr int kStretchBlocks = 1000;

/// The product and a peer in one process, editor closed, back to back on one audio thread in
/// alternating stretches of kStretchBlocks blocks (peer, product, product, peer, ...: each comes
/// first in half of the pairs), as many blocks of each as a row plays. Each product stretch is
/// compared with the peer's beside it (AlternatingStretches.h): `same_speed_ratio` is the median
/// ratio over the pairs whose walks both ran at the faster speed (`kept_share` of the pairs),
/// `all_ratio` the same over all pairs, `walk_ratio` the product's stretches' walks over the
/// peer's (about 1 when the processor's speed does not follow the plug-in that plays), and
/// `product_slow_share` / `peer_slow_share` the shares of each one's stretches at the slower
/// speed. The other threads of both plug-ins run through every stretch alike: their effect on the
/// processor shows in the rows of their own (`others_run_share`), not here.
void BM_AudioBlockAlternating(benchmark::State& state, const std::string& row, const std::string& peerBundle,
                              const std::string& productBundle)
{
    const int pairs = std::max(1, TimedBlocks() / kStretchBlocks);
    QnxBench::StretchPairs stretches;
    const bool played = PlayPairOnAudioThread(state, row, peerBundle, productBundle, false, [&](PairPlay& pair) {
        for (int which = 0; which < 2; ++which)
            for (int b = 0; b < kWarmUpBlocks; ++b)
                pair.Play(which);
        std::vector<double> times(kStretchBlocks);
        std::vector<double> walks(kStretchBlocks);
        for (int p = 0; p < pairs; ++p)
            for (int half = 0; half < 2; ++half)
            {
                // Even pairs play the peer first, odd pairs the product.
                const int which = (p % 2 == 0) == (half == 0) ? 0 : 1;
                for (int b = 0; b < kStretchBlocks; ++b)
                {
                    const BlockTiming timing = pair.Play(which);
                    times[static_cast<std::size_t>(b)] = timing.mUs;
                    walks[static_cast<std::size_t>(b)] = timing.mCalibrationUs;
                }
                const QnxBench::Stretch stretch {QnxBench::MedianOf(times), QnxBench::MedianOf(walks)};
                (which == 1 ? stretches.mA : stretches.mB).push_back(stretch);
            }
    });
    if (!played)
        return;

    const QnxBench::StretchComparison comparison = QnxBench::CompareStretches(stretches);
    if (std::getenv("QNX_AUDIO_BENCH_TRACE") != nullptr)
    {
        // Ten parts of the row in playing order: the product's and the peer's blocks and walks.
        std::string line;
        const std::size_t part = stretches.mA.size() / 10;
        for (std::size_t i = 0; part > 0 && i < 10; ++i)
        {
            std::vector<double> a, aw, b, bw;
            for (std::size_t j = i * part; j < (i + 1) * part; ++j)
            {
                a.push_back(stretches.mA[j].mBlockUs);
                aw.push_back(stretches.mA[j].mWalkUs);
                b.push_back(stretches.mB[j].mBlockUs);
                bw.push_back(stretches.mB[j].mWalkUs);
            }
            char text[96];
            std::snprintf(text, sizeof(text), " %.2f/%.2f:%.2f/%.2f", QnxBench::MedianOf(a), QnxBench::MedianOf(aw),
                          QnxBench::MedianOf(b), QnxBench::MedianOf(bw));
            line += text;
        }
        std::fprintf(stderr, "trace %s (product block/walk:peer block/walk):%s\n", row.c_str(), line.c_str());
    }
    state.counters["same_speed_ratio"] = comparison.mKeptRatio;
    state.counters["kept_share"] = comparison.mPairs > 0 ? static_cast<double>(comparison.mKept) / static_cast<double>(comparison.mPairs) : 0.0;
    state.counters["product_same_speed_us"] = comparison.mKeptAUs;
    state.counters["peer_same_speed_us"] = comparison.mKeptBUs;
    state.counters["all_ratio"] = comparison.mAllRatio;
    state.counters["walk_ratio"] = comparison.mWalkRatio;
    state.counters["product_slow_share"] = comparison.mSlowShareA;
    state.counters["peer_slow_share"] = comparison.mSlowShareB;
    state.counters["pairs"] = static_cast<double>(comparison.mPairs);
}

/// The product and a peer in one process, both editors closed or (`editorOpen`) both open in
/// host windows, paced on one audio thread: in every block's length the peer plays one block and,
/// half a length later, the product one, each after the thread slept. A paced block costs about
/// four times as much when the processor's caches were taken while the thread slept as when they
/// were not, and that state of the machine lasts from a few blocks to a few seconds: two rows of
/// their own, played seconds apart, meet it in different shares. Here both meet it alike, and the
/// ratio of their medians is taken within the row.
void BM_AudioBlockPacedPair(benchmark::State& state, const std::string& row, const std::string& peerBundle,
                            const std::string& productBundle, bool editorOpen)
{
    const int timedBlocks = TimedBlocks();
    // [0] the peer, [1] the product: blocks, walks and walks again.
    std::vector<double> times[2];
    std::vector<double> walks[2];
    std::vector<double> again[2];
    // When each timed pair started (the steady clock's seconds): the dump's, to set beside the
    // machine's other work.
    std::vector<double> started;
    const bool trace = std::getenv("QNX_AUDIO_BENCH_TRACE") != nullptr;
    const char* dumpFolder = std::getenv("QNX_AUDIO_BENCH_DUMP");
    const bool dumping = dumpFolder != nullptr && *dumpFolder != '\0';
    std::string regions;
    ThreadShares shares;
    std::size_t threadsAtStart = 0;
    const bool played = PlayPairOnAudioThread(state, row, peerBundle, productBundle, editorOpen, [&](PairPlay& pair) {
        if (trace)
            regions = LargePageRegions();
        const long audioTid = CurrentTid();
        std::vector<ThreadTime> threadsBefore;
        auto timedStart = std::chrono::steady_clock::now();
        const auto half = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(0.5 * kBlockSize / kSampleRate));
        auto next = std::chrono::steady_clock::now();
        for (int b = -kWarmUpBlocks; b < timedBlocks; ++b)
            for (int which = 0; which < 2; ++which)
            {
                if (trace && b == 0 && which == 0)
                {
                    threadsBefore = ThreadTimes();
                    threadsAtStart = threadsBefore.size();
                    timedStart = std::chrono::steady_clock::now();
                }
                if (dumping && b >= 0 && which == 0)
                    started.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
                const BlockTiming timing = pair.Play(which);
                if (b >= 0)
                {
                    times[which].push_back(timing.mUs);
                    walks[which].push_back(timing.mCalibrationUs);
                    again[which].push_back(timing.mCalibrationAgainUs);
                }
                next += half;
                std::this_thread::sleep_until(next);
            }
        if (trace)
            shares = CompareThreadTimes(threadsBefore, ThreadTimes(), audioTid,
                                        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - timedStart).count(),
                                        timedBlocks);
    });
    if (!played)
        return;

    const char* names[2] = {"peer", "product"};
    double medians[2] = {};
    double p99s[2] = {};
    for (int which = 0; which < 2; ++which)
    {
        const ColdAndWarm split = SplitByWalk(times[which], walks[which], again[which]);
        std::vector<double> sorted = times[which];
        std::sort(sorted.begin(), sorted.end());
        medians[which] = Quantile(sorted, 0.5);
        p99s[which] = Quantile(sorted, 0.99);
        const std::string name = names[which];
        state.counters[name + "_median_us"] = medians[which];
        state.counters[name + "_p99_us"] = p99s[which];
        state.counters[name + "_cold_share"] = split.mColdShare;
        state.counters[name + "_cold_median_us"] = split.mColdMedianUs;
        state.counters[name + "_warm_median_us"] = split.mWarmMedianUs;
    }
    state.counters["median_ratio"] = medians[0] > 0.0 ? medians[1] / medians[0] : 0.0;
    if (trace)
    {
        std::fprintf(stderr, "pair %s: %.2fx, peer %.2f us, product %.2f us, cold %.2f / %.2f; regions:%s\n", row.c_str(),
                     state.counters["median_ratio"].value, medians[0], medians[1], state.counters["peer_cold_share"].value,
                     state.counters["product_cold_share"].value, regions.c_str());
        std::fprintf(stderr, "pair threads %zu: others %.4f run, %.0f switches per 1000 blocks;%s\n", threadsAtStart,
                     shares.mOthersRun, shares.mOthersSwitchesPerKiloBlock, shares.mReport.c_str());
    }
    if (dumping)
    {
        // Every timed pair of the row in playing order: the peer's block time and the product's,
        // in microseconds, and when the pair started (the steady clock's seconds), one file per row.
        static int pairNumber = 0;
        std::ofstream dump(std::string(dumpFolder) + "/pair-" + std::to_string(++pairNumber) + (editorOpen ? "-open" : "")
                           + ".txt");
        dump.precision(15);
        for (std::size_t i = 0; i < times[0].size() && i < times[1].size() && i < started.size(); ++i)
            dump << times[0][i] << ' ' << times[1][i] << ' ' << started[i] << '\n';
    }
    state.counters["p99_ratio"] = p99s[0] > 0.0 ? p99s[1] / p99s[0] : 0.0;
    state.counters["blocks"] = static_cast<double>(times[1].size());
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
    // Back to back, the product and the peer with the same helpers also alternate in one row;
    // paced (sleeping), they play in one row half a block's length apart, with both editors closed
    // and with both open. With a baseline, the product plays so beside it too (before and after a
    // change, in the same states of the machine).
    const Pace pace = BlockPace();
    if (pace != Pace::kSpin)
    {
        std::vector<std::pair<std::string, std::string>> peers = {
            {"QnxTestSynthHelpers", QNX_TEST_SYNTH_HELPERS_BUNDLE}};
        if (baseline != nullptr && *baseline != '\0')
            peers.emplace_back("QuartonyxConnectBaseline", baseline);
        for (const auto& [name, bundle] : peers)
        {
            const std::string over = "/QuartonyxConnect_over_" + name;
            if (pace == Pace::kNone)
            {
                const std::string row = "BM_AudioBlockAlternating" + over + "/editor_closed";
                benchmark::RegisterBenchmark(row.c_str(), BM_AudioBlockAlternating, row, bundle, product)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(1);
                continue;
            }
            for (const bool editorOpen : {false, true})
            {
                const std::string row = "BM_AudioBlockPacedPair" + over + (editorOpen ? "/editor_open" : "/editor_closed");
                benchmark::RegisterBenchmark(row.c_str(), BM_AudioBlockPacedPair, row, bundle, product, editorOpen)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(1);
            }
        }
    }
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
