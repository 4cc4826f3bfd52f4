// The updater program end to end under an X display: it is started with a temporary HOME against
// a loopback resources server started here, downloads and installs a fake bundle and relaunches
// an argument recorder in place of the product.
#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "testing/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
using QnxTest::ReadWholeFile;

/// A virtual X display of this test's own (Xvfb), so that its screenshot shows only its window
/// whatever other tests show on the display ctest runs under.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        // Close-on-exec: the server holds only the end it is given, so its end of the pipe closes
        // when it has written its number, or when it dies.
        int numberPipe[2];
        if (pipe2(numberPipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, numberPipe[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // -noreset: the server does not start over whenever its last client (a screenshot, a
        // click) has gone.
        std::vector<std::string> argv {"Xvfb",          "-displayfd", "3",      "-screen", "0",
                                       "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> pointers;
        for (std::string& a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        if (posix_spawnp(&mServer, "Xvfb", &actions, nullptr, pointers.data(), environ) != 0)
            mServer = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(numberPipe[1]);
        // The server writes its number and the line's end in two writes, and dies when the pipe
        // is closed between them: the whole line is read, 30 s at most.
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (mServer > 0 && line.find('\n') == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd readable {numberPipe[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                break;
            char chunk[32];
            const ssize_t got = read(numberPipe[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            line.append(chunk, static_cast<std::size_t>(got));
        }
        close(numberPipe[0]);
        if (line.find('\n') != std::string::npos)
            mDisplay = ":" + line.substr(0, line.find('\n'));
    }
    ~OwnDisplay() { Stop(); }
    /// Ends the server, as a display that goes away while its clients run.
    void Stop()
    {
        if (mServer > 0)
        {
            kill(mServer, SIGTERM);
            waitpid(mServer, nullptr, 0);
            mServer = -1;
        }
    }
    /// ":N", or empty when no server could be started.
    const std::string& Name() const { return mDisplay; }

private:
    pid_t mServer = -1;
    std::string mDisplay;
};

const char* const kBundle = "Quartonyx Connect.vst3";
const char* const kModule = "Contents/x86_64-linux/Quartonyx Connect.so";

class UpdaterEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(QnxTest::GetTestCertificates().ok);
        QnxTest::WriteTestUpdateSettings((home / ".config").string());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    /// A fake bundle of about `moduleSize` bytes, as the server serves it.
    static std::string BundleArchive(const std::string& version, std::size_t moduleSize)
    {
        std::string module(moduleSize, '\0');
        uint32_t state = 7;
        for (char& c : module)
            c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
        return QnxTest::MakeTarGz({{std::string(kBundle) + "/" + kModule, version + module},
                                   {std::string(kBundle) + "/Contents/Resources/version.json",
                                    "{\"version\": \"" + version + "\"}"}});
    }
    void Describe(QnxTest::LoopbackServer& on, const std::string& archive, const std::string& checksum,
                  QnxTest::ServedFileOptions options = {}, const std::string& version = "2.0.0")
    {
        on.SetFile("/files/QuartonyxConnect.tar.gz", archive, options);
        on.SetJson("/api/resources/soft/TEST/linux/latest",
                   QnxTest::ResourcesJson({{"TEST", version, on.BaseUrl() + "/files/QuartonyxConnect.tar.gz", checksum,
                                            std::to_string(archive.size()), ""}}));
    }

    /// The log of a good install: it ends in "install complete", the version installed is read
    /// back (up to date), success is reported once, and nothing is downloaded or installed again.
    void ExpectOneSuccessfulInstall(const std::string& version)
    {
        const std::string output = Output();
        const auto count = [&](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("Install of product 'soft/TEST' succeeded"), 1u) << output;
        EXPECT_EQ(count("failed or was cancelled"), 0u) << output;
        EXPECT_EQ(count("complete with status install complete"), 1u) << output;
        EXPECT_EQ(count("switch from install complete to up-to-date"), 1u) << output;
        EXPECT_EQ(count("update needed"), 0u) << output;
        EXPECT_EQ(count("Update status not handled"), 0u) << output;
        EXPECT_EQ(count("Message: Install in progress..."), 1u) << output;
        const std::size_t installing = output.find("Message: Install in progress...");
        EXPECT_EQ(output.find("Message: Downloading latest version...", installing), std::string::npos) << output;
        EXPECT_NE(output.find("The installed version of TEST is " + version), std::string::npos) << output;
    }

    /// Given as the display: the updater starts with no DISPLAY at all.
    static constexpr const char* kNoDisplay = "<unset>";

    /// Starts the updater with the test's HOME (and on `display` when given); its standard output
    /// goes to a file.
    void Start(const std::vector<std::string>& arguments, const std::string& display = "")
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0 &&
                (display.empty() || text.rfind("DISPLAY=", 0) != 0))
                environment.push_back(text);
        }
        if (!display.empty() && display != kNoDisplay)
            environment.push_back("DISPLAY=" + display);
        environment.push_back("HOME=" + home.string());
        environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
        environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
        environment.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
        environment.push_back("QNX_ARGV_RECORD=" + (home / "argv.txt").string());
        std::vector<std::string> argv {QNX_UPDATER_EXE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvPointers;
        for (std::string& a : argv)
            argvPointers.push_back(a.data());
        argvPointers.push_back(nullptr);
        std::vector<char*> environmentPointers;
        for (std::string& e : environment)
            environmentPointers.push_back(e.data());
        environmentPointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (home / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (home / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), environmentPointers.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    std::string Output() const { return ReadWholeFile(home / "output.txt"); }
    std::string Errors() const { return ReadWholeFile(home / "errors.txt"); }
    static std::chrono::milliseconds Bound(double seconds)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
    }
    bool WaitForOutput(const std::string& text, double seconds = 30)
    {
        return QnxTest::WaitUntil([&] { return Output().find(text) != std::string::npos; }, Bound(seconds),
                                  std::chrono::milliseconds(20));
    }
    /// The exit status of the updater (or of what it relaunched), -1 on time-out.
    int Wait(double seconds = 60)
    {
        int status = 0;
        if (!QnxTest::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, Bound(seconds),
                                std::chrono::milliseconds(20)))
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    int Run(const std::vector<std::string>& arguments, const std::string& display = "")
    {
        Start(arguments, display);
        return Wait();
    }
    /// A display no server answers on: the updater then runs without a window (a refusal shown
    /// in a window would wait for the user's "Quit").
    static std::string WindowlessDisplay()
    {
        for (int number = 4900; number < 5000; ++number)
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                return ":" + std::to_string(number);
        return {};
    }
    std::vector<std::string> Arguments(const QnxTest::LoopbackServer& on) const
    {
        return {"--product-sku", "TEST", "--server", on.BaseUrl(), "--", QNX_ARGV_RECORDER, "a", "b c"};
    }
    fs::path Installed() const { return home / ".vst3" / kBundle; }
    fs::path Downloads() const { return home / ".cache/Korvane/Downloads"; }

    const fs::path home = QnxTest::MakeTemporaryFolder("qnx-updater-home");
    pid_t pid = -1;
};

TEST_F(UpdaterEndToEndTest, DownloadsInstallsAndRelaunchesTheProduct)
{
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 600000);
    QnxTest::ServedFileOptions slow;
    slow.bytesPerSecond = 300000;
    Describe(server, archive, QnxTest::Md5Hex(archive), slow);
    const OwnDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    Start(Arguments(server), display.Name());
    ASSERT_TRUE(WaitForOutput("Message: Downloading latest version..."));
    // The window shows its bar filling while the download runs: screenshots until the bar is
    // 40 x 20 pixels or more, while the install has not begun (20 s at most).
    juce::ScopedJuceInitialiser_GUI gui;
    const fs::path screenshot = fs::path(QNX_BINARY_DIR) / "updater/updater-downloading.png";
    const std::string command = "DISPLAY=" + display.Name() + " import -window root '" + screenshot.string() + "'";
    const auto barPixels = [&] {
        EXPECT_EQ(std::system(command.c_str()), 0);
        const juce::Image shot = juce::ImageFileFormat::loadFrom(juce::File(screenshot.string()));
        int pixels = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                pixels += shot.getPixelAt(x, y).getARGB() == 0xFF00BCFAu ? 1 : 0;
        return pixels;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int filled = barPixels();
    while (filled <= 40 * 20 && Output().find("Message: Install in progress...") == std::string::npos
           && std::chrono::steady_clock::now() < until)
        filled = barPixels();
    EXPECT_GT(filled, 40 * 20) << "the bar did not fill while the download ran: " << screenshot;
    ASSERT_TRUE(WaitForOutput("Message: Install in progress..."));
    EXPECT_EQ(Wait(), 0) << Output();

    EXPECT_EQ(ReadWholeFile(Installed() / kModule).substr(0, 5), "2.0.0");
    const std::string record = ReadWholeFile(home / ".local/share/Korvane/Shared/Install/TEST.info");
    EXPECT_NE(record.find("\n2.0.0\n"), std::string::npos) << record;
    EXPECT_FALSE(fs::exists(Downloads() / "QuartonyxConnect.tar.gz"));
    EXPECT_FALSE(fs::exists(Downloads() / "QuartonyxConnect.tar.gz.confirm"));
    EXPECT_EQ(ReadWholeFile(home / "argv.txt"), "a\nb c\n");
    ExpectOneSuccessfulInstall("2.0.0");
}

TEST_F(UpdaterEndToEndTest, ReadsTheVersionTheBundleCarriesAfterTheInstall)
{
    // An archive whose bundle brings no version record of its own: the install gives it one, and
    // that is the version read back.
    QnxTest::LoopbackServer server;
    const std::string archive = QnxTest::MakeTarGz({{std::string(kBundle) + "/" + kModule, "2.1.0 module"}});
    Describe(server, archive, QnxTest::Md5Hex(archive), {}, "2.1.0");
    EXPECT_EQ(Run(Arguments(server)), 0) << Output();
    EXPECT_NE(ReadWholeFile(Installed() / "Contents/Resources/version.json").find("\"2.1.0\""), std::string::npos);
    EXPECT_EQ(ReadWholeFile(home / "argv.txt"), "a\nb c\n");
    ExpectOneSuccessfulInstall("2.1.0");
}

TEST_F(UpdaterEndToEndTest, AServerAddressWithATrailingSlashIsAskedOnTheSamePaths)
{
    // "--server https://host/" asked for "//api/...", which the server does not know.
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 1000);
    Describe(server, archive, QnxTest::Md5Hex(archive));
    std::vector<std::string> arguments = Arguments(server);
    arguments[3] += "/";
    EXPECT_EQ(Run(arguments), 0) << Output();
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& request : requests)
        EXPECT_EQ(request.path.rfind("//", 0), std::string::npos) << request.path;
    EXPECT_EQ(ReadWholeFile(Installed() / kModule).substr(0, 5), "2.0.0");
    ExpectOneSuccessfulInstall("2.0.0");
}

TEST_F(UpdaterEndToEndTest, ResumesATransferCutAt60Percent)
{
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 400000);
    QnxTest::ServedFileOptions cut;
    cut.cutAfter = static_cast<int64_t>(archive.size()) * 6 / 10;
    Describe(server, archive, QnxTest::Md5Hex(archive), cut);
    EXPECT_EQ(Run(Arguments(server)), 0) << Output();
    const auto requests = server.RequestsOf("/files/QuartonyxConnect.tar.gz");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(cut.cutAfter - 32768) + "-");
    EXPECT_EQ(ReadWholeFile(Installed() / kModule).substr(0, 5), "2.0.0");
    EXPECT_EQ(ReadWholeFile(home / "argv.txt"), "a\nb c\n");
}

TEST_F(UpdaterEndToEndTest, FailsOnAWrongChecksumAndLeavesTheBundle)
{
    fs::create_directories(Installed() / "Contents");
    std::ofstream(Installed() / "Contents/old.txt") << "1.0.0";
    QnxTest::LoopbackServer server;
    Describe(server, BundleArchive("2.0.0", 1000), QnxTest::Md5Hex("something else"));
    EXPECT_EQ(Run(Arguments(server)), 0) << Output();
    EXPECT_NE(Output().find("Message: Update failed."), std::string::npos);
    EXPECT_NE(Output().find("Bad checksum for "), std::string::npos);
    EXPECT_EQ(ReadWholeFile(Installed() / "Contents/old.txt"), "1.0.0");
    EXPECT_FALSE(fs::exists(Installed() / kModule));
    EXPECT_EQ(ReadWholeFile(home / "argv.txt"), "a\nb c\n--disable-auto-update\n");
}

TEST_F(UpdaterEndToEndTest, RefusesAServerWithACertificateOfAnotherAuthority)
{
    QnxTest::LoopbackServer foreign(QnxTest::LoopbackServer::Identity::Foreign);
    const std::string archive = BundleArchive("2.0.0", 1000);
    Describe(foreign, archive, QnxTest::Md5Hex(archive));
    EXPECT_EQ(Run(Arguments(foreign), WindowlessDisplay()), 1) << Output();
    EXPECT_NE(Output().find("Certificate rejected: "), std::string::npos) << Output();
    // The cause is named: the certificate's verification error.
    EXPECT_NE(Output().find(" Could not connect to resources server: certificate refused: unable to get local "
                            "issuer certificate"),
              std::string::npos)
        << Output();
    EXPECT_NE(Output().find("No update of TEST: certificate refused: "), std::string::npos) << Output();
    EXPECT_TRUE(foreign.Requests().empty());
    EXPECT_FALSE(fs::exists(Downloads() / "QuartonyxConnect.tar.gz"));
    EXPECT_FALSE(fs::exists(home / "argv.txt"));
}

TEST_F(UpdaterEndToEndTest, EndsWithStatus1OnBadInput)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string> {}, {"--product-sku"}, {"--server", "https://127.0.0.1:1"}, {"--product-sku", ""}})
    {
        EXPECT_EQ(Run(arguments), 1);
        EXPECT_EQ(Output().rfind("Usage: updater --product-sku SKU", 0), 0u) << Output();
    }
    // An option the updater does not know is refused too, not taken for a plain word.
    EXPECT_EQ(Run({"--product-sku", "TEST", "--bogus-option"}), 1);
    EXPECT_EQ(Output().rfind("Usage: updater --product-sku SKU", 0), 0u) << Output();
    QnxTest::LoopbackServer server;
    server.SetJson("/api/resources/soft/TEST/linux/latest",
                   "{\"resources\": [{\"product_id\": \"TEST\", \"version\": \"2.0.0\", \"permalink\": \"x\"}]}");
    EXPECT_EQ(Run(Arguments(server), WindowlessDisplay()), 1);
    EXPECT_NE(Output().find("Parse error: No such node (product_sku)"), std::string::npos) << Output();
    EXPECT_FALSE(fs::exists(home / "argv.txt"));
}

