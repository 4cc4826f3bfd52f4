// The values the plug-in changes on its own, handed to the host as the next block's output
// parameter changes.

#include "Params/HostOutputChanges.h"
#include "Params/InternalParamIds.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Korvane::WrapperLib;
using namespace Steinberg;

namespace
{
class Points : public Vst::IParamValueQueue
{
public:
    explicit Points(Vst::ParamID id) : mId(id) {}
    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mPoints.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = mPoints[static_cast<std::size_t>(index)].first;
        value = mPoints[static_cast<std::size_t>(index)].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override
    {
        mPoints.emplace_back(offset, value);
        index = getPointCount() - 1;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    Vst::ParamID mId;
    std::vector<std::pair<int32, Vst::ParamValue>> mPoints;
};

/// A host's list of changes for one block, with room for `room` parameters.
class Changes : public Vst::IParameterChanges
{
public:
    explicit Changes(std::size_t room = 64) : mRoom(room) {}
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(mQueues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? mQueues[static_cast<std::size_t>(index)].get() : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (std::size_t i = 0; i < mQueues.size(); ++i)
            if (mQueues[i]->getParameterId() == id)
                return mQueues[index = static_cast<int32>(i)].get();
        if (mQueues.size() == mRoom)
            return nullptr;
        mQueues.push_back(std::make_unique<Points>(id));
        index = getParameterCount() - 1;
        return mQueues.back().get();
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    /// The last point of each parameter.
    std::map<uint32_t, double> Last()
    {
        std::map<uint32_t, double> last;
        for (const auto& queue : mQueues)
        {
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                last[queue->getParameterId()] = value;
        }
        return last;
    }

private:
    std::size_t mRoom;
    std::vector<std::unique_ptr<Points>> mQueues;
};

struct Step
{
    enum Kind
    {
        kNote,
        kForget,
    } kind;
    uint32_t id;
    float value;
};

struct OutputCase
{
    const char* name;
    std::vector<Step> steps;
    std::map<uint32_t, double> told; ///< what the next block hands the host
};

class HostOutputChangesTable : public ::testing::TestWithParam<OutputCase>
{
};
} // namespace

// What the next block tells the host, after what happened since the last one.
TEST_P(HostOutputChangesTable, TheNextBlockTellsTheHostWhatThePluginChangedAndTheHostDidNotEditSince)
{
    HostOutputChanges outputs;
    for (const Step& step : GetParam().steps)
    {
        if (step.kind == Step::kNote)
            outputs.Note(step.id, step.value);
        else
            EXPECT_FALSE(outputs.Forget(step.id, step.value)) << "nothing was handed to the host";
    }
    Changes out;
    outputs.Write(&out);
    EXPECT_EQ(out.Last(), GetParam().told);
    Changes after;
    EXPECT_EQ(outputs.Write(&after), 0) << "each value is told once";
    EXPECT_FALSE(outputs.HasWaiting());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostOutputChangesTable,
    ::testing::Values(
        OutputCase {"OneDerivedValue", {{Step::kNote, 7, 0.7457f}}, {{7, 0.7457f}}},
        OutputCase {"TheLatestOfOneParameter", {{Step::kNote, 7, 0.25f}, {Step::kNote, 7, 0.5f}}, {{7, 0.5f}}},
        OutputCase {"SeveralParameters",
                    {{Step::kNote, 7, 0.25f}, {Step::kNote, 3, 1.0f}, {Step::kNote, 4095, 0.0f}},
                    {{3, 1.0f}, {7, 0.25f}, {4095, 0.0f}}},
        OutputCase {"ParametersAtTheEdgesOfTheWordsOfTheRange",
                    {{Step::kNote, 0, 0.1f}, {Step::kNote, 63, 0.2f}, {Step::kNote, 64, 0.3f},
                     {Step::kNote, 4095, 0.4f}, {Step::kNote, 4096, 0.5f}, {Step::kNote, 8191, 0.6f}},
                    {{0, 0.1f}, {63, 0.2f}, {64, 0.3f}, {4095, 0.4f}, {4096, 0.5f}, {8191, 0.6f}}},
        OutputCase {"AHostEditAfterTheNoteIsNewer", {{Step::kNote, 7, 0.25f}, {Step::kForget, 7, 0.0f}}, {}},
        OutputCase {"ANoteAfterTheHostEditIsTold", {{Step::kForget, 7, 0.0f}, {Step::kNote, 7, 0.25f}}, {{7, 0.25f}}},
        OutputCase {"InternalAndOtherSlotsIdsAreNotTheHosts",
                    {{Step::kNote, 7 | InternalParamIds::kInternalFlag, 0.25f},
                     {Step::kNote, kSlotIdStride + 7, 0.5f},
                     {Step::kNote, HostOutputChanges::kCapacity, 0.5f}},
                    {}}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// The plug-in gives a parameter a value of its own over the one the host holds (a Morph move's
// current value): the host telling the value it held is no newer word, and the noted value is
// still handed to it, until the host says a word of its own; after it, the host's telling of the
// older value is its edit back to it. The host's echo of the handed value is no such word: a JUCE
// host relays a block's output changes to the controller, holds its own value still and tells
// and hands it on at its next hand-over.
TEST(HostOutputChanges, TheHostsTellingOfTheValueANoteReplacedIsNoNewerWord)
{
    HostOutputChanges outputs;
    outputs.NoteReplacing(7, 0.5f, outputs.HostWordsTold(7), 0.3f);
    EXPECT_TRUE(outputs.Forget(7, 0.3f)) << "the value the host held";
    Changes out;
    outputs.Write(&out);
    EXPECT_EQ(out.Last(), (std::map<uint32_t, double> {{7, 0.5f}}));
    EXPECT_TRUE(outputs.Forget(7, 0.3f)) << "told again, late";
    EXPECT_TRUE(outputs.Forget(7, 0.5f)) << "the echo";
    EXPECT_TRUE(outputs.Forget(7, 0.3f)) << "the value held, told after the echo";
    EXPECT_FALSE(outputs.Forget(7, 0.8f)) << "the host's own word";
    EXPECT_FALSE(outputs.Forget(7, 0.3f)) << "the host's edit back to the older value";
}

// A VST2 wrapper hands each output change to the controller too: that echo of the value handed
// is no edit of the host's, and a value noted since is still told.
TEST(HostOutputChanges, TheHostsEchoOfAHandedValueKeepsANewerNote)
{
    HostOutputChanges outputs;
    outputs.Note(7, 0.25f);
    Changes first;
    ASSERT_EQ(outputs.Write(&first), 1);
    outputs.Note(7, 0.5f);
    EXPECT_TRUE(outputs.Forget(7, 0.25f)) << "the echo of the first";
    Changes second;
    EXPECT_EQ(outputs.Write(&second), 1);
    EXPECT_EQ(second.Last(), (std::map<uint32_t, double> {{7, 0.5f}}));
    outputs.Note(7, 0.75f);
    EXPECT_FALSE(outputs.Forget(7, 0.1f)) << "the host's own edit";
    Changes third;
    EXPECT_EQ(outputs.Write(&third), 0);
}

// The controller performs a value (an undo step, a load) after a value of the plug-in's own: the
// host tells the perform back at once, and relays the output change of a block run before on a
// timer of its own (JUCE's hosting, blocks on an audio thread), so after the perform's telling.
// The perform's telling is no word of the host's: the relay is still the echo, no edit back to
// the value handed; and a value noted and then performed is the host's by the perform, not
// handed again (its relay would come after the next perform).
TEST(HostOutputChanges, ThePerformsTellingBackIsNoWordOfTheHosts)
{
    {
        SCOPED_TRACE("the relay of the value handed comes after the telling of a later perform");
        HostOutputChanges outputs;
        outputs.NoteReplacing(4, 0.5f, outputs.HostWordsTold(4), 0.65f);
        Changes handed;
        ASSERT_EQ(outputs.Write(&handed), 1);
        outputs.NotePerformed(4, 0.0f);
        EXPECT_FALSE(outputs.Forget(4, 0.0)) << "the perform's telling back, which the controller holds";
        EXPECT_TRUE(outputs.Forget(4, 0.5f)) << "the relay of the block's output change";
        EXPECT_FALSE(outputs.Forget(4, 0.3f)) << "the host's own word";
        EXPECT_FALSE(outputs.Forget(4, 0.5f)) << "its edit back to the value handed";
    }
    {
        SCOPED_TRACE("a value noted, then performed");
        HostOutputChanges outputs;
        outputs.NoteReplacing(4, 0.5f, outputs.HostWordsTold(4), 0.65f);
        outputs.NotePerformed(4, 0.5f);
        (void)outputs.Forget(4, 0.5f);
        Changes out;
        EXPECT_EQ(outputs.Write(&out), 0) << "the host holds it by the perform";
        outputs.NotePerformed(4, 0.0f);
        EXPECT_FALSE(outputs.Forget(4, 0.0));
        EXPECT_FALSE(outputs.Forget(4, 0.5f)) << "the host's edit back: nothing was handed";
    }
}

// A block on the host's audio thread hands a value whose relay waits for the host's timer, while
// blocks on its message thread hand later values and have them relayed at once (JUCE's hosting,
// a host that also runs blocks on its message thread): the late relay is still an echo, no edit
// back to the older value, until the host says a word of its own.
TEST(HostOutputChanges, ARelayOfAValueHandedBeforeLaterOnesIsStillAnEcho)
{
    HostOutputChanges outputs;
    const auto hand = [&outputs](float value) {
        outputs.NoteReplacing(4, value, outputs.HostWordsTold(4), 0.5f);
        Changes out;
        ASSERT_EQ(outputs.Write(&out), 1);
    };
    hand(0.425f);
    hand(0.2f);
    EXPECT_TRUE(outputs.Forget(4, 0.2f)) << "relayed at once";
    hand(0.275f);
    EXPECT_TRUE(outputs.Forget(4, 0.275f)) << "relayed at once";
    EXPECT_TRUE(outputs.Forget(4, 0.425f)) << "the late relay of the first";
    EXPECT_TRUE(outputs.IsPluginsOwnValue(4, 0.425f));
    EXPECT_FALSE(outputs.Forget(4, 0.3f)) << "the host's own word";
    EXPECT_FALSE(outputs.IsPluginsOwnValue(4, 0.425f));
    EXPECT_FALSE(outputs.Forget(4, 0.425f)) << "its edit back to the first";
}

// A host that hands nothing back (one with no loop): after its edit of another value, its edit
// back to the value it was handed once is its own edit, not an echo (Morph moved on, then moved
// back to where a block had told it).
TEST(HostOutputChanges, AnEditBackToAValueHandedBeforeAnotherEditIsTheHostsOwn)
{
    HostOutputChanges outputs;
    outputs.Note(0, 0.0f);
    Changes handed;
    ASSERT_EQ(outputs.Write(&handed), 1);
    EXPECT_FALSE(outputs.Forget(0, 1.0)) << "the host's edit";
    EXPECT_FALSE(outputs.Forget(0, 0.0)) << "the host's edit back";
}

// A block without an output list, or one without room, tells nothing and loses nothing: the
// values wait for a block that can take them.
TEST(HostOutputChanges, ValuesWaitForABlockThatHasRoomForThem)
{
    HostOutputChanges outputs;
    outputs.Note(1, 0.1f);
    outputs.Note(2, 0.2f);
    EXPECT_EQ(outputs.Write(nullptr), 0);
    EXPECT_TRUE(outputs.HasWaiting());
    Changes small(1);
    EXPECT_EQ(outputs.Write(&small), 1);
    EXPECT_EQ(small.Last(), (std::map<uint32_t, double> {{1, 0.1f}}));
    Changes next;
    EXPECT_EQ(outputs.Write(&next), 1);
    EXPECT_EQ(next.Last(), (std::map<uint32_t, double> {{2, 0.2f}}));
}

// The waiting words an owner keeps among its block's lines: a value noted before they move and one
// noted after both mark them there, and a block that finds them clear has nothing to write.
TEST(HostOutputChanges, TheWaitingWordsAnOwnerPlacesMarkEveryValueThatWaits)
{
    HostOutputChanges outputs;
    outputs.Note(1, 0.1f); // before the words move: carried over
    HostOutputChanges::WaitingWords placed;
    outputs.PlaceWaitingWords(placed);
    EXPECT_EQ(&outputs.GetWaitingWords(), &placed);
    EXPECT_TRUE(placed.Any());
    outputs.Note(4095, 0.5f); // the last word of the first summary word's reach, then the second's
    outputs.Note(4096, 0.25f);
    EXPECT_NE(placed.mWords[0].load(), 0u);
    EXPECT_NE(placed.mWords[1].load(), 0u);
    Changes out;
    EXPECT_EQ(outputs.Write(&out), 3);
    EXPECT_EQ(out.Last(), (std::map<uint32_t, double> {{1, 0.1f}, {4095, 0.5f}, {4096, 0.25f}}));
    EXPECT_FALSE(placed.Any());
    EXPECT_FALSE(outputs.HasWaiting());
}

// The message thread notes while the audio thread writes: a parameter's values are told in the
// order noted, and the last one noted is the last told.
TEST(HostOutputChanges, NotesFromTheMessageThreadAreToldByTheAudioThreadInOrder)
{
    HostOutputChanges outputs;
    constexpr int kNotes = 20000;
    std::atomic<bool> finished {false};
    std::thread message([&] {
        for (int i = 1; i <= kNotes; ++i)
            outputs.Note(static_cast<uint32_t>(i % 16), static_cast<float>(i) / kNotes);
        finished = true;
    });
    std::map<uint32_t, double> last;
    for (bool lastPass = false; !lastPass;)
    {
        lastPass = finished.load();
        Changes out(16);
        outputs.Write(&out);
        for (const auto& [id, value] : out.Last())
        {
            EXPECT_GT(value, last[id]) << "parameter " << id;
            last[id] = value;
        }
    }
    message.join();
    EXPECT_FALSE(outputs.HasWaiting());
    for (uint32_t id = 0; id < 16; ++id)
    {
        const int lastNote = kNotes - static_cast<int>((kNotes - id) % 16);
        EXPECT_FLOAT_EQ(static_cast<float>(last[id]), static_cast<float>(lastNote) / kNotes) << id;
    }
}

namespace
{
/// The host's points of one block, handed to the processor.
Changes HandOver(std::map<uint32_t, double> values)
{
    Changes in;
    for (const auto& [id, value] : values)
    {
        int32 index = 0;
        int32 point = 0;
        in.addParameterData(id, index)->addPoint(0, value, point);
    }
    return in;
}
} // namespace

// Ardour hands the processor its edits in a block and tells the controller later, when
// something reads the parameter. Asked to read the values again before the controller answers
// such an edit, the host takes the value from before it over its own edit (and hands it back to
// the processor): the controller holds the host's words only once it answers them, the host
// tells the parameter, or the plug-in gives it a value of its own.
TEST(HostOutputChanges, AHostWordHandedBeforeTheControllerAnswersItIsNotHeld)
{
    HostOutputChanges outputs;
    std::map<uint32_t, double> answers {{27, 0.0}, {25, 0.25}, {0, 0.0}};
    const auto answer = [&](uint32_t id) { return answers[id]; };
    EXPECT_FALSE(outputs.Forget(25, 0.25)) << "the cutoff's edit, told";
    Changes block = HandOver({{25, 0.25}, {27, 2.0 / 3.0}, {0, 0.37}});
    outputs.NoteHandOvers(&block);
    EXPECT_FALSE(outputs.HoldsHostWords(answer)) << "the mode's edit and Morph, not told";
    answers[0] = 0.37;
    EXPECT_FALSE(outputs.HoldsHostWords(answer)) << "the mode's edit still not answered";
    outputs.Note(27, 1.0f / 3.0f); // the processor's report of the mode it derived from the edit
    answers[27] = 1.0f / 3.0f;
    EXPECT_TRUE(outputs.HoldsHostWords(answer));

    // The host tells the value: held, whatever the controller answers.
    Changes next = HandOver({{27, 1.0}});
    outputs.NoteHandOvers(&next);
    EXPECT_FALSE(outputs.HoldsHostWords(answer));
    EXPECT_FALSE(outputs.Forget(27, 1.0));
    EXPECT_TRUE(outputs.HoldsHostWords(answer));

    // What the host was handed, handed back, and what it told before, are the controller's.
    Changes copies = HandOver({{25, 0.25}});
    outputs.NoteHandOvers(&copies);
    EXPECT_TRUE(outputs.HoldsHostWords(answer));
}

// A host that hands the processor a value and never tells the controller (some do not during
// automation playback), or a value the controller never answers exactly, holds the request to
// read the values again back only through its bound of deliveries: then the word is dropped, once,
// and the request goes. A telling within the bound holds the word as before; a parameter whose
// host told it meanwhile waits a bound of its own for the next word, one handed on untold values
// (automation) counts on.
TEST(HostOutputChanges, AWordTheHostNeverTellsHoldsTheReadAgainBackOnlyThroughItsBound)
{
    constexpr uint32_t kBound = HostOutputChanges::kHostWordDeliveries;
    constexpr uint32_t kCutoff = 25;
    enum class Step
    {
        kNone,
        kTell,          // the host tells the value it handed
        kTellAndHand,   // the host tells another value, then hands the first untold again
        kHandAnother,   // the host hands another value, untold
    };
    struct Case
    {
        const char* name;
        Step step;
        uint32_t at;       // the delivery before which the step comes
        uint32_t heldAt;   // the first delivery that lets the request go
        int drops;
    };
    const std::vector<Case> cases {
        {"never told", Step::kNone, 0, kBound, 1},
        {"told just before the bound", Step::kTell, kBound - 1, kBound - 1, 0},
        {"told another, then the word handed again", Step::kTellAndHand, kBound / 2, kBound / 2 + kBound - 1, 1},
        {"another untold value handed meanwhile", Step::kHandAnother, kBound / 2, kBound, 1},
    };
    for (const Case& c : cases)
    {
        HostOutputChanges outputs;
        const auto answer = [](uint32_t) { return 0.0; }; // never the value handed
        std::vector<uint32_t> dropped;
        const auto drop = [&](uint32_t id) { dropped.push_back(id); };
        const auto hand = [&](double value) {
            Changes block = HandOver({{kCutoff, value}});
            outputs.NoteHandOvers(&block);
        };
        hand(0.37);
        uint32_t heldAt = 0;
        for (uint32_t delivery = 1; delivery <= 2 * kBound; ++delivery)
        {
            if (delivery == c.at && c.step == Step::kTell)
                EXPECT_FALSE(outputs.Forget(kCutoff, 0.37)) << c.name;
            if (delivery == c.at && c.step == Step::kTellAndHand)
            {
                EXPECT_FALSE(outputs.Forget(kCutoff, 0.5)) << c.name;
                hand(0.37);
            }
            if (delivery == c.at && c.step == Step::kHandAnother)
                hand(0.41);
            if (outputs.HoldsHostWordsAtDelivery(answer, drop) && heldAt == 0)
                heldAt = delivery;
        }
        EXPECT_EQ(heldAt, c.heldAt) << c.name;
        EXPECT_EQ(dropped, std::vector<uint32_t>(static_cast<std::size_t>(c.drops), kCutoff)) << c.name;
        EXPECT_FALSE(outputs.LacksHostWord(answer)) << c.name;
    }
}

// The controller performs a value (a load's), then derives a newer one of its own (a Morph move's
// right after) and hands it to the host; the host hands the processor its copy of the performed
// edit before or after that, or not at all. The copy is no word of the host's: the host is asked
// to read the values again whatever the order and however often the copy comes (the value
// performed twice), or it would keep the performed value for good. The value of an edit the host
// refused, or one handed after the host told the parameter since, is the host's own word.
TEST(HostOutputChanges, TheHostsCopyOfAPerformedEditHoldsBackNoRequestToReadTheValuesAgain)
{
    enum class Copy
    {
        kBeforeTheNote,
        kAfterTheNote,
        kAfterTheHandOver,
        kNone,
        kTwice,
        kRefused,
        kAfterTheHostsTell,
    };
    struct Case
    {
        const char* name;
        Copy copy;
        bool held;
    };
    const std::vector<Case> cases {
        {"copy handed before the note", Copy::kBeforeTheNote, true},
        {"copy handed after the note", Copy::kAfterTheNote, true},
        {"copy handed after the note was handed to the host", Copy::kAfterTheHandOver, true},
        {"no copy handed", Copy::kNone, true},
        {"the performed value handed twice", Copy::kTwice, true},
        {"an edit the host refused: its value handed is the host's", Copy::kRefused, false},
        {"the value handed after the host told another: the host's", Copy::kAfterTheHostsTell, false},
    };
    constexpr uint32_t kWidth = 4;
    constexpr float kPerformed = 0.12207f;
    constexpr float kDerived = 0.221985f;
    for (const Case& c : cases)
    {
        HostOutputChanges outputs;
        const auto answer = [&](uint32_t) { return static_cast<double>(kDerived); };
        outputs.NotePerformed(kWidth, kPerformed);
        if (c.copy == Copy::kRefused)
            outputs.NotePerformed(kWidth, kPerformed, false);
        const auto handCopy = [&] {
            Changes block = HandOver({{kWidth, kPerformed}});
            outputs.NoteHandOvers(&block);
        };
        if (c.copy == Copy::kBeforeTheNote)
            handCopy();
        outputs.Note(kWidth, kDerived);
        if (c.copy == Copy::kAfterTheNote)
            handCopy();
        Changes out;
        EXPECT_EQ(outputs.Write(&out), 1) << c.name;
        if (c.copy == Copy::kAfterTheHostsTell)
            EXPECT_FALSE(outputs.Forget(kWidth, 0.5)) << c.name;
        if (c.copy == Copy::kAfterTheHandOver || c.copy == Copy::kRefused || c.copy == Copy::kAfterTheHostsTell)
            handCopy();
        if (c.copy == Copy::kTwice)
        {
            handCopy();
            handCopy();
        }
        EXPECT_EQ(outputs.HoldsHostWords(answer), c.held) << c.name;
    }
}

// The host tells the controller an edit after it handed it to the processor, and after the
// plug-in noted a value it derived from it (the cutoff the Morph move gives): that late telling
// is no newer word, and the derived value is told. An edit handed after the note is.
TEST(HostOutputChanges, ALateTellingOfAnEditHandedBeforeANoteKeepsTheNote)
{
    HostOutputChanges outputs;
    EXPECT_FALSE(outputs.Forget(25, 0.25));
    Changes block = HandOver({{25, 0.25}, {0, 0.37}});
    outputs.NoteHandOvers(&block);
    outputs.Note(25, 0.5275f);
    EXPECT_TRUE(outputs.Forget(25, 0.25)) << "told again after the derived value";
    Changes out;
    ASSERT_EQ(outputs.Write(&out), 1);
    EXPECT_EQ(out.Last(), (std::map<uint32_t, double> {{25, 0.5275f}}));

    // The host edits it again, to the same value, after the note: its word.
    outputs.Note(25, 0.6f);
    Changes again = HandOver({{25, 0.25}});
    outputs.NoteHandOvers(&again);
    EXPECT_FALSE(outputs.Forget(25, 0.25));
    Changes none;
    EXPECT_EQ(outputs.Write(&none), 0);
}

// The host tells an edit (the cutoff), the plug-in derives a value from a Morph change, and the
// host tells its edit again before it was handed the derived value (Ardour tells its controller
// whenever something reads the parameter): the repeat is no newer word, and the derived value is
// told, also when the host handed the processor its copy of the word in between. Once the host
// was handed a value since its word, or handed the processor another one, or its copy after the
// plug-in's value, the same value is its own edit again.
TEST(HostOutputChanges, AHostsRepeatOfItsLastWordIsNoNewerWordTillAValueIsHandedEitherWay)
{
    enum Kind
    {
        kTell,     // setParamNormalized: `value`, `count` 1 when it is forgotten (no newer word)
        kNote,     // the plug-in's own value
        kHandOver, // a block hands the processor `value`
        kWrite,    // a block: `count` values handed to the host
        kRead,     // getParamNormalized: the host reads `value` (a load's, asked to read again)
    };
    struct Step
    {
        Kind kind;
        double value;
        int32_t count;
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"repeated before the note reached the host",
         {{kTell, 0.7995, 0}, {kNote, 0.8737, 0}, {kTell, 0.7995, 1}, {kWrite, 0, 1}}},
        {"repeated after the host was handed the note",
         {{kTell, 0.7995, 0}, {kNote, 0.8737, 0}, {kWrite, 0, 1}, {kTell, 0.7995, 0}}},
        {"handed on, then repeated before anything was noted",
         {{kTell, 0.7995, 0}, {kHandOver, 0.7995, 0}, {kTell, 0.7995, 1}, {kNote, 0.8737, 0}, {kWrite, 0, 1}}},
        {"handed on after the note", {{kTell, 0.7995, 0}, {kNote, 0.8737, 0}, {kHandOver, 0.7995, 0}, {kTell, 0.7995, 0}, {kWrite, 0, 0}}},
        {"another value", {{kTell, 0.7995, 0}, {kNote, 0.8737, 0}, {kTell, 0.5, 0}, {kWrite, 0, 0}}},
        {"repeated with nothing noted since", {{kNote, 0.8737, 0}, {kTell, 0.7995, 0}, {kTell, 0.7995, 1}, {kWrite, 0, 0}}},
        {"told back after handing another value", {{kTell, 0.7995, 0}, {kHandOver, 0.5, 0}, {kTell, 0.7995, 0}}},
        {"repeated after reading that value", {{kTell, 0.7995, 0}, {kRead, 0.7995, 0}, {kTell, 0.7995, 1}}},
        // Morph set to 0 and handed on, a state loaded with 0.9 and read by the host, Morph set to
        // 0 again: the host's own edit.
        {"told again after reading another value",
         {{kTell, 0.0, 0}, {kHandOver, 0.0, 0}, {kRead, 0.9, 0}, {kTell, 0.0, 0}}},
    };
    const uint32_t id = 25;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostOutputChanges outputs;
        for (const Step& step : c.steps)
        {
            switch (step.kind)
            {
            case kTell: EXPECT_EQ(outputs.Forget(id, step.value), step.count == 1) << step.value; break;
            case kNote: outputs.Note(id, static_cast<float>(step.value)); break;
            case kHandOver:
            {
                Changes block = HandOver({{id, step.value}});
                outputs.NoteHandOvers(&block);
                break;
            }
            case kWrite:
            {
                Changes out;
                EXPECT_EQ(outputs.Write(&out), step.count);
                if (step.count == 1)
                    EXPECT_EQ(out.Last(), (std::map<uint32_t, double> {{id, 0.8737f}}));
                break;
            }
            case kRead: outputs.NoteRead(id, step.value); break;
            }
        }
    }
}

// The same for the value the host handed the processor last: after the host's edit of another
// value, its edit back to it is no late telling of that hand-over, though the plug-in noted a
// value since (Morph told 0 and handed on, the cutoff derived, Morph told 1, then 0 again).
TEST(HostOutputChanges, AnEditBackToAValueHandedOnBeforeAnotherEditIsNoLateTelling)
{
    HostOutputChanges outputs;
    EXPECT_FALSE(outputs.Forget(0, 0.0));
    Changes block = HandOver({{0, 0.0}});
    outputs.NoteHandOvers(&block);
    outputs.Note(25, 0.5f);
    outputs.Note(0, 0.25f);
    EXPECT_FALSE(outputs.Forget(0, 1.0)) << "the host's edit";
    EXPECT_FALSE(outputs.Forget(0, 0.0)) << "the host's edit back";
}

// The message thread judges a value of its own (a Morph move's current value) while the host tells
// its word on the parameter from its own thread: the word is forgotten-in (Forget), then waits
// beside the parameter (NoteHostWordWaits). A value judged before the word waits is older than it,
// however the two threads' steps interleave, and the next block never hands it to the host over
// the word; one judged once the word waits (the controller applied it since) is handed on.
TEST(HostOutputChanges, AValueJudgedBeforeTheHostsWordWaitsIsNotHandedOverIt)
{
    enum Kind
    {
        kJudge, // the message thread counts the host's words, then finds none waiting
        kTell,  // the host's thread: Forget, its own edit
        kWaits, // the host's thread: the word waits beside the parameter
        kNote,  // the message thread notes its value
    };
    const struct
    {
        const char* what;
        std::vector<Kind> order;
        bool handed;
    } cases[] = {
        {"noted after the word waits", {kJudge, kTell, kWaits, kNote}, false},
        {"noted between the tell and the wait", {kJudge, kTell, kNote, kWaits}, false},
        {"judged once the word waited", {kTell, kWaits, kJudge, kNote}, true},
        {"no word of the host's", {kJudge, kNote}, true},
    };
    const uint32_t id = 25;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostOutputChanges outputs;
        uint32_t told = 0;
        for (const Kind kind : c.order)
        {
            switch (kind)
            {
            case kJudge: told = outputs.HostWordsTold(id); break;
            case kTell: EXPECT_FALSE(outputs.Forget(id, 0.3)); break;
            case kWaits: outputs.NoteHostWordWaits(id); break;
            case kNote: outputs.Note(id, 0.6f, told); break;
            }
        }
        Changes out;
        outputs.Write(&out);
        EXPECT_EQ(out.Last().count(id) == 1, c.handed);
    }
}

// Each tell the host makes from its own thread waits beside the parameter; the mailbox merges
// those that wait together into one. The edit the message thread then applies stands for every
// word counted since the last one taken, or for one when a later tell waits as a call of its own
// (which takes the rest); a tell made on the message thread counts for itself. A tell that runs and
// applies nothing (refused) takes its words with it.
TEST(HostOutputChanges, AnAppliedEditStandsForTheHostsWordsMergedIntoIt)
{
    enum Kind
    {
        kWaits,      // the host's thread: a word waits beside the parameter
        kRuns,       // the message thread runs the posted tell, none waiting behind it
        kRunsBefore, // the same, a later tell still waiting behind it
        kRefused,    // the message thread runs the posted tell, which applies nothing
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<Kind, uint32_t>> steps; // step, words the edit then takes (0: none)
    } cases[] = {
        {"one word", {{kWaits, 0}, {kRuns, 1}}},
        {"two words merged", {{kWaits, 0}, {kWaits, 0}, {kRuns, 2}}},
        {"a later tell waits apart", {{kWaits, 0}, {kWaits, 0}, {kRunsBefore, 1}, {kRuns, 1}}},
        {"told on the message thread", {{kRuns, 1}, {kWaits, 0}, {kRuns, 1}}},
        {"a refused tell takes its word with it", {{kWaits, 0}, {kRefused, 0}, {kWaits, 0}, {kRuns, 1}}},
    };
    const uint32_t id = 26;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostOutputChanges outputs;
        for (const auto& [kind, words] : c.steps)
        {
            if (kind == kWaits)
            {
                outputs.NoteHostWordWaits(id);
                continue;
            }
            outputs.NoteTellRuns(id, kind == kRunsBefore);
            if (kind != kRefused)
                EXPECT_EQ(outputs.TakeHostWords(id), words);
            outputs.EndTellRun(id);
        }
    }
    EXPECT_EQ(HostOutputChanges().TakeHostWords(InternalParamIds::MakeSlotId(1, 3)), 1u) << "not followed";
}

