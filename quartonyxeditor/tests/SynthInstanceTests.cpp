// The registry that keeps one plug-in instance in charge of the synthesizer, and the machine-wide
// hold beside it: one instance on the machine holds the synthesizer. Two holds of one endpoint
// stand for two programs: each has a lock file of its own open, and the locks of two open files
// exclude each other as those of two processes do.

#include "controller/MultiInstanceManagerImpl.h"
#include "controller/SynthesizerHold.h"

#include "messaging/IPCClient.h"
#include "messaging/SocketFrame.h"
#include "messaging/SocketServer.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Korvane::QuartonyxEditor;
using Utils::InstanceState;

namespace
{
struct FakeInstance : IInstanceController
{
    void SetInstanceState(InstanceState s) override
    {
        state = s;
        history.push_back(s);
    }
    void SetHardwareType(uint16_t id) override { productId = id; }
    InstanceState state = InstanceState::Inactive;
    std::vector<InstanceState> history;
    uint16_t productId = 0;
};

class SynthInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry.SetPresenceQuery([this] { return presence; });
        // This process's registry alone decides here (the machine-wide hold has its own tests).
        registry.SetHoldFactory({});
    }
    void TearDown() override
    {
        for (FakeInstance* instance : {&a, &b, &c})
            registry.RemoveInstance(instance);
        registry.SetPresenceQuery({});
    }
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    SynthPresence presence;
    FakeInstance a, b, c;
};
} // namespace

TEST_F(SynthInstanceTest, ExactlyOneInstanceIsActiveAndItFollowsTheSynthesizer)
{
    EXPECT_FALSE(registry.AddInstance(&a, false));
    EXPECT_FALSE(registry.AddInstance(&b, false));
    EXPECT_EQ(a.state, InstanceState::Inactive);
    EXPECT_EQ(b.state, InstanceState::Inactive);
    EXPECT_EQ(registry.GetId(&b), 1);

    registry.ActivateInstance(&a);
    EXPECT_EQ(a.state, InstanceState::ActiveDisconnected);
    presence = {true, true, 0x0407};
    registry.ActivateInstance(&b);
    EXPECT_EQ(a.state, InstanceState::Inactive);
    EXPECT_EQ(b.state, InstanceState::ActiveConnected);
    EXPECT_EQ(b.productId, 0x0407);

    // A standalone program started now does not take over.
    EXPECT_FALSE(registry.AddInstance(&c, true));
    EXPECT_EQ(c.state, InstanceState::Inactive);

    registry.ConnectionChanged(false, 0);
    EXPECT_EQ(b.state, InstanceState::ActiveDisconnected);
    EXPECT_EQ(a.state, InstanceState::Inactive);

    // Deactivated, it stays the registry's active one: a connection brings it back.
    registry.DeactivateInstance(&b);
    EXPECT_EQ(b.state, InstanceState::Inactive);
    EXPECT_FALSE(registry.TryActivateInstance(&a));
    registry.ConnectionChanged(true, 0x0406);
    EXPECT_EQ(b.state, InstanceState::ActiveConnected);
    EXPECT_EQ(b.productId, 0x0406);

    // Attached with its ports not open: the new active instance has no synthesizer and says so;
    // the search that opens them connects it.
    presence = {true, false, 0x0406};
    registry.ActivateInstance(&a);
    EXPECT_EQ(a.state, InstanceState::ActiveDisconnected);
    EXPECT_EQ(b.state, InstanceState::Inactive);
    registry.ConnectionChanged(true, 0x0406);
    EXPECT_EQ(a.state, InstanceState::ActiveConnected);

    registry.RemoveInstance(&a);
    EXPECT_EQ(registry.GetActiveInstance(), nullptr);
    const auto before = c.history.size();
    registry.ConnectionChanged(true, 0x0406);
    EXPECT_EQ(c.history.size(), before);
}

// A Connect while the search for the synthesizer's ports runs (its identity answer on its way
// over a slow link) tells nothing yet: the instance becomes the active one and says what the
// search's end tells, found or not, never "No synthesizer found" first and connected after.
TEST_F(SynthInstanceTest, AConnectDuringThePortSearchWaitsForTheSearchsEnd)
{
    registry.AddInstance(&a, false);
    registry.AddInstance(&b, false);
    const struct
    {
        const char* what;
        bool found;
        InstanceState told;
    } cases[] = {
        {"the search finds the ports", true, InstanceState::ActiveConnected},
        {"the search spends its retries", false, InstanceState::ActiveDisconnected},
    };
    FakeInstance* connecting = &a;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        presence = {true, false, 0x0406, true};
        connecting->history.clear();
        registry.ActivateInstance(connecting);
        EXPECT_EQ(registry.GetActiveInstance(), connecting);
        EXPECT_TRUE(connecting->history.empty()) << "told before the search ended";
        presence = {true, c.found, 0x0406, false};
        registry.ConnectionChanged(c.found, 0x0406);
        ASSERT_EQ(connecting->history.size(), 1u);
        EXPECT_EQ(connecting->state, c.told);
        connecting = &b;
    }
    // With no search under way, ports that are not open are told at once.
    presence = {true, false, 0x0406, false};
    registry.ActivateInstance(&a);
    EXPECT_EQ(a.state, InstanceState::ActiveDisconnected);
}

TEST_F(SynthInstanceTest, TheLastOneOutResetsTheRegistryAndUnknownInstancesAreIgnored)
{
    registry.ActivateInstance(&a);
    EXPECT_EQ(a.history.size(), 0u);
    EXPECT_TRUE(registry.AddInstance(&a, true));
    registry.RemoveInstance(&b);
    registry.RemoveInstance(&a);
    registry.RemoveInstance(&a);
    EXPECT_EQ(registry.GetInstanceCount(), 0u);
    registry.AddInstance(&c, false);
    EXPECT_EQ(registry.GetId(&c), 0);
}

