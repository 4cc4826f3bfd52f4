// The updater's window in this process, against the loopback server: retries and failures.
#include "UpdaterLookAndFeel.h"
#include "UpdaterWindow.h"

#include "LoopbackServer.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>

namespace up = Korvane::Updater;

namespace
{
/// The process's user folders, trusting the test authority, before the first window's TLS set-up.
const std::string& WindowTestRoot()
{
    static const std::string root = [] {
        const std::string folder = QnxTest::MakeTemporaryFolder("qnx-updater-window");
        setenv("HOME", folder.c_str(), 1);
        QnxTest::UseTestUserFolders(folder);
        return folder;
    }();
    return root;
}

/// The updater itself is a stand-alone application, for which the toolkit installs an X error
/// handler; a test program gets none, and without a window manager the first window's X errors
/// would end it. Xlib is reached through the toolkit's own copy.
void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

class UpdaterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        WindowTestRoot();
        IgnoreXErrors();
        std::error_code ec;
        std::filesystem::remove_all(WindowTestRoot() + "/cache", ec);
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
    }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    void Describe(const std::string& content, QnxTest::ServedFileOptions options = {})
    {
        server.SetFile("/files/TEST.tar.gz", content, options);
        server.SetJson("/api/resources/soft/TEST/linux/latest",
                       QnxTest::ResourcesJson({{"TEST", "2.0.0", server.BaseUrl() + "/files/TEST.tar.gz",
                                                QnxTest::Md5Hex(content), std::to_string(content.size()), ""}}));
    }
    /// Runs the message loop until the message reads `text`.
    bool WaitForMessage(up::UpdaterWindow& window, const juce::String& text, int milliseconds = 20000)
    {
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            if (window.GetPanel().GetMessageLabel().getText() == text)
                return true;
        }
        return false;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    up::UpdaterLookAndFeel look;
    QnxTest::LoopbackServer server;
};

TEST_F(UpdaterWindowTest, GivesUpAfterFiveRetries)
{
    QnxTest::ServedFileOptions cut;
    cut.cutAfter = 40000;
    cut.cutTimes = 100;
    Describe(std::string(2000000, 'x'), cut);
    up::UpdaterWindow window("TEST", server.BaseUrl(), "");
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(WaitForMessage(window, "Update failed."));
    EXPECT_EQ(server.RequestsOf("/files/TEST.tar.gz").size(), 1u + up::UpdaterWindow::kMaxRetries);
    EXPECT_TRUE(window.IsRelaunchRequested());
    EXPECT_FALSE(window.IsInstallCompleted());
}

TEST_F(UpdaterWindowTest, ShowsTheButtonsWhenTheInstallFails)
{
    // The right checksum, but no archive: the download passes and the install fails.
    Describe("not an archive at all");
    up::UpdaterWindow window("TEST", server.BaseUrl(), "staging");
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(WaitForMessage(window, "Install failed."));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    EXPECT_TRUE(window.GetPanel().GetLaunchInstallerButton().isVisible());
    EXPECT_TRUE(window.GetPanel().GetQuitButton().isVisible());
    EXPECT_FALSE(window.GetPanel().GetProgressBar().isVisible());
    EXPECT_FALSE(window.IsRelaunchRequested());
    EXPECT_EQ(server.RequestsOf("/api/resources/soft/TEST/linux/latest").at(0).headers.at("Qnx-Affinity"), "staging");
}

TEST_F(UpdaterWindowTest, SaysWhyItCannotStartWithoutTheProduct)
{
    server.SetJson("/api/resources/soft/TEST/linux/latest", "{\"resources\": []}");
    up::UpdaterWindow window("TEST", server.BaseUrl(), "");
    ASSERT_TRUE(window.Start());
    // The window says why and waits for "Quit".
    ASSERT_TRUE(WaitForMessage(window, "No update of TEST: the server does not describe TEST."));
    EXPECT_TRUE(window.IsRefused());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.GetPanel().GetQuitButton().isVisible());
    EXPECT_FALSE(window.GetPanel().GetLaunchInstallerButton().isVisible());
    EXPECT_FALSE(window.GetPanel().GetProgressBar().isVisible());
    EXPECT_FALSE(window.IsEndRequested()) << "the reason waits for the user";
}

/// A server that takes connections and never says a word: the kernel completes the connection,
/// nobody reads it.
class SilentServer
{
public:
    SilentServer()
    {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket, 4) != 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~SilentServer()
    {
        if (socket >= 0)
            ::close(socket);
    }
    int socket = -1;
    std::string url; ///< empty when it could not listen
};

TEST_F(UpdaterWindowTest, ShowsItIsLookingFromItsFirstFrameWhileTheServerIsSilent)
{
    SilentServer silent;
    ASSERT_FALSE(silent.url.empty());
    up::UpdaterWindow window("TEST", silent.url, "");
    ASSERT_TRUE(window.Start());
    // Before the server has said anything: the window shows what it does.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetPanel().GetMessageLabel().getText(), "Looking for the latest version of TEST...");
    EXPECT_FALSE(window.IsRefused());
    // The look-up's time-out gives the reason.
    for (int waited = 0; waited < 60000 && !window.IsRefused(); waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_TRUE(window.IsRefused());
    EXPECT_TRUE(window.GetPanel().GetMessageLabel().getText().startsWith("No update of TEST: "))
        << window.GetPanel().GetMessageLabel().getText();
}

TEST_F(UpdaterWindowTest, ARefusalNobodyAnswersEndsTheUpdaterAfterItsBound)
{
    server.SetJson("/api/resources/soft/TEST/linux/latest", "{\"resources\": []}");
    up::UpdaterWindow window("TEST", server.BaseUrl(), "", 300);
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(WaitForMessage(window, "No update of TEST: the server does not describe TEST."));
    for (int waited = 0; waited < 10000 && !window.IsEndRequested(); waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(window.IsEndRequested()) << "an unattended refusal never ended";
    EXPECT_TRUE(window.IsRefused());
}
} // namespace
