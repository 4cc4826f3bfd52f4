// The editor's firmware update jobs: versions, the flash job against the simulator process over
// the virtual USB bus, and the server session against the loopback resources server.
#include "firmware/BackgroundThreads.h"
#include "firmware/FirmwareFlashJob.h"
#include "firmware/FirmwareServerSession.h"
#include "firmware/FirmwareVersion.h"

#include <DeviceLinkTestSupport.h>
#include <PackageTestSupport.h>
#include <device/LibusbDeviceManager.h>
#include <device/VirtualLibusb.h>

#include <CLogHolders.h>

#include "LoopbackServer.h"
#include "TestCertificates.h"

#include <CLog.h>
#include <digest/FileDescriptorMd5.h>
#include <testing/LogCapture.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;

namespace
{
class FirmwareFlashJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test logs on its own threads as the instance running an update does: it holds the
        // logger as the instance would.
        AcquireLogger();
        mSettings.factory = [] { return USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi()); };
        mSettings.restartWaitMs = 3000;
        mSettings.restartPollMs = 20;
        mSettings.detectionDelayMs = 0;
    }
    void TearDown() override
    {
        BackgroundThreads::JoinAll();
        mSimulator.reset();
        ReleaseLogger();
    }

    void Start(std::vector<std::string> faults)
    {
        std::vector<std::string> args = {"--firmware", "3.0.9", "--serial", "QXJOB", "--fault", "reenumerate-ms=100"};
        args.insert(args.end(), faults.begin(), faults.end());
        mSimulator = std::make_unique<DeviceLinkTest::SimulatorProcess>(VirtualMidi::DefaultFolder(), "jobsim", args);
        ASSERT_TRUE(mSimulator->Ready());
    }

    std::string Package()
    {
        const std::string path = mDir.Path() + "/staged/firmware.qxf";
        std::filesystem::create_directories(mDir.Path() + "/staged");
        EXPECT_TRUE(DfuTest::WritePackage(path, DfuTest::GoodEntries(DfuTest::kModel, 2, 30000)));
        return path;
    }

    std::shared_ptr<FirmwareFlashJob> Run(const std::string& package, bool removePackage)
    {
        auto job = FirmwareFlashJob::Start({USB::MakerUsbVendorId, DfuTest::kModel, "QXJOB", ""}, package,
                                           removePackage, mSettings, [this] { ++mFinished; });
        EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return job->GetStage() == FirmwareFlashJob::Stage::Finished; }, 15000));
        return job;
    }

    DeviceLinkTest::TempDir mDir;
    DeviceLinkTest::VirtualBusScope mBus {mDir.Path()};
    std::unique_ptr<DeviceLinkTest::SimulatorProcess> mSimulator;
    FirmwareFlashJob::Settings mSettings;
    std::atomic<int> mFinished {0};
};
} // namespace

TEST(FirmwareVersionTest, VersionsReadFromTheServerAndTheDevice)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::string shown;  // the version, or the start of the error
    };
    const std::vector<Case> cases = {
        {"3.1.1", true, "3.1.1"},      {"3.2.0.17", true, "3.2.0"},
        {"3.1", false, "Invalid firmware version format: "}, {"3", false, "Invalid firmware version format: "},
        {"3.x.1", false, "Cannot parse version "},            {"3.1.70000", false, "Cannot parse version "},
        {"", false, "Invalid firmware version format: "},     {"3..1", false, "Cannot parse version "},
    };
    for (const auto& c : cases)
    {
        std::string error;
        const auto version = FirmwareVersion::Parse(c.text, error);
        EXPECT_EQ(version.has_value(), c.ok) << c.text;
        EXPECT_EQ((version ? version->ToString() : error).rfind(c.shown, 0), 0u) << c.text << ": " << error;
    }
    EXPECT_EQ(FirmwareVersion::FromDeviceRelease(0x3101).ToString(), "3.1.1");
    EXPECT_EQ(FirmwareVersion::FromDeviceRelease(0x0A05).major, 0);
    EXPECT_TRUE(FirmwareVersion({3, 0, 9}) < ExpectedFirmwareVersion);
    EXPECT_TRUE(FirmwareVersion({3, 2, 0}) > ExpectedFirmwareVersion);
}