TEST(SynthRestoredStateTest, InstancesSavedActiveAreActivatedAgainAndInactiveOnesAreNot)
{
    EXPECT_TRUE(RestoredStateAsksForActivation(0.0f, 3));  // ActiveDisconnected
    EXPECT_FALSE(RestoredStateAsksForActivation(0.5f, 3)); // Inactive
    EXPECT_TRUE(RestoredStateAsksForActivation(1.0f, 3));  // ActiveConnected
    EXPECT_FALSE(RestoredStateAsksForActivation(1.0f, 1));
    EXPECT_FALSE(RestoredStateAsksForActivation(std::nanf(""), 3));
}

// Which restores activate their instance: saved active always; otherwise an Inactive instance
// that no other instance holds the synthesizer from (a session made where none was, an old state
// without the saved entry), never beside another holder, never one already active, and never one
// saved Inactive beside another instance that held the synthesizer then.
TEST(SynthRestoredStateTest, ARestoreActivatesWhatWasSavedActiveAndAnInactiveInstanceNobodyElseHolds)
{
    struct Case
    {
        float saved;
        InstanceState current;
        bool heldByAnother;
        bool savedBesideHolder;
        bool activates;
    };
    const float unreadable = std::nanf("");
    const Case cases[] = {
        {0.0f, InstanceState::Inactive, true, false, true},        // saved active, disconnected
        {1.0f, InstanceState::Inactive, true, false, true},        // saved active, connected
        {1.0f, InstanceState::ActiveConnected, false, false, true},
        {0.5f, InstanceState::Inactive, false, false, true},       // saved where nobody held it
        {unreadable, InstanceState::Inactive, false, false, true},
        {0.5f, InstanceState::Inactive, true, false, false},       // another instance holds it
        {unreadable, InstanceState::Inactive, true, false, false},
        {0.5f, InstanceState::ActiveConnected, false, false, false}, // already holds it
        {0.5f, InstanceState::ActiveDisconnected, false, false, false},
        {0.5f, InstanceState::Inactive, false, true, false},       // saved beside the holder, reopened alone
        {1.0f, InstanceState::Inactive, false, true, true},        // an active save is taken again all the same
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoredStateActivates(c.saved, 3, c.current, c.heldByAnother, c.savedBesideHolder), c.activates)
            << "saved " << c.saved << ", now " << static_cast<int>(c.current) << ", held by another " << c.heldByAnother
            << ", saved beside the holder " << c.savedBesideHolder;
}

TEST_F(SynthInstanceTest, AnInstanceIsHeldByAnotherWhileAnotherIsTheActiveOneEvenDeactivated)
{
    registry.AddInstance(&a, false);
    registry.AddInstance(&b, false);
    EXPECT_FALSE(registry.IsHeldByAnother(&a)) << "nobody active";
    registry.ActivateInstance(&a);
    EXPECT_FALSE(registry.IsHeldByAnother(&a));
    EXPECT_TRUE(registry.IsHeldByAnother(&b));
    registry.DeactivateInstance(&a);
    EXPECT_TRUE(registry.IsHeldByAnother(&b)) << "a deactivated holder stays the active one";
    registry.RemoveInstance(&a);
    EXPECT_FALSE(registry.IsHeldByAnother(&b)) << "the holder is gone";
}

namespace
{
struct HeldInstance : IInstanceController
{
    void SetInstanceState(InstanceState s) override { state = s; }
    void SetHardwareType(uint16_t) override {}
    /// What the instance learns when told (the keyboard follows the holder from it).
    void HolderChanged() override
    {
        ++told;
        leftToAnother = MultiInstanceManagerImpl::GetInstance().IsHeldByAnother(this);
    }
    InstanceState state = InstanceState::Inactive;
    int told = 0;
    bool leftToAnother = false;
};

/// What the registry's hold does, as a test drives it: another program holds it or not, and a
/// take waits until the test answers it.
struct HoldScript
{
    bool held = false;
    bool elsewhere = false;
    bool released = false;
    std::function<void(bool)> waiting;
    std::function<void()> lost;
};

class ScriptedHold : public IMachineHold
{
public:
    explicit ScriptedHold(HoldScript& script) : mScript(script) {}
    bool TryTake() override
    {
        if (!mScript.elsewhere)
            mScript.held = true;
        return mScript.held;
    }
    void Take(std::function<void(bool)> done) override
    {
        // As the real one: a later take ends the waiting one, unanswered.
        if (auto replaced = std::move(mScript.waiting))
        {
            mScript.waiting = nullptr;
            replaced(false);
        }
        if (TryTake())
            done(true);
        else
            mScript.waiting = std::move(done);
    }
    void Release() override
    {
        // As the real one: a waiting take ends, unanswered.
        if (auto ended = std::move(mScript.waiting))
        {
            mScript.waiting = nullptr;
            ended(false);
        }
        mScript.held = false;
        mScript.released = true;
    }
    bool IsHeld() const override { return mScript.held; }
    bool IsHeldElsewhere() const override { return mScript.elsewhere; }
    void SetLostHandler(std::function<void()> lost) override { mScript.lost = std::move(lost); }
    void SetChangedHandler(std::function<void()>) override {}

private:
    HoldScript& mScript;
};

class SynthMachineHoldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry.SetPresenceQuery([] { return SynthPresence {true, true, 0x0406}; });
        registry.SetHoldFactory([this] { return std::make_unique<ScriptedHold>(script); });
        registry.AddInstance(&a, false);
        registry.AddInstance(&b, false);
    }
    void TearDown() override
    {
        for (HeldInstance* instance : {&a, &b, &standalone})
            registry.RemoveInstance(instance);
        registry.SetHoldFactory({});
        registry.SetPresenceQuery({});
    }
    /// The waiting take ends with `taken` (another program let go, or did not).
    void Answer(bool taken)
    {
        ASSERT_TRUE(script.waiting) << "no take waits";
        if (taken)
        {
            script.elsewhere = false;
            script.held = true;
        }
        auto done = std::move(script.waiting);
        script.waiting = nullptr;
        done(taken);
    }
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    HoldScript script;
    HeldInstance a, b, standalone;
};

