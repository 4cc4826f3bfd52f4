// The remote console on the product's controller: sequential get requests through the socket
// (one client alone, and one beside 50 and 500 idle connections, as rows of their own and as
// batches alternating in one repetition), the first fill of the main slot's parameter names
// followed by 1,000 prefix look-ups, and list over 10,000 presets. The console runs its commands
// on the module's message thread, so the times are wall-clock times.

#include "controller/QuartonyxController.h"
#include "messaging/IPCClient.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "Remote/RemoteController.h"
#include "vst3/MessageThread.h"

#include "../MedianOf.h"
#include "../MessageThreadCall.h"
#include "../RowFailure.h"

#include <Resources.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korvane;
namespace fs = std::filesystem;

namespace
{
/// One initialised controller with a console of its own.
struct ConsoleSession
{
    ConsoleSession() : messageThread(Platform::MessageThread::Acquire())
    {
        static const bool resources = [] {
            Resources::GetInstance()->SetResourcesFolder(std::string(QNX_PRODUCT_RESOURCES) + "/");
            Resources::GetInstance()->AddNewResourcesPath(QNX_PRODUCT_RESOURCES);
            return true;
        }();
        (void)resources;
        controller = new QuartonyxEditor::QuartonyxController();
        controller->SetResourceFileNames("Quartonyx Connect");
        ok = controller->initialize(nullptr) == Steinberg::kResultOk;
        endpoint = "qnx-console-bench-" + std::to_string(::getpid());
        QnxBench::MustHaveRun(messageThread->CallSync([this] { console = std::make_unique<WrapperLib::RemoteController>(controller, endpoint); }));
        for (int i = 0; i < 300 && !console->IsListening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ok = ok && console->IsListening();
    }
    ~ConsoleSession()
    {
        QnxBench::MustHaveRun(messageThread->CallSync([this] { console.reset(); }));
        controller->terminate();
        controller->release();
    }
    std::unique_ptr<IPC::IPCClient> Client() const
    {
        return std::make_unique<IPC::IPCClient>("bench", endpoint, IPC::TransportKind::Socket, IPC::NotificationHandler(),
                                                5000, false, true);
    }

    std::shared_ptr<Platform::MessageThread> messageThread;
    QuartonyxEditor::QuartonyxController* controller = nullptr;
    std::unique_ptr<WrapperLib::RemoteController> console;
    std::string endpoint;
    bool ok = false;
};

ConsoleSession& Session()
{
    static ConsoleSession session;
    return session;
}

/// The console of a row about to run, or null (the row marked failed) when an earlier row failed
/// or the console did not start.
ConsoleSession* RowSession(benchmark::State& state, const std::string& row)
{
    if (QnxBench::RowFailedBefore(state, row))
        return nullptr;
    ConsoleSession& session = Session();
    if (!session.ok)
    {
        QnxBench::FailRow(state, row, "no console");
        return nullptr;
    }
    return &session;
}

/// 500 idle clients hold about 2,000 descriptors with the server's ends: the soft limit of open
/// files is raised to the hard one for that (once, for the benchmark's process).
void AllowManyOpenFiles()
{
    static const bool raised = [] {
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return false;
        limit.rlim_cur = limit.rlim_max;
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }();
    (void)raised;
}

/// The processor time of the whole process (every thread) so far, in microseconds.
double ProcessProcessorMicros()
{
    timespec time {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_nsec) / 1e3;
}

/// What the scheduler counted for each thread of the process so far, by thread id: its switches
/// (each time it slept or was put aside) and its moves to another processor.
struct ThreadCounts
{
    double switches = 0;
    double migrations = 0;
};
std::map<std::string, ThreadCounts> SchedulerCounts()
{
    std::map<std::string, ThreadCounts> counts;
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
    {
        std::ifstream sched(task.path() / "sched");
        ThreadCounts& thread = counts[task.path().filename().string()];
        for (std::string line; std::getline(sched, line);)
        {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            if (line.rfind("nr_switches", 0) == 0)
                thread.switches = std::stod(line.substr(colon + 1));
            else if (line.rfind("se.nr_migrations", 0) == 0)
                thread.migrations = std::stod(line.substr(colon + 1));
        }
    }
    return counts;
}

/// The switches of all the process's threads so far (each time one slept or was put aside), in
/// one call whatever the number of threads.
double ProcessSwitches()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw) + static_cast<double>(usage.ru_nivcsw);
}

