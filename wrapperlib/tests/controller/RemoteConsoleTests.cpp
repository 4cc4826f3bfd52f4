// The remote console: its command line, its creation through the standalone host and its
// replacement.

#include "controller/ControllerTestSupport.h"

#include <Preset/PresetManager.h>
#include <Preset/manager/PresetLoaderThread.h>
#include <Remote/RemoteController.h>
#include <StlUtils.h>
#include <testing/FramePeer.h>
#include <testing/LogCapture.h>
#include <testing/WaitUntil.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ControllerTest;
using namespace Korvane::WrapperLib;

namespace
{

constexpr int32_t kConsoleEvent = 1;

std::string UniqueEndpoint()
{
    static int counter = 0;
    return "qnx-console-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

/// A console that notes when it is made and when it goes.
class RecordingConsole : public RemoteController
{
public:
    RecordingConsole(BaseController* controller, const std::string& endpoint, std::vector<std::string>& log, int number)
        : RemoteController(controller, endpoint), mLog(log), mNumber(number)
    {
        mLog.push_back("made " + std::to_string(mNumber));
    }
    ~RecordingConsole() override { mLog.push_back("gone " + std::to_string(mNumber)); }

private:
    std::vector<std::string>& mLog;
    int mNumber;
};

std::string Reply(const std::string& endpoint, const std::string& text)
{
    const std::string header = "source:" + endpoint + "\nmessage:";
    QnxTest::FramePeer peer(endpoint);
    if (!peer.Connected() || !peer.Send(text, true))
        return "<no connection>";
    const std::string body = peer.Receive();
    return body.compare(0, header.size(), header) == 0 ? body.substr(header.size()) : "<bad frame: " + body + ">";
}

class RemoteConsoleTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        mEndpoint = UniqueEndpoint();
    }
    bool WaitListening(const RemoteController& console)
    {
        return QnxTest::WaitUntil([&] { return console.IsListening(); }, std::chrono::seconds(3),
                                  std::chrono::milliseconds(10));
    }
    std::string mEndpoint;
};

} // namespace

TEST_F(RemoteConsoleTest, CommandLinesAreTokenisedDispatchedAndCompleted)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RemoteController console(c, mEndpoint);
    const std::string all = "cc\nclick\ndebug_repaint\ndeletebank\nget\nget1\nget2\nhelp\nimport\nis_loading_preset\n"
                            "list\nload\nload1\nload2\nmidi\nmouse\nnext\nnote\nperf\nprev\nset\nset1\nset2\n"
                            "show_macro\nsignal\nsmooth_preset_transition";
    const std::string s = "set\nset1\nset2\nshow_macro\nsignal\nsmooth_preset_transition";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Error: empty command"},
        {"   ", "Error: command '' not found. Type 'help' for a list of commands."},
        {"\"\"", "Error: command '' not found. Type 'help' for a list of commands."},
        {"xyz", "Error: command 'xyz' not found. Type 'help' for a list of commands."},
        {"HELP", "Error: command 'HELP' not found. Type 'help' for a list of commands."},
        {"  cc 0 64 127  ", "Error: midi commands only available in standalone."},
        {"cc 0\\", "Error: can't parse command: cannot end with escape"},
        {"cc \\x", "Error: can't parse command: unknown escape sequence"},
        {"--complete 0", all},
        {"--complete 0 s", s},
        {"S --complete 0", s},
        {"cc --complete", "Error: internal autocompletion error."},
        {"cc --complete x", "Error: internal autocompletion error."},
        {"cc --complete -1", "Error: internal autocompletion error."},
        {"cc --complete 3", "Error: internal autocompletion error."},
        {"xyz --complete 1", ""},
        {"midi --complete 1", ""},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(console.ExecuteCommand(line), expected) << "line: " << line;
}