TEST_F(UpdaterEndToEndTest, NamesTheCauseOfEachRefusal)
{
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 1000);
    Describe(server, archive, QnxTest::Md5Hex(archive));
    std::string plain = server.BaseUrl();
    plain.replace(0, std::string("https").size(), "http");
    struct Case
    {
        std::vector<std::string> arguments;
        std::string cause;
    };
    for (const Case& refused :
         {Case {{"--product-sku", "TEST", "--server", plain}, "only https is allowed"},
          Case {{"--product-sku", "OTHER", "--server", server.BaseUrl()}, "the server answered 404 Not Found"}})
    {
        EXPECT_EQ(Run(refused.arguments, WindowlessDisplay()), 1) << Output();
        const std::string named =
            " Could not get product information for " + refused.arguments[1] + ": " + refused.cause;
        EXPECT_NE(Output().find(named), std::string::npos) << Output();
        EXPECT_EQ(Output().find("(no response or invalid json format"), std::string::npos) << Output();
    }
    EXPECT_FALSE(fs::exists(home / "argv.txt"));
}
/// A left click at (x, y) of `display`, as the user's pointer gives it (Xlib and its test
/// extension, reached as the toolkit reaches Xlib: loaded, not linked).
bool ClickOn(const std::string& display, int x, int y)
{
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr || xtst == nullptr)
        return false;
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Sync = int (*)(void*, int);
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned int, int, unsigned long);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    auto motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<Button>(dlsym(xtst, "XTestFakeButtonEvent"));
    void* connection = open != nullptr ? open(display.c_str()) : nullptr;
    if (connection == nullptr || close == nullptr || sync == nullptr || motion == nullptr || button == nullptr)
        return false;
    motion(connection, -1, x, y, 0);
    button(connection, 1, 1, 0);
    button(connection, 1, 0, 50);
    sync(connection, 0);
    close(connection);
    return true;
}