// The host tells and hands the processor a current value the plug-in gave the parameter on its own
// (a Morph move's, which the host read before any block handed it) or the one that value replaced,
// in the block that hands a later Morph move: the host's copy, no word of its own, until it says
// one. Taken for a word, the telling dropped what the plug-in knew of its values, and the next
// hand-over of the older value was an edit at the new Morph.
TEST(HostOutputChanges, TheHostsCopyOfAValueThePlugInGaveOrReplacedIsNoWord)
{
    HostOutputChanges outputs;
    const auto answer = [](uint32_t) { return 0.5; };
    outputs.NoteReplacing(7, 0.5f, outputs.HostWordsTold(7), 0.3f);
    EXPECT_TRUE(outputs.Forget(7, 0.5f)) << "the value noted, read by the host before it was handed";
    EXPECT_TRUE(outputs.Forget(7, 0.3f)) << "the value it replaced";
    for (const float held : {0.3f, 0.5f})
    {
        SCOPED_TRACE(held);
        EXPECT_TRUE(outputs.IsPluginsOwnValue(7, held));
        Changes block = HandOver({{7, held}});
        outputs.NoteHandOvers(&block);
        EXPECT_TRUE(outputs.HoldsHostWords(answer));
    }
    Changes out;
    ASSERT_EQ(outputs.Write(&out), 1) << "the value noted is still handed, once";
    EXPECT_EQ(out.Last(), (std::map<uint32_t, double> {{7, 0.5f}}));
    EXPECT_TRUE(outputs.IsPluginsOwnValue(7, 0.5f)) << "handed, not echoed yet";
    EXPECT_FALSE(outputs.IsPluginsOwnValue(7, 0.4f));
    EXPECT_FALSE(outputs.IsPluginsOwnValue(HostOutputChanges::kCapacity, 0.5f)) << "not followed";

    EXPECT_FALSE(outputs.Forget(7, 0.8f)) << "the host's own word";
    EXPECT_FALSE(outputs.IsPluginsOwnValue(7, 0.3f));
    EXPECT_FALSE(outputs.IsPluginsOwnValue(7, 0.5f));
    Changes edit = HandOver({{7, 0.3}});
    outputs.NoteHandOvers(&edit);
    EXPECT_FALSE(outputs.HoldsHostWords(answer)) << "the host's edit back to the value replaced";
}

