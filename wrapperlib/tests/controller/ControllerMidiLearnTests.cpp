// MIDI learn: selecting a target, binding incoming controllers, the published assignment record
// and the host's re-read of the controller assignments.

#include "controller/ControllerTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <Params/IParamListener.h>
#include <Params/InstrumentParamDescArray.h>
#include <Params/ParamDescriptor.h>

#include <cstring>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
using Record = Korvane::JuceKorvaneLib::MidiAssignmentChangedRecord;

/// Collects the assignment records published through "ParamIdMidiAssignmentChanged".
class RecordListener : public IParamListener
{
public:
    void onParamChanged(uint32_t, const ParamValue& value, int) override
    {
        Record record;
        if (value.IsData() && value.GetSize() >= sizeof record)
            std::memcpy(&record, value.GetData(), sizeof record);
        mRecords.push_back(record);
    }
    std::vector<Record> mRecords;
};

void ExpectRecord(const Record& record, int32_t id, int32_t number, int32_t channel, uint8_t layout = 0)
{
    EXPECT_EQ(record.paramId, id);
    EXPECT_EQ(record.controller, number);
    EXPECT_EQ(record.channel, channel);
    EXPECT_FLOAT_EQ(record.min, 0.0f);
    EXPECT_FLOAT_EQ(record.max, 1.0f);
    EXPECT_EQ(record.relative, 0);
    EXPECT_EQ(record.layout, layout);
}

class ControllerMidiLearnTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        mController = Open();
        ASSERT_NE(mController, nullptr);
        OnMessageThread([&] { mController->setComponentHandler(&mHandler); });
        OnMessageThread([&] { mController->AddParamListener(mController->GetAssignmentChangedParamId(), &mRecords); });
    }
    void TearDown() override
    {
        if (mController != nullptr)
        {
            OnMessageThread([&] {
                mRecords.StopListeningToParam(mController->GetAssignmentChangedParamId());
                mController->setComponentHandler(nullptr);
            });
        }
        ControllerFixture::TearDown();
    }
    /// Selects a host parameter for learning with the learn mode switched on.
    void Select(uint32_t id) { mController->SetLastSelectedParameterId(id, false, true); }

    TestController* mController = nullptr;
    RecordingHandler mHandler;
    RecordListener mRecords;
};
} // namespace

TEST_F(ControllerMidiLearnTest, ALearnedControllerIsAssignedOnceAndPublished)
{
    OnMessageThread([&] {
        const uint32_t a = Id("Morph");
        Select(a);
        EXPECT_TRUE(mController->IsMidiAssignActive());
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), a);
        mController->LearnMidiController(20, 1);
        EXPECT_EQ(mController->GetAssignedParamId(20, 1), static_cast<int32_t>(a));
        ASSERT_EQ(mRecords.mRecords.size(), 1u);
        ExpectRecord(mRecords.mRecords[0], static_cast<int32_t>(a), 20, 1);
        EXPECT_EQ(mHandler.mRestarts, std::vector<int32>({Vst::kMidiCCAssignmentChanged}));

        // The same controller again: it already is A's only assignment.
        mController->LearnMidiController(20, 1);
        EXPECT_EQ(mRecords.mRecords.size(), 1u);
        EXPECT_EQ(mHandler.mRestarts.size(), 1u);
    });
}

TEST_F(ControllerMidiLearnTest, LearningATakenControllerFreesItsOwnerFirst)
{
    OnMessageThread([&] {
        const uint32_t a = Id("Morph");
        const uint32_t b = Id("Vco1_Coarse");
        Select(a);
        mController->LearnMidiController(20, 1);
        Select(b);
        mController->LearnMidiController(20, 1);
        ASSERT_EQ(mRecords.mRecords.size(), 3u);
        ExpectRecord(mRecords.mRecords[1], static_cast<int32_t>(a), -1, -1);
        ExpectRecord(mRecords.mRecords[2], static_cast<int32_t>(b), 20, 1);
        EXPECT_EQ(mController->GetAssignedParamId(20, 1), static_cast<int32_t>(b));
        EXPECT_TRUE(mController->GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(a), false).empty());
    });
}