TEST_F(UpdaterEndToEndTest, GoesOnWithoutAWindowOnADisplayItCannotOpenOrWithoutDisplay)
{
    // A display number no server answers on, and no DISPLAY at all (which names no display, not
    // the toolkit's ":0.0"): the update runs to its end and says why there is no window.
    const std::string windowless = WindowlessDisplay();
    ASSERT_FALSE(windowless.empty());
    const std::vector<std::pair<std::string, std::string>> cases {
        {windowless, "updater: cannot open the display \"" + windowless + "\"; the update goes on without a window"},
        {kNoDisplay, "updater: no display (DISPLAY is not set); the update goes on without a window"},
    };
    for (const auto& [display, said] : cases)
    {
        std::filesystem::remove_all(Installed());
        QnxTest::LoopbackServer server;
        const std::string archive = BundleArchive("2.0.0", 1000);
        Describe(server, archive, QnxTest::Md5Hex(archive));
        Start(Arguments(server), display);
        EXPECT_EQ(Wait(), 0) << Output() << Errors();
        EXPECT_NE(Errors().find(said), std::string::npos) << Errors();
        EXPECT_EQ(Errors().find("\"\""), std::string::npos) << Errors();
        EXPECT_EQ(ReadWholeFile(Installed() / kModule).substr(0, 5), "2.0.0");
        EXPECT_EQ(ReadWholeFile(home / "argv.txt"), "a\nb c\n");
    }
}