/// Runs the message loop until `done` or the bound; false when it did not come.
bool RunMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return done();
}
} // namespace

// While another program holds the synthesizer, Connect here makes the instance the active one only
// once that program has let it go; until then, and when it does not let go, it stays Inactive.
TEST_F(SynthMachineHoldTest, AConnectBesideAnotherProgramsHolderWaitsUntilThatOneHasLetGo)
{
    script.elsewhere = true;
    EXPECT_TRUE(registry.IsHeldByAnother(&a)) << "another program holds it";
    registry.ActivateInstance(&a);
    // The button's press and release: a second Connect while the first waits.
    registry.ActivateInstance(&a);
    EXPECT_EQ(a.state, InstanceState::Inactive) << "active before the other program let go";
    EXPECT_EQ(registry.GetActiveInstance(), nullptr);
    Answer(true);
    EXPECT_EQ(a.state, InstanceState::ActiveConnected);
    EXPECT_FALSE(registry.IsHeldByAnother(&a));
    EXPECT_TRUE(registry.IsHeldByAnother(&b));

    // A connect that the holder does not answer leaves everything here as it was.
    script.elsewhere = true;
    script.held = false;
    registry.ActivateInstance(&b);
    EXPECT_EQ(b.state, InstanceState::Inactive);
    EXPECT_EQ(a.state, InstanceState::ActiveConnected) << "the registry's own active one is not touched yet";
    Answer(false);
    EXPECT_EQ(b.state, InstanceState::Inactive);
}

// Connect in another program takes the synthesizer from this one: the active instance goes
// Inactive and is no longer this process's active one (a connection change does not bring it
// back); a standalone program started beside the other program's holder does not take over.
TEST_F(SynthMachineHoldTest, AnotherProgramsConnectMakesTheHolderHereInactiveForGood)
{
    registry.ActivateInstance(&a);
    ASSERT_EQ(a.state, InstanceState::ActiveConnected);
    EXPECT_FALSE(a.leftToAnother);
    EXPECT_TRUE(b.leftToAnother) << "the instance beside the holder was not told";
    ASSERT_TRUE(script.held);
    ASSERT_TRUE(script.lost);
    // Told while this program still serves the hold it is letting go: both leave it to the other.
    const int told = a.told;
    script.lost();
    EXPECT_GT(a.told, told);
    EXPECT_TRUE(a.leftToAnother) << "told before the other program held it";
    EXPECT_TRUE(b.leftToAnother);
    script.held = false;
    script.elsewhere = true;
    EXPECT_EQ(a.state, InstanceState::Inactive);
    EXPECT_EQ(registry.GetActiveInstance(), nullptr);
    registry.ConnectionChanged(true, 0x0406);
    EXPECT_EQ(a.state, InstanceState::Inactive) << "a connection change brought the let-go instance back";
    EXPECT_TRUE(registry.IsHeldByAnother(&a));
    EXPECT_FALSE(registry.AddInstance(&standalone, true));
    EXPECT_EQ(standalone.state, InstanceState::Inactive);
}

// An instance removed while its Connect waits for another program to let go ends that take (the
// other program keeps the synthesizer), and its program holds nothing for the instances left. Once the take went on and, met, left this program holding
// the synthesizer for no instance: the other programs left it to none of them.
TEST_F(SynthMachineHoldTest, AnInstanceRemovedWhileItsConnectWaitsEndsTheTake)
{
    script.elsewhere = true;
    registry.ActivateInstance(&a);
    ASSERT_TRUE(script.waiting);
    registry.RemoveInstance(&a);
    EXPECT_FALSE(script.waiting) << "the take of a removed instance goes on";
    EXPECT_TRUE(script.released);
    EXPECT_FALSE(script.held);
    EXPECT_EQ(registry.GetActiveInstance(), nullptr);
    EXPECT_EQ(b.state, InstanceState::Inactive);
}

// The hold goes with the last active instance here: removed, its program lets the synthesizer go.
TEST_F(SynthMachineHoldTest, RemovingTheActiveInstanceLetsTheSynthesizerGo)
{
    registry.ActivateInstance(&a);
    ASSERT_TRUE(script.held);
    registry.RemoveInstance(&b);
    EXPECT_FALSE(script.released) << "let go while its active instance is there";
    registry.RemoveInstance(&a);
    EXPECT_TRUE(script.released);
}

namespace
{
class SynthesizerHoldTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    const std::string endpoint = "Quartonyx Connect.synthesizer-test";
};

// Holds the next server of the endpoint that takes the lock between taking it and listening, once
// armed, until told to go on: a program whose take has the lock and does not listen yet.
class ServerHeldBeforeListening
{
public:
    explicit ServerHeldBeforeListening(std::string endpoint) : mEndpoint(std::move(endpoint))
    {
        Korvane::IPC::SocketServer::SetLockTakenHook([this](const std::string& served) {
            if (served != mEndpoint || !mArmed.exchange(false))
                return;
            mTaken.set_value();
            if (mTold.wait_for(std::chrono::seconds(15)) != std::future_status::ready)
                ADD_FAILURE() << "the held server was not told to listen within 15 s";
        });
    }
    ~ServerHeldBeforeListening() { Korvane::IPC::SocketServer::SetLockTakenHook(nullptr); }
    ServerHeldBeforeListening(const ServerHeldBeforeListening&) = delete;
    ServerHeldBeforeListening& operator=(const ServerHeldBeforeListening&) = delete;

