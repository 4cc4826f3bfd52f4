// The console's perf command: recordings and reports of the performance manager.
#include "Remote/RemoteController.h"

#include "VST3/controller/BaseController.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <Performance/IPerformanceManager.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kDefaultRecordingName = "FromKrc";
constexpr const char* kDefaultReportFile = "perflog.json";
} // namespace

std::string RemoteController::GetPerformanceReportFolder()
{
    std::string data = GetUserDataHome();
    if (data.empty())
        data = std::filesystem::temp_directory_path().string();
    const std::string folder = data + "/Korvane/Performance";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        KLOG("performance", kLogError, "Cannot create the performance report folder ", folder, " : ", error.message());
    return folder;
}

std::string RemoteController::PerformanceReportPath(const std::string& requested)
{
    // The name comes from another process: only its file name is used, inside our own folder.
    std::string name = std::filesystem::path(requested).filename().string();
    if (name.empty() || name == "." || name == "..")
        name = kDefaultReportFile;
    if (name != requested && !requested.empty())
        KLOG("performance", kLogWarning, "perf dump writes into the report folder only: '", requested, "' becomes '",
             name, "'");
    return GetPerformanceReportFolder() + "/" + name;
}

std::string RemoteController::Perf(const Tokens& tokens)
{
    using JuceKorvaneLib::Performance::IPerformanceManager;
    IPerformanceManager* manager = mController != nullptr ? mController->GetPerformanceManager() : nullptr;
    if (manager == nullptr)
        return "Error: no access to perf manager.";
    if (tokens.size() < 2)
        return "Error: incorrect number of arguements in command 'perf'";
    const std::string& command = tokens[1];
    if (command == "start")
    {
        manager->StartRecording(tokens[2].empty() ? kDefaultRecordingName : tokens[2].c_str());
        return "Started recording performance statistics.";
    }
    if (command == "stop")
    {
        manager->StopRecording();
        return "Stopped recording performance statistics.";
    }
    if (command == "dump")
    {
        JuceKorvaneLib::Performance::ReportOptions options;
        for (std::size_t i = 2; i < tokens.size(); ++i)
        {
            if (tokens[i] == "no_named_dps")
                options.namedValues = false;
            else if (tokens[i] == "only_named_dps")
            {
                options.audio = false;
                options.render = false;
                options.namedValues = true;
            }
        }
        options.historyOnly = false;
        options.resetAfterWrite = true;
        const std::string path = PerformanceReportPath(tokens[2].empty() ? kDefaultReportFile : tokens[2]);
        manager->WriteReport(path.c_str(), options);
        return "Dumped performance statistics to file '" + path + "'.";
    }
    if (command == "clean_named_dps")
    {
        manager->ClearNamedValues();
        return {};
    }
    if (command == "get_named_dp_value")
    {
        const char* unit = nullptr;
        float value = 0.0f;
        if (!manager->GetNamedValue(tokens[2].c_str(), unit, value))
            return "null";
        char text[64];
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
        return text;
    }
    return "Error: unknown perf command '" + command + "'";
}

} // namespace Korvane::WrapperLib