TEST_F(UpdaterEndToEndTest, OpensNoDisplayItIsNotGivenSoAServerThatGoesEndsNothing)
{
    // Without DISPLAY the toolkit would open ":0.0" on its own: here a server of this test's,
    // ended in the middle of the download. The updater never spoke to it, so the update goes on.
    OwnDisplay zero;
    ASSERT_FALSE(zero.Name().empty()) << "Xvfb did not start";
    if (zero.Name() != ":0")
        GTEST_SKIP() << "display :0 is another server's (this test's server is " << zero.Name() << ")";
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 600000);
    QnxTest::ServedFileOptions slow;
    slow.bytesPerSecond = 300000;
    Describe(server, archive, QnxTest::Md5Hex(archive), slow);
    Start(Arguments(server), kNoDisplay);
    ASSERT_TRUE(WaitForOutput("Message: Downloading latest version...")) << Output() << Errors();
    zero.Stop();
    EXPECT_EQ(Wait(), 0) << Output() << Errors();
    EXPECT_NE(Errors().find("updater: no display (DISPLAY is not set); the update goes on without a window"),
              std::string::npos)
        << Errors();
    EXPECT_EQ(ReadWholeFile(Installed() / kModule).substr(0, 5), "2.0.0");
    EXPECT_EQ(ReadWholeFile(home / "argv.txt"), "a\nb c\n");
    ExpectOneSuccessfulInstall("2.0.0");
}