TEST_F(ControllerMidiLearnTest, AFreedSlotTellsTheWidgetsOfItsParameterWhatItStillHas)
{
    OnMessageThread([&] {
        const uint32_t a = Id("Morph");
        mController->SetMIDICCAssigned(static_cast<int32_t>(a), 20, 1, false, true);
        mController->SetCCNonExclusive(true, 20, 1, false);
        mController->SetMIDICCAssigned(static_cast<int32_t>(a), 21, 1, false, true);
        ASSERT_EQ(mController->GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(a), false).size(), 2u);
        mRecords.mRecords.clear();
        mHandler.mRestarts.clear();
        // Parameter A keeps one slot of its two, then none.
        ASSERT_TRUE(mController->UnassignMIDICC(20, 1, false));
        ASSERT_EQ(mRecords.mRecords.size(), 1u);
        ExpectRecord(mRecords.mRecords[0], static_cast<int32_t>(a), 21, 1);
        EXPECT_EQ(mHandler.mRestarts, std::vector<int32>({Vst::kMidiCCAssignmentChanged}));
        ASSERT_TRUE(mController->UnassignMIDICC(21, 1, false));
        ASSERT_EQ(mRecords.mRecords.size(), 2u);
        ExpectRecord(mRecords.mRecords[1], static_cast<int32_t>(a), -1, -1);
        EXPECT_FALSE(mController->UnassignMIDICC(21, 1, false)) << "a free slot stays free";
        EXPECT_EQ(mRecords.mRecords.size(), 2u);
    });
}

TEST_F(ControllerMidiLearnTest, NothingIsLearnedWithoutTargetOrWithTheModeOff)
{
    OnMessageThread([&] {
        mController->LearnMidiController(20, 1);
        Select(Id("Morph"));
        mController->SetMidiAssignMode(false);
        mController->LearnMidiController(21, 1);
        EXPECT_TRUE(mRecords.mRecords.empty());
        EXPECT_EQ(mController->GetAssignedParamId(21, 1), -1);
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), Id("Morph")) << "leaving the mode keeps the target";
    });
}

TEST_F(ControllerMidiLearnTest, RemovingPublishesAnEmptyRecordAndSelectingTheModeItselfClears)
{
    OnMessageThread([&] {
        const uint32_t a = Id("Morph");
        Select(a);
        mController->LearnMidiController(30, 0);
        mController->SetLastSelectedParameterId(a, true, false);
        ASSERT_EQ(mRecords.mRecords.size(), 2u);
        ExpectRecord(mRecords.mRecords[1], static_cast<int32_t>(a), -1, -1);
        EXPECT_EQ(mController->GetAssignedParamId(30, 0), -1);

        mController->SetLastSelectedParameterId(mController->GetMidiAssignParamId(), false, false);
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), kNoParamId);
        EXPECT_TRUE(mController->IsMidiAssignActive());

        // toggle with remove leaves the mode.
        mController->SetLastSelectedParameterId(a, true, true);
        EXPECT_FALSE(mController->IsMidiAssignActive());
    });
}

TEST_F(ControllerMidiLearnTest, InternalAndUnassignableParametersAreNotSelected)
{
    OnMessageThread([&] {
        // An internal parameter that the descriptors mark MIDI-assignable, if the product has one.
        uint32_t internal = kNoParamId;
        for (uint32_t i = 0; i < 400 && internal == kNoParamId; ++i)
        {
            const uint32_t id = i | InternalParamIds::kInternalFlag;
            if (mController->FindParamInterface(id) != nullptr
                && (mController->GetParamDescriptor(id).mFlags & kMidiAssignable) != 0)
                internal = id;
        }
        ParamsLogCapture log;
        CLog::GetInstance()->SetCategoryLevel("midi", 0);
        if (internal != kNoParamId)
        {
            mController->SetLastSelectedParameterId(internal, false, true);
            EXPECT_EQ(log.Count("does not allow to perform MIDI assignment on a internal parameter "
                                + mController->GetParamName(internal)),
                      1);
        }
        mController->SetLastSelectedParameterId(Id("PresetLoading"), false, true); // not midiassignable
        EXPECT_FALSE(mController->IsMidiAssignActive());
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), kNoParamId);
    });
}

