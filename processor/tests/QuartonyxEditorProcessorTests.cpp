#include "ProcessorLibraryLoader.h"
#include "QuartonyxEditorProcessor.h"

#include <Processor/QuartonyxEditorParameterNames.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace Korvane::Processor;
using namespace Korvane::Processor::QuartonyxEditor;

namespace
{
class NullHandler : public IProcessorHandler
{
public:
    void Log(const char*, int32_t) override {}
    void DumpData(const void*, size_t) override {}
};

class EditorProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mLibrary.IsLoaded());
        mFactory = mLibrary.MakeFactory();
        ASSERT_NE(mFactory, nullptr);
        mProcessor = MakeProcessor();
    }
    void TearDown() override
    {
        mProcessor.reset();
        mFactory.reset();
    }
    std::unique_ptr<IProcessor> MakeProcessor(bool active = true)
    {
        std::unique_ptr<IProcessor> p(mFactory->CreateProcessor());
        EXPECT_TRUE(p->Initialize(&mHandler));
        // Time passes for the processor only as the test steps it (Step).
        auto* timed = dynamic_cast<IProcessor_V11*>(p.get());
        EXPECT_NE(timed, nullptr);
        if (timed != nullptr)
            timed->SetClock(&ReadClock, &mNowNanos);
        if (active)
        {
            // What the activation derives from the instance's own (untouched) values is not
            // what the tests look at: each test sees only what its own calls emit.
            p->SetParameterValue(kInstanceStateIndex, 1.0f);
            Fetch(*p);
        }
        return p;
    }
    std::vector<ParameterPacket> Fetch(IProcessor& p)
    {
        ParameterPacket* events = nullptr;
        uint32_t count = 0;
        EXPECT_TRUE(p.GetOutputParamEvents(&events, &count));
        return std::vector<ParameterPacket>(events, events + count);
    }
    void Blocks(IProcessor& p, int n)
    {
        for (int i = 0; i < n; ++i)
            p.Process(nullptr);
    }
    float Value(IProcessor& p, uint32_t index)
    {
        float v = -1.0f;
        EXPECT_TRUE(p.GetParameterValue(index, &v));
        return v;
    }
    /// Moves the processors' clock on.
    void Step(std::chrono::milliseconds ms)
    {
        mNowNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count();
    }
    static int64_t ReadClock(void* context) { return static_cast<std::atomic<int64_t>*>(context)->load(); }

    ProcessorTest::LibraryCopy mLibrary;
    NullHandler mHandler;
    /// The processors' clock, in nanoseconds, which only the test steps.
    std::atomic<int64_t> mNowNanos {1'000'000'000'000};
    std::unique_ptr<IProcessorFactory> mFactory;
    std::unique_ptr<IProcessor> mProcessor;
};

using Events = std::vector<std::pair<int32_t, float>>;
Events AsPairs(const std::vector<ParameterPacket>& packets)
{
    Events out;
    for (const ParameterPacket& p : packets)
    {
        EXPECT_EQ(p.mSampleOffset, 0);
        out.emplace_back(p.mId, p.mValue);
    }
    return out;
}
} // namespace

