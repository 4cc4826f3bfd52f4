#pragma once
// What the plug-in controller asks of its preset manager and of the preset browser beyond their
// common interfaces, and the controller's own least preset manager.

#include "Preset/AsyncPresetLoader.h"
#include "Preset/BasicPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
/// The parts of the current preset, the loader and the session figures, as the controller
/// follows a preset load and shuts down. Message thread.
class IControllerPresetManager
{
public:
    virtual ~IControllerPresetManager() = default;
    /// The part mode of the current preset: 0 single, any other value a multi mode.
    virtual int32_t GetPartMode() const = 0;
    /// The instrument of each slot of the current preset, by slot number (0: no instrument).
    virtual std::vector<int32_t> GetSlotInstruments() const = 0;
    /// Makes part 1 or 2 the active part of a multi preset.
    virtual void SelectActivePart(int32_t part) = 0;
    /// Brings what the manager shows of a slot up to date after a preset was loaded into it.
    virtual void RefreshSlot(uint32_t slot) = 0;
    /// Stops the asynchronous preset loader (its worker is asked to stop, woken and joined).
    virtual void StopLoader() = 0;
    /// Writes the usage figures of the session.
    virtual void WriteSessionStatistics() = 0;
};

/// The preset browser's side: its query state and result list, and the slot a preset went to.
class IControllerPresetBrowser
{
public:
    virtual ~IControllerPresetBrowser() = default;
    /// Whether the query for the result list is still running.
    virtual bool IsSearching() const = 0;
    /// The current result list, in the browser's order.
    virtual std::vector<JuceKorvaneLib::BrowserPresetRecord> GetResultList() const = 0;
    /// Sends the result list to the controller keyboard itself when the current controller
    /// definition asks for that; false when it leaves the sending to the keyboard output.
    virtual bool SendResultListToHardware() = 0;
    /// A preset was loaded into `slot` (0 main, 1 and 2 the parts).
    virtual void OnSlotChanged(uint32_t slot) = 0;
};

/// The controller's preset manager: keeps the parts of the current preset as the loads set them,
/// its preset loader (whose worker runs the loads that `load` does; without one every request is
/// skipped), and the usage statistics of the session. The statistics stay in memory: no file or
/// peer receives them.
class ControllerPresetManager : public JuceKorvaneLib::BasicPresetManager, public IControllerPresetManager
{
public:
    /// The session starts now; the loader's worker starts idle.
    explicit ControllerPresetManager(JuceKorvaneLib::IPresetParamWrapper* wrapper,
                                     JuceKorvaneLib::AsyncPresetLoader::LoadFunction load = {});
    /// The loader stops first: its worker may still be loading through this manager.
    ~ControllerPresetManager() override { mLoader.reset(); }

    int32_t GetPartMode() const override { return mPartMode; }
    void SetPartMode(int32_t mode) { mPartMode = mode; }
    std::vector<int32_t> GetSlotInstruments() const override { return mSlotInstruments; }
    void SetSlotInstruments(std::vector<int32_t> instruments) { mSlotInstruments = std::move(instruments); }
    void SelectActivePart(int32_t part) override { mActivePart = part; }
    int32_t GetActivePart() const { return mActivePart; }
    void RefreshSlot(uint32_t slot) override { (void)slot; }
    void StopLoader() override { mLoader->Stop(); }
    JuceKorvaneLib::AsyncPresetLoader& GetLoader() { return *mLoader; }
    /// Merges the session record {"session_data": {"Date": the local time as ctime writes it,
    /// without line feeds, "duration_s": whole seconds since the session started, "rev": 1}}.
    void WriteSessionStatistics() override;

    // Usage statistics: an object whose array "Events" lists the events. Any thread.
    /// Appends an event: the content itself when it is an object, else {"content": content} (no
    /// "content" for null), with "ts" (seconds since 1970), "rev", "Event" and "Category". A
    /// document whose "Events" is not an array is left as it was, logged ("stats").
    void AddStatEvent(const std::string& category, const std::string& event, const nlohmann::json& content,
                      int revision);
    void AddStatEvent(const std::string& category, const std::string& event, int revision)
    {
        AddStatEvent(category, event, nullptr, revision);
    }
    /// JSON merge patch (RFC 7396) of `patch` into the document.
    void MergeStats(const nlohmann::json& patch);
    /// A copy of the document.
    nlohmann::json GetStats() const;
    /// A usage event of the controller keyboard and the browser: its values, when any, are the
    /// event's content.
    void RecordUsage(const std::string& category, const std::string& action,
                     const std::vector<std::string>& values) override;

    /// The controller's sample hooks, which the bundles' export and import call.
    using ExportHook = std::function<void(JuceKorvaneLib::PresetData&, std::vector<JuceKorvaneLib::FileToExport>&, bool)>;
    using ImportHook = std::function<void(JuceKorvaneLib::PresetData&, std::vector<JuceKorvaneLib::FileToImport>&, bool)>;
    void SetSampleHooks(ExportHook exportHook, ImportHook importHook)
    {
        mExportSamples = std::move(exportHook);
        mImportSamples = std::move(importHook);
    }
    void CollectFilesToExport(JuceKorvaneLib::PresetData& preset, std::vector<JuceKorvaneLib::FileToExport>& files,
                              bool inApp) const override
    {
        if (mExportSamples)
            mExportSamples(preset, files, inApp);
    }
    void ImportAdditionalFiles(JuceKorvaneLib::PresetData& preset, std::vector<JuceKorvaneLib::FileToImport>& files,
                               bool inApp) const override
    {
        if (mImportSamples)
            mImportSamples(preset, files, inApp);
    }

private:
    int32_t mPartMode = 0;
    std::vector<int32_t> mSlotInstruments;
    int32_t mActivePart = 1;
    std::chrono::system_clock::time_point mSessionStart;
    mutable std::mutex mStatsLock;
    nlohmann::json mStats = nlohmann::json::object();
    std::unique_ptr<JuceKorvaneLib::AsyncPresetLoader> mLoader;
    ExportHook mExportSamples;
    ImportHook mImportSamples;
};
} // namespace Korvane::WrapperLib