/// Per request between two counts: the switches and processor moves of all threads, and how many
/// threads switched at least once per request (the threads each get wakes).
void CountScheduling(benchmark::State& state, const std::map<std::string, ThreadCounts>& before, double requests)
{
    double switches = 0;
    double migrations = 0;
    int woken = 0;
    for (const auto& [id, after] : SchedulerCounts())
    {
        const auto then = before.find(id);
        const ThreadCounts start = then == before.end() ? ThreadCounts {} : then->second;
        switches += after.switches - start.switches;
        migrations += after.migrations - start.migrations;
        woken += after.switches - start.switches >= requests ? 1 : 0;
    }
    state.counters["switches/request"] = switches / requests;
    state.counters["migrations/request"] = migrations / requests;
    state.counters["threads woken"] = woken;
}

/// Opens `count` idle clients of the console into `others`. The server accepts one waiting
/// connection per pass, and tells none: a connection not yet live is opened again, 5 ms apart, at
/// most 100 times. False, said on the error output, when the last try of one of them failed.
bool OpenIdleClients(ConsoleSession& session, int count, std::vector<std::unique_ptr<IPC::IPCClient>>& others)
{
    for (int i = 0; i < count; ++i)
    {
        others.push_back(session.Client());
        // Until a call finds the connection live (it opens a new one, and says so, while not).
        auto [code, opened] = others.back()->EnsureConnected();
        for (int tries = 0; tries < 100 && opened; ++tries)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::tie(code, opened) = others.back()->EnsureConnected();
        }
        if (opened && code != IPC::IPCErrorCode::Success)
        {
            std::fprintf(stderr, "console bench: idle connection %d of %d not taken after 100 tries\n", i + 1, count);
            return false;
        }
    }
    return true;
}

/// `count` gets one after the other, each waiting for its reply; false, with what failed in
/// `why`, when a request failed.
bool Gets(IPC::IPCClient& client, int count, std::string& why)
{
    std::string reply;
    for (int i = 0; i < count; ++i)
        if (const IPC::IPCErrorCode code = client.Request("get Steiner_Cutoff", reply);
            code != IPC::IPCErrorCode::Success)
        {
            why = "request " + std::to_string(i) + " failed (code " + std::to_string(code.code) +
                  (code.message.empty() ? "" : ": " + code.message) + ")";
            return false;
        }
    return true;
}

/// 1,000 get requests one after the other, each waiting for its reply; `idle` connections stay
/// open beside the client the whole time.
void RoundTrips(benchmark::State& state, const std::string& row, int idle)
{
    ConsoleSession* const started = RowSession(state, row);
    if (started == nullptr)
        return;
    ConsoleSession& session = *started;
    AllowManyOpenFiles();
    std::vector<std::unique_ptr<IPC::IPCClient>> others;
    if (!OpenIdleClients(session, idle, others))
    {
        state.SkipWithError("an idle connection was not taken (see the error output)");
        return;
    }
    auto client = session.Client();
    // Kept for the report: SkipWithError keeps the pointer it is given.
    static std::string why;
    const std::map<std::string, ThreadCounts> scheduledBefore = SchedulerCounts();
    const double processorBefore = ProcessProcessorMicros();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!Gets(*client, 1000, why))
        {
            QnxBench::FailRow(state, row, why);
            return;
        }
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us/request"] = micros / (1000.0 * static_cast<double>(state.iterations()));
    // What the whole process (server, message thread, client and the idle connections' own
    // threads) spent per request: on a machine whose other work stretches the wall-clock time,
    // the share that grows with the idle connections shows here.
    state.counters["cpu_us/request"] =
        (ProcessProcessorMicros() - processorBefore) / (1000.0 * static_cast<double>(state.iterations()));
    CountScheduling(state, scheduledBefore, 1000.0 * static_cast<double>(state.iterations()));
}

