// Listener registration, notification passes, removal and clearing.

#include "params/ParamsFakeManager.h"
#include "params/ParamsLogCapture.h"

#include "Params/IMidiControllerParamListener.h"
#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace Korvane::WrapperLib;

namespace
{
// Records its calls and runs an optional action inside the callback.
class Recorder : public IParamListener
{
public:
    explicit Recorder(std::vector<std::string>* journal = nullptr, std::string name = "") : mJournal(journal), mName(std::move(name)) {}
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override
    {
        ++mCalls;
        mLastId = id;
        mLastValue = value.IsFloat() ? value.GetFloat() : -1.0f;
        mLastOrigin = origin;
        if (mJournal)
            mJournal->push_back(mName);
        if (mAction)
            mAction();
    }
    std::vector<std::string>* mJournal;
    std::string mName;
    std::function<void()> mAction;
    int mCalls = 0;
    uint32_t mLastId = 0;
    float mLastValue = 0.0f;
    int mLastOrigin = -1;
};

class Gui : public GuiParamController
{
public:
    using GuiParamController::GuiParamController;
    void OnParamValueChanged(const ParamValue&) override { ++mChanged; }
    void OnParamValueNotified(const ParamValue&) override { ++mNotified; }
    int mChanged = 0;
    int mNotified = 0;
};

class MidiListener : public IMidiControllerParamListener
{
public:
    using IMidiControllerParamListener::IMidiControllerParamListener;
    void onParamChanged(uint32_t, const ParamValue&, int) override {}
};

class ParamsListeners : public ::testing::Test
{
protected:
    void Notify(uint32_t id, float value, int origin = 2)
    {
        BaseParameter::NotifyListeners(&mManager.mRegistry, id, ParamValue(value), origin);
    }
    ParamsFakeManager mManager;
};
} // namespace

TEST_F(ParamsListeners, EveryRegistrationIsCalledInOrderInItsSlotOnly)
{
    std::vector<std::string> journal;
    Recorder a(&journal, "a");
    Recorder b(&journal, "b");
    mManager.AddInternal(1000005);
    mManager.AddInternal(5);
    mManager.AddParamListener(1000005, &a);
    mManager.AddParamListener(1000005, &b);
    mManager.AddParamListener(1000005, &a);
    mManager.AddParamListener(5, &b);
    EXPECT_EQ(a.FindListenedRegistry(1000005), &mManager.mRegistry);

    Notify(1000005, 0.25f, 3);
    EXPECT_EQ(a.mCalls, 2);
    EXPECT_EQ(b.mCalls, 1);
    EXPECT_EQ(a.mLastValue, 0.25f);
    EXPECT_EQ(a.mLastOrigin, 3);
    EXPECT_EQ(mManager.mRegistry.mLiveSlotListeners[1].count(1000005), 3u);
    EXPECT_EQ(mManager.mRegistry.mLiveSlotListeners[0].count(1000005), 0u);

    // an internal id of slot 1 uses the same slot map
    BaseParameter::AddListener(&mManager.mRegistry, 0x800F4245u, &b, false);
    EXPECT_EQ(mManager.mRegistry.mLiveSlotListeners[1].count(0x800F4245u), 1u);
    EXPECT_FALSE(mManager.mRegistry.mIsNotifying);
}

TEST_F(ParamsListeners, PresetLoadingRegistrationsAreNotNotifiedButCanBeRemoved)
{
    Recorder r;
    mManager.AddInternal(7);
    mManager.mPresetLoading = true;
    mManager.AddParamListener(7, &r);
    Notify(7, 1.0f);
    EXPECT_EQ(r.mCalls, 0);
    ParamsLogCapture log;
    r.StopListeningToParam(7);
    EXPECT_TRUE(mManager.mRegistry.mLoadingSlotListeners[0].empty());
    EXPECT_TRUE(r.mListenedParams.empty());
    EXPECT_EQ(log.Count("could not find listener"), 0);
    BaseParameter::RemoveListener(&mManager.mRegistry, 7, &r);
    EXPECT_EQ(log.Count("Param 7:could not find listener to remove BaseParameter:78 [RemoveListener] "), 1);
    EXPECT_THROW(mManager.AddParamListener(8, &r), std::out_of_range);
}