TEST(ProcessorLibraryTest, ExportsOnlyTheFactoryEntry)
{
    ProcessorTest::LibraryCopy library;
    ASSERT_TRUE(library.IsLoaded());
    EXPECT_EQ(dlsym(library.Handle(), kGetPreProcessorFactoryName), nullptr);

    const std::string command = "nm -D --defined-only '" + library.Path() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> symbols;
    char line[1024];
    while (fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::string text(line);
        const auto space = text.rfind(' ');
        std::string name = text.substr(space + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        symbols.push_back(name);
    }
    pclose(pipe);
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing";
    EXPECT_EQ(symbols, std::vector<std::string> {"GetProcessorFactory"});
}

TEST(ProcessorLibraryTest, FactoriesAreDistinctAndNamed)
{
    ProcessorTest::LibraryCopy library;
    ASSERT_TRUE(library.IsLoaded());
    auto a = library.MakeFactory();
    auto b = library.MakeFactory();
    EXPECT_NE(a.get(), b.get());
    for (IProcessorFactory* f : {a.get(), b.get()})
    {
        EXPECT_STREQ(f->mVersionText, "3.1.1.1188");
        EXPECT_STREQ(f->mVendorText, "Korvane");
        EXPECT_STREQ(f->mProductNameText, "Quartonyx Connect");
        EXPECT_EQ(f->GetInterfaceVersion(), 7u);
    }
}

TEST_F(EditorProcessorTest, DescribesItselfAsVersionSevenWith640Parameters)
{
    IProcessor& p = *mProcessor;
    EXPECT_NE(dynamic_cast<IProcessor_V4*>(&p), nullptr);
    EXPECT_NE(dynamic_cast<IProcessor_V7*>(&p), nullptr);
    EXPECT_EQ(p.GetNumParameters(), 640u);
    EXPECT_EQ(p.GetInterfaceVersion(), 7u);
    EXPECT_EQ(p.GetInfoV5()->mInterfaceVersion, 7u);
    EXPECT_EQ(p.GetInfoV5()->mOutputNumber, 2u);
    EXPECT_EQ(p.GetInfoV5()->mBlockSize, 44u);
    EXPECT_EQ(p.GetInfoV5()->mEventListNumber, 0u);
    EXPECT_EQ(p.GetInfo()->mParameterNumber, 640u);
    EXPECT_EQ(p.mBaseInfo.mParameterNumber, 640u);
    EXPECT_EQ(p.mBaseInfo.mInterfaceVersion, 3u);
    EXPECT_EQ(p.mInfoV4.mParameterNumber, 640u);
    EXPECT_EQ(p.mInfoV4.mInterfaceVersion, 4u);
    EXPECT_EQ(p.mInfoV5Data.mParameterNumber, 640u);
    EXPECT_EQ(p.mInfoV5Data.mInterfaceVersion, 5u);
    EXPECT_EQ(p.GetBlockSize(48000.0f), 44u);
    EXPECT_EQ(p.GetLatencySamples(), 0u);
    // The calls of every block answer as the interface's defaults do.
    EXPECT_TRUE(p.BeginBlock());
    EXPECT_TRUE(p.BeginMidiEvents());
    EXPECT_FALSE(dynamic_cast<IProcessor_V7&>(p).ReservedQueryC());
    DataMessage* messages = reinterpret_cast<DataMessage*>(&p);
    EngineMidiEvent* midi = reinterpret_cast<EngineMidiEvent*>(&p);
    uint32_t messageCount = 7;
    uint32_t midiCount = 7;
    EXPECT_TRUE(p.GetOutputQueue2(&messages, &messageCount));
    EXPECT_TRUE(p.GetOutputQueue3(&midi, &midiCount));
    EXPECT_EQ(messages, nullptr);
    EXPECT_EQ(messageCount, 0u);
    EXPECT_EQ(midi, nullptr);
    EXPECT_EQ(midiCount, 0u);

    std::set<std::string> seen;
    for (uint32_t i = 0; i < 640; ++i)
    {
        ProcessorParamInfo info;
        info.Preset();
        int32_t id = -1;
        ASSERT_TRUE(p.GetParameterIdAndName(i, &id, &info));
        EXPECT_EQ(id, static_cast<int32_t>(i));
        EXPECT_EQ(std::string(info.mName), ParameterName(i));
        seen.insert(info.mName);
    }
    EXPECT_EQ(seen.size(), 640u);
    char name[256];
    EXPECT_FALSE(p.GetParameterName(640, name));
    float v;
    EXPECT_FALSE(p.GetParameterValue(640, &v));
    EXPECT_FALSE(p.SetParameterValue(640, 0.5f));

    EXPECT_EQ(ParameterName(0), "Vco1_Coarse_A");
    EXPECT_EQ(ParameterName(152 + 86), "Matrix_ConnectionAmt_0_B");
    EXPECT_EQ(ParameterName(304 + 149), "Matrix_ConnectionAmt_63_M");
    EXPECT_EQ(ParameterName(456 + 151), "Vibrato_Speed");
    EXPECT_EQ(ParameterName(608 + 2), "Aft_Para");
    EXPECT_EQ(ParameterName(622 + 4), "VST3_CtrlModWheel");
    EXPECT_EQ(ParameterName(636), "Morph");
    EXPECT_EQ(ParameterName(639), "Panic");
}

TEST_F(EditorProcessorTest, InactiveInstanceMorphsItsOwnValuesAndBringsThemIntoTheTables)
{
    mProcessor.reset(); // no other instance active: the tables start at zero
    auto other = MakeProcessor(true);
    other->SetParameterValue(3, 0.6f);
    const float sharedA = Value(*other, 5);
    Fetch(*other);
    auto p = MakeProcessor(false);
    // A session opened without the synthesizer: the instance stays inactive, yet its layers
    // morph into its current values as the morph moves (A 0.3, B 0.5: 0.1, 0.3, 0.5).
    EXPECT_TRUE(p->SetParameterValue(0, 0.8f));
    EXPECT_EQ(AsPairs(Fetch(*p)), (Events {{304, 1.0f}, {456, 1.0f}}));
    EXPECT_TRUE(p->SetParameterValue(5, 0.3f));
    EXPECT_TRUE(p->SetParameterValue(152 + 5, 0.5f));
    Fetch(*p);
    for (const auto& [morph, current] : {std::pair {0.5f, 0.3f}, std::pair {1.0f, 0.5f}, std::pair {0.0f, 0.1f}})
    {
        ASSERT_TRUE(p->SetParameterValue(kMorphIndex, morph));
        std::map<int32_t, float> events;
        for (const auto& [index, value] : AsPairs(Fetch(*p)))
            events[index] = value;
        ASSERT_EQ(events.count(456 + 5), 1u) << morph;
        EXPECT_NEAR(events[456 + 5], current, 1e-6) << morph;
    }
    EXPECT_TRUE(p->SetParameterValue(640, 0.8f)); // inactive: true even out of range
    // The shared tables stay the active instance's: nothing of this one reads back or lands there.
    float v = -1.0f;
    EXPECT_FALSE(p->GetParameterValue(0, &v));
    EXPECT_FLOAT_EQ(Value(*other, 5), sharedA);
    EXPECT_FLOAT_EQ(Value(*other, 3), 0.6f);
    EXPECT_TRUE(Fetch(*other).empty());
    other->SetParameterValue(kInstanceStateIndex, 0.5f);

    // Activation brings the kept layers into the tables and reports what derives from them.
    ASSERT_TRUE(p->SetParameterValue(kInstanceStateIndex, 1.0f));
    EXPECT_FLOAT_EQ(Value(*p, 0), 0.8f);
    EXPECT_FLOAT_EQ(Value(*p, 152 + 5), 0.5f);
    EXPECT_NEAR(Value(*p, kFirstCurrent + 5), 0.1f, 1e-6);

    // Deactivated, the instance reports the state it was given and goes on with its own values.
    ASSERT_TRUE(p->SetParameterValue(kInstanceStateIndex, 0.0f));
    EXPECT_FLOAT_EQ(Value(*p, kInstanceStateIndex), 0.0f);
    Fetch(*p);
    EXPECT_TRUE(p->SetParameterValue(5, 0.7f));
    const Events own = AsPairs(Fetch(*p));
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[1].first, 456 + 5);
    EXPECT_NEAR(own[1].second, 0.9f, 1e-6);
}

