// Announcing slot values again, posted refresh requests, and relative changes from encoders and
// buttons of MIDI controllers.

#include "controller/ControllerTestSupport.h"

#include <Params/IParamListener.h>
#include <Params/ParamDescriptor.h>
#include <VST3/presets/PresetLoadSets.h>
#include <VST3/collaborators/ToggleButtonValue.h>

#include <future>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerRefreshTest : public ControllerFixture
{
protected:
    /// The first writable host parameter with at least three items, and its item count.
    std::pair<uint32_t, std::size_t> HostParamWithItems(TestController& controller)
    {
        for (uint32_t id = 0; id < controller.GetHostParameterCount(); ++id)
        {
            const ParamDescriptor& d = controller.GetParamDescriptor(id);
            if (d.GetItems().size() >= 3 && d.GetItems().size() < 100 && (d.mVstFlags & kVstReadOnly) == 0)
                return {id, d.GetItems().size()};
        }
        ADD_FAILURE() << "no parameter with items";
        return {0, 1};
    }
    float Value(TestController& controller, uint32_t id) { return controller.GetParamFloatValue(id); }
};
} // namespace

TEST_F(ControllerRefreshTest, RelativeStepsMoveByAtLeastOneItemAndStayInRange)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    OnMessageThread([&] {
        const auto [listParam, items] = HostParamWithItems(*controller);
        const float item = 1.0f / static_cast<float>(items);
        controller->SetParamValue(kOriginController, listParam, 0.0f);
        controller->ApplyRelativeParamChange(listParam, {1, 0.0f});
        EXPECT_NEAR(Value(*controller, listParam), item, 1e-5f) << "one item, not 1/127";
        for (std::size_t i = 0; i <= items; ++i)
            controller->ApplyRelativeParamChange(listParam, {1, 0.0f});
        EXPECT_FLOAT_EQ(Value(*controller, listParam), 1.0f);
        controller->ApplyRelativeParamChange(listParam, {-1, 0.0f});
        EXPECT_NEAR(Value(*controller, listParam), 1.0f - item, 1e-5f);
        controller->ApplyRelativeParamChange(listParam, {0, 0.0f}); // no steps counts as downward
        EXPECT_NEAR(Value(*controller, listParam), 1.0f - 2.0f * item, 1e-5f);

        const uint32_t morph = Id("Morph");
        controller->SetParamValue(kOriginController, morph, 0.5f);
        controller->ApplyRelativeParamChange(morph, {2, 0.5f});
        EXPECT_NEAR(Value(*controller, morph), 0.5f + 2.5f / 127.0f, 1e-5f);
        controller->ApplyRelativeParamChange(morph, {-500, 0.0f});
        EXPECT_FLOAT_EQ(Value(*controller, morph), 0.0f);
        controller->ApplyRelativeParamChange(kNoParamId, {1, 0.0f}); // nothing to move
    });
}

TEST_F(ControllerRefreshTest, AbsoluteKnobsGiveAStepPerMessageAfterTheFirst)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    controller->mModel = "Generic 9 Knobs";
    OnMessageThread([&] {
        // An entry of its own in the process's shared table, new at every run of the test.
        static uint32_t nextId = 4242;
        const uint32_t id = nextId++;
        EXPECT_EQ(controller->DecodeEncoderValue(id, 0.6f).mSteps, 0);
        EXPECT_EQ(controller->DecodeEncoderValue(id, 0.6f).mSteps, 1);
        EXPECT_EQ(controller->DecodeEncoderValue(id, 0.6f).mSteps, 1);
        EXPECT_EQ(controller->DecodeEncoderValue(id, 0.7f).mSteps, 1);
        EXPECT_EQ(controller->DecodeEncoderValue(id, 0.2f).mSteps, -1);
        EXPECT_EQ(controller->DecodeEncoderValue(id, 0.2f).mSteps, -1);
    });
}

TEST_F(ControllerRefreshTest, RelativeEncodersStepFromTheirCentreAndAreSetBackToIt)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    controller->mModel = "Some Keyboard";
    OnMessageThread([&] {
        const uint32_t morph = Id("Morph");
        EXPECT_EQ(controller->DecodeEncoderValue(morph, 65.0f / 127.0f).mSteps, 1);
        EXPECT_NEAR(Value(*controller, morph), 64.0f / 127.0f, 1e-4f);
        EXPECT_EQ(controller->DecodeEncoderValue(morph, 60.0f / 127.0f).mSteps, -1);
        EXPECT_EQ(controller->DecodeEncoderValue(morph, 0.503937f).mSteps, 0);
        EXPECT_EQ(controller->DecodeEncoderValue(morph, 0.0f).mSteps, 0);

        controller->mModel = "Pellorn mkII";
        std::vector<int32_t> steps;
        for (int i = 0; i < 5; ++i)
            steps.push_back(controller->DecodeEncoderValue(morph, 65.0f / 127.0f).mSteps);
        EXPECT_EQ(steps, (std::vector<int32_t> {0, 0, 0, 0, 1}));
    });
}