// An instance closes (its last ReleaseLogger) while a thread of the update still runs and logs,
// as a server session's update manager does when it goes: the logger lasts until the thread ends.
// The process may hold the logger for other tests too: the test counts its own references beside
// theirs.
TEST(FirmwareBackgroundThreads, TheLoggerOutlastsTheInstanceThatClosesWhileAThreadStillLogs)
{
    BackgroundThreads::JoinAll(); // the threads of earlier tests have ended and let go
    const int64_t others = LoggerHolderCount();
    AcquireLogger(); // the instance
    std::promise<void> go;
    auto gone = go.get_future().share();
    std::atomic<bool> logged {false};
    BackgroundThreads::Start("qnx-late-log", [&] {
        if (gone.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            ADD_FAILURE() << "the instance did not close";
        logged = CLog::IsCreated();
        KLOG("update", kLogDebug, "the thread logs after the instance closed");
    });
    EXPECT_FALSE(ReleaseLogger()) << "the instance's release destroyed the logger under the thread";
    EXPECT_TRUE(CLog::IsCreated());
    EXPECT_EQ(LoggerHolderCount(), others + 1) << "the running thread holds the logger";
    go.set_value();
    BackgroundThreads::JoinAll();
    EXPECT_TRUE(logged);
    // The thread's end released its reference: alone, the next instance's release is the last one.
    EXPECT_EQ(LoggerHolderCount(), others) << "the thread kept its reference on the logger after its end";
}

TEST(FirmwareBackgroundThreads, AThreadThatWaitsForAllStaysRegisteredAndIsJoinedByTheNextWait)
{
    std::promise<void> waited;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> finished {false};
    BackgroundThreads::Start("qnx-self-join", [&] {
        // A thread of the update waits for all of them, itself among them.
        BackgroundThreads::JoinAll();
        waited.set_value();
        released.wait_for(std::chrono::seconds(1));
        finished = true;
    });
    ASSERT_EQ(waited.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(BackgroundThreads::Running(), 1u) << "still registered, not detached";
    BackgroundThreads::JoinAll();
    EXPECT_TRUE(finished) << "the wait returned while the thread still ran";
    EXPECT_EQ(BackgroundThreads::Running(), 0u);
    release.set_value();
}

TEST(FirmwareBackgroundThreads, AThreadPastTheJoinsBoundStaysRegisteredUntilAJoinFindsItEnded)
{
    ASSERT_TRUE(BackgroundThreads::JoinAll()); // the threads of earlier tests
    std::promise<void> release;
    auto released = release.get_future().share();
    const BackgroundThreads::Id id =
        BackgroundThreads::Start("qnx-past-bound", [released] { released.wait_for(std::chrono::seconds(10)); });
    EXPECT_FALSE(BackgroundThreads::Join(id, std::chrono::milliseconds(20)));
    EXPECT_FALSE(BackgroundThreads::JoinAll(std::chrono::milliseconds(20)));
    EXPECT_EQ(BackgroundThreads::Registered(), 1u) << "a thread that runs on was let go";
    release.set_value();
    EXPECT_TRUE(BackgroundThreads::Join(id));
    EXPECT_EQ(BackgroundThreads::Registered(), 0u);
    EXPECT_TRUE(BackgroundThreads::Join(id)) << "joined already";
}

TEST_F(FirmwareFlashJobTest, AJobNobodyHoldsFlashesWaitsForTheReturnAndRemovesItsPackage)
{
    Start({});
    const auto package = Package();
    std::weak_ptr<FirmwareFlashJob> watched;
    {
        auto job = FirmwareFlashJob::Start({USB::MakerUsbVendorId, DfuTest::kModel, "QXJOB", ""}, package, true,
                                           mSettings, [this] { ++mFinished; });
        watched = job;
        EXPECT_EQ(FirmwareFlashJob::Current(), job);
    }  // the view that started it is gone
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return mFinished.load() == 1; }, 15000));
    BackgroundThreads::JoinAll();
    EXPECT_TRUE(watched.expired()) << "the job goes with its thread";
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(package).parent_path()));
    EXPECT_EQ(FirmwareFlashJob::Current(), nullptr);
}