/// Alone, beside 50 and beside 500 idle connections: with 500 the process holds over 1,024
/// descriptors, and the measured client's socket is numbered past what select() can watch.
void BM_GetRoundTrips1000(benchmark::State& state)
{
    RoundTrips(state, QnxBench::RowName(__func__, {state.range(0)}), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GetRoundTrips1000)->Arg(0)->Arg(50)->Arg(500)->ArgNames({"idle"})->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// The descriptors the process holds now.
std::size_t OpenDescriptors()
{
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

/// Waits within 10 s until the process holds at least (`more`) or at most (`!more`) `target`
/// descriptors: what tells that the server took or let go of its ends of the idle connections
/// (each holds its socket and its client's wake pipe, and the server its end). False, after a
/// note on standard error, when the bound passed first.
bool WaitForDescriptors(std::size_t target, bool more)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (std::size_t now = OpenDescriptors();; now = OpenDescriptors())
    {
        if (more ? now >= target : now <= target)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf(stderr, "console bench: %zu descriptors after 10 s, %s %zu awaited\n", now,
                         more ? "at least" : "at most", target);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

/// What stands beside the measured client in the batches beside: 500 idle console clients, or,
/// to tell the kernel's share, 500 pairs of connected Unix sockets that no server watches.
enum class Beside
{
    IdleConnections,
    SocketPairs,
};

/// Batches of gets alone and beside 500 idle connections, alternating in one repetition (alone,
/// beside, beside, alone, twelve rounds over: a drift in the machine's speed weighs on both
/// alike) on the same console and the same client. What stands beside is opened before a batch
/// beside and closed before a batch alone; a batch beside starts once the process holds the
/// descriptors of all the idle connections (the server's ends among them), a batch alone once it
/// holds no more than before the first: the batches differ only in what stands beside.
/// Besides the ratio of all the time beside over all the time alone (`beside/alone`), each round
/// gives a ratio of its own, its two batches beside over its two alone, and the row tells their
/// median (`median round beside/alone`): on two processors a get's time follows what the other
/// processor does (three threads wake each other across them), and a stretch where it ran slower
/// or faster sways the pooled ratio by the batches it fell on, while the median of the rounds
/// leaves out the few it fell on. Every get of every round is counted in both.
void BM_GetRoundTripsAloneAndBeside500(benchmark::State& state, Beside besideWhat)
{
    const std::string row = QnxBench::RowName(__func__, {static_cast<int64_t>(besideWhat)});
    ConsoleSession* const started = RowSession(state, row);
    if (started == nullptr)
        return;
    ConsoleSession& session = *started;
    AllowManyOpenFiles();
    constexpr int kIdle = 500;
    constexpr int kBatch = 100;
    constexpr int kRounds = 12;
    constexpr auto kSettle = std::chrono::milliseconds(300);
    auto client = session.Client();
    // Kept for the report: SkipWithError keeps the pointer it is given.
    static std::string why;
    double aloneSwitches = 0;
    double besideSwitches = 0;
    // One batch of gets, its wall-clock and processor time and its threads' switches added to the
    // sums given; false (the row failed) when a request failed. The switches are counted for the
    // whole process by one call on either side of a batch, alike alone and beside: read from each
    // thread's scheduler file, a batch beside came just after the client's thread had read 500
    // more files (milliseconds of its own) than a batch alone, and its gets took about 2 % longer
    // for it (why, the caches or the scheduler's view of that thread, is not traced).
    const auto batch = [&](double& micros, double& processor, double& switches) {
        const double switchesBefore = ProcessSwitches();
        const double processorBefore = ProcessProcessorMicros();
        const auto start = std::chrono::steady_clock::now();
        if (!Gets(*client, kBatch, why))
            return false;
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        processor += ProcessProcessorMicros() - processorBefore;
        switches += ProcessSwitches() - switchesBefore;
        return true;
    };
    double warmMicros = 0;
    double warmProcessor = 0;
    double warmSwitches = 0;
    // The client connects and the path warms up before anything is counted.
    if (!batch(warmMicros, warmProcessor, warmSwitches))
    {
        QnxBench::FailRow(state, row, why);
        return;
    }
    const std::size_t alone = OpenDescriptors();
    std::vector<std::unique_ptr<IPC::IPCClient>> others;
    std::vector<int> pairs;
    const auto setIdle = [&](bool open) {
        if (!open)
        {
            others.clear();
            for (const int end : pairs)
                ::close(end);
            pairs.clear();
            return WaitForDescriptors(alone, false);
        }
        if (besideWhat == Beside::SocketPairs)
        {
            for (int i = 0; i < kIdle; ++i)
                if (int ends[2] = {-1, -1}; ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0)
                    pairs.insert(pairs.end(), {ends[0], ends[1]});
            return pairs.size() == 2 * kIdle;
        }
        return OpenIdleClients(session, kIdle, others) && WaitForDescriptors(alone + 4 * kIdle, true);
    };
    double aloneMicros = 0;
    double besideMicros = 0;
    double aloneProcessor = 0;
    double besideProcessor = 0;
    std::vector<double> roundRatios;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round)
        {
            double roundAlone = 0;
            double roundBeside = 0;
            for (const bool beside : {false, true, true, false})
            {
                if (beside != (!others.empty() || !pairs.empty()))
                {
                    if (!setIdle(beside))
                    {
                        QnxBench::FailRow(state, row, "what stands beside was not opened, or not let go of, in 10 s");
                        return;
                    }
                    // What the kernel does after hundreds of sockets and threads went (frees it
                    // defers) keeps the other processor awake for a while, and a get whose thread
                    // wakes there is then faster: the batches alone just after a close ran up to
                    // a fifth faster than later ones. Gets not counted run first, for at least
                    // kSettle, so that every counted batch meets the machine at rest.
                    const auto settled = std::chrono::steady_clock::now() + kSettle;
                    while (std::chrono::steady_clock::now() < settled)
                        if (!batch(warmMicros, warmProcessor, warmSwitches))
                        {
                            QnxBench::FailRow(state, row, why);
                            return;
                        }
                }
                double& micros = beside ? besideMicros : aloneMicros;
                const double before = micros;
                if (!batch(micros, beside ? besideProcessor : aloneProcessor, beside ? besideSwitches : aloneSwitches))
                {
                    QnxBench::FailRow(state, row, why);
                    return;
                }
                (beside ? roundBeside : roundAlone) += micros - before;
            }
            roundRatios.push_back(roundBeside / roundAlone);
        }
    const double gets = static_cast<double>(kRounds * 2 * kBatch) * static_cast<double>(state.iterations());
    state.counters["alone us/request"] = aloneMicros / gets;
    state.counters["beside us/request"] = besideMicros / gets;
    state.counters["beside/alone"] = besideMicros / aloneMicros;
    state.counters["median round beside/alone"] = QnxBench::MedianOf(roundRatios);
    state.counters["rounds"] = static_cast<double>(roundRatios.size());
    state.counters["cpu beside/alone"] = besideProcessor / aloneProcessor;
    state.counters["alone switches/request"] = aloneSwitches / gets;
    state.counters["beside switches/request"] = besideSwitches / gets;
}
BENCHMARK_CAPTURE(BM_GetRoundTripsAloneAndBeside500, idle_connections, Beside::IdleConnections)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_GetRoundTripsAloneAndBeside500, unix_socket_pairs, Beside::SocketPairs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// The main slot's names, as the console's completion lists them.
std::vector<std::string> ParamNames(ConsoleSession& session)
{
    std::vector<std::string> names;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        const std::string all = session.console->CompleteParamName(0, "");
        for (std::size_t start = 0; start < all.size();)
        {
            const std::size_t end = std::min(all.find('\n', start), all.size());
            names.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }));
    return names;
}

