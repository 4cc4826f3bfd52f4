// The updater's window in this process, against the loopback server: retries and failures.
#include "UpdaterLookAndFeel.h"
#include "UpdaterWindow.h"

#include "LoopbackServer.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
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
    EXPECT_FALSE(window.Start());
    // The window says why and waits for "Quit".
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetPanel().GetMessageLabel().getText(),
              "No update of TEST: the server does not describe TEST.");
    EXPECT_TRUE(window.GetPanel().GetQuitButton().isVisible());
    EXPECT_FALSE(window.GetPanel().GetLaunchInstallerButton().isVisible());
    EXPECT_FALSE(window.GetPanel().GetProgressBar().isVisible());
}
} // namespace