TEST_F(FirmwareFlashJobTest, OutcomesOfAFlashThatFailsOrOfASynthesizerThatStaysAway)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> faults;
        FirmwareFlashJob::Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"a clean flash", {}, FirmwareFlashJob::Outcome::Succeeded},
        {"a power cut mid-flash", {"--fault", "dfu-unplug-at=5"}, FirmwareFlashJob::Outcome::FlashFailed},
        {"no return after the reset", {"--fault", "dfu-reset-no-return=on"}, FirmwareFlashJob::Outcome::NotBack},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Start(c.faults);
        const auto started = std::chrono::steady_clock::now();
        const auto job = Run(Package(), false);
        EXPECT_EQ(job->GetOutcome(), c.outcome) << job->GetMessage();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(12));
        if (c.outcome == FirmwareFlashJob::Outcome::Succeeded)
        {
            EXPECT_EQ(job->GetVersionAfter().ToString(), "3.2.0");
            EXPECT_TRUE(job->GetMessage().empty());
            EXPECT_FLOAT_EQ(job->GetProgress(), 1.0f);
        }
        else
            EXPECT_FALSE(job->GetMessage().empty());
        BackgroundThreads::JoinAll();
        mSimulator.reset();
    }
}

namespace
{
class FirmwareServerSessionTest : public ::testing::Test
{
protected:
    FirmwareServerSessionTest()
    {
        static const std::string root = [] {
            const std::string folder = QnxTest::MakeTemporaryFolder("qnx-fw-session");
            QnxTest::UseTestUserFolders(folder);
            return folder;
        }();
        mServer.SetFile("/firmware/Quartonyx-3.2.0.zip", mPackage);
        Describe(Md5(mPackage));
    }
    ~FirmwareServerSessionTest() override
    {
        if (mSession)
            mSession->Stop();
        BackgroundThreads::JoinAll();
    }

    static std::string Md5(const std::string& bytes)
    {
        Korvane::Platform::Md5Digest digest;
        digest.Update(bytes.data(), bytes.size());
        return digest.Hex();
    }

    void Describe(const std::string& checksum)
    {
        mServer.SetJson("/api/resources/firmware/quartonyx/latest",
                        "{\"resources\": [{\"product_sku\": \"quartonyx\", \"name\": \"Quartonyx firmware\", "
                        "\"version\": \"3.2.0\", \"permalink\": \"" + mServer.BaseUrl() +
                            "/firmware/Quartonyx-3.2.0.zip\", \"checksum\": \"" + checksum + "\", \"size\": \"" +
                            std::to_string(mPackage.size()) + "\", \"resources_site_link\": \"https://example.invalid/fw\"}]}");
    }

    /// `stepped`: the look-up schedule follows the test's clock (Step) instead of the steady one.
    void Open(int periodMs, bool stepped = false)
    {
        FirmwareServerSession::Config config;
        config.serverUrl = mServer.BaseUrl();
        config.checkPeriodMs = periodMs;
        if (stepped)
            config.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(mNowMs.load())); };
        config.headers = {{"X-Test-Marker", "on"}};
        mSession = FirmwareServerSession::Start(
            config,
            [this](const std::string& latest, const std::string&) {
                std::lock_guard<std::mutex> lock(mLock);
                mLatest.push_back(latest);
            },
            [this](const FirmwareServerSession::DownloadResult& result) {
                std::lock_guard<std::mutex> lock(mLock);
                mDownloads.push_back(result);
            });
    }
    size_t Checks() const { return mServer.RequestsOf("/api/resources/firmware/quartonyx/latest").size(); }
    /// Moves the session's clock on, then answers once the session has done what became due and
    /// waits again (false when it did not settle within the bound).
    bool Step(int ms)
    {
        mNowMs += ms;
        mSession->ClockStepped();
        return Settled();
    }
    bool Settled() const { return DeviceLinkTest::WaitUntil([&] { return mSession->IsIdle(); }, 5000); }

    QnxTest::LoopbackServer mServer;
    const std::string mPackage = std::string(50000, 'q') + "firmware";
    std::shared_ptr<FirmwareServerSession> mSession;
    /// The test's clock (Open with `stepped`), in milliseconds.
    std::atomic<int64_t> mNowMs {1000000};
    std::mutex mLock;
    std::vector<std::string> mLatest;
    std::vector<FirmwareServerSession::DownloadResult> mDownloads;
};
} // namespace