TEST_F(EditorProcessorTest, InstanceStateReadsBackTheValueLastGiven)
{
    for (const float state : {1.0f, 0.5f, 0.0f, 1.0f, 0.5f})
    {
        ASSERT_TRUE(mProcessor->SetParameterValue(kInstanceStateIndex, state));
        EXPECT_FLOAT_EQ(Value(*mProcessor, kInstanceStateIndex), state);
    }
}

TEST_F(EditorProcessorTest, EachInstanceGetsItsOwnValuesBackWhenActivatedAgain)
{
    IProcessor& first = *mProcessor;
    first.SetParameterValue(10, 0.6f);
    first.SetParameterValue(152 + 10, 0.9f);
    first.SetParameterValue(kFirstControl + 3, 0.4f);
    first.SetParameterValue(kInstanceStateIndex, 0.5f);

    auto second = MakeProcessor(false);
    second->SetParameterValue(10, 0.3f);
    second->SetParameterValue(kMorphIndex, 1.0f);
    ASSERT_TRUE(second->SetParameterValue(kInstanceStateIndex, 1.0f));
    EXPECT_FLOAT_EQ(Value(*second, 10), 0.3f);
    EXPECT_FLOAT_EQ(Value(*second, 152 + 10), 0.0f);
    EXPECT_FLOAT_EQ(Value(*second, kFirstControl + 3), 0.0f);
    EXPECT_FLOAT_EQ(Value(*second, kFirstCurrent + 10), 0.0f); // 2B - 0.5 at morph 1, clamped
    second->SetParameterValue(kInstanceStateIndex, 0.5f);

    Fetch(first);
    ASSERT_TRUE(first.SetParameterValue(kInstanceStateIndex, 1.0f));
    EXPECT_FLOAT_EQ(Value(first, 10), 0.6f);
    EXPECT_FLOAT_EQ(Value(first, 152 + 10), 0.9f);
    EXPECT_FLOAT_EQ(Value(first, kFirstControl + 3), 0.4f);
    EXPECT_FLOAT_EQ(Value(first, kFirstAutomation + 3), 0.4f);
    // The record that the other instance moved is derived again (2A - 0.5 at morph 0) and reported.
    std::map<int32_t, float> events;
    for (const auto& [index, value] : AsPairs(Fetch(first)))
        events[index] = value;
    ASSERT_EQ(events.count(304 + 10), 1u);
    EXPECT_NEAR(events[304 + 10], 0.7f, 1e-6);
    EXPECT_NEAR(events[456 + 10], 0.7f, 1e-6);
    EXPECT_NEAR(Value(first, kFirstCurrent + 10), 0.7f, 1e-6);
}

TEST_F(EditorProcessorTest, SettingAMorphsIntoMorphedAndCurrentValues)
{
    IProcessor& p = *mProcessor;
    const uint32_t k = 7;
    ASSERT_TRUE(p.SetParameterValue(k, 0.8f));
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{304 + k, 1.0f}, {456 + k, 1.0f}}));
    EXPECT_FLOAT_EQ(Value(p, 304 + k), 1.0f);
    EXPECT_FLOAT_EQ(Value(p, 456 + k), 1.0f);
    ASSERT_TRUE(p.SetParameterValue(k, 0.25f));
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{304 + k, 0.0f}, {456 + k, 0.0f}}));
    // Fetching empties the list: nothing pending now.
    ParameterPacket* events = reinterpret_cast<ParameterPacket*>(1);
    uint32_t count = 9;
    EXPECT_TRUE(p.GetOutputParamEvents(&events, &count));
    EXPECT_EQ(events, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(EditorProcessorTest, MorphFormulaIsClampedAndOrdered)
{
    struct Case
    {
        float a, b, m, expected;
    } cases[] = {
        {0.5f, 0.5f, 0.3f, 0.5f}, {0.4f, 0.6f, 0.0f, 0.3f}, {0.4f, 0.6f, 1.0f, 0.7f},
        {0.4f, 0.6f, 0.5f, 0.5f}, {0.9f, 0.9f, 0.5f, 1.0f}, {0.1f, 0.1f, 0.5f, 0.0f},
    };
    const uint32_t k = 3;
    for (const Case& c : cases)
    {
        mProcessor->SetParameterValue(kMorphIndex, c.m);
        mProcessor->SetParameterValue(k, c.a);
        mProcessor->SetParameterValue(152 + k, c.b);
        EXPECT_NEAR(Value(*mProcessor, 304 + k), c.expected, 1e-6) << c.a << " " << c.b << " " << c.m;
        EXPECT_NEAR(Value(*mProcessor, 456 + k), c.expected, 1e-6);
    }
    mProcessor->SetParameterValue(k, NAN); // ignored
    EXPECT_FALSE(std::isnan(Value(*mProcessor, k)));
}

TEST_F(EditorProcessorTest, CurrentChangeWithinHoldOffOnlyMovesMorphedValue)
{
    IProcessor& p = *mProcessor;
    const uint32_t k = 10;
    p.SetParameterValue(k, 0.5f); // A; morph 0 -> M = C = 0.5
    Fetch(p);
    Blocks(p, 10);
    ASSERT_TRUE(p.SetParameterValue(456 + k, 0.7f));
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{304 + k, 0.7f}}));
    EXPECT_FLOAT_EQ(Value(p, k), 0.5f);
    EXPECT_FLOAT_EQ(Value(p, 152 + k), 0.0f);
}