    /// From now on the next server to take the lock is held.
    void Arm() { mArmed = true; }
    /// Runs messages until the held server has the lock, within 10 s.
    bool RunMessagesUntilTaken()
    {
        return RunMessagesUntil(
            [this] { return mTakenSeen.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::seconds(10));
    }
    void GoOn() { mGoOn.set_value(); }

private:
    const std::string mEndpoint;
    std::promise<void> mTaken;
    std::future<void> mTakenSeen = mTaken.get_future();
    std::promise<void> mGoOn;
    const std::shared_future<void> mTold = mGoOn.get_future().share();
    std::atomic<bool> mArmed {false};
};
} // namespace

// Two programs, one synthesizer: the first takes it; the second's take asks it to let go and holds
// the synthesizer only after the first has let its instances go; the first then holds nothing.
TEST_F(SynthesizerHoldTest, ATakeElsewhereHoldsOnlyOnceTheHolderHasLetGo)
{
    SynthesizerHold first(endpoint);
    SynthesizerHold second(endpoint);
    ASSERT_TRUE(first.TryTake());
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.TryTake()) << "two holders";
    EXPECT_TRUE(second.IsHeldElsewhere());
    EXPECT_FALSE(first.IsHeldElsewhere());

    bool firstLetGo = false;
    first.SetLostHandler([&] {
        EXPECT_FALSE(second.IsHeld()) << "the second held it before the first let go";
        firstLetGo = true;
    });
    std::optional<bool> taken;
    bool letGoBeforeTaken = false;
    second.Take([&](bool t) {
        taken = t;
        letGoBeforeTaken = firstLetGo;
    });
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(*taken);
    EXPECT_TRUE(letGoBeforeTaken);
    EXPECT_TRUE(second.IsHeld());
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(first.IsHeldElsewhere());

    // And back: whatever the order, one holder.
    taken.reset();
    first.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(*taken);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.IsHeld());
}

// A take that ends unmet withdraws its request: a holder whose message thread comes to the
// request only afterwards (a host that held its message thread up past the take's bound) keeps
// the synthesizer. Once it let go all the same, and neither program held the synthesizer.
TEST_F(SynthesizerHoldTest, AHolderKeepsTheSynthesizerWhenTheTakeEndedBeforeItCameToTheRequest)
{
    SynthesizerHold holder(endpoint);
    SynthesizerHold asker(endpoint);
    bool lost = false;
    holder.SetLostHandler([&] { lost = true; });
    ASSERT_TRUE(holder.TryTake());
    std::optional<bool> taken;
    asker.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(asker.IsWaiting());
    // The take ends unmet before any message ran (the holder's look at the request among them),
    // as when its bound passed: here it is let go.
    asker.Release();
    EXPECT_EQ(taken, std::optional<bool>(false));
    // Messages run in their order: once this one has run, the holder has looked at the request.
    bool looked = false;
    juce::MessageManager::callAsync([&] { looked = true; });
    ASSERT_TRUE(RunMessagesUntil([&] { return looked; }, std::chrono::seconds(10)));
    EXPECT_FALSE(lost) << "the holder let the synthesizer go to nobody";
    EXPECT_TRUE(holder.IsHeld());
    EXPECT_FALSE(asker.IsHeld());
    EXPECT_TRUE(asker.IsHeldElsewhere());

    // A take that is met still takes it (the holder's count of requests starts again).
    asker.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return taken == std::optional<bool>(true); }, std::chrono::seconds(10)));
    EXPECT_TRUE(lost);
    EXPECT_TRUE(asker.IsHeld());
    EXPECT_FALSE(holder.IsHeld());
}

// A withdrawal withdraws its own asker's request of that take only: one from a program whose request
// went to an earlier holder (an older one naming no asker, or another asker) leaves a third
// program's request standing, and the holder lets go for it.
TEST_F(SynthesizerHoldTest, AWithdrawalLeavesTheRequestOfAnotherAskerStanding)
{
    SynthesizerHold holder(endpoint);
    SynthesizerHold asker(endpoint);
    bool lost = false;
    holder.SetLostHandler([&] { lost = true; });
    ASSERT_TRUE(holder.TryTake());
    std::optional<bool> taken;
    asker.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(asker.IsWaiting());
    // Before the holder's look at the request (no message ran yet).
    for (const std::string& source : {std::string(SynthesizerHold::kSource),
                                     std::string(SynthesizerHold::kSource) + " 1-1 1"})
    {
        Korvane::IPC::IPCClient other(source, endpoint, Korvane::IPC::TransportKind::Socket, {}, 2000, false, false);
        std::string reply;
        EXPECT_EQ(other.Request(SynthesizerHold::kKeepRequest, reply).code, 0) << source;
        EXPECT_EQ(reply, SynthesizerHold::kKeepReply) << source;
    }
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_TRUE(*taken) << "another program's withdrawal withdrew this one's request";
    EXPECT_TRUE(lost);
    EXPECT_TRUE(asker.IsHeld());
    EXPECT_FALSE(holder.IsHeld());
}

// A holder that lets go for a request just as the take's bound passes (its look at the request came
// before the withdrawal, its let-go after) answers the withdrawal that it lets go: the asker, whose
// instance still wants the synthesizer, takes it then rather than leaving it to nobody.
TEST_F(SynthesizerHoldTest, ATakeWhoseBoundPassedAsTheHolderLetGoTakesTheSynthesizer)
{
    SynthesizerHold holder(endpoint);
    SynthesizerHold asker(endpoint);
    std::optional<bool> taken;
    bool withdrawn = false;
    holder.SetLostHandler([&] {
        // The holder's look let go for the request; its program stops serving only after the
        // asker's bound passed and its withdrawal was answered.
        withdrawn = RunMessagesUntil([&] { return asker.IsWithdrawn() || taken.has_value(); },
                                     SynthesizerHold::kTakeBound + std::chrono::seconds(5));
    });
    ASSERT_TRUE(holder.TryTake());
    asker.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, 2 * SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_TRUE(withdrawn) << "the bound did not pass while the holder let go";
    EXPECT_TRUE(*taken) << "the synthesizer was left to nobody";
    EXPECT_TRUE(asker.IsHeld());
    EXPECT_FALSE(holder.IsHeld());
    EXPECT_TRUE(holder.IsHeldElsewhere());
}