TEST_F(FirmwareServerSessionTest, TheLatestVersionIsAskedOncePerPeriodWhileActiveOnly)
{
    Open(300, true);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(Step(400));
    EXPECT_EQ(Checks(), 0u) << "no synthesizer, no request";
    mSession->SetChecking(true, "3.0.9");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Checks(), 1u) << "asked at once when the synthesizer comes";
    for (size_t period = 2; period <= 4; ++period)
    {
        ASSERT_TRUE(Step(299));
        EXPECT_EQ(Checks(), period - 1) << "within the period";
        ASSERT_TRUE(Step(1));
        EXPECT_EQ(Checks(), period) << "once the period has passed";
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        ASSERT_EQ(mLatest.size(), 4u);
        EXPECT_EQ(mLatest.front(), "3.2.0");
    }
    mSession->SetChecking(false, "3.0.9");
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(Step(700));
    EXPECT_EQ(Checks(), 4u) << "inactive: no more requests";
    const auto requests = mServer.RequestsOf("/api/resources/firmware/quartonyx/latest");
    EXPECT_EQ(requests.front().headers.count("x-test-marker") + requests.front().headers.count("X-Test-Marker"), 1u);
}

TEST_F(FirmwareServerSessionTest, TheUpdateManagerIsMadeWhenTheFirstLookUpIsDue)
{
    // The instance's reference on the logger: the capture outlives the session's threads, whose
    // own references end with them.
    struct Instance
    {
        Instance() { AcquireLogger(); }
        ~Instance() { ReleaseLogger(); }
    } instance;
    QnxTest::LogCapture log({"update_manager"});
    // A session that never holds a synthesizer ends without an update manager (nor the TLS
    // client its construction sets up).
    Open(60000);
    mSession->SetChecking(true, "0.0.0");
    mSession->Stop();
    BackgroundThreads::JoinAll();
    EXPECT_EQ(log.Count("Initialize UpdateManager"), 0);

    // The first look-up makes it, once.
    Open(300);
    mSession->SetChecking(true, "3.0.9");
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return Checks() >= 2; }, 5000));
    EXPECT_EQ(log.Count("Initialize UpdateManager"), 1);
    {
        std::lock_guard<std::mutex> lock(mLock);
        ASSERT_FALSE(mLatest.empty());
        EXPECT_EQ(mLatest.front(), "3.2.0");
    }
}

TEST_F(FirmwareServerSessionTest, ADownloadIsHandedOverOnlyWhenItMatchesItsDescription)
{
    Open(60000);
    mSession->SetChecking(true, "3.0.9");
    mSession->StartDownload();
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { std::lock_guard<std::mutex> lock(mLock); return mDownloads.size() == 1; }, 10000));
    auto result = mDownloads.front();
    ASSERT_TRUE(result.ok) << result.message;
    std::ifstream in(result.packagePath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mPackage);
    FirmwareServerSession::RemoveStagedPackage(result.packagePath);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(result.packagePath).parent_path()));

    // A package that is not what the server describes is never handed over.
    Describe(std::string(32, '0'));
    mSession->Stop();
    BackgroundThreads::JoinAll();
    mDownloads.clear();
    Open(60000);
    mSession->SetChecking(true, "3.0.9");
    mSession->StartDownload();
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { std::lock_guard<std::mutex> lock(mLock); return mDownloads.size() == 1; }, 10000));
    EXPECT_FALSE(mDownloads.front().ok);
    EXPECT_TRUE(mDownloads.front().packagePath.empty());
    EXPECT_FALSE(mDownloads.front().message.empty());
}