TEST_F(EditorProcessorTest, CurrentChangeAfterHoldOffMovesAByHalfTheChangeAtMorphZero)
{
    IProcessor& p = *mProcessor;
    const uint32_t k = 11;
    p.SetParameterValue(k, 0.5f);
    Fetch(p);
    Blocks(p, 55); // hold-off before set-up: 54 ticks
    ASSERT_TRUE(p.SetParameterValue(456 + k, 0.7f));
    const Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (std::pair<int32_t, float> {304 + k, 0.7f}));
    EXPECT_EQ(events[1].first, static_cast<int32_t>(k));
    EXPECT_NEAR(events[1].second, 0.6f, 1e-6);
    EXPECT_NEAR(Value(p, k), 0.6f, 1e-6);
    EXPECT_FLOAT_EQ(Value(p, 152 + k), 0.0f);
    // The morph of the moved A reproduces the new current value.
    EXPECT_NEAR(2.0f * Value(p, k) - 0.5f, 0.7f, 1e-6);
}

TEST_F(EditorProcessorTest, HoldOffFollowsTheSampleRateAndRestartsOnEqualSets)
{
    IProcessor& p = *mProcessor;
    ProcessSetup setup;
    setup.mSampleRate = 44100.0f;
    ASSERT_TRUE(p.SetUpProcessing(&setup));
    const uint32_t k = 12;
    p.SetParameterValue(152 + k, 0.5f); // B; morph 0 leaves M at 2A - 0.5 clamped = 0
    Fetch(p);
    Blocks(p, 45);
    p.SetParameterValue(152 + k, 0.5f); // same value: no event, but the hold-off restarts
    EXPECT_TRUE(Fetch(p).empty());
    Blocks(p, 45);
    p.SetParameterValue(456 + k, 0.2f);
    EXPECT_EQ(AsPairs(Fetch(p)).size(), 1u); // 45 < 50: still held off
    Blocks(p, 6);
    p.SetParameterValue(456 + k, 0.3f);
    const Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u); // 51 > 50
    EXPECT_EQ(events[1].first, static_cast<int32_t>(k));
}

TEST_F(EditorProcessorTest, MorphMovesBOnlyAtOneAndBothInBetween)
{
    IProcessor& p = *mProcessor;
    const uint32_t k = 20;
    p.SetParameterValue(kMorphIndex, 1.0f);
    p.SetParameterValue(k, 0.5f);
    p.SetParameterValue(152 + k, 0.5f);
    Blocks(p, 60);
    Fetch(p);
    p.SetParameterValue(456 + k, 0.7f);
    Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, static_cast<int32_t>(152 + k));
    EXPECT_FLOAT_EQ(Value(p, k), 0.5f);

    p.SetParameterValue(kMorphIndex, 0.5f);
    Fetch(p);
    const float before = Value(p, 456 + k);
    p.SetParameterValue(456 + k, before + 0.1f);
    events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].first, static_cast<int32_t>(k));
    EXPECT_EQ(events[2].first, static_cast<int32_t>(152 + k));
    const float a = Value(p, k);
    const float b = Value(p, 152 + k);
    EXPECT_NEAR((2 * b - 2 * a) * 0.5f + (2 * a - 0.5f), before + 0.1f, 1e-5);
}

TEST_F(EditorProcessorTest, MorphChangeDeliversEveryDerivedValue)
{
    IProcessor& p = *mProcessor;
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        p.SetParameterValue(k, 0.3f);
        p.SetParameterValue(152 + k, 0.7f);
    }
    Fetch(p);
    ASSERT_TRUE(p.SetParameterValue(kMorphIndex, 0.5f));
    const Events events = AsPairs(Fetch(p));
    // The morph event, then M and C of all 152 records: 305 events, none dropped.
    ASSERT_EQ(events.size(), 1u + 2u * kPanelCount);
    EXPECT_EQ(events[0], (std::pair<int32_t, float> {kMorphIndex, 0.5f}));
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        EXPECT_EQ(events[1 + 2 * k].first, static_cast<int32_t>(304 + k));
        EXPECT_EQ(events[2 + 2 * k].first, static_cast<int32_t>(456 + k));
        EXPECT_NEAR(events[2 + 2 * k].second, 0.5f, 1e-6);
    }
}

