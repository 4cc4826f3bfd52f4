// The firmware updater's controller end to end: the simulator process on the virtual USB bus, the
// loopback resources server, a view that records what it is shown, and the timer driven by hand.
#include <CLog.h>
#include "firmware/BackgroundThreads.h"
#include "firmware/FirmwareUpdaterComponent.h"

#include <DeviceLinkTestSupport.h>
#include <PackageTestSupport.h>
#include <device/LibusbDeviceManager.h>
#include <device/VirtualLibusb.h>
#include <midi/MidiDevices.h>

#include "HardwareViewSupport.h"
#include "LoopbackServer.h"
#include "TestCertificates.h"

#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;

namespace
{
class UpdaterControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const std::string root = [] {
            const std::string folder = QnxTest::MakeTemporaryFolder("qnx-fw-controller");
            QnxTest::UseTestUserFolders(folder);
            return folder;
        }();
        // The test logs on its own threads as the instance running an update does: it holds the
        // logger as the instance would.
        AcquireLogger();
        mOptions.factory = [] { return USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi()); };
        mOptions.post = [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(mPostLock);
            mPosted.push_back(std::move(call));
            mPostedSignal.notify_all();
        };
        mOptions.choosePackage = [this](std::function<void(const std::string&)> done) { done(mChosen); };
        mOptions.useTimer = false;
        mOptions.listenToUsb = false;
        mOptions.useServer = false;
        mOptions.settings.restartWaitMs = 3000;
        mOptions.settings.restartPollMs = 20;
        mOptions.settings.detectionDelayMs = 0;
    }
    void TearDown() override
    {
        mComponent.reset();
        mRoot.reset();
        mGui.reset();
        BackgroundThreads::JoinAll();
        // The servers go once their clients have: no connection of theirs is still open.
        mServers.clear();
        mSimulator.reset();
        if (HasFailure())
        {
            std::ifstream log(VirtualMidi::DefaultFolder() + "/ctlsim.log");
            std::cerr << "simulator log:\n" << log.rdbuf();
        }
        ReleaseLogger();
    }

    void StartSimulator(const std::string& firmware, std::vector<std::string> faults = {})
    {
        std::vector<std::string> args = {"--firmware", firmware, "--serial", "QXCTL", "--fault", "reenumerate-ms=100"};
        args.insert(args.end(), faults.begin(), faults.end());
        mSimulator.reset();
        mSimulator = std::make_unique<DeviceLinkTest::SimulatorProcess>(VirtualMidi::DefaultFolder(), "ctlsim", args);
        ASSERT_TRUE(mSimulator->Ready());
    }
    void Open()
    {
        mComponent = std::make_unique<FirmwareUpdaterComponent>("FirmwareUpdater", mOptions);
        mController = mComponent->GetController();
    }
    /// The view in its popup, as the product's layout holds it (owned by the root).
    void OpenInPopup()
    {
        mGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        mRoot = std::make_unique<Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent>("Root");
        const HardwareTest::PlacedUpdater placed = HardwareTest::PlaceUpdater(*mRoot, mOptions);
        mPlaced = placed.view;
        mPopup = placed.popup;
        mController = mPlaced->GetController();
    }
    /// A package of the version this editor expects (3.1.1).
    std::string WriteExpectedPackage()
    {
        std::vector<uint8_t> payload(30000);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7);
        const std::string main = DfuTest::Bytes(USB::MakeFirmwareImage(
            DfuTest::kModel, 0, static_cast<uint8_t>(ExpectedFirmwareVersion.major),
            static_cast<uint8_t>(ExpectedFirmwareVersion.minor), static_cast<uint8_t>(ExpectedFirmwareVersion.patch), payload));
        auto entries = DfuTest::GoodEntries(DfuTest::kModel, 1, 100);
        nlohmann::json info = nlohmann::json::parse(entries.back().second);
        info["images"] = nlohmann::json::array({DfuTest::Listed("images/main.bin", 0, main)});
        const std::string path = mDir.Path() + "/firmware-expected.qxf";
        EXPECT_TRUE(DfuTest::WritePackage(path, {{"images/main.bin", main}, {"info.json", info.dump()}}));
        return path;
    }
    std::string WritePackage(uint8_t minor)
    {
        const std::string path = mDir.Path() + "/firmware-" + std::to_string(minor) + ".qxf";
        EXPECT_TRUE(DfuTest::WritePackage(path, DfuTest::GoodEntries(DfuTest::kModel, minor, 30000)));
        return path;
    }
    /// Runs the posted calls and the timer's steps until the update is over; answers the texts
    /// shown on the way, each once. The timer steps when a call was posted, else every 20 ms.
    std::vector<std::string> RunToIdle(int timeoutMs = 15000)
    {
        std::vector<std::string> texts;
        float lastProgress = 0.0f;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Drain();
            mController->Tick();
            const auto& shown = View().GetShown();
            if (texts.empty() || texts.back() != shown.statusText)
                texts.push_back(shown.statusText);
            if (shown.statusText == "Update in progress...")
            {
                EXPECT_GE(shown.progress, lastProgress);
                EXPECT_LE(shown.progress, 1.0f);
                lastProgress = shown.progress;
            }
            if (!mController->IsUpdateRunning())
                break;
            std::unique_lock<std::mutex> lock(mPostLock);
            mPostedSignal.wait_for(lock, std::chrono::milliseconds(20), [this] { return !mPosted.empty(); });
        }
        EXPECT_FALSE(mController->IsUpdateRunning()) << "the update did not end within " << timeoutMs << " ms";
        Drain();
        return texts;
    }
    void Drain()
    {
        for (;;)
        {
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> lock(mPostLock);
                if (mPosted.empty())
                    return;
                call = std::move(mPosted.front());
                mPosted.pop_front();
            }
            call();
        }
    }
    FirmwareUpdaterComponent& View() { return mPlaced != nullptr ? *mPlaced : *mComponent; }
    /// A loopback server that outlives the test's updater (TearDown): the updater's kept-alive
    /// connection ends with it, before the server waits for its connections to end.
    QnxTest::LoopbackServer& Server(QnxTest::LoopbackServer::Identity identity = QnxTest::LoopbackServer::Identity::Trusted)
    {
        mServers.push_back(std::make_unique<QnxTest::LoopbackServer>(identity));
        return *mServers.back();
    }
    nlohmann::json Usb() { return nlohmann::json::parse(mSimulator->Command("status"))["usb"]; }
    static bool Saw(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    DeviceLinkTest::TempDir mDir;
    DeviceLinkTest::VirtualBusScope mBus {mDir.Path()};
    std::unique_ptr<DeviceLinkTest::SimulatorProcess> mSimulator;
    FirmwareUpdaterOptions mOptions;
    std::unique_ptr<FirmwareUpdaterComponent> mComponent;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mGui;
    /// Holds the popup of OpenInPopup.
    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent> mRoot;
    FirmwareUpdaterComponent* mPlaced = nullptr;
    Korvane::JuceKorvaneLib::ATopLevelComponent* mPopup = nullptr;
    FirmwareUpdaterController* mController = nullptr;
    std::string mChosen;
    std::mutex mPostLock;
    std::condition_variable mPostedSignal;
    std::deque<std::function<void()>> mPosted;
    std::vector<std::unique_ptr<QnxTest::LoopbackServer>> mServers;
};
} // namespace