TEST_F(ControllerMidiLearnTest, DeletingAConfigurationClearsTheTargetAndControllerKindsAreFixed)
{
    OnMessageThread([&] {
        Select(Id("Morph"));
        mController->DeleteMIDIConfig({"Nobody", false});
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), kNoParamId);
    });
    EXPECT_TRUE(BaseController::IsAfterTouchController(128));
    EXPECT_FALSE(BaseController::IsAfterTouchController(129));
    EXPECT_TRUE(mController->IsPitchBendController(129));
    EXPECT_TRUE(mController->IsChannelPressureController(128));
    EXPECT_TRUE(BaseController::IsProgramChangeController(16, 130));
    EXPECT_FALSE(BaseController::IsProgramChangeController(15, 130));
}

TEST_F(ControllerMidiLearnTest, HelperParametersLearnAndDriveTheAssignedParameter)
{
    OnMessageThread([&] {
        const uint32_t first =
            InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mController->GetSlotInstrument(0));
        ASSERT_NE(first, kNoParamId);
        const uint32_t morph = Id("Morph");
        auto helper = [&](int32_t number, int32_t channel) { return first + static_cast<uint32_t>(channel * 130 + number); };

        // Nothing assigned: answered, nothing changes.
        const float before = mController->GetParamFloatValue(morph);
        EXPECT_EQ(mController->setParamNormalized(helper(20, 1), 0.9), kResultOk);
        EXPECT_FLOAT_EQ(mController->GetParamFloatValue(morph), before);

        // Learn through the helper (the turn that learns is no edit: Morph stays), then follow it.
        Select(morph);
        EXPECT_EQ(mController->setParamNormalized(helper(20, 1), 0.25), kResultOk);
        EXPECT_EQ(mController->GetAssignedParamId(20, 1), static_cast<int32_t>(morph));
        EXPECT_FLOAT_EQ(mController->GetParamFloatValue(morph), before);
        mController->SetMidiAssignMode(false);
        EXPECT_EQ(mController->setParamNormalized(helper(20, 1), 0.75), kResultOk);
        EXPECT_NEAR(mController->GetParamFloatValue(morph), 0.75f, 1e-6f);

        // A range narrows the travel; a relative controller steps from the centre.
        mController->SetCCRange(20, 1, false, 0.5f, 1.0f);
        mController->setParamNormalized(helper(20, 1), 0.0);
        EXPECT_NEAR(mController->GetParamFloatValue(morph), 0.5f, 1e-2f);
        mController->SetCCRelative(true, 20, 1, false);
        mController->setParamNormalized(helper(20, 1), 66.0 / 127.0);
        EXPECT_NEAR(mController->GetParamFloatValue(morph), 0.5f + 2.0f / 127.0f * 0.5f, 1e-2f);
        mController->setParamNormalized(helper(20, 1), 0.0);
        EXPECT_GE(mController->GetParamFloatValue(morph), 0.5f - 1e-2f) << "never below the range";
    });
}

TEST_F(ControllerMidiLearnTest, AnInternalParameterChosenFromTheListLearnsUnderItsOwnId)
{
    OnMessageThread([&] {
        // Two neighbouring internal parameters: as floats their ids are one and the same number.
        std::vector<uint32_t> internal;
        for (uint32_t i = 0; i < 600 && internal.size() < 2; ++i)
        {
            const uint32_t id = i | InternalParamIds::kInternalFlag;
            if (mController->FindParamInterface(id) != nullptr)
                internal.push_back(id);
            else
                internal.clear();
        }
        ASSERT_EQ(internal.size(), 2u);
        ASSERT_EQ(static_cast<float>(internal[0]), static_cast<float>(internal[1]));
        for (std::size_t k = 0; k < 2; ++k)
        {
            mController->SetMidiAssignMode(true);
            mController->SelectParamForAssignment(static_cast<int32_t>(internal[k]), false);
            EXPECT_EQ(mController->GetMidiAssignTargetParamId(), internal[k]);
            mController->LearnMidiController(static_cast<int32_t>(40 + k), 0);
            EXPECT_EQ(mController->GetAssignedParamId(static_cast<int32_t>(40 + k), 0), static_cast<int32_t>(internal[k]));
        }
        // Selecting none leaves no target.
        mController->SelectParamForAssignment(-1, false);
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), kNoParamId);
    });
}