TEST_F(EditorProcessorTest, ALayerThatBringsTheCurrentValueToADirectlySetMorphedOneReportsBoth)
{
    // The morphed value set directly (as a preset lock writes it back) leaves the current value
    // behind; the layer's set that derives the same morphed value moves the current one, and the
    // controller must hear of it, or it keeps the current value of an older block.
    IProcessor& p = *mProcessor;
    const uint32_t k = 24;
    ASSERT_TRUE(p.SetParameterValue(k, 0.5f)); // M = C = 0.5
    Fetch(p);
    ASSERT_TRUE(p.SetParameterValue(304 + k, 0.75f));
    EXPECT_TRUE(Fetch(p).empty());
    EXPECT_FLOAT_EQ(Value(p, 456 + k), 0.5f);
    ASSERT_TRUE(p.SetParameterValue(k, 0.625f)); // M = 2A - 0.5 = 0.75, as set
    const Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, static_cast<int32_t>(304 + k));
    EXPECT_EQ(events[1].first, static_cast<int32_t>(456 + k));
    EXPECT_FLOAT_EQ(events[1].second, 0.75f);
    EXPECT_FLOAT_EQ(Value(p, 456 + k), 0.75f);
}

TEST_F(EditorProcessorTest, RepeatedChangesBetweenFetchesKeepTheLatestValueOfEachParameter)
{
    IProcessor& p = *mProcessor;
    for (int round = 0; round < 5; ++round)
        for (uint32_t k = 0; k < kPanelCount; ++k)
            p.SetParameterValue(k, 0.30f + 0.1f * static_cast<float>(round));
    const Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u * kPanelCount);
    std::map<int32_t, float> last;
    for (const auto& e : events)
        last[e.first] = e.second;
    for (uint32_t k = 0; k < kPanelCount; ++k)
        EXPECT_NEAR(last[456 + k], Value(p, 456 + k), 1e-6);
}

// An index emitted and then set again without an emission of its own goes out with the value it
// holds when the list is fetched: the host reads each value back as produced after every edit it
// handed in before the fetch, so the older value would undo the newer edit (a layer the load
// writes after the inverse morph of its current value moved it, then the synthesizer's knob).
TEST_F(EditorProcessorTest, AnIndexSetAgainAfterItsEmissionGoesOutWithTheValueItHolds)
{
    IProcessor& p = *mProcessor;
    std::unique_ptr<IProcessor> loaded; // the inactive instance of the last case
    struct Case
    {
        const char* what;
        uint32_t checked; ///< the index whose emission was overtaken, for the case's k (or j)
        std::function<IProcessor&(uint32_t)> run;
    };
    const Case cases[] = {
        {"B moved by a current change, then set", kFirstB,
         [&](uint32_t k) -> IProcessor& {
             p.SetParameterValue(kMorphIndex, 1.0f); // only B moves
             p.SetParameterValue(kFirstB + k, 0.5f);
             Blocks(p, 60);
             p.SetParameterValue(kFirstCurrent + k, 0.7f); // emits B' = 0.6
             p.SetParameterValue(kFirstB + k, 0.4f);
             return p;
         }},
        {"A moved by a current change, then set", kFirstA,
         [&](uint32_t k) -> IProcessor& {
             p.SetParameterValue(kMorphIndex, 0.0f); // only A moves
             p.SetParameterValue(kFirstA + k, 0.5f);
             Blocks(p, 60);
             p.SetParameterValue(kFirstCurrent + k, 0.7f); // emits A' = 0.6
             p.SetParameterValue(kFirstA + k, 0.3f);
             return p;
         }},
        {"morphed value derived, then set directly", kFirstMorphed,
         [&](uint32_t k) -> IProcessor& {
             p.SetParameterValue(kMorphIndex, 0.0f);
             p.SetParameterValue(kFirstA + k, 0.6f); // emits M = C = 0.7
             p.SetParameterValue(kFirstMorphed + k, 0.2f);
             return p;
         }},
        {"current value derived, then set within the hold-off", kFirstCurrent,
         [&](uint32_t k) -> IProcessor& {
             p.SetParameterValue(kMorphIndex, 0.0f);
             p.SetParameterValue(kFirstA + k, 0.6f); // emits M = C = 0.7
             p.SetParameterValue(kFirstCurrent + k, 0.3f); // emits M only
             return p;
         }},
        {"automation echoed, then set within the hold-off", kFirstAutomation,
         [&](uint32_t j) -> IProcessor& {
             p.SetParameterValue(kFirstControl + j, 0.4f); // emits the automation value
             p.SetParameterValue(kFirstAutomation + j, 0.8f); // emits nothing
             return p;
         }},
        {"control echoed, then set", kFirstControl,
         [&](uint32_t j) -> IProcessor& {
             p.SetParameterValue(kFirstControl + j, 0.4f);
             Blocks(p, 60);
             p.SetParameterValue(kFirstAutomation + j, 0.6f); // emits the control value
             p.SetParameterValue(kFirstControl + j, 0.2f); // emits the automation value only
             return p;
         }},
        {"an inactive instance loaded (current before layers), activated, then B set", kFirstB,
         [&](uint32_t k) -> IProcessor& {
             loaded = MakeProcessor(false);
             IProcessor& q = *loaded;
             q.SetParameterValue(kFirstA + k, 0.75f); // the values it was created with
             q.SetParameterValue(kFirstB + k, 0.75f);
             Blocks(p, 60); // the active instance's blocks count for every instance
             q.SetParameterValue(kMorphIndex, 0.25f); // the load: morph, current, then layers
             q.SetParameterValue(kFirstCurrent + k, 0.0f); // emits A' = 0.15, B' = 0.55
             q.SetParameterValue(kFirstA + k, 0.25f);
             q.SetParameterValue(kFirstB + k, 0.25f);
             p.SetParameterValue(kInstanceStateIndex, 0.5f);
             q.SetParameterValue(kInstanceStateIndex, 1.0f);
             q.SetParameterValue(kFirstB + k, 0.75f); // the synthesizer's knob, before any fetch
             return q;
         }},
    };
    uint32_t k = 100;
    uint32_t j = 8;
    for (const Case& c : cases)
    {
        const bool control = c.checked == kFirstControl || c.checked == kFirstAutomation;
        const uint32_t record = control ? j++ : k++;
        IProcessor& fetched = c.run(record);
        bool found = false;
        for (const auto& [index, value] : AsPairs(Fetch(fetched)))
        {
            found = found || index == static_cast<int32_t>(c.checked + record);
            EXPECT_FLOAT_EQ(value, Value(fetched, static_cast<uint32_t>(index))) << c.what << ": index " << index;
        }
        EXPECT_TRUE(found) << c.what << ": the overtaken index was not emitted";
    }
}