TEST_F(UpdaterControllerTest, TheSynthesizersVersionIsReadFromTheBus)
{
    for (const std::string firmware : {"3.1.1", "3.0.9"})
    {
        StartSimulator(firmware);
        Open();
        mController->FindDevice();
        EXPECT_EQ(mController->GetCurrentVersion().ToString(), firmware);
        EXPECT_EQ(mComponent->GetShown().current.ToString(), firmware);
        EXPECT_EQ(mController->GetDevice().serial, "QXCTL");
        EXPECT_EQ(mController->GetCurrentVersion() < ExpectedFirmwareVersion, firmware == "3.0.9");
        mComponent.reset();
    }
}

TEST_F(UpdaterControllerTest, AnUpdateFromFileShowsItsProgressAndEndsWithTheNewVersion)
{
    StartSimulator("3.0.9");
    Open();
    mController->FindDevice();
    mChosen = WritePackage(2);
    ASSERT_TRUE(mController->UpdateFromFile());
    EXPECT_TRUE(mController->IsUpdateRunning());
    EXPECT_FALSE(mComponent->GetShown().closesOnClick) << "no closing by a click outside while flashing";
    EXPECT_FALSE(mController->UpdateFromFile()) << "one update at a time";
    EXPECT_FALSE(mController->FirmwareUpgradeOrUpload(mChosen));

    const auto texts = RunToIdle();
    EXPECT_TRUE(Saw(texts, "Update in progress..."));
    EXPECT_TRUE(Saw(texts, "Firmware install in progress"));
    EXPECT_EQ(texts.back(), "Firmware update success.");
    EXPECT_FLOAT_EQ(mComponent->GetShown().progress, 1.0f);
    EXPECT_TRUE(mComponent->GetShown().closesOnClick);
    EXPECT_TRUE(mComponent->GetShown().closeAllowed);
    EXPECT_EQ(mController->GetCurrentVersion().ToString(), "3.2.0");
    EXPECT_EQ(mComponent->GetShown().current.ToString(), "3.2.0");
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
}

