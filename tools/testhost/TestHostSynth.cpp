// Test host commands that talk to the simulated synthesizer (quartonyx-simulator) beside the
// plug-in.
//
// The simulator's control socket and log file come from the environment (QNX_SIM_SOCKET and
// QNX_SIM_LOG, set by tests/lib/with_simulator.sh).

#include "TestHost.h"
#include "TestHostSockets.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace Korvane::Tools
{
namespace
{
using Sockets::Env;

/// Sends one control command to the simulator and answers its reply ("error: ..." on failure).
std::string SimulatorCommand(const std::string& command)
{
    return Sockets::ControlCommand("QNX_SIM_SOCKET", "simulator", command);
}

/// The complete lines the simulator logged after `offset` bytes of its log, each with the offset
/// just past it.
std::vector<std::pair<std::string, std::size_t>> LogLinesAfter(std::size_t offset)
{
    std::vector<std::pair<std::string, std::size_t>> lines;
    std::ifstream in(Env("QNX_SIM_LOG"), std::ios::binary);
    if (!in)
        return lines;
    in.seekg(static_cast<std::streamoff>(offset));
    std::string line;
    std::size_t at = offset;
    while (std::getline(in, line))
    {
        if (in.eof())
            break; // not finished yet
        at += line.size() + 1;
        lines.emplace_back(line, at);
    }
    return lines;
}

/// How long sim-log waits for its line.
constexpr int kLogWaitMs = 20000;
/// Three keep-alive periods: an instance talking to the synthesizer pings within them.
constexpr int kNoPingSilenceMs = 3000;

std::size_t LogSize()
{
    std::ifstream in(Env("QNX_SIM_LOG"), std::ios::binary | std::ios::ate);
    return in ? static_cast<std::size_t>(in.tellg()) : 0;
}

/// A number of the simulator's status record ({"key":value,...}); false when absent.
bool StatusNumber(const std::string& status, const std::string& key, double& value)
{
    const std::string needle = "\"" + key + "\":";
    const auto at = status.find(needle);
    if (at == std::string::npos)
        return false;
    value = std::strtod(status.c_str() + at + needle.size(), nullptr);
    return true;
}
} // namespace

bool TestHost::WaitForEditBuffer(const std::string& ranges, const std::string& seconds)
{
    struct Range
    {
        std::string nrpn;
        long low = 0;
        long high = 0;
    };
    std::vector<Range> wanted;
    std::stringstream list(ranges);
    std::string item;
    while (std::getline(list, item, ','))
    {
        const auto equals = item.find('=');
        const auto colon = item.find(':', equals == std::string::npos ? 0 : equals);
        if (equals == std::string::npos || colon == std::string::npos)
        {
            mErr << "sim-hold: expected <nrpn>=<lo>:<hi>, got " << item << "\n";
            return false;
        }
        wanted.push_back({item.substr(0, equals), std::atol(item.substr(equals + 1, colon - equals - 1).c_str()),
                          std::atol(item.substr(colon + 1).c_str())});
    }
    const double bound = std::atof(seconds.c_str());
    if (wanted.empty() || bound <= 0.0)
    {
        mErr << "sim-hold: expected ranges and a bound in seconds, got " << ranges << " " << seconds << "\n";
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::milliseconds(static_cast<long>(bound * 1000.0));
    std::string held;
    for (;;)
    {
        bool all = true;
        held.clear();
        for (const Range& range : wanted)
        {
            const std::string reply = SimulatorCommand("peek " + range.nrpn);
            char* end = nullptr;
            const long value = std::strtol(reply.c_str(), &end, 10);
            held += (held.empty() ? "" : ",") + range.nrpn + "=" + reply;
            if (end == reply.c_str() || value < range.low || value > range.high)
                all = false;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        if (all)
        {
            mOut << "sim-hold\t" << held << " after " << elapsed << " ms\n";
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            mErr << "sim-hold: the edit buffer holds " << held << ", not " << ranges << ", after " << elapsed
                 << " ms\n";
            return false;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
}

int TestHost::SynthArgCount(const std::string& command)
{
    if (command == "sim" || command == "sim-log" || command == "sim-silent")
        return 1;
    if (command == "sim-status")
        return 3;
    if (command == "sim-hold")
        return 2;
    return 0;
}

const char* TestHost::SynthUsage()
{
    return "  sim <command>           send a control command to the simulator (QNX_SIM_SOCKET)\n"
           "  sim-status <key> <min> <max>  fail unless the simulator's status number is in range\n"
           "  sim-mark                later sim-log / sim-silent look only at newer log lines\n"
           "  sim-log <regex>         wait up to 20 s for a new simulator log line (QNX_SIM_LOG); later\n"
           "                          checks look past it\n"
           "  sim-silent <regex>      fail when a new log line matches, until two keep-alive pings of the\n"
           "                          plug-in have come after the check began (within 20 s), or no ping\n"
           "                          at all within 3 s (an instance that sends nothing)\n"
           "  sim-sync                wait until two keep-alive pings of the plug-in have come (within 20 s):\n"
           "                          what it queued for the synthesizer before has arrived\n"
           "  sim-hold <nrpn>=<lo>:<hi>[,...] <seconds>  wait, up to the bound, until the simulator's edit\n"
           "                          buffer holds each parameter word (peek, 0..16383) in its range; says\n"
           "                          after how many milliseconds\n";
}

int TestHost::RunSynthCommand(const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    if (command == "sim")
    {
        const std::string reply = SimulatorCommand(args[1]);
        mOut << "sim\t" << reply << "\n";
        if (reply.rfind("error", 0) == 0)
        {
            mErr << "sim: " << reply << "\n";
            return 0;
        }
        return 1;
    }
    if (command == "sim-status")
    {
        const std::string status = SimulatorCommand("status");
        double value = 0.0;
        if (!StatusNumber(status, args[1], value))
        {
            mErr << "sim-status: no " << args[1] << " in " << status << "\n";
            return 0;
        }
        const double low = std::atof(args[2].c_str());
        const double high = std::atof(args[3].c_str());
        mOut << "sim-status\t" << args[1] << "=" << value << "\n";
        if (value < low || value > high)
        {
            mErr << "sim-status: " << args[1] << " is " << value << ", expected " << low << ".." << high << "\n";
            return 0;
        }
        return 1;
    }
    if (command == "sim-hold")
        return WaitForEditBuffer(args[1], args[2]) ? 1 : 0;
    if (command == "sim-mark")
    {
        mLogMark = LogSize();
        return 1;
    }
    if (command == "sim-log" || command == "sim-silent" || command == "sim-sync")
    {
        // sim-sync is sim-silent for nothing in particular: it only follows the marker.
        const bool any = command == "sim-sync";
        const std::regex pattern(any ? std::string("$^") : args[1]);
        const bool wanted = command == "sim-log";
        // A line that comes ends the wait at once; the bound is for a loaded machine (two busy
        // cores), where the plug-in's start-up exchange alone may take seconds.
        const auto started = std::chrono::steady_clock::now();
        const auto deadline = started + std::chrono::milliseconds(kLogWaitMs);
        // sim-silent ends on a marker: the plug-in queues a keep-alive ping once a second on the
        // queue its edits and triggers go through, first in first out. The first ping after the
        // check began may have been queued before what the check looks for; the second one was
        // queued a keep-alive period after it, so behind anything queued before the check began
        // (the plug-in's sending lags far less than a second).
        double pingsAtStart = 0.0;
        if (!wanted && !StatusNumber(SimulatorCommand("status"), "pings", pingsAtStart))
        {
            mErr << command << ": the simulator's status has no ping count\n";
            return 0;
        }
        for (;;)
        {
            double pings = 0.0;
            const bool marked = !wanted && StatusNumber(SimulatorCommand("status"), "pings", pings)
                && pings >= pingsAtStart + 2.0;
            for (const auto& [line, end] : LogLinesAfter(mLogMark))
                if (!any && std::regex_search(line, pattern))
                {
                    mOut << command << "\t" << line << "\n";
                    if (!wanted)
                    {
                        mErr << "sim-silent: the simulator got " << line << "\n";
                        return 0;
                    }
                    mLogMark = end; // the next check looks past the line found
                    return 1;
                }
            // An instance that sends nothing at all (inactive, its synthesizer unplugged) queues
            // no ping to follow: then silence is what three keep-alive periods without any ping
            // showed, and the line says so.
            if (!wanted && !any && pings <= pingsAtStart
                && std::chrono::steady_clock::now() >= started + std::chrono::milliseconds(kNoPingSilenceMs))
            {
                mOut << command << "\tnothing matched " << args[1] << " and no ping came within " << kNoPingSilenceMs
                     << " ms: the plug-in sent nothing\n";
                return 1;
            }
            if (marked)
            {
                mOut << command << "\t" << (any ? std::string("the plug-in's pings came") : "nothing matched " + args[1] + " before the plug-in's pings") << "\n";
                return 1;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        if (wanted)
            mErr << "sim-log: no line matching " << args[1] << " within " << kLogWaitMs << " ms\n";
        else
            mErr << command << ": no keep-alive ping of the plug-in came within " << kLogWaitMs
                 << " ms (is it connected?)\n";
        return 0;
    }
    return -1;
}
} // namespace Korvane::Tools