TEST_F(EditorProcessorTest, SameMorphEmitsNoMorphEventButRecomputes)
{
    IProcessor& p = *mProcessor;
    p.SetParameterValue(kMorphIndex, 0.5f);
    Fetch(p);
    // A current change leaves M off the morph of A and B; the morph set puts it back.
    p.SetParameterValue(456 + 5, 0.9f);
    Fetch(p);
    p.SetParameterValue(kMorphIndex, 0.5f);
    const Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, 304 + 5);
    EXPECT_FLOAT_EQ(events[0].second, 0.0f);
}

TEST_F(EditorProcessorTest, PresetLoadingSilencesAllButMorphAndControlEcho)
{
    IProcessor& p = *mProcessor;
    p.SetParameterValue(kPresetLoadingIndex, 1.0f);
    Blocks(p, 60);
    p.SetParameterValue(1, 0.9f);
    p.SetParameterValue(152 + 1, 0.9f);
    p.SetParameterValue(456 + 2, 0.4f);
    p.SetParameterValue(kMorphIndex, 0.25f);
    p.SetParameterValue(608 + 3, 0.6f);
    p.SetParameterValue(622 + 4, 0.6f);
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{kMorphIndex, 0.25f}, {622 + 3, 0.6f}}));
    EXPECT_FLOAT_EQ(Value(p, 456 + 1), 1.0f);
}

TEST_F(EditorProcessorTest, ControlsEchoToAutomationAndAutomationRespectsHoldOff)
{
    IProcessor& p = *mProcessor;
    p.SetParameterValue(608 + 1, 0.3f);
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{622 + 1, 0.3f}}));
    EXPECT_FLOAT_EQ(Value(p, 622 + 1), 0.3f);
    p.SetParameterValue(622 + 1, 0.4f); // within the hold-off of the control change
    EXPECT_TRUE(Fetch(p).empty());
    EXPECT_FLOAT_EQ(Value(p, 608 + 1), 0.4f);
    Blocks(p, 55);
    p.SetParameterValue(622 + 1, 0.5f);
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{608 + 1, 0.5f}}));
    p.SetParameterValue(622 + 1, 0.5f); // unchanged
    EXPECT_TRUE(Fetch(p).empty());
}

TEST_F(EditorProcessorTest, HoldOffStampsCompareAcrossInstances)
{
    IProcessor& first = *mProcessor;
    Blocks(first, 100);
    first.SetParameterValue(30, 0.6f);
    Fetch(first);
    first.SetParameterValue(kInstanceStateIndex, 0.0f);

    auto second = MakeProcessor(true); // a fresh instance whose own blocks are few
    Blocks(*second, 3);
    second->SetParameterValue(456 + 30, 0.8f);
    EXPECT_EQ(AsPairs(Fetch(*second)), (Events {{304 + 30, 0.8f}})); // still within the hold-off
    Blocks(*second, 55);
    second->SetParameterValue(456 + 30, 0.9f);
    EXPECT_EQ(AsPairs(Fetch(*second)).size(), 2u);
}

TEST_F(EditorProcessorTest, InactiveInstanceReportsNoSharedValues)
{
    mProcessor->SetParameterValue(0, 0.9f);
    auto other = MakeProcessor(false);
    float v = -1.0f;
    EXPECT_FALSE(other->GetParameterValue(0, &v));
    EXPECT_FALSE(other->GetParameterValue(456, &v));
    EXPECT_TRUE(other->GetParameterValue(kMorphIndex, &v));
    EXPECT_TRUE(other->GetParameterValue(kInstanceStateIndex, &v));
    EXPECT_FLOAT_EQ(Value(*mProcessor, 0), 0.9f);
}