// The holder lets go for the request; the asker's own server has taken the lock it left and does
// not listen yet when the take's bound passes and its "keep" finds nobody to answer. That lock is
// the asker's own, not another program's: the take waits for its server to listen and holds the
// synthesizer, rather than ending unmet and leaving it to nobody. The other program sees it held.
TEST_F(SynthesizerHoldTest, ATakeWhoseServerHasTheLockAndDoesNotListenYetTakesTheSynthesizer)
{
    ServerHeldBeforeListening held(endpoint);

    SynthesizerHold holder(endpoint);
    SynthesizerHold asker(endpoint);
    bool lost = false;
    holder.SetLostHandler([&] { lost = true; });
    ASSERT_TRUE(holder.TryTake());
    // From now on the next server to take the lock is the asker's.
    held.Arm();
    std::optional<bool> taken;
    asker.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(asker.IsWaiting());
    ASSERT_TRUE(held.RunMessagesUntilTaken()) << "the asker's server did not take the lock the holder let go";
    EXPECT_TRUE(lost);
    EXPECT_FALSE(asker.IsHeldElsewhere()) << "the asker read its own lock as another program's";
    EXPECT_TRUE(holder.IsHeldElsewhere());
    // The bound passes, the "keep" finds nobody; only then does the asker's server listen.
    ASSERT_TRUE(RunMessagesUntil([&] { return asker.IsWithdrawn() || taken.has_value(); },
                                 SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_FALSE(taken.has_value()) << "the take ended while its server had the lock";
    held.GoOn();
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_TRUE(*taken) << "the synthesizer was left to nobody";
    EXPECT_TRUE(asker.IsHeld());
    EXPECT_FALSE(holder.IsHeld());
    EXPECT_TRUE(holder.IsHeldElsewhere());
}

// A take whose server has the lock the holder left and listens hears a request from that program's
// next Connect, which came after its own: the take is met, then lets the synthesizer go for it,
// whether its look at the request or its poll of the lock comes first. Once the request was
// dropped when the look came first, and the later Connect ended unmet at its bound.
TEST_F(SynthesizerHoldTest, ATakeThatHasTheLockLetsGoForALaterConnect)
{
    SynthesizerHold first(endpoint);
    SynthesizerHold second(endpoint);
    bool firstLost = false;
    first.SetLostHandler([&] { firstLost = true; });
    ASSERT_TRUE(first.TryTake());
    std::optional<bool> secondTaken;
    second.Take([&](bool t) { secondTaken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return firstLost; }, std::chrono::seconds(10)));
    // No message runs until the second's server listens (a withdrawal of nobody's take tells).
    bool listens = false;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !listens && std::chrono::steady_clock::now() < end;)
    {
        Korvane::IPC::IPCClient probe(std::string(SynthesizerHold::kSource) + " probe 1", endpoint,
                                      Korvane::IPC::TransportKind::Socket, {}, 200, false, false);
        std::string reply;
        listens = probe.Request(SynthesizerHold::kKeepRequest, reply).code == 0 && reply == SynthesizerHold::kKeepReply;
    }
    ASSERT_TRUE(listens) << "the second's server did not listen within 10 s";
    std::optional<bool> firstTaken;
    first.Take([&](bool t) { firstTaken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return firstTaken.has_value() && secondTaken.has_value(); },
                                 SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_TRUE(*firstTaken) << "the later Connect ended unmet";
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(second.IsHeldElsewhere());
}

// This program's Connect comes as the other program's take has the lock this one let go for it
// and does not listen yet: the request finds nobody listening. It is asked again once that take's
// server listens (its program tells the others), and this Connect, the later one, holds the
// synthesizer. Once it was never asked again: it ended unmet at its bound and the click was lost.
TEST_F(SynthesizerHoldTest, AConnectWhoseRequestFindsNobodyListeningAsksAgainOnceTheHolderListens)
{
    ServerHeldBeforeListening held(endpoint);

    SynthesizerHold first(endpoint);
    SynthesizerHold second(endpoint);
    first.SetChangedHandler([] {});
    second.SetChangedHandler([] {});
    int firstLost = 0;
    first.SetLostHandler([&] { ++firstLost; });
    ASSERT_TRUE(first.TryTake());
    // From now on the next server to take the lock is the second's.
    held.Arm();
    std::optional<bool> secondTaken;
    second.Take([&](bool t) { secondTaken = t; });
    ASSERT_TRUE(held.RunMessagesUntilTaken()) << "the second's server did not take the lock the first let go";
    EXPECT_EQ(firstLost, 1);
    std::optional<bool> firstTaken;
    first.Take([&](bool t) { firstTaken = t; });
    ASSERT_TRUE(first.IsWaiting());
    held.GoOn();
    ASSERT_TRUE(RunMessagesUntil([&] { return firstTaken.has_value() && secondTaken.has_value(); },
                                 SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_TRUE(*firstTaken) << "the later Connect ended unmet";
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(second.IsHeldElsewhere());
}

// A request to let go names the time of its Connect on the machine's clock: one clicked before
// the holder's own latest Connect (asked again once it found the holder listening) is answered
// that the holder keeps the synthesizer, whenever it arrives; a later one, or one naming no time
// (an older asker), is let go for.
TEST_F(SynthesizerHoldTest, ARequestFromAConnectClickedBeforeTheHoldersOwnIsKept)
{
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    struct Row
    {
        const char* what;
        bool before;
        bool namesTime;
        bool letGo;
    };
    for (const Row& row : {Row {"clicked before", true, true, false}, Row {"clicked after", false, true, true},
                           Row {"naming no time", false, false, true}})
    {
        SCOPED_TRACE(row.what);
        const int64_t clicked = now();
        SynthesizerHold holder(endpoint);
        bool lost = false;
        holder.SetLostHandler([&] { lost = true; });
        ASSERT_TRUE(holder.TryTake());
        std::string source = std::string(SynthesizerHold::kSource) + " probe-1 1";
        if (row.namesTime)
            source += " " + std::to_string(row.before ? clicked : now());
        Korvane::IPC::IPCClient asker(source, endpoint, Korvane::IPC::TransportKind::Socket, {}, 2000, false, false);
        std::string reply;
        ASSERT_EQ(asker.Request(SynthesizerHold::kReleaseRequest, reply).code, 0);
        EXPECT_EQ(reply, row.letGo ? SynthesizerHold::kReleaseReply : SynthesizerHold::kKeepReply);
        if (row.letGo)
            EXPECT_TRUE(RunMessagesUntil([&] { return lost; }, std::chrono::seconds(10)));
        else
        {
            bool ran = false;
            juce::MessageManager::callAsync([&] { ran = true; });
            ASSERT_TRUE(RunMessagesUntil([&] { return ran; }, std::chrono::seconds(10)));
            EXPECT_FALSE(lost);
            EXPECT_TRUE(holder.IsHeld());
        }
        holder.Release();
    }
}

// A holder that does not let go (its program holds the lock and answers nothing) keeps the
// synthesizer: the take ends failed within its bound and holds nothing. A holder that ends, however
// it ends (killed here), holds it no longer.
TEST_F(SynthesizerHoldTest, AHolderThatDoesNotAnswerKeepsItAndOneThatEndsLetsItGo)
{
    const std::string lockPath = Korvane::IPC::SocketFrame::LockPath(endpoint);
    ASSERT_FALSE(lockPath.empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const int file = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        const char ok = file >= 0 && ::flock(file, LOCK_EX) == 0 ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 1);

    SynthesizerHold hold(endpoint);
    EXPECT_TRUE(hold.IsHeldElsewhere());
    std::optional<bool> taken;
    hold.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, SynthesizerHold::kTakeBound + std::chrono::seconds(5)));
    EXPECT_FALSE(*taken);
    EXPECT_FALSE(hold.IsHeld());
    EXPECT_FALSE(hold.IsWaiting());

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(hold.IsHeldElsewhere());
    EXPECT_TRUE(hold.TryTake()) << "a holder that ended still holds the synthesizer";
}

namespace
{
/// Two programs beside one synthesizer, each its own hold of an endpoint of this test process's
/// own (runs of the tests beside each other do not meet).
class SynthHolderNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry.SetPresenceQuery([] { return SynthPresence {true, true, 0x0406}; });
        registry.SetHoldFactory([this] { return std::make_unique<SynthesizerHold>(endpoint); });
    }
    void TearDown() override
    {
        registry.RemoveInstance(&here);
        registry.SetHoldFactory({});
        registry.SetPresenceQuery({});
    }
    juce::ScopedJuceInitialiser_GUI mJuce;
    const std::string endpoint = "Quartonyx Connect.synthesizer-notice-" + std::to_string(::getpid());
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    HeldInstance here;
};
} // namespace

