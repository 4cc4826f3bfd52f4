#pragma once
// The fixture of the update manager's own tests: a manager against the loopback server, with its
// download folder and the user's install records and install folder emptied for each test.

#include "ProductState.h"
#include "UpdateManager.h"

#include "UpdateManagerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace QnxTest
{

namespace um = Korvane::UpdateManager;

/// Records every event of a manager.
class EventRecorder : public Korvane::IEventListener<um::ProductListChangedEvent>,
                      public Korvane::IEventListener<um::ProductChangedEvent>,
                      public Korvane::IEventListener<um::DownloadProgressEvent>,
                      public Korvane::IEventListener<um::InstallFinishedEvent>
{
public:
    explicit EventRecorder(um::UpdateManager& manager) : mManager(manager)
    {
        manager.AddListener(static_cast<Korvane::IEventListener<um::ProductListChangedEvent>*>(this));
        manager.AddListener(static_cast<Korvane::IEventListener<um::ProductChangedEvent>*>(this));
        manager.AddListener(static_cast<Korvane::IEventListener<um::DownloadProgressEvent>*>(this));
        manager.AddListener(static_cast<Korvane::IEventListener<um::InstallFinishedEvent>*>(this));
    }
    ~EventRecorder() override
    {
        mManager.RemoveListener(static_cast<Korvane::IEventListener<um::ProductListChangedEvent>*>(this));
        mManager.RemoveListener(static_cast<Korvane::IEventListener<um::ProductChangedEvent>*>(this));
        mManager.RemoveListener(static_cast<Korvane::IEventListener<um::DownloadProgressEvent>*>(this));
        mManager.RemoveListener(static_cast<Korvane::IEventListener<um::InstallFinishedEvent>*>(this));
    }
    void OnEvent(const um::ProductListChangedEvent&) override { events.push_back("list"); }
    void OnEvent(const um::ProductChangedEvent& event) override { events.push_back("changed " + event.key.identifier); }
    void OnEvent(const um::DownloadProgressEvent& event) override
    {
        events.push_back(std::string("progress ") + (event.completed ? "completed" : event.interrupted ? "interrupted" : "running"));
        if (event.completed)
            completedProgress = event.progress;
    }
    void OnEvent(const um::InstallFinishedEvent& event) override
    {
        finished.push_back(event);
        events.push_back(std::string("finished ") + (event.succeeded ? "succeeded" : "failed"));
    }
    int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    std::vector<std::string> events;
    std::vector<um::InstallFinishedEvent> finished;
    double completedProgress = 0;

private:
    um::UpdateManager& mManager;
};

class UpdateManagerTest : public ::testing::Test
{
protected:
    UpdateManagerTest()
    {
        std::error_code ec;
        std::filesystem::remove_all(TestRoot() + "/data/Korvane", ec);
        std::filesystem::remove_all(TestRoot() + "/.vst3", ec);
        manager.SetDownloadFolder(folder / "cache/Korvane/Downloads");
    }

    static um::ProductKey Key(const std::string& sku) { return um::ProductKey(sku, "soft"); }
    std::string ResourcesPath(const std::string& ids, const std::string& type = "soft") const
    {
        return "/api/resources/" + type + "/" + ids + "/linux/latest";
    }
    /// The server describes the product with the bundle archive as its download.
    void Describe(const std::string& sku, const std::string& version, const std::string& archive,
                  const std::string& extra = "")
    {
        server.SetFile("/files/" + sku + ".tar.gz", archive);
        server.SetJson(ResourcesPath(sku), ResourcesJson({{sku, version, server.BaseUrl() + "/files/" + sku + ".tar.gz",
                                                           Md5Hex(archive), std::to_string(archive.size()), extra}}));
    }
    static std::string BundleArchive(const std::string& version)
    {
        return MakeTarGz({{"Quartonyx Connect.vst3/Contents/x86_64-linux/Quartonyx Connect.so", "module " + version}});
    }
    void Add(const std::string& sku, const std::string& local = "0.0")
    {
        manager.AddProduct(um::ProductDescription(Key(sku), sku, local, ""));
    }
    int32_t State(const std::string& sku) { return manager.GetProduct(Key(sku)).installer.GetState(); }
    /// Steps the manager (as the updater's timer does) until the product reaches `state`.
    bool StepUntil(const std::string& sku, int32_t state, double seconds = 15)
    {
        return WaitFor(
            [&] {
                manager.UpdateStates();
                manager.ProcessInstallResults();
                return State(sku) == state;
            },
            seconds);
    }

    LogCapture log {{"update_manager", "web", "download", "install", "description"}};
    LoopbackServer server;
    ScratchFolder folder;
    um::UpdateManager manager {"", server.BaseUrl(), "linux", 0};
    EventRecorder recorder {manager};
};

} // namespace QnxTest