TEST_F(EditorProcessorTest, HoldOffPassesWithTimeWhileNoBlocksCome)
{
    IProcessor& p = *mProcessor;
    p.SetParameterValue(40, 0.5f);
    Fetch(p);
    p.SetParameterValue(456 + 40, 0.6f);
    EXPECT_EQ(AsPairs(Fetch(p)).size(), 1u);
    // No blocks at all (the host does not process): after 200 ms without a block, time counts
    // in blocks, and the hold-off (54 blocks of about 1 ms) ends some 255 ms after the set.
    Step(std::chrono::milliseconds(240));
    p.SetParameterValue(456 + 40, 0.65f);
    EXPECT_EQ(AsPairs(Fetch(p)), (Events {{304 + 40, 0.65f}})) << "still within the hold-off";
    Step(std::chrono::milliseconds(20));
    p.SetParameterValue(456 + 40, 0.7f);
    const Events events = AsPairs(Fetch(p));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, 40);
}

namespace
{
/// What a host that reads back only marked values sees of one instance: the values it last read,
/// and whether every value that changed since was marked.
class MarkedReader
{
public:
    /// `plain`: takes through the processor's plain function (GetTakeChangesFunction), not its
    /// table of functions.
    explicit MarkedReader(IProcessor& p, bool plain = false) : mProcessor(dynamic_cast<IProcessor_V8&>(p))
    {
        if (plain)
            mTake = dynamic_cast<IProcessor_V12&>(p).GetTakeChangesFunction(&mTakeContext);
        EXPECT_TRUE(!plain || mTake != nullptr);
    }
    /// Takes the marks; answers the indices marked, and records every value as read.
    std::set<uint32_t> Take()
    {
        std::array<uint64_t, (kParameterCount + 63) / 64> words {};
        const auto count = static_cast<uint32_t>(words.size());
        EXPECT_TRUE(mTake != nullptr ? mTake(mTakeContext, words.data(), count)
                                     : mProcessor.TakeChangedParameters(words.data(), count));
        std::set<uint32_t> marked;
        for (uint32_t i = 0; i < kParameterCount; ++i)
            if ((words[i / 64] >> (i % 64) & 1u) != 0)
                marked.insert(i);
        for (uint32_t i = 0; i < kParameterCount; ++i)
            mLast[i] = Read(i);
        return marked;
    }
    /// The indices whose answer differs from the one last read.
    std::set<uint32_t> Changed()
    {
        std::set<uint32_t> changed;
        for (uint32_t i = 0; i < kParameterCount; ++i)
            if (Read(i) != mLast[i])
                changed.insert(i);
        return changed;
    }

private:
    /// The answer to a read: its value, or NaN-free "no answer".
    std::pair<bool, float> Read(uint32_t index)
    {
        float v = 0.0f;
        const bool answered = mProcessor.GetParameterValue(index, &v);
        return {answered, answered ? v : 0.0f};
    }
    IProcessor_V8& mProcessor;
    IProcessor_V12::TakeChangesFunction mTake = nullptr;
    void* mTakeContext = nullptr;
    std::array<std::pair<bool, float>, kParameterCount> mLast {};
};

bool Includes(const std::set<uint32_t>& outer, const std::set<uint32_t>& inner)
{
    return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}
} // namespace

// Through the table of functions and through the plain function alike.
TEST_F(EditorProcessorTest, MarksEveryValueItChangesAndNothingElse)
{
    for (const bool plain : {false, true})
    {
        SCOPED_TRACE(plain ? "the plain function" : "the table of functions");
        const std::unique_ptr<IProcessor> made = MakeProcessor();
        IProcessor& p = *made;
        MarkedReader reader(p, plain);
        EXPECT_EQ(reader.Take().size(), kParameterCount); // a new instance: nothing was read yet
        EXPECT_TRUE(reader.Take().empty());

        // Exact marks of single changes.
        p.SetParameterValue(kFirstA + 7, 0.8f);
        EXPECT_EQ(reader.Take(), (std::set<uint32_t> {kFirstA + 7, kFirstMorphed + 7, kFirstCurrent + 7}));
        p.SetParameterValue(kFirstA + 7, 0.8f); // the same value: nothing changes
        EXPECT_TRUE(reader.Take().empty());
        p.SetParameterValue(kFirstControl + 2, 0.3f);
        EXPECT_EQ(reader.Take(), (std::set<uint32_t> {kFirstControl + 2, kFirstAutomation + 2}));
        Blocks(p, 10);
        EXPECT_TRUE(reader.Take().empty()); // blocks change no value

        // Every change of a sequence is marked (marks may be more than the changes, never fewer).
        const std::vector<std::pair<uint32_t, float>> steps = {
            {kFirstB + 7, 0.9f},     {kMorphIndex, 0.5f},        {kFirstCurrent + 7, 0.2f}, {kFirstMorphed + 9, 0.4f},
            {kFirstAutomation + 3, 0.6f}, {kPresetLoadingIndex, 1.0f}, {kFirstA + 11, 0.1f}, {kPresetLoadingIndex, 0.0f},
            {kPanicIndex, 1.0f},     {kMorphIndex, 1.0f},        {kInstanceStateIndex, 0.0f}, {kFirstA + 12, 0.7f},
            {kInstanceStateIndex, 1.0f}};
        std::size_t changes = 0;
        for (const auto& [index, value] : steps)
        {
            Blocks(p, 60); // beyond the hold-off: a current change moves A and B too
            p.SetParameterValue(index, value);
            const std::set<uint32_t> changed = reader.Changed();
            changes += changed.size();
            EXPECT_TRUE(Includes(reader.Take(), changed)) << "a change of " << index << " left a value unmarked";
        }
        EXPECT_GT(changes, steps.size()); // the steps changed values (derived ones too)
    }
}