TEST_F(RemoteConsoleTest, TokensTableLookUpAndCompletionFromAList)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RemoteController console(c, mEndpoint);
    RemoteController::Tokens tokens {"a", "b"};
    EXPECT_EQ(tokens[1], "b");
    EXPECT_EQ(tokens[5], "") << "reading past the end gives the empty string";
    EXPECT_THROW(console.GetCommand("nope"), std::out_of_range);
    EXPECT_EQ(console.GetCommand("set1").usage, "set1 param value [param value ...] :");
    EXPECT_EQ(RemoteController::CompleteFromList("x", {"Cutoff", "cutoff2"}, true), "Cutoff\ncutoff2");
    EXPECT_EQ(RemoteController::CompleteFromList("CUT", {"Cutoff", "cutoff2", "Delay"}, false), "Cutoff\ncutoff2");
    EXPECT_EQ(RemoteController::CompleteFromList("x", {"Cutoff"}, false), "");
    EXPECT_EQ(RemoteController::CompleteFromList("", {}, true), "");
}

TEST(RemoteConsoleWithoutController, AnswersOnlyTheCommandNames)
{
    RemoteController console(nullptr, UniqueEndpoint());
    EXPECT_EQ(console.ExecuteCommand("--complete 0 he"), "help");
    EXPECT_EQ(console.ExecuteCommand("--complete 1 cc"), "");
    EXPECT_EQ(console.ExecuteCommand("cc"), "Error: no access to controller.");
}

TEST(StlUtilsJoin, JoinsWithTheSeparatorAndRefusesAnEndBeforeTheBegin)
{
    const std::vector<std::string> names {"a", "bc", ""};
    EXPECT_EQ(Korvane::stlutils::join(names.begin(), names.end(), ", "), "a, bc, ");
    EXPECT_EQ(Korvane::stlutils::join(names.begin(), names.begin(), std::string("-")), "");
    EXPECT_THROW(Korvane::stlutils::join(names.end(), names.begin(), "-"), std::invalid_argument);
}

TEST_F(RemoteConsoleTest, TheStandaloneHostsEventCreatesTheConsoleOnItsEndpoint)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRemoteConsole().Get(), nullptr);
    {
        // The controller's own console serves "Quartonyx Connect.control".
        const std::unique_ptr<RemoteController> own = c->BaseController::CreateRemoteController();
        EXPECT_EQ(own->GetEndpointName(), "Quartonyx Connect.control");
        EXPECT_EQ(own->GetController(), c);
    }
    c->mMakeConsole = [this](BaseController& owner) { return std::make_unique<RemoteController>(&owner, mEndpoint); };
    OnMessageThread([&] { c->OnStandaloneHostEvent(kConsoleEvent, nullptr); });
    RemoteController* console = c->GetRemoteConsole().Get();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(WaitListening(*console));
    // A command arrives through the socket, runs on the message thread and is answered.
    EXPECT_EQ(Reply(mEndpoint, "--complete 0 s"), "set\nset1\nset2\nshow_macro\nsignal\nsmooth_preset_transition");
    EXPECT_EQ(Reply(mEndpoint, "get1 Cutoff"), "Error: invalid parameter name: Cutoff\n");
    // A reloaded slot makes the console forget its cached names; other slots are ignored.
    for (uint32_t slot : {0u, 2u, 3u})
    {
        OnMessageThread([&] { c->GetRemoteConsole().DropParamNames(slot); });
        EXPECT_EQ(console->GetParamNameCount(slot), 0u);
    }
}

TEST_F(RemoteConsoleTest, ANewConsoleReplacesTheOldOneWhichGoesAfterItAndWithTheController)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    std::vector<std::string> log;
    int made = 0;
    c->mMakeConsole = [&](BaseController& owner) {
        return std::make_unique<RecordingConsole>(&owner, mEndpoint, log, ++made);
    };
    OnMessageThread([&] { c->OnStandaloneHostEvent(kConsoleEvent, nullptr); });
    RemoteController* first = c->GetRemoteConsole().Get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitListening(*first));
    OnMessageThread([&] { c->OnStandaloneHostEvent(kConsoleEvent, nullptr); });
    EXPECT_EQ(log, (std::vector<std::string> {"made 1", "made 2", "gone 1"}));
    RemoteController* second = c->GetRemoteConsole().Get();
    ASSERT_NE(second, nullptr);
    // The second console found the endpoint held and takes it over once the first let it go.
    ASSERT_TRUE(WaitListening(*second));
    EXPECT_EQ(Reply(mEndpoint, "--complete 0 he"), "help");
    Close();
    EXPECT_EQ(log.back(), "gone 2");
}