// The host reads a value (asked to read the values again), then the plug-in gives the parameter
// two more of its own with no read between (Morph moved twice, a block handing the first to the
// host, which a JUCE host relays and does not take): what the host tells and hands on is still
// the value it read, its copy, until it says a word of its own.
TEST(HostOutputChanges, TheValueTheHostReadIsItsCopyOverTheValuesDerivedSince)
{
    HostOutputChanges outputs;
    const auto answer = [](uint32_t) { return 0.2; };
    outputs.NoteRead(7, 0.5);
    outputs.NoteReplacing(7, 0.35f, outputs.HostWordsTold(7), 0.5f);
    Changes out;
    ASSERT_EQ(outputs.Write(&out), 1);
    EXPECT_TRUE(outputs.Forget(7, 0.35f)) << "the relayed output change";
    outputs.NoteReplacing(7, 0.2f, outputs.HostWordsTold(7), 0.35f);
    EXPECT_TRUE(outputs.Forget(7, 0.5f)) << "the value read, told as the host hands it on";
    EXPECT_TRUE(outputs.IsPluginsOwnValue(7, 0.5f));
    Changes block = HandOver({{7, 0.5}});
    outputs.NoteHandOvers(&block);
    EXPECT_TRUE(outputs.HoldsHostWords(answer));

    EXPECT_FALSE(outputs.Forget(7, 0.6f)) << "the host's own word";
    EXPECT_FALSE(outputs.IsPluginsOwnValue(7, 0.5f));
    EXPECT_FALSE(outputs.Forget(7, 0.5f)) << "the host's edit back to the value it read";
}