TEST_F(ControllerRefreshTest, TheSlowModelRestartsItsCountAtADirectionChange)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    controller->mModel = "Pellorn mkII";
    EXPECT_EQ(controller->AccumulateEncoderTicks(1), 0);
    EXPECT_EQ(controller->AccumulateEncoderTicks(1), 0);
    EXPECT_EQ(controller->AccumulateEncoderTicks(-1), 0);
    std::vector<int32_t> steps;
    for (int i = 0; i < 4; ++i)
        steps.push_back(controller->AccumulateEncoderTicks(-1));
    EXPECT_EQ(steps, (std::vector<int32_t> {0, 0, 0, -1})) << "the earlier -1 counts, the +1s do not";
    controller->mModel = "Other";
    EXPECT_EQ(controller->AccumulateEncoderTicks(7), 1);
    EXPECT_EQ(controller->AccumulateEncoderTicks(-3), -1);
    EXPECT_EQ(controller->AccumulateEncoderTicks(0), 0);
}

TEST(ControllerToggleButton, OnlyTheToggleModelUnderBitwigAlternates)
{
    // The toggles' states are the process's: a new button at every run of the test.
    static uint32_t nextId = 777;
    const uint32_t id = nextId++;
    EXPECT_FLOAT_EQ(ToggleButtonValue("Brevane", 10, id, 0.9f), 1.0f);
    EXPECT_FLOAT_EQ(ToggleButtonValue("Brevane", 10, id, 0.9f), 0.0f);
    EXPECT_FLOAT_EQ(ToggleButtonValue("Brevane", 10, id, 0.9f), 1.0f);
    EXPECT_FLOAT_EQ(ToggleButtonValue("Brevane", 15, id, 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(ToggleButtonValue("Other", 10, id, 0.3f), 0.3f);
}

TEST_F(ControllerRefreshTest, RefreshAnnouncesValuesButNeverThoseIgnoredOnLoad)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    OnMessageThread([&] {
        RecordingListener morph;
        RecordingListener loading;
        controller->AddParamListener(Id("Morph"), &morph);
        controller->AddParamListener(Id("PresetLoading"), &loading);
        controller->SetParamValue(kOriginController, Id("Morph"), 0.3f);
        morph.mSeen.clear();
        bool completed = false;
        controller->RefreshSlotParams(0, kOriginController, [&] { completed = true; });
        EXPECT_TRUE(completed);
        ASSERT_EQ(morph.mSeen.size(), 1u);
        EXPECT_FLOAT_EQ(morph.mSeen[0].value, 0.3f);
        EXPECT_EQ(morph.mSeen[0].origin, static_cast<int>(kOriginController));
        EXPECT_TRUE(loading.mSeen.empty());

        // An empty slot announces nothing and still finishes.
        controller->RefreshSlotParams(2, kOriginController);
    });
}

TEST_F(ControllerRefreshTest, ARefreshPostedFromAnotherThreadRunsLaterWithItsOrigin)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    RecordingListener morph;
    OnMessageThread([&] { controller->AddParamListener(Id("Morph"), &morph); });
    std::promise<void> blocker;
    std::shared_future<void> released = blocker.get_future().share();
    mMessageThread->Post([released] { released.wait(); }); // keeps the message thread busy
    std::thread audio([&] { controller->PostToMessageThread(BaseController::kPostRefreshSlots, 2, 0.0f); });
    audio.join();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        EXPECT_TRUE(controller->GetLoadSets().IsSlotRefreshPending(slot));
    EXPECT_TRUE(morph.mSeen.empty());
    blocker.set_value();
    Drain();
    ASSERT_EQ(morph.mSeen.size(), 1u);
    EXPECT_EQ(morph.mSeen[0].origin, 2);
    EXPECT_FALSE(controller->GetLoadSets().IsSlotRefreshPending(0));
    OnMessageThread([&] { morph.StopListeningToParam(Id("Morph")); });
}