TEST_F(UpdaterControllerTest, ACancelledChooserStartsNothing)
{
    StartSimulator("3.0.9");
    Open();
    mChosen.clear();
    EXPECT_TRUE(mController->UpdateFromFile());
    EXPECT_FALSE(mController->IsUpdateRunning());
    EXPECT_EQ(Usb()["requests"]["enterDfu"], 0);
}

TEST_F(UpdaterControllerTest, APowerCutFailsTheUpdateLeavesTheBootloaderAndASecondUpdateCompletes)
{
    StartSimulator("3.0.9", {"--fault", "dfu-unplug-at=5"});
    CRefCountedSingleton<MidiDevices>::Ref devices;  // the registry lives as long as the test
    Open();
    mChosen = WritePackage(2);
    ASSERT_TRUE(mController->UpdateFromFile());
    auto texts = RunToIdle();
    EXPECT_EQ(texts.back(), "Firmware update failed. Please reboot your device.");
    EXPECT_TRUE(mComponent->GetShown().closesOnClick);
    ASSERT_TRUE(DfuTest::WritePackage(mChosen, DfuTest::GoodEntries(DfuTest::kModel, 2, 30000)));
    // Back in DFU mode: the bootloader's version, the port search suspended.
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] {
        mController->FindDevice();
        return mController->GetDevice().pid != -1;
    }, 5000)) << "the bootloader was not found";
    EXPECT_EQ(mController->GetCurrentVersion().major, 0);
    EXPECT_TRUE(devices->IsDetectionBlocked());

    ASSERT_TRUE(mController->UpdateFromFile());
    texts = RunToIdle();
    EXPECT_EQ(texts.back(), "Firmware update success.");
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
    EXPECT_FALSE(devices->IsDetectionBlocked());
}

