// The piano roll's set-up: per-track vectors, the registered signals and slots, and what the
// slots write and send.
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "LookTestMain.h"
#include "widgets/sequencers/PianoRoll.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <map>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// Records the blocks handed to it.
class RecordingController : public IParameterController
{
public:
    RecordingController(uint32_t id, std::map<uint32_t, std::vector<std::size_t>>& sent) : IParameterController(id), mSent(sent) {}
    float GetValue() const override { return 0.0f; }
    bool IsDiscrete() const override { return false; }
    int GetNbDiscreteValues() const override { return 0; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return -1; }
    std::string GetName() const override { return "p"; }
    std::string GetDisplayName() const override { return "p"; }
    std::string GetValueText() const override { return ""; }
    std::string GetDescription() const override { return ""; }
    std::vector<std::string> GetItemList() const override { return {}; }
    std::size_t GetDataSize() const override { return 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void*, std::size_t length, bool notify) override
    {
        EXPECT_FALSE(notify);
        mSent[mParamId].push_back(length);
    }
    void SetValue(bool, float) override {}

private:
    std::map<uint32_t, std::vector<std::size_t>>& mSent;
};

class Generator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<RecordingController>(id, sent);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    std::map<uint32_t, std::vector<std::size_t>> sent;
};

const std::vector<std::string> kNames = {"OnOff", "IsRunning", "PositionPointerCurrentStep", "SequencerState",
                                         "SequencerParam1State", "SequencerParam2State"};

class PianoRollSetUp : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }

    /// A roll with parameter ids 10, 11, ... for the first `bound` positions.
    std::unique_ptr<PianoRoll> Make(uint32_t rows, uint32_t steps, std::size_t bound)
    {
        ParamAttributesWithExpectedNames attributes;
        attributes.expectedNames.assign(kNames.begin(), kNames.begin() + static_cast<long>(bound));
        for (std::size_t i = 0; i < bound; ++i)
        {
            attributes.names.push_back(kNames[i]);
            attributes.ids.push_back(static_cast<uint32_t>(10 + i));
        }
        attributes.generator = &generator;
        auto roll = std::make_unique<PianoRoll>("roll", attributes, rows, steps);
        roll->mLengths.Resize(rows, steps);
        if (bound > 4)
            roll->mParam1.Resize(rows, steps);
        if (bound > 5)
            roll->mParam2.Resize(rows, steps);
        return roll;
    }
    template <int N, typename... Args>
    static void CallSlot(PianoRoll& roll, const std::string& name, Args... args)
    {
        SignalInfo info;
        ASSERT_TRUE(roll.GetSlot(name, info));
        boost::any_cast<SlotOf<N>>(info.value)(args...);
    }

    Generator generator;
};

TEST_F(PianoRollSetUp, PerTrackVectorsStartFromTheSteps)
{
    auto roll = Make(4, 16, 6);
    EXPECT_EQ(roll->mTrackLengths, std::vector<float>(4, 16.0f));
    EXPECT_EQ(roll->mPlayStep, std::vector<float>(4, -1.0f));
    EXPECT_EQ(roll->mPlayInStep, std::vector<float>(4, 0.0f));

    auto empty = Make(0, 16, 6);
    EXPECT_TRUE(empty->mTrackLengths.empty());
    EXPECT_TRUE(empty->mPlayStep.empty());
    EXPECT_TRUE(empty->mPlayInStep.empty());
    EXPECT_TRUE(empty->HasSignal("CurrentStepChanged")) << "registered all the same";
    EXPECT_TRUE(empty->HasSlot("Param1TrackChanged"));
}

TEST_F(PianoRollSetUp, SignalsAndSlotsWithTheirSignatures)
{
    auto roll = Make(4, 16, 6);
    const std::vector<std::pair<std::string, int>> signals = {
        {"CurrentEditedNoteOn", 1}, {"CurrentEditedLength", 9}, {"CurrentEditedParam1", 9},
        {"CurrentEditedParam2", 9}, {"CurrentEditedStepInfo", 5}, {"CurrentStepChanged", 1}};
    for (const auto& [name, type] : signals)
    {
        ASSERT_TRUE(roll->HasSignal(name)) << name;
        EXPECT_EQ(roll->GetSignalType(name), type) << name;
    }
    const std::vector<std::pair<std::string, int>> slots = {{"CurrentEditedLengthChanged", 4},
                                                            {"CurrentEditedParam1Changed", 4},
                                                            {"CurrentEditedParam2Changed", 4},
                                                            {"Param1TrackChanged", 11}};
    for (const auto& [name, type] : slots)
    {
        ASSERT_TRUE(roll->HasSlot(name)) << name;
        EXPECT_EQ(roll->GetSlotType(name), type) << name;
    }
    // A second registration of a name is refused with a warning; the first one stays.
    QnxTest::LogCapture log({"internal"});
    roll->RegisterSlot<void(double, int)>("CurrentEditedLengthChanged", 11, [](double, int) {});
    EXPECT_EQ(log.Count("[RegisterSlot] slot is registered for the second time : CurrentEditedLengthChanged"), 1);
    EXPECT_EQ(roll->GetSlotType("CurrentEditedLengthChanged"), 4);
}