/// 1,000 prefixes of names drawn evenly from the whole set, each the name without its last
/// `cut` characters (at least one character), or of 4 to 8 characters when `cut` is 0.
std::vector<std::string> Prefixes(const std::vector<std::string>& names, std::size_t cut)
{
    std::vector<std::string> prefixes;
    for (std::size_t i = 0; i < 1000 && !names.empty(); ++i)
    {
        const std::string& name = names[i * names.size() / 1000];
        const std::size_t length = cut == 0 ? 4 + i % 5 : std::max<std::size_t>(1, name.size() - std::min(cut, name.size()));
        prefixes.push_back(name.substr(0, length));
    }
    return prefixes;
}

void Lookups(benchmark::State& state, const char* row, std::size_t cut, bool fill)
{
    ConsoleSession* const started = RowSession(state, row);
    if (started == nullptr)
        return;
    ConsoleSession& session = *started;
    WrapperLib::RemoteController& console = *session.console;
    const std::vector<std::string> prefixes = Prefixes(ParamNames(session), cut);
    std::size_t bytes = 0;
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            if (fill)
                console.ClearParamNames(0);
            for (const std::string& prefix : prefixes)
                bytes += console.CompleteParamName(0, prefix).size();
        }));
    state.counters["names"] = static_cast<double>(console.GetParamNameCount(0));
    state.counters["reply bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

/// The first completion of a part's names reads the instrument's descriptors into the sorted
/// set; then 1,000 completions of names typed all but their last two characters.
void BM_ParamNameFillAnd1000Lookups(benchmark::State& state)
{
    Lookups(state, __func__, 2, true);
}
BENCHMARK(BM_ParamNameFillAnd1000Lookups)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The names already read; 1,000 completions of short prefixes (4 to 8 characters): about two
/// thirds of the product's names are its MIDI helpers, whose short prefixes each list some
/// 2,000 names, so the replies' size rules the time.
void BM_ParamName1000ShortPrefixLookups(benchmark::State& state)
{
    Lookups(state, __func__, 0, false);
}
BENCHMARK(BM_ParamName1000ShortPrefixLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The fill alone: the instrument's names read into the sorted set.
void BM_ParamNameFill(benchmark::State& state)
{
    const char* row = __func__;
    ConsoleSession* const started = RowSession(state, row);
    if (started == nullptr)
        return;
    ConsoleSession& session = *started;
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            session.console->ClearParamNames(0);
            benchmark::DoNotOptimize(session.console->CompleteParamName(0, "Steiner_Cutoff_"));
        }));
}
BENCHMARK(BM_ParamNameFill)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// list over a library of 10,000 presets in 40 banks of the product's instrument.
void BM_List10000Presets(benchmark::State& state)
{
    const char* row = __func__;
    ConsoleSession* const started = RowSession(state, row);
    if (started == nullptr)
        return;
    ConsoleSession& session = *started;
    const fs::path folder = fs::temp_directory_path() / ("qnx-console-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (int i = 0; i < 10000; ++i)
    {
        JuceKorvaneLib::PresetData preset;
        preset.mId.mName = "Preset " + std::to_string(i);
        preset.mId.mPackName = "Bank " + std::to_string(i % 40);
        preset.mId.mInstrumentId = 48;
        preset.mId.mType = "Bass";
        JuceKorvaneLib::WritePresetFile(folder / "Quartonyx Connect" / "User" / preset.mId.mPackName / preset.mId.mName,
                                        preset);
    }
    const fs::path database = folder / "db.db3";
    JuceKorvaneLib::PresetDatabase(database.string()).CreateTables();
    auto browser = std::make_unique<JuceKorvaneLib::PresetBrowserController>(
        database.string(), std::vector<std::string> {"Quartonyx Connect"});
    JuceKorvaneLib::PresetFileTimes times;
    browser->processPresetsFiles(fs::canonical(folder / "Quartonyx Connect").string(), times, "", false);
    QnxBench::MustHaveRun(session.messageThread->CallSync(
        [&] { session.controller->GetPresetManager()->SetPresetBrowserController(std::move(browser)); }));
    std::size_t lines = 0;
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            const std::string text = session.console->ExecuteCommand("list");
            lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        }));
    state.counters["presets"] = static_cast<double>(lines);
    fs::remove_all(folder);
    // A list that names fewer presets than the library holds times a smaller answer.
    if (lines < 10000)
        QnxBench::FailRow(state, row,
                          "the list named " + std::to_string(lines) + " lines, fewer than the 10,000 presets");
}
BENCHMARK(BM_List10000Presets)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