TEST_F(UpdaterControllerTest, ASynthesizerThatDoesNotComeBackIsAFailureWithinTheRestartWait)
{
    StartSimulator("3.0.9", {"--fault", "dfu-reset-no-return=on"});
    mOptions.settings.restartWaitMs = 1000;
    Open();
    mChosen = WritePackage(2);
    ASSERT_TRUE(mController->UpdateFromFile());
    const auto started = std::chrono::steady_clock::now();
    const auto texts = RunToIdle();
    EXPECT_TRUE(Saw(texts, "Device is restarting..."));
    EXPECT_EQ(texts.back(), "Firmware update failed. Please reboot your device.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(UpdaterControllerTest, ClosingTheEditorMidFlashLetsTheFlashFinishAndANewEditorFollowsIt)
{
    StartSimulator("3.0.9", {"--fault", "dfu-busy=1", "--fault", "dfu-poll-ms=20"});
    Open();
    mChosen = WritePackage(2);
    ASSERT_TRUE(mController->UpdateFromFile());
    mComponent.reset();  // the editor closes; nothing waits for the flash
    Open();
    EXPECT_TRUE(mController->IsUpdateRunning()) << "the new editor follows the running flash";
    const auto texts = RunToIdle();
    EXPECT_EQ(texts.back(), "Firmware update success.");
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
}

TEST_F(UpdaterControllerTest, UpdateToLatestDownloadsChecksAndFlashesTheServersPackage)
{
    QnxTest::LoopbackServer& server = Server();
    std::string package;
    {
        const auto path = WritePackage(2);
        std::ifstream in(path, std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(in), {});
    }
    Platform::Md5Digest digest;
    digest.Update(package.data(), package.size());
    server.SetFile("/firmware/Quartonyx-3.2.0.zip", package);
    server.SetJson("/api/resources/firmware/quartonyx/latest",
                   "{\"resources\": [{\"product_sku\": \"quartonyx\", \"name\": \"Quartonyx firmware\", "
                   "\"version\": \"3.2.0\", \"permalink\": \"" + server.BaseUrl() +
                       "/firmware/Quartonyx-3.2.0.zip\", \"checksum\": \"" + digest.Hex() + "\", \"size\": \"" +
                       std::to_string(package.size()) + "\", \"resources_site_link\": \"https://example.invalid/fw\"}]}");
    StartSimulator("3.0.9");
    mOptions.useServer = true;
    mOptions.settings.serverUrl = server.BaseUrl();
    mOptions.settings.checkPeriodMs = 60000;
    Open();
    mController->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    DeviceLinkTest::WaitUntil([&] {
        Drain();
        return mComponent->GetShown().latestVersion == "3.2.0";
    }, 5000);
    ASSERT_EQ(mComponent->GetShown().latestVersion, "3.2.0");
    EXPECT_TRUE(mComponent->GetShown().updateAvailable);

    ASSERT_TRUE(mController->UpdateToLatest());
    EXPECT_EQ(mController->GetUpdateState(), FirmwareUpdaterController::kDownloading);
    const auto texts = RunToIdle(20000);
    EXPECT_EQ(texts.back(), "Firmware update success.");
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
    EXPECT_EQ(mController->GetCurrentVersion().ToString(), "3.2.0");
    // The server was asked for the latest firmware of 3.0.9 once, then of 3.2.0 once; the
    // package was downloaded once.
    const auto listings = [&] { return server.RequestsOf("/api/resources/firmware/quartonyx/latest").size(); };
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return listings() >= 2; }, 5000));
    // Once the session waits with nothing due, no further look-up comes before the next period.
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return mController->IsServerSessionIdle(); }, 5000));
    EXPECT_EQ(listings(), 2u);
    EXPECT_EQ(server.RequestsOf("/firmware/Quartonyx-3.2.0.zip").size(), 1u);
}

TEST_F(UpdaterControllerTest, APackageRefusedBeforeAnyUsbRequestSaysTheSynthesizerIsUntouched)
{
    StartSimulator("3.0.9");
    Open();
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> write;
        const char* shown;
    };
    const std::string good = WritePackage(2);
    std::string whole;
    {
        std::ifstream in(good, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Case cases[] = {
        {"cut in half",
         [&](const std::string& path) { std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() / 2); },
         "The firmware file is damaged: the synthesizer is untouched."},
        {"not a package", [](const std::string& path) { std::ofstream(path) << "just text"; },
         "The firmware file is damaged: the synthesizer is untouched."},
        {"for the other model",
         [](const std::string& path) {
             const uint16_t other = DfuTest::kModel == 0x406 ? 0x407 : 0x406;
             ASSERT_TRUE(DfuTest::WritePackage(path, DfuTest::GoodEntries(other, 2, 3000)));
         },
         "The firmware file is not for this synthesizer: it is untouched."},
    };
    for (const Case& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        mChosen = mDir.Path() + "/refused.qxf";
        refused.write(mChosen);
        ASSERT_TRUE(mController->UpdateFromFile());
        const auto texts = RunToIdle();
        EXPECT_EQ(texts.back(), refused.shown);
        EXPECT_FALSE(Saw(texts, "Firmware update failed. Please reboot your device."));
        EXPECT_FALSE(mController->IsUpdateRunning());
        EXPECT_TRUE(mComponent->GetShown().closesOnClick);
    }
    EXPECT_EQ(Usb()["requests"]["enterDfu"], 0);
    EXPECT_EQ(mSimulator->Command("firmware"), "3.0.9");
}

