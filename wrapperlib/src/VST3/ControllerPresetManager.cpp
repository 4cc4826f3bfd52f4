#include "VST3/ControllerPresetManager.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <ctime>

namespace Korvane::WrapperLib
{
ControllerPresetManager::ControllerPresetManager(JuceKorvaneLib::IPresetParamWrapper* wrapper,
                                                 JuceKorvaneLib::AsyncPresetLoader::LoadFunction load)
    : BasicPresetManager(wrapper),
      mSessionStart(std::chrono::system_clock::now()),
      mLoader(std::make_unique<JuceKorvaneLib::AsyncPresetLoader>(std::move(load), nullptr))
{
}

void ControllerPresetManager::AddStatEvent(const std::string& category, const std::string& event,
                                           const nlohmann::json& content, int revision)
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    try
    {
        nlohmann::json entry = content.is_object() ? content : nlohmann::json::object();
        if (!content.is_object() && !content.is_null())
            entry["content"] = content;
        entry["ts"] = static_cast<int64_t>(std::time(nullptr));
        entry["rev"] = revision;
        entry["Event"] = event;
        entry["Category"] = category;
        nlohmann::json& events = mStats["Events"];
        if (events.is_null())
            events = nlohmann::json::array();
        if (!events.is_array())
            throw std::runtime_error("\"Events\" is not an array");
        events.push_back(std::move(entry));
    }
    catch (const std::exception& e)
    {
        KLOG("stats", kLogError, "Error while adding stats ",
             content.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), " : ", e.what());
    }
}

void ControllerPresetManager::MergeStats(const nlohmann::json& patch)
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    mStats.merge_patch(patch);
}

nlohmann::json ControllerPresetManager::GetStats() const
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    return mStats;
}

void ControllerPresetManager::WriteSessionStatistics()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t time = std::chrono::system_clock::to_time_t(now);
    char buffer[64] = {};
    std::string date = ctime_r(&time, buffer) != nullptr ? buffer : "";
    ReplaceAll(date, "\n", "");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - mSessionStart).count();
    MergeStats({{"session_data",
                 {{"Date", date},
                  {"duration_s", static_cast<int32_t>(seconds)},
                  {"rev", 1}}}});
}

void ControllerPresetManager::RecordUsage(const std::string& category, const std::string& action,
                                          const std::vector<std::string>& values)
{
    AddStatEvent(category, action, values.empty() ? nlohmann::json() : nlohmann::json(values), 1);
}
} // namespace Korvane::WrapperLib