TEST_F(UpdaterEndToEndTest, SaysWhyItEndsWhenItsDisplayGoes)
{
    // The X library ends the process (status 1) when the connection to the display breaks: the
    // updater says so before it goes, and relaunches nothing.
    OwnDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 600000);
    QnxTest::ServedFileOptions slow;
    slow.bytesPerSecond = 300000;
    Describe(server, archive, QnxTest::Md5Hex(archive), slow);
    Start(Arguments(server), display.Name());
    ASSERT_TRUE(WaitForOutput("Message: Downloading latest version...")) << Output() << Errors();
    display.Stop();
    EXPECT_EQ(Wait(), 1) << Output() << Errors();
    EXPECT_NE(Errors().find("updater: the connection to the display \"" + display.Name() +
                            "\" broke; the update ends"),
              std::string::npos)
        << Errors();
    EXPECT_NE(Output().find("the connection to the display \"" + display.Name() + "\" broke"), std::string::npos)
        << Output();
    EXPECT_FALSE(fs::exists(home / "argv.txt"));
}

TEST_F(UpdaterEndToEndTest, SaysWhyTheProductCannotBeRelaunched)
{
    QnxTest::LoopbackServer server;
    const std::string archive = BundleArchive("2.0.0", 1000);
    Describe(server, archive, QnxTest::Md5Hex(archive));
    const std::string missing = (home / "no-such-product").string();
    EXPECT_EQ(Run({"--product-sku", "TEST", "--server", server.BaseUrl(), "--", missing}, WindowlessDisplay()), 1)
        << Output() << Errors();
    EXPECT_EQ(ReadWholeFile(Installed() / kModule).substr(0, 5), "2.0.0");
    EXPECT_NE(Errors().find("updater: the product cannot be relaunched: \"" + missing +
                            "\": No such file or directory"),
              std::string::npos)
        << Errors();
}