TEST_F(EditorProcessorTest, ChangesAnotherActiveInstanceWritesIntoTheTablesAreMarked)
{
    IProcessor& first = *mProcessor;
    MarkedReader reader(first);
    reader.Take();
    auto second = MakeProcessor(true); // both active: both work on the shared tables
    reader.Take();
    second->SetParameterValue(kFirstA + 4, 0.6f);
    const std::set<uint32_t> changed = reader.Changed();
    ASSERT_FALSE(changed.empty());
    EXPECT_TRUE(Includes(reader.Take(), changed));
    EXPECT_TRUE(reader.Take().empty());
}

// A run of idle blocks is as many ticks as that many blocks one by one, whether through the
// table of virtual functions or the plain function the processor gives for it: the hold-off
// passes at the same block each way.
TEST_F(EditorProcessorTest, ARunOfIdleBlocksCountsAsManyTicksAsItsBlocks)
{
    auto* steps = dynamic_cast<IProcessor_V10*>(mProcessor.get());
    ASSERT_NE(steps, nullptr);
    void* context = nullptr;
    const IProcessor_V10::IdleBlocksFunction plain = steps->GetIdleBlocksFunction(&context);
    ASSERT_NE(plain, nullptr);
    enum class Run
    {
        kOneByOne,
        kOneRun,
        kPlainFunction
    };
    struct Case
    {
        const char* what;
        Run run;
        int blocks;
        std::size_t events; ///< of the current change after the blocks: 2 once the hold-off passed
    };
    const Case cases[] = {{"one by one, within the hold-off", Run::kOneByOne, 54, 1},
                          {"one run, within the hold-off", Run::kOneRun, 54, 1},
                          {"the plain function's run, within the hold-off", Run::kPlainFunction, 54, 1},
                          {"one by one, past the hold-off", Run::kOneByOne, 55, 2},
                          {"one run, past the hold-off", Run::kOneRun, 55, 2},
                          {"the plain function's run, past the hold-off", Run::kPlainFunction, 55, 2}};
    uint32_t k = 20;
    for (const Case& c : cases)
    {
        IProcessor& p = *mProcessor;
        p.SetParameterValue(k, 0.5f);
        Fetch(p);
        if (c.run == Run::kOneRun)
            EXPECT_EQ(steps->ProcessIdleBlocks(nullptr, static_cast<uint32_t>(c.blocks)), 1u) << c.what;
        else if (c.run == Run::kPlainFunction)
            EXPECT_EQ(plain(context, nullptr, static_cast<uint32_t>(c.blocks)), 1u) << c.what;
        else
            Blocks(p, c.blocks);
        p.SetParameterValue(456 + k, 0.7f);
        EXPECT_EQ(Fetch(p).size(), c.events) << c.what;
        ++k;
    }
}

// The block state word says whether output events wait, and nothing else is ever pending.
TEST_F(EditorProcessorTest, TheBlockStateWordFollowsThePendingOutput)
{
    auto* steps = dynamic_cast<IProcessor_V9*>(mProcessor.get());
    ASSERT_NE(steps, nullptr);
    const uint32_t* state = steps->GetBlockStateWord();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(*state, 0u) << "fetched at creation";
    mProcessor->SetParameterValue(30, 0.5f);
    EXPECT_EQ(*state, static_cast<uint32_t>(IProcessor_V9::kOutputEventsPending));
    EXPECT_FALSE(Fetch(*mProcessor).empty());
    EXPECT_EQ(*state, 0u);
    EXPECT_FALSE(steps->ReservedQueryC());
    const void* begin = nullptr;
    const void* end = nullptr;
    steps->GetBlockCode(&begin, &end);
    EXPECT_NE(begin, nullptr);
    EXPECT_LT(begin, end);
}

// What an idle block and a read-back's take of the changes read of an instance (the pointer to
// its table of functions, the block state word, the change marks and the count of the shared
// tables' writes) lie in its first lines, in one page: after the thread slept, each page more is
// a walk of the page tables.
TEST_F(EditorProcessorTest, TheLinesABlockAndATakeReadLieInTheInstancesFirstPage)
{
    auto* v11 = dynamic_cast<IProcessor_V11*>(mProcessor.get());
    ASSERT_NE(v11, nullptr);
    const auto& editor = static_cast<const Korvane::Processor::QuartonyxEditorProcessor&>(*v11);
    const auto start = reinterpret_cast<std::uintptr_t>(&editor);
    EXPECT_EQ(start % Korvane::kAudioBlockObjectAlignment, 0u) << "the instance starts on its unit";
    const auto within = [&](const void* at, std::size_t size) {
        return reinterpret_cast<std::uintptr_t>(at) + size - start <= Korvane::kAudioBlockObjectAlignment;
    };
    EXPECT_TRUE(within(editor.GetBlockStateWord(), sizeof(uint32_t)));
    EXPECT_TRUE(within(editor.GetChangeMarks(), (kParameterCount + 63) / 64 * sizeof(uint64_t)));
    EXPECT_TRUE(within(editor.GetSharedWriteCounts(), sizeof(uint64_t)));
}
