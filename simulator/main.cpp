// quartonyx-simulator: a simulated Quartonyx served as virtual MIDI ports.
//
//   quartonyx-simulator [--name PORT] [--input-name PORT] [--output-name PORT] [--model 6|12]
//                       [--memory FILE] [--folder DIR] [--id ID] [--log FILE] [--device-id N]
//                       [--nrpn-map FILE] [--controllers FILE] [--fault NAME=VALUE]... [--protect]
//                       [--firmware X.Y.Z] [--serial TEXT] [--transfer-size N]

#include "SimulatorServer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace
{
std::atomic<bool> gStop {false};
void OnSignal(int) { gStop = true; }

int Usage(const std::string& why)
{
    std::cerr << "quartonyx-simulator: " << why << "\n"
              << "usage: quartonyx-simulator [--name PORT] [--input-name PORT] [--output-name PORT]\n"
                 "       [--model 6|12] [--memory FILE] [--folder DIR] [--id ID] [--log FILE]\n"
                 "       [--device-id N] [--nrpn-map FILE] [--controllers FILE] [--fault NAME=VALUE]... [--protect]\n"
                 "       [--firmware X.Y.Z] [--serial TEXT] [--transfer-size N]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Korvane::Simulator;
    SimulatorOptions options;
    ServerOptions server;
    std::string name = "Quartonyx VST";
    std::string logPath;
    std::vector<std::pair<std::string, std::string>> faults;
    bool protect = false;
    server.id = "quartonyx-sim-" + std::to_string(::getpid());

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        try
        {
            if (arg == "--name") name = value();
            else if (arg == "--input-name") server.inputName = value();
            else if (arg == "--output-name") server.outputName = value();
            else if (arg == "--model") options.model = std::stoi(value());
            else if (arg == "--memory") options.memoryPath = value();
            else if (arg == "--folder") server.folder = value();
            else if (arg == "--id") server.id = value();
            else if (arg == "--log") logPath = value();
            else if (arg == "--device-id") options.deviceId = static_cast<uint8_t>(std::stoi(value(), nullptr, 0) & 0x7F);
            else if (arg == "--protect") protect = true;
            else if (arg == "--firmware")
            {
                options.firmware = value();
                Korvane::Simulator::FirmwareState check;
                if (!check.SetVersion(options.firmware))
                    return Usage("--firmware takes X.Y.Z (major and minor up to 15, patch up to 255)");
            }
            else if (arg == "--serial") options.serial = value();
            else if (arg == "--transfer-size") options.transferSize = static_cast<uint16_t>(std::stoi(value()));
            else if (arg == "--controllers")
            {
                std::string error;
                if (!options.nrpnMap.LoadControllers(value(), "Quartonyx VST", error))
                    return Usage(error);
            }
            else if (arg == "--nrpn-map")
            {
                std::string error;
                if (!options.nrpnMap.Load(value(), error))
                    return Usage(error);
            }
            else if (arg == "--fault")
            {
                const std::string spec = value();
                const auto eq = spec.find('=');
                if (eq == std::string::npos)
                    return Usage("--fault takes NAME=VALUE");
                faults.emplace_back(spec.substr(0, eq), spec.substr(eq + 1));
            }
            else
                return Usage("unknown argument " + arg);
        }
        catch (const std::exception& e)
        {
            return Usage(e.what());
        }
    }
    if (options.model != 6 && options.model != 12)
        return Usage("--model must be 6 or 12");
    if (server.inputName.empty())
        server.inputName = name;
    if (server.outputName.empty())
        server.outputName = name;

    std::ofstream logFile;
    if (!logPath.empty())
        logFile.open(logPath, std::ios::app);
    std::ostream& log = logFile.is_open() ? static_cast<std::ostream&>(logFile) : std::cerr;
    std::mutex logLock;
    const auto start = std::chrono::steady_clock::now();

    SteadyClock clock;
    SimulatorCore core(clock, options);
    core.SetLogger([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(logLock);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        log << std::setw(8) << ms.count() << " " << line << '\n';
        log.flush();
    });
    FaultPlan plan;
    for (const auto& [faultName, faultValue] : faults)
        if (!plan.Set(faultName, faultValue))
            return Usage("unknown fault " + faultName + "=" + faultValue);
    core.SetFaults(plan);
    if (protect)
        core.HandleCommand("protect on");

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    SimulatorServer host(core, server);
    std::string error;
    if (!host.Start(error))
    {
        std::cerr << "quartonyx-simulator: " << error << "\n";
        return 1;
    }
    std::cout << "ready " << server.id << std::endl;
    host.Run(gStop);
    return 0;
}