TEST_F(UpdaterEndToEndTest, ShowsWhyTheUpdateCannotStartUntilTheUserQuits)
{
    // Nothing listens on port 1 of the loopback: the network as good as gone.
    const OwnDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    Start({"--product-sku", "TEST", "--server", "https://127.0.0.1:1", "--", QNX_ARGV_RECORDER}, display.Name());
    const std::string reason = "No update of TEST: server out of reach: Connection refused";
    ASSERT_TRUE(WaitForOutput("Message: " + reason + ".")) << Output();
    // The window shows the reason (its background's bounds; dark text in the panel's upper half,
    // below the 46-pixel title bar) and waits: the screen is looked at until it shows, 15 s at most.
    const fs::path screenshot = fs::path(QNX_BINARY_DIR) / "updater/updater-cannot-start.png";
    const std::string command = "DISPLAY=" + display.Name() + " import -window root '" + screenshot.string() + "'";
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Rectangle<int> window;
    int textPixels = 0;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         textPixels <= 300 && std::chrono::steady_clock::now() < end;)
    {
        ASSERT_EQ(std::system(command.c_str()), 0);
        const juce::Image shot = juce::ImageFileFormat::loadFrom(juce::File(screenshot.string()));
        ASSERT_TRUE(shot.isValid());
        window = {};
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (shot.getPixelAt(x, y).getARGB() == 0xFFF7F7F7u)
                    window = window.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : window.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        textPixels = 0;
        if (window.getWidth() >= 480)
            for (int y = window.getY() + 46; y < window.getY() + 46 + 60; ++y)
                for (int x = window.getX(); x < window.getRight(); ++x)
                    textPixels += shot.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    }
    EXPECT_GT(textPixels, 300) << screenshot << " " << window.toString();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the updater ended before the user read why: " << Output();
    ASSERT_TRUE(ClickOn(display.Name(), window.getX() + 320 + 55, window.getY() + 46 + 65 + 15));
    EXPECT_EQ(Wait(10), 1) << Output();
    EXPECT_NE(Errors().find("updater: " + reason), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(home / "argv.txt"));
}
} // namespace
