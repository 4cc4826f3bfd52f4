// The registry that keeps one plug-in instance in charge of the synthesizer.

#include "controller/MultiInstanceManagerImpl.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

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

    // Ports not open: the new active instance keeps its state.
    presence = {true, false, 0x0406};
    registry.ActivateInstance(&a);
    EXPECT_EQ(a.state, InstanceState::Inactive);
    EXPECT_EQ(b.state, InstanceState::Inactive);

    registry.RemoveInstance(&a);
    EXPECT_EQ(registry.GetActiveInstance(), nullptr);
    const auto before = c.history.size();
    registry.ConnectionChanged(true, 0x0406);
    EXPECT_EQ(c.history.size(), before);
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
// without the saved entry), never beside another holder and never one already active.
TEST(SynthRestoredStateTest, ARestoreActivatesWhatWasSavedActiveAndAnInactiveInstanceNobodyElseHolds)
{
    struct Case
    {
        float saved;
        InstanceState current;
        bool heldByAnother;
        bool activates;
    };
    const float unreadable = std::nanf("");
    const Case cases[] = {
        {0.0f, InstanceState::Inactive, true, true},        // saved active, disconnected
        {1.0f, InstanceState::Inactive, true, true},        // saved active, connected
        {1.0f, InstanceState::ActiveConnected, false, true},
        {0.5f, InstanceState::Inactive, false, true},       // saved where nobody held it
        {unreadable, InstanceState::Inactive, false, true},
        {0.5f, InstanceState::Inactive, true, false},       // another instance holds it
        {unreadable, InstanceState::Inactive, true, false},
        {0.5f, InstanceState::ActiveConnected, false, false}, // already holds it
        {0.5f, InstanceState::ActiveDisconnected, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoredStateActivates(c.saved, 3, c.current, c.heldByAnother), c.activates)
            << "saved " << c.saved << ", now " << static_cast<int>(c.current) << ", held by another " << c.heldByAnother;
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
