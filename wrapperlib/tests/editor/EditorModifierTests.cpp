// The controller's services to the preset manager: slot queries that follow the alternate slot
// records while a background load fills them, descriptors of any slot's ids, and the MIDI
// controller model's name.

#include "controller/ControllerTestSupport.h"

#include <Preset/PresetManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>

#include <stdexcept>

using namespace ControllerTest;
using Korvane::WrapperLib::PresetManager;
using Korvane::JuceKorvaneLib::PresetBrowserController;

namespace
{
class ControllerModifierTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        mController = Open();
        ASSERT_NE(mController, nullptr);
        mManager = dynamic_cast<PresetManager*>(mController->GetPresetManager());
        ASSERT_NE(mManager, nullptr);
        mInstrument = mController->GetSlotInstrument(0);
    }

    TestController* mController = nullptr;
    PresetManager* mManager = nullptr;
    uint32_t mInstrument = 0;
};
} // namespace

TEST_F(ControllerModifierTest, SlotQueriesAnswerFromTheAlternateRecordsOnlyWhileTheLoaderFillsThem)
{
    struct Case
    {
        bool option;
        int32_t loaderMode;
        int32_t expectedMode;
        bool alternate;
    };
    const Case cases[] = {
        {false, 0, 0, false},
        {false, 1, 0, false}, // the loader runs in the background, but the option is off
        {true, 0, 0, false},
        {true, 2, 2, false},
        {true, 1, 1, true},
    };
    OnMessageThread([&] {
        // The alternate record of slot 1 holds an instrument, the live one none.
        mController->CreateBackgroundSlotParams(1, mInstrument);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "option " << c.option << ", loader mode " << c.loaderMode);
            mManager->SetAlternateSlotRecords(c.option);
            mManager->SetLoaderMode(c.loaderMode);
            EXPECT_EQ(mController->GetPresetLoaderMode(), c.expectedMode);

            bool hasInstrument = !c.alternate;
            const SlotRecord& record = mController->GetSlotRecord(1, hasInstrument);
            EXPECT_EQ(&record, c.alternate ? &mController->GetBackgroundSlot(1) : &mController->GetLiveSlot(1));
            EXPECT_EQ(hasInstrument, c.alternate);
            EXPECT_EQ(record.mInstrumentId, c.alternate ? mInstrument : 0u);
            EXPECT_EQ(mController->GetSlotInstrument(1), record.mInstrumentId) << "the record in use";
            EXPECT_EQ(mController->GetPlayingSlotInstrument(1), 0u) << "the processing side sees the live slot";

            const SlotParamContext context = mController->GetSlotParamContext(1);
            EXPECT_EQ(context.mRecord, &record);
            EXPECT_EQ(context.mAlternate, c.alternate);
            EXPECT_EQ(context.mSlot, 1u);
            EXPECT_EQ(context.mOwner, static_cast<IParametersModifier*>(mController));
            EXPECT_EQ(context.mParameters, nullptr) << "a part slot keeps its host parameters in its record";
            EXPECT_NE(mController->GetSlotParamContext(0).mParameters, nullptr);
        }
        mManager->SetAlternateSlotRecords(false);
        mManager->SetLoaderMode(0);
    });
}

TEST_F(ControllerModifierTest, ASlotPastTheThreeAnswersTheSharedEmptyRecord)
{
    OnMessageThread([&] {
        bool hasInstrument = true;
        EXPECT_EQ(&mController->GetSlotRecord(3, hasInstrument), &IParametersModifier::GetEmptySlotRecord());
        EXPECT_FALSE(hasInstrument);
        EXPECT_EQ(IParametersModifier::GetEmptySlotRecord().mInstrumentId, 0u);
        EXPECT_EQ(mController->GetSlotInstrument(3), 0u);
        EXPECT_EQ(mController->GetPlayingSlotInstrument(3), 0u);
        const SlotParamContext context = mController->GetSlotParamContext(7);
        EXPECT_EQ(context.mRecord, nullptr);
        EXPECT_EQ(context.mParameters, nullptr);
        bool slotZero = false;
        mController->GetSlotRecord(0, slotZero);
        EXPECT_TRUE(slotZero);
    });
}

TEST_F(ControllerModifierTest, DescriptorsOfAnySlotComeFromThatSlotsInstrument)
{
    OnMessageThread([&] {
        mController->CreateBackgroundSlotParams(2, mInstrument);
        mController->ExchangeBackgroundSlot(2, true);
        ASSERT_EQ(mController->GetSlotInstrument(2), mInstrument);
        const std::string name = mController->GetParamDescriptor(5).mName;
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(mController->GetParamDescriptor(InternalParamIds::MakeSlotId(5, 2)).mName, name);
        EXPECT_EQ(mController->GetParamDescriptor(InternalParamIds::MakeSlotId(5, 1)).mName, "")
            << "slot 1 has no instrument";
        EXPECT_EQ(mController->GetParamDescriptor(4000000).mName, "") << "the first id of slot 4";
    });
}

TEST_F(ControllerModifierTest, TheMidiControllerNameClosesTheKeyboardBrowsingAndReachesTheKeyboardOutput)
{
    OnMessageThread([&] {
        mManager->SetPresetBrowserController(nullptr);
        EXPECT_THROW(mController->SetMidiControllerName("Pellorn 3"), std::runtime_error);
        EXPECT_EQ(mController->GetSettings().at("MidiController"), "Pellorn 3") << "the setting is kept first";

        mManager->SetPresetBrowserController(std::make_unique<PresetBrowserController>());
        PresetBrowserController& browser = *mManager->FindPresetBrowserController();
        browser.OpenKeyboardBrowsingState().mSelection = 4;
        mController->SetOutputHWManager(std::make_unique<OutputHWManager>());

        mController->SetMidiControllerName("Clavix");
        EXPECT_EQ(mController->GetSettings().at("MidiController"), "Clavix");
        EXPECT_EQ(browser.GetKeyboardBrowsingState(), nullptr) << "the browsing session is closed";
        EXPECT_EQ(mController->GetOutputHWManager()->GetSysexRoot(), nullptr) << "no description: no SysEx tree";

        // Without a browsing session nothing else changes.
        mController->SetMidiControllerName("Generic");
        EXPECT_EQ(browser.GetKeyboardBrowsingState(), nullptr);
        EXPECT_EQ(mController->GetOutputHWManager()->GetSysexRoot(), nullptr);
    });
}