TEST_F(ParamsListeners, ListenersAddedDuringAPassWaitForTheNextChange)
{
    Recorder late;
    Recorder first;
    mManager.AddInternal(3);
    mManager.AddParamListener(3, &first);
    first.mAction = [&] {
        if (late.mListenedParams.empty())
            mManager.AddParamListener(3, &late);
    };
    Notify(3, 0.5f);
    EXPECT_EQ(late.mCalls, 0);
    Notify(3, 0.6f);
    EXPECT_EQ(late.mCalls, 1);
}

// Each listener removes (or destroys) the other: whichever the pass calls first, the other
// must not be called afterwards.
TEST_F(ParamsListeners, ListenerRemovedDuringAPassIsNotCalledAfterwards)
{
    Recorder a;
    Recorder b;
    mManager.AddInternal(3);
    mManager.AddParamListener(3, &a);
    mManager.AddParamListener(3, &b);
    a.mAction = [&] { b.StopListeningToParam(3); };
    b.mAction = [&] { a.StopListeningToParam(3); };
    Notify(3, 0.5f);
    EXPECT_EQ(a.mCalls + b.mCalls, 1);
}

TEST_F(ParamsListeners, ListenerDestroyedDuringAPassIsNotCalled)
{
    int calls = 0;
    auto a = std::make_unique<Recorder>();
    auto b = std::make_unique<Recorder>();
    Recorder after;
    mManager.AddInternal(3);
    mManager.AddParamListener(3, a.get());
    mManager.AddParamListener(3, &after);
    mManager.AddParamListener(3, b.get());
    a->mAction = [&] {
        ++calls;
        b.reset();
    };
    b->mAction = [&] {
        ++calls;
        a.reset();
    };
    Notify(3, 0.5f); // a call of the destroyed listener would be a use after free
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(a == nullptr || b == nullptr);
    EXPECT_EQ(after.mCalls, 1);
    EXPECT_EQ(mManager.mRegistry.mLiveSlotListeners[0].count(3), 2u);
}

TEST_F(ParamsListeners, ListenersKeepTheirRecordsWhileAnotherSlotOrBankHoldsThem)
{
    mManager.AddInternal(3);
    mManager.AddInternal(2000003);
    auto listener = std::make_unique<Recorder>();
    mManager.AddParamListener(3, listener.get());
    mManager.AddParamListener(2000003, listener.get());
    mManager.mPresetLoading = true;
    mManager.AddParamListener(3, listener.get());

    BaseParameter::ClearSlotListeners(&mManager.mRegistry, 2, false);
    EXPECT_EQ(listener->mListenedParams.count(2000003), 0u);
    EXPECT_EQ(listener->mListenedParams.count(3), 1u);
    BaseParameter::ClearSlotListeners(&mManager.mRegistry, 0, true); // the live entry for 3 stays
    EXPECT_EQ(listener->mListenedParams.count(3), 1u);

    mManager.AddParamListener(3, listener.get()); // loading bank again
    BaseParameter::RemoveListener(&mManager.mRegistry, 3, listener.get()); // removes the live one
    EXPECT_EQ(listener->mListenedParams.count(3), 1u);

    listener.reset(); // unregisters what is left: no dangling registration
    EXPECT_TRUE(mManager.mRegistry.mLiveSlotListeners[0].empty());
    EXPECT_TRUE(mManager.mRegistry.mLoadingSlotListeners[0].empty());
}

TEST_F(ParamsListeners, AThrowingListenerNeitherStopsTheOthersNorLeavesTheRegistryNotifying)
{
    ParamsLogCapture log;
    Recorder thrower;
    Recorder after;
    mManager.AddInternal(3);
    mManager.AddParamListener(3, &thrower);
    mManager.AddParamListener(3, &after);
    thrower.mAction = [] { throw std::runtime_error("boom"); };
    EXPECT_THROW(Notify(3, 0.5f), std::runtime_error);
    EXPECT_EQ(after.mCalls, 1);
    EXPECT_FALSE(mManager.mRegistry.mIsNotifying);
    EXPECT_EQ(mManager.mRegistry.mNotifyDepth, 0u);
    EXPECT_EQ(log.Count("Param 3: a listener failed: boom"), 1);
    thrower.mAction = nullptr;
    Notify(3, 0.6f);
    EXPECT_EQ(thrower.mCalls, 2);
}

