// The background copy of a slot: carrying values a preset does not hold, and the exchange with
// the live slot.

#include "controller/ControllerTestSupport.h"

#include <Params/InstrumentParamDescArray.h>
#include <Params/ParameterDescriptors.h>

#include <fstream>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerBackgroundSlotTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        std::ofstream(mFolder / "Quartonyx Connect_actions.xml") << R"(<rootnode><probe param="Morph"/></rootnode>)";
        mController = Open();
        ASSERT_NE(mController, nullptr);
        mInstrument = mController->GetSlotInstrument(0);
    }
    static void SetSilently(BaseParameter* parameter, float value)
    {
        ASSERT_NE(parameter, nullptr);
        parameter->SetValue(ParamValue(value), kOriginSilent, kNeverNotify);
    }

    TestController* mController = nullptr;
    uint32_t mInstrument = 0;
};
} // namespace

TEST_F(ControllerBackgroundSlotTest, ExchangingSlotZeroWithTheSameInstrumentSwapsParametersAndKeepsActions)
{
    OnMessageThread([&] {
        const uint32_t morph = Id("Morph");
        mController->CreateBackgroundSlotParams(0, mInstrument);
        auto [live, copy] = mController->GetSlotParamPair(morph);
        ASSERT_NE(live, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(live, copy);
        SetSilently(live, 0.25f);
        SetSilently(copy, 0.75f);

        mController->ExchangeBackgroundSlot(0, true);
        EXPECT_DOUBLE_EQ(mController->getParamNormalized(morph), 0.75f) << "the host sees the new parameters";
        EXPECT_EQ(mController->GetSlotParamPair(morph).first, copy);
        EXPECT_EQ(mController->GetSlotParamPair(morph).second, live);
        EXPECT_EQ(mController->GetSlotInstrument(0), mInstrument);
        EXPECT_EQ(mController->GetSlotParamActions(0).mActions.size(), 1u);
        EXPECT_EQ(mController->GetHostParameterCount(), static_cast<uint32_t>(mController->getParameterCount()));

        // And back again.
        mController->ExchangeBackgroundSlot(0, true);
        EXPECT_DOUBLE_EQ(mController->getParamNormalized(morph), 0.25f);
    });
}

TEST_F(ControllerBackgroundSlotTest, APartSlotTakesItsNewInstrumentAndSavesTheOldPreferencesWhenLeft)
{
    OnMessageThread([&] {
        const uint32_t morphOfPart = InternalParamIds::MakeSlotId(Id("Morph"), 1);
        mController->CreateBackgroundSlotParams(1, mInstrument);
        EXPECT_EQ(mController->GetSlotParamPair(morphOfPart).first, nullptr);
        mController->ExchangeBackgroundSlot(1, true);
        EXPECT_EQ(mController->GetSlotInstrument(1), mInstrument);
        EXPECT_NE(mController->GetSlotParamPair(morphOfPart).first, nullptr);
        EXPECT_EQ(mController->GetSlotParamPair(morphOfPart).second, nullptr);
        EXPECT_FLOAT_EQ(mController->GetParamFloatValue(morphOfPart), mController->GetParamFloatValue(Id("Morph")));

        // Leaving the instrument again (the background copy is now empty): its preferences are saved.
        const std::string path = (mFolder / "part1.pref.xml").string();
        mController->GetSlotPreferences(1).SetExactFilePath(path);
        mController->GetSlotPreferences(1).SetParamValue("Morph", 0.5f);
        mController->ExchangeBackgroundSlot(1, true);
        EXPECT_EQ(mController->GetSlotInstrument(1), 0u);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(mController->GetSlotParamPair(morphOfPart).first, nullptr);
    });
}

TEST_F(ControllerBackgroundSlotTest, SyncCarriesUnsavedValuesOnlyForTheSameInstrument)
{
    OnMessageThread([&] {
        ParameterDescriptors& table = InstrumentParamDescArray::GetDescriptors(mInstrument);
        ASSERT_FALSE(table.mUnsavedParams.empty());
        const uint32_t unsaved = table.mUnsavedParams.front();
        mController->CreateBackgroundSlotParams(0, mInstrument);
        auto [live, copy] = mController->GetSlotParamPair(unsaved);
        ASSERT_NE(live, nullptr);
        ASSERT_NE(copy, nullptr);
        ParamValue value = live->GetValue();
        if (value.IsFloat())
        {
            SetSilently(live, 1.0f);
            SetSilently(copy, 0.0f);
            mController->SyncBackgroundSlotParams(0);
            EXPECT_FLOAT_EQ(copy->GetValue().GetFloat(), 1.0f);
        }

        // Another instrument in the background copy: nothing is carried.
        const uint32_t other = mInstrument + 1;
        InstrumentParamDescArray::CreateDescriptors(other);
        mController->CreateBackgroundSlotParams(0, other);
        mController->SyncBackgroundSlotParams(0);
        EXPECT_EQ(mController->GetSlotParamPair(unsaved).second, nullptr);
    });
}

TEST_F(ControllerBackgroundSlotTest, AWaitingFlagWithoutANewInstanceKeepsTheProcessorPlaying)
{
    OnMessageThread([&] {
        mController->CreateBackgroundSlotParams(0, mInstrument);
        mController->GetBackgroundSlot(0).mProcessorWaiting = true;
        mController->ExchangeBackgroundSlot(0, true);
        EXPECT_FALSE(mController->GetLiveSlot(0).mProcessorWaiting);
    });
    StereoBlock block(64);
    EXPECT_EQ(mController->process(block.mData), kResultOk);
}

TEST_F(ControllerBackgroundSlotTest, APartSlotThatKeepsItsInstrumentKeepsItsActionsListening)
{
    OnMessageThread([&] {
        const uint32_t morphOfPart = InternalParamIds::MakeSlotId(Id("Morph"), 1);
        mController->CreateBackgroundSlotParams(1, mInstrument);
        mController->ExchangeBackgroundSlot(1, true);
        mController->CreateAndAddAllParamActions(1, "Quartonyx Connect");
        ASSERT_EQ(mController->GetSlotParamActions(1).mActions.size(), 1u);
        auto* probe = dynamic_cast<ProbeAction*>(mController->GetSlotParamActions(1).mActions[0].get());
        ASSERT_NE(probe, nullptr);

        // A preset of the same instrument loaded in the background replaces the parameters.
        mController->CreateBackgroundSlotParams(1, mInstrument);
        BaseParameter* before = mController->GetSlotParamPair(morphOfPart).first;
        mController->ExchangeBackgroundSlot(1, true);
        EXPECT_NE(mController->GetSlotParamPair(morphOfPart).first, before);
        ASSERT_EQ(mController->GetSlotParamActions(1).mActions.size(), 1u);
        EXPECT_EQ(mController->GetSlotParamActions(1).mActions[0].get(), probe);
        EXPECT_TRUE(mController->GetSlotParamActions(1).mLocks.empty());

        probe->mSeen.clear();
        EXPECT_TRUE(mController->SetParamValue(kOriginUser, morphOfPart, 0.375f));
        ASSERT_EQ(probe->mSeen.size(), 1u) << "the action hears the parameters that are live now";
        EXPECT_EQ(probe->mSeen[0].first, morphOfPart);
        EXPECT_FLOAT_EQ(probe->mSeen[0].second, 0.375f);
    });
}