// A program whose instance never held the synthesizer learns when another program takes it and
// when that one lets it go: the keyboard follows the holder from what its instances are told.
// Once only the registry's own events told them, and a program beside the other's holder kept
// thinking that nobody held it.
TEST_F(SynthHolderNoticeTest, AnInstanceIsToldWhenAnotherProgramTakesTheSynthesizerOrLetsItGo)
{
    registry.AddInstance(&here, false);
    ASSERT_EQ(here.state, InstanceState::Inactive);
    EXPECT_FALSE(here.leftToAnother) << "nobody holds it yet";

    SynthesizerHold other(endpoint);
    int told = here.told;
    ASSERT_TRUE(other.TryTake());
    EXPECT_TRUE(RunMessagesUntil([&] { return here.told > told && here.leftToAnother; }, std::chrono::seconds(10)))
        << "not told that another program took the synthesizer";

    told = here.told;
    other.Release();
    EXPECT_TRUE(RunMessagesUntil([&] { return here.told > told && !here.leftToAnother; }, std::chrono::seconds(10)))
        << "not told that the other program let it go";

    // A third program takes it from the second, whatever the order their notes arrive in: the
    // instance here ends up leaving it to the taker.
    ASSERT_TRUE(other.TryTake());
    ASSERT_TRUE(RunMessagesUntil([&] { return here.leftToAnother; }, std::chrono::seconds(10)));
    SynthesizerHold third(endpoint);
    std::optional<bool> taken;
    third.Take([&](bool t) { taken = t; });
    ASSERT_TRUE(RunMessagesUntil([&] { return taken.has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(*taken);
    told = here.told;
    third.Release();
    EXPECT_TRUE(RunMessagesUntil([&] { return here.told > told && !here.leftToAnother; }, std::chrono::seconds(10)));
}

// Another program's take goes on (and shows its preset on the keyboard) only once this program's
// keyboard outputs are held off: a screen that this program's message thread sends before it
// looks again never reaches the keyboard after the taker's. Once the note went out unanswered and
// the taker went on at once, and a just-started program's "Init" could end on the keyboard.
TEST_F(SynthHolderNoticeTest, AnotherProgramsTakeGoesOnOnlyOnceTheKeyboardHereIsHeldOff)
{
    // The order, whatever the threads do: the watching hold's handler waits a while for the
    // taker to go on (which it may not while the note is unanswered: that wait ends unmet).
    SynthesizerHold watcher(endpoint);
    SynthesizerHold taker(endpoint);
    std::mutex lock;
    std::condition_variable changed;
    bool wentOn = false;
    std::optional<bool> wentOnAtArrival;
    watcher.SetChangeArrivingHandler([&] {
        std::unique_lock<std::mutex> held(lock);
        changed.wait_for(held, std::chrono::milliseconds(SynthesizerHold::kNoteTimeoutMs / 2), [&] { return wentOn; });
        wentOnAtArrival = wentOn;
    });
    watcher.SetChangedHandler([] {});
    ASSERT_TRUE(taker.TryTake());
    {
        const std::lock_guard<std::mutex> held(lock);
        wentOn = true;
    }
    changed.notify_all();
    const auto arrived = [&] {
        const std::lock_guard<std::mutex> held(lock);
        return wentOnAtArrival.has_value();
    };
    ASSERT_TRUE(RunMessagesUntil(arrived, std::chrono::seconds(10))) << "the note never arrived";
    EXPECT_FALSE(*wentOnAtArrival) << "the taker went on before the program beside it had held its keyboard off";

    // The registry's instances here: their keyboard outputs' gate is held off once the take
    // has heard back, with no message loop run between.
    taker.Release();
    registry.AddInstance(&here, false);
    const std::shared_ptr<Korvane::WrapperLib::KeyboardDriveGate> gate = registry.GetKeyboardGate();
    const uint64_t looked = gate->GetHoldOffs();
    ASSERT_TRUE(taker.TryTake());
    const bool sends = gate->BeginSend(looked);
    if (sends)
        gate->EndSend();
    EXPECT_FALSE(sends) << "the taker went on while the keyboard here could still be sent to";
    ASSERT_TRUE(RunMessagesUntil([&] { return here.leftToAnother; }, std::chrono::seconds(10)));
}

// A note from a program whose hold changed reaches only the holds that watch: each looks again and
// sees the holder of now, however many programs stand beside it.
TEST_F(SynthHolderNoticeTest, EveryWatchingHoldIsToldAndSeesTheHolderOfNow)
{
    SynthesizerHold holder(endpoint);
    SynthesizerHold first(endpoint);
    SynthesizerHold second(endpoint);
    std::vector<std::optional<bool>> seen(2);
    first.SetChangedHandler([&] { seen[0] = first.IsHeldElsewhere(); });
    second.SetChangedHandler([&] { seen[1] = second.IsHeldElsewhere(); });
    ASSERT_TRUE(holder.TryTake());
    EXPECT_TRUE(RunMessagesUntil([&] { return seen[0] == true && seen[1] == true; }, std::chrono::seconds(10)));
    seen.assign(2, std::nullopt);
    holder.Release();
    EXPECT_TRUE(RunMessagesUntil([&] { return seen[0] == false && seen[1] == false; }, std::chrono::seconds(10)));
}

// A holder that is killed tells nobody: the program beside it sees its end all the same (the
// kernel closes the endpoint of a process that ends), looks again and finds nobody holding, so its
// keyboard follows it; its Connect then takes the synthesizer. Once a program beside a crashed
// holder went on leaving the synthesizer to it until another program's take.
TEST_F(SynthHolderNoticeTest, AKilledHolderIsSeenGoneByTheProgramBesideIt)
{
#if defined(__SANITIZE_THREAD__)
    // The forked holder starts its endpoint's thread, which ThreadSanitizer does not allow after a
    // fork of a program with threads (it ends the child). keyboard.holder_killed runs the same
    // end with two real programs, under the sanitizer too.
    GTEST_SKIP() << "a forked child may start no thread under ThreadSanitizer";
#endif
    registry.AddInstance(&here, false);
    ASSERT_EQ(here.state, InstanceState::Inactive);
    auto* hold = dynamic_cast<SynthesizerHold*>(registry.GetMachineHold());
    ASSERT_NE(hold, nullptr);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The other program: takes the synthesizer, tells the watching programs, then waits to die.
        ::close(ready[0]);
        SynthesizerHold other(endpoint);
        const char ok = other.TryTake() ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    if (ok != 1)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "the other program did not take the synthesizer";
    }
    // Told of the take; the end is seen whether or not its watch was connected by the kill.
    const bool watching = RunMessagesUntil([&] { return here.leftToAnother; }, std::chrono::seconds(10));
    const int told = here.told;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(watching) << "not told that the other program took the synthesizer";
    EXPECT_TRUE(RunMessagesUntil([&] { return here.told > told && !here.leftToAnother; }, std::chrono::seconds(10)))
        << "the program beside a killed holder went on leaving the synthesizer to it";
    EXPECT_FALSE(hold->IsWatchingHolder());

    registry.ActivateInstance(&here);
    EXPECT_EQ(here.state, InstanceState::ActiveConnected) << "Connect after the holder's end";
}

// A killed holder's files close one by one as its process ends, its endpoint's socket perhaps
// before its lock: the program beside it that looks again in between finds the lock held and
// nobody listening, and sees the lock go all the same (a dead holder sends no note). Once it
// waited for a note that never came and went on leaving the synthesizer to the dead holder.
TEST_F(SynthHolderNoticeTest, AHolderWhoseSocketClosesBeforeItsLockGoesIsSeenGone)
{
    const std::string path = Korvane::IPC::SocketFrame::SocketPath(endpoint);
    ASSERT_FALSE(path.empty());
    // The holder as its server makes it: the lock taken, then the socket listening.
    const int lock = ::open((path + ".lock").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    const socklen_t length = Korvane::IPC::SocketFrame::FillAddress(path, address);
    const std::string bound(address.sun_path, ::strnlen(address.sun_path, length - sizeof(address.sun_family)));
    ::unlink(bound.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 3), 0);

    SynthesizerHold hold(endpoint);
    std::vector<bool> looks; // whether each look found the synthesizer held elsewhere
    hold.SetChangedHandler([&] { looks.push_back(hold.IsHeldElsewhere()); });
    ASSERT_TRUE(hold.IsWatchingHolder());
    // The holder's process ends: its socket first, its lock still taken until the look has run.
    ::close(listener);
    const bool lookedBetween = RunMessagesUntil([&] { return !looks.empty(); }, std::chrono::seconds(10));
    ::close(lock);
    ::unlink(bound.c_str());
    ASSERT_TRUE(lookedBetween) << "the end of the holder's socket brought no look";
    EXPECT_TRUE(looks.front()) << "the lock went before the look";
    EXPECT_TRUE(RunMessagesUntil([&] { return !looks.back(); }, std::chrono::seconds(10)))
        << "the program beside the ended holder went on leaving the synthesizer to it";
    EXPECT_FALSE(hold.IsWatchingHolder());
    ::unlink((path + ".lock").c_str());
}

// Connect clicked in two programs in turn faster than the synthesizer goes from one to the other
// (as a user can click only where Connect is offered: here while Inactive, there while it does
// not hold): the program clicked last holds it and the other's instance is Inactive, whatever
// the order the takes meet in. The holder that let go for this program's take takes it back by
// its own Connect before that take has the lock, or that take has it and hears the later Connect.
// Once a Connect here while the first take waited was dropped, and the take ended unmet.
TEST_F(SynthHolderNoticeTest, TheProgramWhoseConnectWasClickedLastHoldsTheSynthesizer)
{
    SynthesizerHold there(endpoint);
    int lost = 0;
    there.SetLostHandler([&] { ++lost; });
    ASSERT_TRUE(there.TryTake());
    registry.AddInstance(&here, false);
    ASSERT_EQ(here.state, InstanceState::Inactive);
    bool lastHere = false;
    const auto click = [&](bool inHere) {
        if (inHere && here.state == InstanceState::Inactive)
            registry.ActivateInstance(&here);
        else if (!inHere && !there.IsHeld())
            there.Take([](bool) {});
        else
            return;
        lastHere = inHere;
    };
    // The first take is asked and let go for; the next four follow with no message run between.
    click(true);
    ASSERT_TRUE(RunMessagesUntil([&] { return lost == 1; }, std::chrono::seconds(10)))
        << "the holder was not asked to let go";
    for (const bool inHere : {false, true, false, true})
        click(inHere);
    const auto settled = [&] {
        const bool hereHolds = here.state == InstanceState::ActiveConnected;
        return hereHolds == lastHere && there.IsHeld() == !lastHere && !there.IsWaiting();
    };
    EXPECT_TRUE(RunMessagesUntil(settled, SynthesizerHold::kTakeBound + std::chrono::seconds(5)))
        << "clicked last " << (lastHere ? "here" : "there") << "; here " << static_cast<int>(here.state)
        << ", there holds " << there.IsHeld();
    // And it stays so once what was posted meanwhile has run.
    bool ran = false;
    juce::MessageManager::callAsync([&] { ran = true; });
    ASSERT_TRUE(RunMessagesUntil([&] { return ran; }, std::chrono::seconds(10)));
    EXPECT_TRUE(settled());
}

namespace
{
/// The socket and lock file a server of `name` leaves when its process is killed: both in place,
/// the lock free, the socket refusing connections.
void LeaveEndpointFiles(const std::string& name)
{
    const std::string path = Korvane::IPC::SocketFrame::SocketPath(name);
    ASSERT_FALSE(path.empty());
    const int lock = ::open((path + ".lock").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ::close(lock);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address {};
    const socklen_t length = Korvane::IPC::SocketFrame::FillAddress(path, address);
    EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ::close(socket);
}

bool EndpointFilesExist(const std::string& name)
{
    const std::string path = Korvane::IPC::SocketFrame::SocketPath(name);
    return ::access(path.c_str(), F_OK) == 0 || ::access((path + ".lock").c_str(), F_OK) == 0;
}

/// The id of a process that ran and ended; -1 when none could be had. A process reaped already
/// (by a handler of the children's ends elsewhere in the program) is waited for until it is gone.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    if (child < 0)
        return -1;
    const pid_t waited = ::waitpid(child, nullptr, 0);
    const bool gone = RunMessagesUntil([&] { return ::kill(child, 0) != 0 && errno == ESRCH; },
                                       std::chrono::seconds(10));
    if (!gone)
        ADD_FAILURE() << "process " << child << " still there (waitpid gave " << waited << ")";
    return gone ? child : -1;
}
} // namespace

// A program killed leaves its watch endpoint's files in the runtime folder (no handler of the
// host's signals may remove them): the next program that serves its own watch, or tells the
// others of a take, removes those of a process that is gone and whose lock is free, and never a
// living program's, whether its lock is held or its process lives without it.
TEST_F(SynthHolderNoticeTest, WatchFilesOfAKilledProgramGoAndThoseOfALivingOneStay)
{
    const std::string watch = endpoint + SynthesizerHold::kWatchInfix;
    SynthesizerHold living(endpoint);
    living.SetChangedHandler([] {});
    const std::string withoutLock = watch + std::to_string(::getpid()) + "-999";
    LeaveEndpointFiles(withoutLock);
    for (const bool byTake : {false, true})
    {
        SCOPED_TRACE(byTake ? "a take tells the others" : "a watch starts serving");
        const pid_t ended = EndedProcess();
        ASSERT_GT(ended, 0);
        const std::string killed = watch + std::to_string(ended) + "-1";
        LeaveEndpointFiles(killed);
        ASSERT_TRUE(EndpointFilesExist(killed));
        SynthesizerHold next(endpoint);
        if (byTake)
        {
            ASSERT_TRUE(next.TryTake());
            next.Release();
        }
        else
            next.SetChangedHandler([] {});
        EXPECT_FALSE(EndpointFilesExist(killed)) << killed;
        EXPECT_TRUE(EndpointFilesExist(withoutLock)) << "its process lives";
    }
    // The living program's own watch still serves: a take beside it reaches it.
    bool told = false;
    living.SetChangedHandler([&] { told = true; });
    SynthesizerHold taker(endpoint);
    ASSERT_TRUE(taker.TryTake());
    EXPECT_TRUE(RunMessagesUntil([&] { return told; }, std::chrono::seconds(10)));
    taker.Release();
    ::unlink(Korvane::IPC::SocketFrame::SocketPath(withoutLock).c_str());
    ::unlink(Korvane::IPC::SocketFrame::LockPath(withoutLock).c_str());
}
