// Handing a slot's actions over to its background copy when the slot keeps its instrument.

#include "actions/IParamAction.h"
#include "actions/SlotParamActions.h"

#include "Params/BaseParameter.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamListenerRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Korvane::WrapperLib;

namespace
{
class CountingAction : public IParamAction
{
public:
    void ParamChangedNotification(uint32_t id, const ParamValue&, int) override { mSeen.push_back(id); }
    std::vector<uint32_t> mSeen;
};

const uint32_t kA = InternalParamIds::MakeSlotId(5, 1);
const uint32_t kB = InternalParamIds::MakeSlotId(6, 1);

void Notify(ParamListenerRegistry& registry, uint32_t id)
{
    BaseParameter::NotifyListeners(&registry, id, ParamValue(0.5f), 0);
}

/// The exchange of the two listener sets of slot 1, as the controller does it.
void ExchangeSets(ParamListenerRegistry& registry)
{
    std::swap(registry.mLiveSlotListeners[1], registry.mLoadingSlotListeners[1]);
}
} // namespace

TEST(ActionsTransfer, ActionsKeepListeningAcrossTheExchangeAndTheLiveSetEmpties)
{
    ParamListenerRegistry registry;
    SlotParamActions live;
    SlotParamActions background;
    live.mSlot = background.mSlot = 1;
    live.mInstrumentId = 7;

    auto action = std::make_unique<CountingAction>();
    CountingAction* watcher = action.get();
    BaseParameter::AddListener(&registry, kA, watcher, false);
    BaseParameter::AddListener(&registry, kB, watcher, false);
    live.mActions.push_back(std::move(action));
    auto lock = std::make_unique<CountingAction>();
    CountingAction* lockWatcher = lock.get();
    BaseParameter::AddListener(&registry, kA, lockWatcher, false);
    live.mLocks.push_back(std::move(lock));
    // The background copy already has an action of its own, registered on the loading set.
    auto own = std::make_unique<CountingAction>();
    CountingAction* ownWatcher = own.get();
    BaseParameter::AddListener(&registry, kB, ownWatcher, true);
    background.mActions.push_back(std::move(own));

    live.TransferTo(background);
    EXPECT_TRUE(live.mActions.empty());
    EXPECT_TRUE(live.mLocks.empty());
    ASSERT_EQ(background.mActions.size(), 2u);
    EXPECT_EQ(background.mActions[0].get(), ownWatcher) << "the target's own objects stay first";
    EXPECT_EQ(background.mActions[1].get(), watcher);
    ASSERT_EQ(background.mLocks.size(), 1u);
    EXPECT_EQ(background.mInstrumentId, 7u);
    EXPECT_TRUE(registry.mLiveSlotListeners[1].empty());
    EXPECT_EQ(registry.mLoadingSlotListeners[1].size(), 4u) << "no registration lost or doubled";

    ExchangeSets(registry);
    Notify(registry, kA);
    Notify(registry, kB);
    EXPECT_EQ(watcher->mSeen, (std::vector<uint32_t> {kA, kB}));
    EXPECT_EQ(lockWatcher->mSeen, (std::vector<uint32_t> {kA}));
    EXPECT_EQ(ownWatcher->mSeen, (std::vector<uint32_t> {kB}));

    // Destroying the actions removes their registrations from wherever they are now.
    background.Clear();
    EXPECT_TRUE(registry.mLiveSlotListeners[1].empty());
    EXPECT_TRUE(registry.mLoadingSlotListeners[1].empty());
}

TEST(ActionsTransfer, ASingleObjectTheTargetHasAlreadyWinsAndOursGoes)
{
    ParamListenerRegistry registry;
    SlotParamActions live;
    SlotParamActions background;
    auto ours = std::make_unique<CountingAction>();
    BaseParameter::AddListener(&registry, kA, ours.get(), false);
    live.mEngineCache = std::move(ours);
    auto theirs = std::make_unique<CountingAction>();
    CountingAction* kept = theirs.get();
    background.mEngineCache = std::move(theirs);
    auto limiter = std::make_unique<CountingAction>();
    CountingAction* moved = limiter.get();
    BaseParameter::AddListener(&registry, kB, moved, false);
    live.mVoiceLimiter = std::move(limiter);

    live.TransferTo(background);
    EXPECT_EQ(live.mEngineCache, nullptr);
    EXPECT_EQ(live.mVoiceLimiter, nullptr);
    EXPECT_EQ(background.mEngineCache.get(), kept);
    EXPECT_EQ(background.mVoiceLimiter.get(), moved);
    EXPECT_TRUE(registry.mLiveSlotListeners[1].empty()) << "the destroyed object left no registration";
    EXPECT_EQ(registry.mLoadingSlotListeners[1].count(kB), 1u);
}