// The controller owns its server session: its end joins the session's thread, before the module
// can go, instead of leaving it to whoever joins last.
TEST_F(UpdaterControllerTest, ClosingTheEditorJoinsItsServerSessionsThread)
{
    ASSERT_TRUE(BackgroundThreads::JoinAll()); // the threads of earlier tests
    mOptions.useServer = true;
    mOptions.settings.serverUrl = "https://127.0.0.1:1";
    Open();
    EXPECT_EQ(BackgroundThreads::Registered(), 1u) << "the session's thread";
    mComponent.reset();
    EXPECT_EQ(BackgroundThreads::Registered(), 0u) << "the session's thread was left for others to join";
}

TEST_F(UpdaterControllerTest, AFailedLookUpIsSaidInTheStatusLineUntilALookUpSucceeds)
{
    QnxTest::LoopbackServer& foreign = Server(QnxTest::LoopbackServer::Identity::Foreign);
    StartSimulator("3.0.9");
    mOptions.useServer = true;
    mOptions.settings.serverUrl = foreign.BaseUrl();
    mOptions.settings.checkPeriodMs = 60000;
    Open();
    mController->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    const auto shownSoon = [&](const std::string& text) {
        DeviceLinkTest::WaitUntil([&] {
            Drain();
            return mComponent->GetShown().statusText == text;
        }, 5000);
        return mComponent->GetShown().statusText;
    };
    EXPECT_EQ(shownSoon("Certificate refused: unable to get local issuer certificate."),
              "Certificate refused: unable to get local issuer certificate.");
    EXPECT_EQ(mComponent->GetShown().latestVersion, "");
    EXPECT_FALSE(mComponent->GetShown().updateAvailable);
    EXPECT_TRUE(foreign.Requests().empty());
    mComponent.reset();

    // A server out of reach.
    mOptions.settings.serverUrl = "https://127.0.0.1:1";
    Open();
    mController->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    EXPECT_EQ(shownSoon("Server out of reach: Connection refused."), "Server out of reach: Connection refused.");
    mComponent.reset();

    // A server that does not know the firmware yet, then does: the next look-up clears the line.
    QnxTest::LoopbackServer& server = Server();
    mOptions.settings.serverUrl = server.BaseUrl();
    mOptions.settings.checkPeriodMs = 300;
    Open();
    mController->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    EXPECT_EQ(shownSoon("The server answered 404 Not Found."), "The server answered 404 Not Found.");
    server.SetJson("/api/resources/firmware/quartonyx/latest",
                   "{\"resources\": [{\"product_sku\": \"quartonyx\", \"name\": \"Quartonyx firmware\", "
                   "\"version\": \"3.2.0\", \"permalink\": \"" + server.BaseUrl() +
                       "/firmware/Quartonyx-3.2.0.zip\", \"checksum\": \"0123456789abcdef0123456789abcdef\", "
                       "\"size\": \"1000\", \"resources_site_link\": \"https://example.invalid/fw\"}]}");
    EXPECT_EQ(shownSoon(""), "");
    EXPECT_EQ(mComponent->GetShown().latestVersion, "3.2.0");
    EXPECT_TRUE(mComponent->GetShown().updateAvailable);
}