TEST_F(ParamsListeners, NestedPassesKeepTheNotifyingFlagUntilTheOuterPassEnds)
{
    Recorder outer;
    Recorder inner;
    mManager.AddInternal(3);
    mManager.AddInternal(4);
    mManager.AddParamListener(3, &outer);
    mManager.AddParamListener(4, &inner);
    bool notifyingAfterNested = false;
    outer.mAction = [&] {
        Notify(4, 1.0f);
        notifyingAfterNested = mManager.mRegistry.mIsNotifying;
    };
    Notify(3, 0.5f);
    EXPECT_EQ(inner.mCalls, 1);
    EXPECT_TRUE(notifyingAfterNested);
    EXPECT_FALSE(mManager.mRegistry.mIsNotifying);
}

TEST_F(ParamsListeners, ClearingDetachesListenersSilently)
{
    ParamsLogCapture log;
    auto listener = std::make_unique<Recorder>();
    mManager.AddInternal(3);
    mManager.AddInternal(2000003);
    mManager.AddParamListener(3, listener.get());
    mManager.AddParamListener(2000003, listener.get());
    BaseParameter::ClearSlotListeners(&mManager.mRegistry, 2, false);
    EXPECT_FALSE(mManager.mRegistry.mIsCleared);

    BaseParameter::ClearAllListeners(&mManager.mRegistry);
    EXPECT_TRUE(mManager.mRegistry.mIsCleared);
    EXPECT_TRUE(listener->mListenedParams.empty());
    listener.reset();
    BaseParameter::RemoveListener(&mManager.mRegistry, 3, nullptr);
    EXPECT_EQ(log.Count("could not find listener"), 0);

    mManager.mRegistry.mIsCleared = false; // the controller's next initialise
    Recorder other;
    BaseParameter::RemoveListener(&mManager.mRegistry, 3, &other);
    EXPECT_EQ(log.Count("could not find listener"), 1);
}

TEST_F(ParamsListeners, ARegistryOutlivedByItsListenersLeavesThemDetached)
{
    Recorder listener;
    {
        ParamListenerRegistry registry;
        BaseParameter::AddListener(&registry, 1, &listener, false);
        BaseParameter::AddListener(&registry, 2, &listener, true);
        EXPECT_FALSE(BaseParameter::AddListener(&registry, 3000000, &listener, false)); // no slot 3
    }
    EXPECT_TRUE(listener.mListenedParams.empty());
}

TEST_F(ParamsListeners, GuiControllersFollowOneParameterAndIgnoreTheirOwnOrigin)
{
    mManager.AddInternal(9);
    mManager.AddInternal(10);
    {
        Gui gui(&mManager, 9, 5);
        mManager.AddParamListener(9, &gui);
        mManager.AddParamListener(10, &gui);
        Notify(9, 0.1f, 5);
        EXPECT_EQ(gui.mChanged, 0);
        Notify(9, 0.1f, 2);
        Notify(9, 0.1f, kOriginNotifyOnly);
        Notify(10, 0.1f, 2);
        EXPECT_EQ(gui.mChanged, 1);
        EXPECT_EQ(gui.mNotified, 1);
    }
    EXPECT_EQ(mManager.mRegistry.mLiveSlotListeners[0].count(9), 0u);
    EXPECT_EQ(mManager.mRegistry.mLiveSlotListeners[0].count(10), 0u);
}

TEST_F(ParamsListeners, MidiListenersRenderValueTexts)
{
    std::vector<std::string> items {"Saw", "Square", "Triangle"};
    ParamDescriptor discrete;
    discrete.mItemList = &items;
    discrete.mUnit = "wave";
    mManager.mDescriptors[1] = discrete;
    ParamDescriptor continuous;
    Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(continuous.mMapping, "linear", 1, 0.0f, 1.0f);
    continuous.mMapping.mMin = 20.0f;
    continuous.mMapping.mMax = 120.0f;
    continuous.mUnit = "Hz";
    mManager.mDescriptors[2] = continuous;

    MidiListener midi(&mManager);
    EXPECT_EQ(midi.GetParamValueText(1, ParamValue(0.99f), true), "Triangle wave");
    EXPECT_EQ(midi.GetParamValueText(1, ParamValue(0.99f), false), "Triangle");
    EXPECT_EQ(midi.GetParamValueText(1, ParamValue(7.0f), false), "Triangle");
    EXPECT_EQ(midi.GetParamValueText(1, ParamValue(-3.0f), false), "Saw");
    EXPECT_EQ(midi.GetParamValueText(2, ParamValue(0.5f), true), "70.0 Hz");
    EXPECT_EQ(midi.GetParamValueText(2, ParamValue(2.0f), false), "120.0");
}