TEST_F(RemoteConsoleTest, AConsoleDestroyedOnTheMessageThreadDropsTheCommandWaitingForIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto console = std::make_unique<RemoteController>(c, mEndpoint);
    ASSERT_TRUE(WaitListening(*console));
    QnxTest::FramePeer peer(mEndpoint);
    ASSERT_TRUE(peer.Connected());
    QnxTest::LogCapture log({"krc"});
    OnMessageThread([&] {
        // The request waits for this very thread, which now destroys the console.
        ASSERT_TRUE(peer.Send("--complete 0", true));
        EXPECT_TRUE(log.WaitFor("Waits for the message thread:\n--complete 0")) << "the request never came";
        console.reset();
    });
    EXPECT_EQ(console, nullptr);
    const std::string body = peer.Receive();
    EXPECT_TRUE(body.empty() || body == "source:" + mEndpoint + "\nmessage:") << body;
}

TEST_F(RemoteConsoleTest, AReloadOfAPartsParametersDropsOnlyThatPartsCachedNames)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    c->mMakeConsole = [this](BaseController& owner) { return std::make_unique<RemoteController>(&owner, mEndpoint); };
    RemoteController* console = nullptr;
    uint32_t instrument = 0;
    auto cached = [&] {
        std::vector<std::size_t> counts;
        OnMessageThread([&] {
            for (unsigned slot : {0u, 1u, 2u})
                counts.push_back(console->GetParamNameCount(slot));
        });
        return counts;
    };
    OnMessageThread([&] {
        c->OnStandaloneHostEvent(kConsoleEvent, nullptr);
        console = c->GetRemoteConsole().Get();
        instrument = c->GetSlotInstrument(0);
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        ASSERT_TRUE(c->SetSlotInstrument(2, instrument));
    });
    ASSERT_NE(console, nullptr);
    OnMessageThread([&] {
        // Names complete from the part's instrument, case ignored, and are cached per part.
        EXPECT_EQ(console->CompleteParamName(1, "morphctrl_x"), "MorphCtrl_X\nMorphCtrl_X_AUTO");
        EXPECT_EQ(console->CompleteParamName(2, "zz-no-such-name"), "");
        EXPECT_NE(console->CompleteParamName(0, ""), "");
        EXPECT_EQ(console->CompleteParamName(3, ""), "") << "no such slot";
    });
    const std::vector<std::size_t> full = cached();
    ASSERT_GT(full[0], 0u);
    ASSERT_EQ(full[1], full[0]) << "the parts hold slot 0's instrument";
    ASSERT_EQ(full[2], full[0]);

    // A part that takes another instrument (none) is reloaded: its names go, the others stay.
    OnMessageThread([&] { ASSERT_TRUE(c->SetSlotInstrument(1, 0)); });
    EXPECT_EQ(cached(), (std::vector<std::size_t> {full[0], 0u, full[2]}));
    // The same instrument again reloads nothing and keeps the cache.
    OnMessageThread([&] { ASSERT_TRUE(c->SetSlotInstrument(2, instrument)); });
    EXPECT_EQ(cached(), (std::vector<std::size_t> {full[0], 0u, full[2]}));

    // The preset loader's worker reloads the part it loads; the drop reaches the console on the
    // message thread.
    auto* manager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    ASSERT_NE(manager, nullptr);
    manager->SetFillingBackground(true);
    bool loaded = false;
    std::thread worker([&] {
        Korvane::JuceKorvaneLib::MarkPresetLoaderThread(true);
        loaded = c->SetSlotInstrument(2, instrument);
    });
    worker.join();
    manager->SetFillingBackground(false);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(cached(), (std::vector<std::size_t> {full[0], 0u, 0u}));
}