TEST_F(UpdaterControllerTest, HowAnUpdateEndedStaysInTheStatusLineUntilTheUserActs)
{
    // A server that knows no firmware: every look-up fails, also the one that the new version
    // makes due right after the update.
    QnxTest::LoopbackServer& server = Server();
    StartSimulator("3.0.9");
    mOptions.useServer = true;
    mOptions.settings.serverUrl = server.BaseUrl();
    mOptions.settings.checkPeriodMs = 300;
    Open();
    mController->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    const std::string failure = "The server answered 404 Not Found.";
    const auto shownSoon = [&](const std::string& text) {
        DeviceLinkTest::WaitUntil([&] {
            Drain();
            return mComponent->GetShown().statusText == text;
        }, 5000);
        return mComponent->GetShown().statusText;
    };
    ASSERT_EQ(shownSoon(failure), failure);

    mChosen = WritePackage(2);
    ASSERT_TRUE(mController->UpdateFromFile());
    ASSERT_EQ(RunToIdle().back(), "Firmware update success.");
    const auto lookUps = server.RequestsOf("/api/resources/firmware/quartonyx/latest").size();
    // The look-ups that follow come back as posted calls: two of them shown change nothing.
    for (int answers = 0; answers < 2; ++answers)
    {
        ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mPostLock);
            return !mPosted.empty();
        }, 5000));
        Drain();
    }
    EXPECT_GT(server.RequestsOf("/api/resources/firmware/quartonyx/latest").size(), lookUps);
    EXPECT_EQ(mComponent->GetShown().statusText, "Firmware update success.");
    EXPECT_FLOAT_EQ(mComponent->GetShown().progress, 1.0f);

    // The view's reset ("ResetMessage"): the look-ups say again why they fail.
    mComponent->ResetToIdle();
    EXPECT_EQ(shownSoon(failure), failure);
}

TEST_F(UpdaterControllerTest, ThePopupCanAlwaysBeClosedAndKeepsHowAnUpdateEndedWhateverTheVersion)
{
    using Korvane::JuceKorvaneLib::ATopLevelComponent;
    StartSimulator("3.1.1");
    OpenInPopup();
    mController->FindDevice();
    ASSERT_FALSE(mPopup->isVisible()) << "the expected firmware opens nothing";
    const auto closable = [this] {
        return View().GetShown().closeAllowed && (mPopup->GetFlags() & ATopLevelComponent::kCloseOnEscape) != 0;
    };
    // The settings menu's "Firmware Update", then a package of a version the editor does not expect.
    mPopup->Open();
    mChosen = WritePackage(2);
    ASSERT_TRUE(mController->UpdateFromFile());
    ASSERT_EQ(RunToIdle().back(), "Firmware update success.");
    EXPECT_EQ(View().GetShown().current.ToString(), "3.2.0");
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_TRUE(closable()) << "the popup of a firmware the editor does not expect could not be closed";
    // Its Close button (the view's reset, then the popup closes): it stays closed at 3.2.0.
    View().ResetToIdle();
    mPopup->Close();
    mController->FindDevice();
    EXPECT_FALSE(mPopup->isVisible()) << "the popup came back for the version it had shown";

    // Opened again: the flash back to the expected version and a damaged package each leave their
    // outcome in the open popup.
    mPopup->Open();
    mChosen = WriteExpectedPackage();
    ASSERT_TRUE(mController->UpdateFromFile());
    ASSERT_EQ(RunToIdle().back(), "Firmware update success.");
    EXPECT_EQ(View().GetShown().current.ToString(), ExpectedFirmwareVersion.ToString());
    EXPECT_TRUE(mPopup->isVisible()) << "the success went with the popup";
    EXPECT_FLOAT_EQ(View().GetShown().progress, 1.0f);
    const std::string whole = [&] {
        std::ifstream in(WritePackage(2), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    mChosen = mDir.Path() + "/cut.qxf";
    std::ofstream(mChosen, std::ios::binary) << whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(mController->UpdateFromFile());
    ASSERT_EQ(RunToIdle().back(), "The firmware file is damaged: the synthesizer is untouched.");
    EXPECT_TRUE(mPopup->isVisible()) << "the refusal went with the popup";
    EXPECT_TRUE(closable());
    EXPECT_EQ(mSimulator->Command("firmware"), ExpectedFirmwareVersion.ToString());
}