TEST_F(PianoRollSetUp, EditedLengthIsWrittenAndSent)
{
    auto roll = Make(4, 16, 6);
    roll->mEditedNote = {1, 3};
    CallSlot<e_void_int_float>(*roll, "CurrentEditedLengthChanged", 0, 0.5f);
    EXPECT_FLOAT_EQ(roll->mLengths.values[19], 8.0f);
    EXPECT_FLOAT_EQ(roll->mStartLength, 8.0f);
    EXPECT_FLOAT_EQ(roll->mNewLength, 8.0f);
    ASSERT_EQ(generator.sent[13].size(), 1u);
    EXPECT_EQ(generator.sent[13][0], 256u);

    // The drag cell stands in while no note is edited.
    roll->mEditedNote = {};
    roll->mDragCell = {2, 0};
    CallSlot<e_void_int_float>(*roll, "CurrentEditedParam1Changed", 0, 0.25f);
    EXPECT_FLOAT_EQ(roll->mParam1.values[32], 0.25f);
    EXPECT_EQ(generator.sent[14].size(), 1u);
}

TEST_F(PianoRollSetUp, NoEditedCellLeavesTheRollUntouched)
{
    auto roll = Make(4, 16, 6);
    const auto before = roll->mLengths.values;
    CallSlot<e_void_int_float>(*roll, "CurrentEditedLengthChanged", 0, 0.5f);
    CallSlot<e_void_int_float>(*roll, "CurrentEditedParam1Changed", 0, 0.5f);
    CallSlot<e_void_int_float>(*roll, "CurrentEditedParam2Changed", 0, 0.5f);
    roll->mEditedNote = {-1, 3};
    CallSlot<e_void_int_float>(*roll, "CurrentEditedLengthChanged", 0, 0.5f);
    EXPECT_EQ(roll->mLengths.values, before);
    EXPECT_FLOAT_EQ(roll->mStartLength, 0.0f);
    EXPECT_TRUE(generator.sent.empty());
}

TEST_F(PianoRollSetUp, UnboundParametersAreNotSent)
{
    auto roll = Make(4, 16, 5);
    roll->mEditedNote = {0, 0};
    CallSlot<e_void_int_float>(*roll, "CurrentEditedParam2Changed", 0, 0.5f);
    EXPECT_TRUE(generator.sent.empty()) << "no sixth position: nothing changed or sent";

    auto short4 = Make(4, 16, 4);
    CallSlot<e_void_double_int>(*short4, "Param1TrackChanged", 0.5, 1);
    EXPECT_TRUE(generator.sent.empty());
}

TEST_F(PianoRollSetUp, TrackSlotFillsOneTrackAndRefusesOthers)
{
    auto roll = Make(4, 16, 6);
    CallSlot<e_void_double_int>(*roll, "Param1TrackChanged", 0.75, 2);
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(roll->mParam1.values[32 + k], 0.75f);
    EXPECT_FLOAT_EQ(roll->mParam1.values[31], 0.0f);
    EXPECT_FLOAT_EQ(roll->mParam1.values[48], 0.0f);
    EXPECT_EQ(generator.sent[14].size(), 1u);

    const auto before = roll->mParam1.values;
    for (const int track : {-1, 4, 1000000})
        CallSlot<e_void_double_int>(*roll, "Param1TrackChanged", 0.5, track);
    EXPECT_EQ(roll->mParam1.values, before) << "a track outside the roll writes nothing";
    EXPECT_EQ(generator.sent[14].size(), 1u);
}

TEST_F(PianoRollSetUp, EditedCellOutsideTheGridWritesNothing)
{
    auto roll = Make(4, 16, 6);
    roll->mEditedNote = {7, 40};
    const auto before = roll->mLengths.values;
    CallSlot<e_void_int_float>(*roll, "CurrentEditedLengthChanged", 0, 0.5f);
    CallSlot<e_void_int_float>(*roll, "CurrentEditedParam1Changed", 0, 0.5f);
    EXPECT_EQ(roll->mLengths.values, before);
}
} // namespace
