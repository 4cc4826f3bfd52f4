#include "support/AudioThreadWatch.h"
#include "hosting/HostingFakeProcessor.h"
#include "hosting/HostingLogCapture.h"
#include "testing/UniqueFolder.h"

#include <KorvaneProcessor/datamanager/AudioSideCounts.h>
#include <KorvaneProcessor/hosting/PrePlugInHandler.h>

#include <CException.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <cfenv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <xmmintrin.h>

using namespace Korvane::WrapperLib;
using namespace Korvane::Processor;
using HostingTest::FakeFactory;
using HostingTest::FakeProcessor;

namespace
{
/// A host call with one input and one output channel of `frames` samples.
struct Call
{
    explicit Call(uint32_t frames, uint32_t channels = 1) : in(channels, std::vector<float>(frames)), out(channels, std::vector<float>(frames, -1.0f))
    {
        for (auto& c : in)
            inPtr.push_back(c.data());
        for (auto& c : out)
            outPtr.push_back(c.data());
        block.mInputs = inPtr.data();
        block.mOutputs = outPtr.data();
        block.mInputCount = channels;
        block.mOutputCount = channels;
        block.mFrameCount = frames;
        block.mTransport.mTempo = 120.0f;
        block.mTransport.mSampleRate = 48000.0f;
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
    std::vector<ParameterPacket> changes;
    std::vector<EngineMidiEvent> midi;
    ProcessBlock block;
    ProcessBlock& Ready()
    {
        block.mChanges = changes.data();
        block.mChangeCount = static_cast<uint32_t>(changes.size());
        block.mMidiEvents = midi.data();
        block.mMidiCount = static_cast<uint32_t>(midi.size());
        return block;
    }
};

class HostingHandlerTest : public ::testing::Test
{
protected:
    void Make(uint32_t blockSize = 64, uint32_t channels = 1, std::vector<std::string> names = {"Gain", "Mode", "Level"})
    {
        mFake = new FakeProcessor(blockSize, channels, channels, std::move(names));
        FakeFactory factory(mFake);
        mHandler = std::make_unique<PlugInHandler>("fake", &factory);
    }
    void InitAndSetUp(uint32_t sampleRate = 48000)
    {
        ASSERT_TRUE(mHandler->Initialize(false));
        ProcessSetup setup;
        setup.mSampleRate = static_cast<float>(sampleRate);
        ASSERT_TRUE(mHandler->SetUpProcessing(&setup));
    }
    FakeProcessor* mFake = nullptr;
    std::unique_ptr<PlugInHandler> mHandler;
    HostingTest::LogCapture mLog;
};
} // namespace

TEST_F(HostingHandlerTest, OutputIsLateByOneProcessorBlock)
{
    Make(64);
    InitAndSetUp();
    std::vector<float> produced;
    float sample = 1.0f;
    for (int call = 0; call < 4; ++call)
    {
        Call c(100);
        for (float& v : c.in[0])
            v = sample++;
        mHandler->Process(c.Ready());
        produced.insert(produced.end(), c.out[0].begin(), c.out[0].end());
    }
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(produced[i], 0.0f) << i;
    for (std::size_t i = 64; i < produced.size(); ++i)
        ASSERT_EQ(produced[i], static_cast<float>(i - 64 + 1)) << i;
}

TEST_F(HostingHandlerTest, AlignedFixedBlocksHaveNoDelay)
{
    Make(64);
    InitAndSetUp();
    ASSERT_TRUE(mHandler->SetFixedBlockSize(128u));
    Call c(128);
    for (uint32_t i = 0; i < 128; ++i)
        c.in[0][i] = static_cast<float>(i + 1);
    mHandler->Process(c.Ready());
    EXPECT_EQ(mFake->mBlocks.size(), 2u);
    EXPECT_EQ(mHandler->GetLastBlockCount(), 2u);
    for (uint32_t i = 0; i < 128; ++i)
        ASSERT_EQ(c.out[0][i], static_cast<float>(i + 1));

    AudioSideCounts counts;
    mHandler->GetRebufferizer().SetAudioSideCounts(&counts);
    Call wrong(100);
    HostingTest::AudioThreadWatch::Counts taken;
    {
        HostingTest::AudioThreadWatch watch;
        EXPECT_EQ(mHandler->Process(wrong.Ready()), 0u);
        taken = watch.Taken();
    }
    EXPECT_EQ(taken.allocations, 0) << "refused without a word on the audio thread";
    EXPECT_EQ(taken.locks, 0);
    counts.Report();
    EXPECT_TRUE(mLog.Contains("Audio side: 1 processor call(s) refused: buses or a size")) << mLog.All();
    EXPECT_FALSE(mHandler->SetFixedBlockSize(4096u));
}

// A processor block runs with denormals flushed, also after an earlier block of the same call
// switched the flushing off, and whatever it does to the floating-point environment (rounding,
// exception flags, in the x87 and the SSE part) the caller's rounding and flushing are as they
// were after the host call, and so are the x87 flags.
TEST_F(HostingHandlerTest, ProcessorBlocksFlushDenormalsAndLeaveTheCallersEnvironment)
{
    struct RoundingProcessor : FakeProcessor
    {
        uint32_t Process(ProcessBlock* block) override
        {
            flushed.push_back((_mm_getcsr() & 0x8040u) == 0x8040u);
            fesetround(FE_UPWARD);
            volatile long double big = 1.0e3000L;
            volatile long double product = big * big; // sets x87 overflow and precision flags
            (void)product;
            std::feraiseexcept(FE_INEXACT);
            _mm_setcsr(_mm_getcsr() & ~0x8040u); // denormals kept from here on
            return FakeProcessor::Process(block);
        }
        std::vector<bool> flushed;
    };
    auto* processor = new RoundingProcessor();
    FakeFactory factory(processor);
    mHandler = std::make_unique<PlugInHandler>("fake", &factory);
    mFake = processor;
    InitAndSetUp();
    std::feclearexcept(FE_ALL_EXCEPT);
    fenv_t before;
    fegetenv(&before);
    Call c(300);
    ASSERT_EQ(mHandler->Process(c.Ready()), 1u);
    fenv_t after;
    fegetenv(&after);
    ASSERT_EQ(processor->flushed.size(), 4u);
    for (bool flushed : processor->flushed)
        EXPECT_TRUE(flushed);
    EXPECT_EQ(fegetround(), FE_TONEAREST);
    EXPECT_EQ(after.__control_word, before.__control_word);
    EXPECT_EQ(after.__status_word, before.__status_word); // the x87 flags the block raised are gone
    // The SSE register's controls; its flags may hold what the hosting's own arithmetic between
    // the blocks raised.
    EXPECT_EQ(after.__mxcsr & ~0x3Fu, before.__mxcsr & ~0x3Fu);
}

// A call with more buses than the processor was made for is refused on the audio thread without
// a word there (no allocation, no lock, nothing written to the process's output): counted, and
// said by the message thread.
TEST_F(HostingHandlerTest, ACallWithTooManyBusesIsRefusedCountedAndSaidOffTheAudioThread)
{
    struct Case
    {
        const char* what;
        uint32_t inputs, outputs, feedback;
    };
    for (const Case& c : {Case {"inputs", 3, 2, 0}, Case {"outputs", 2, 3, 0}, Case {"feedback", 2, 2, 1}})
    {
        SCOPED_TRACE(c.what);
        Make(64, 2);
        InitAndSetUp();
        AudioSideCounts counts;
        mHandler->GetRebufferizer().SetAudioSideCounts(&counts);
        Call call(64, 3);
        call.block.mInputCount = c.inputs;
        call.block.mOutputCount = c.outputs;
        call.block.mFeedbackCount = c.feedback;
        std::vector<float*> feedback(1, call.out[2].data());
        call.block.mFeedback = feedback.data();
        testing::internal::CaptureStdout();
        HostingTest::AudioThreadWatch::Counts taken;
        {
            HostingTest::AudioThreadWatch watch;
            EXPECT_EQ(mHandler->Process(call.Ready()), 0u);
            taken = watch.Taken();
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(taken.allocations, 0);
        EXPECT_EQ(taken.locks, 0);
        EXPECT_TRUE(mFake->mBlocks.empty());
        EXPECT_EQ(counts.Get(AudioSideCounts::kRefusedCall), 1u);
        mLog.Clear();
        EXPECT_EQ(counts.Report(), 1u);
        EXPECT_TRUE(mLog.Contains("Audio side: 1 processor call(s) refused: buses")) << mLog.All();
        EXPECT_EQ(counts.Report(), 0u) << "said once";
    }
}

// Every change point reaches the internal block that holds its sample, at its own offset there:
// a table of host offsets against block positions (block size 32).
TEST_F(HostingHandlerTest, EachChangePointReachesItsBlockAtItsOwnOffset)
{
    struct Point
    {
        uint32_t block;
        int32_t offset;
        float value;
    };
    const struct
    {
        const char* what;
        uint32_t lead;  ///< frames of an earlier call without changes: the block position
        uint32_t frames;
        std::vector<ParameterPacket> changes;
        std::vector<Point> expected;
    } cases[] = {
        {"a momentary value", 0, 32, {{0, 10, 1.0f}, {0, 20, 0.0f}}, {{0, 10, 1.0f}, {0, 20, 0.0f}}},
        {"a ramp over blocks", 0, 128, {{0, 0, 0.0f}, {0, 100, 1.0f}}, {{0, 0, 0.0f}, {3, 4, 1.0f}}},
        {"a call that starts inside a block", 16, 64, {{0, 0, 0.5f}, {0, 20, 0.7f}, {0, 47, 0.9f}},
         {{0, 16, 0.5f}, {1, 4, 0.7f}, {1, 31, 0.9f}}},
        {"past the call's end, before its start", 0, 32, {{0, -5, 0.3f}, {0, 40, 0.9f}}, {{0, 0, 0.3f}, {0, 31, 0.9f}}},
        {"a call without frames", 8, 0, {{0, 0, 0.2f}, {0, 3, 0.4f}}, {{0, 8, 0.2f}, {0, 8, 0.4f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Make(32);
        InitAndSetUp();
        if (c.lead != 0)
        {
            Call lead(c.lead);
            mHandler->Process(lead.Ready());
        }
        Call call(std::max(c.frames, 1u)); // buffers for a call without frames too
        call.block.mFrameCount = c.frames;
        call.changes = c.changes;
        mHandler->Process(call.Ready());
        Call rest(64); // completes the block still being filled
        mHandler->Process(rest.Ready());
        std::vector<std::tuple<uint32_t, int32_t, float>> got;
        for (uint32_t b = 0; b < mFake->mBlocks.size(); ++b)
            for (const ParameterPacket& packet : mFake->mBlocks[b].packets)
                got.emplace_back(b, packet.mSampleOffset, packet.mValue);
        std::vector<std::tuple<uint32_t, int32_t, float>> want;
        for (const Point& p : c.expected)
            want.emplace_back(p.block, p.offset, p.value);
        EXPECT_EQ(got, want);
    }
    // The processor takes a momentary value as 1, then 0.
    Make(32);
    InitAndSetUp();
    Call momentary(32);
    momentary.changes = {{0, 10, 1.0f}, {0, 20, 0.0f}};
    mHandler->Process(momentary.Ready());
    ASSERT_EQ(mFake->mBlocks.size(), 1u);
    ASSERT_EQ(mFake->mBlocks[0].changes.size(), 2u);
    EXPECT_FLOAT_EQ(mFake->mBlocks[0].changes[0].mValue, 1.0f);
    EXPECT_FLOAT_EQ(mFake->mBlocks[0].changes[1].mValue, 0.0f);
}

// A block's list holds a fixed number of changes and of MIDI events: what does not fit is
// counted on the audio thread and said by the message thread.
TEST_F(HostingHandlerTest, ChangesAndMidiBeyondAFullListAreCountedAndSaidOffTheAudioThread)
{
    Make(32);
    InitAndSetUp();
    AudioSideCounts counts;
    mHandler->GetRebufferizer().SetAudioSideCounts(&counts);
    Call c(32);
    for (uint32_t i = 0; i < Rebufferizer::kListCapacity + 5; ++i)
        c.changes.push_back({0, static_cast<int32_t>(i % 32), 0.5f});
    EngineMidiEvent note;
    note.mMidiWord = EngineMidiEvent::MakeWord(0x90, 60, 100);
    for (uint32_t i = 0; i < Rebufferizer::kListCapacity + 3; ++i)
    {
        note.mSampleOffset = static_cast<int32_t>(i % 32);
        c.midi.push_back(note);
    }
    mHandler->Process(c.Ready());
    ASSERT_EQ(mFake->mBlocks.size(), 1u);
    EXPECT_EQ(mFake->mBlocks[0].packets.size(), Rebufferizer::kListCapacity);
    EXPECT_EQ(mHandler->GetRebufferizer().GetDroppedChangeCount(), 5u);
    EXPECT_EQ(mHandler->GetRebufferizer().GetDroppedMidiCount(), 3u);
    EXPECT_EQ(counts.Get(AudioSideCounts::kDroppedChange), 5u);
    EXPECT_EQ(counts.Get(AudioSideCounts::kDroppedMidiEvent), 3u);
    EXPECT_FALSE(mLog.Contains("did not fit")) << "nothing said on the audio thread";
    counts.Report();
    EXPECT_TRUE(mLog.Contains("Audio side: 5 parameter change(s) did not fit")) << mLog.All();
    EXPECT_TRUE(mLog.Contains("Audio side: 3 MIDI event(s) past a full event list")) << mLog.All();
}

TEST_F(HostingHandlerTest, ChangesAtCallStartAllArriveAndBadIdsAreSkipped)
{
    Make(32);
    InitAndSetUp();
    Call c(32);
    AudioSideCounts counts;
    mHandler->GetRebufferizer().SetAudioSideCounts(&counts);
    c.changes = {{2, 0, 0.1f}, {2, 0, 0.2f}, {-1, 0, 0.5f}, {1, 0, 0.75f}};
    mHandler->Process(c.Ready());
    ASSERT_EQ(mFake->mBlocks.size(), 1u);
    const auto& got = mFake->mBlocks[0].changes;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0].mValue, 0.1f);
    EXPECT_FLOAT_EQ(got[1].mValue, 0.2f);
    EXPECT_EQ(got[2].mId, 1);
    EXPECT_EQ(counts.Get(AudioSideCounts::kUnboundParam), 1u) << "the change of id -1";
}

TEST_F(HostingHandlerTest, ChangesOfACallThatStartsInsideABlockAllArrive)
{
    // A drag sends several values of one parameter between two calls: they arrive whatever
    // position the block has reached when the call starts.
    Make(32);
    InitAndSetUp();
    Call lead(16);
    mHandler->Process(lead.Ready());
    ASSERT_TRUE(mFake->mBlocks.empty());
    Call c(64);
    c.changes = {{2, 0, 0.1f}, {2, 0, 0.2f}, {2, 0, 0.3f}};
    mHandler->Process(c.Ready());
    std::vector<float> values;
    for (const auto& block : mFake->mBlocks)
        for (const auto& change : block.changes)
            if (change.mId == 2)
                values.push_back(change.mValue);
    EXPECT_EQ(values, (std::vector<float> {0.1f, 0.2f, 0.3f}));
}

TEST_F(HostingHandlerTest, ChangesHeldForAnUnfinishedBlockKeepTheLatestAndAreReported)
{
    Make(32);
    InitAndSetUp();
    Rebufferizer& rebufferizer = mHandler->GetRebufferizer();
    Call first(8);
    first.changes = {{1, 0, 0.5f}};
    mHandler->Process(first.Ready());
    // Not yet given to the processor: a value read from it now predates the change.
    EXPECT_TRUE(rebufferizer.HasPendingChanges());
    Call second(8);
    second.changes = {{1, 0, 0.75f}};
    mHandler->Process(second.Ready());
    ASSERT_TRUE(mFake->mBlocks.empty());
    Call third(32);
    mHandler->Process(third.Ready());
    ASSERT_FALSE(mFake->mBlocks.empty());
    const auto& got = mFake->mBlocks[0].changes;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().mId, 1);
    EXPECT_FLOAT_EQ(got.back().mValue, 0.75f);
    EXPECT_FALSE(rebufferizer.HasPendingChanges());
}

TEST_F(HostingHandlerTest, MidiMovesIntoTheBlockThatHoldsIt)
{
    Make(64);
    InitAndSetUp();
    Call c(100);
    EngineMidiEvent e;
    e.mMidiWord = EngineMidiEvent::MakeWord(0x90, 60, 100);
    e.mSampleOffset = 70;
    c.midi = {e};
    mHandler->Process(c.Ready());
    Call next(100);
    mHandler->Process(next.Ready());
    ASSERT_GE(mFake->mBlocks.size(), 2u);
    EXPECT_TRUE(mFake->mBlocks[0].midi.empty());
    ASSERT_EQ(mFake->mBlocks[1].midi.size(), 1u);
    EXPECT_EQ(mFake->mBlocks[1].midi[0].mSampleOffset, 6);
}

TEST_F(HostingHandlerTest, BlockSizeMustStayBelow4096)
{
    Make(64);
    ASSERT_TRUE(mHandler->Initialize(false));
    ProcessSetup setup;
    mFake->mRequestedBlockSize = 4096;
    EXPECT_FALSE(mHandler->SetUpProcessing(&setup));
    EXPECT_TRUE(mLog.Contains("New buffer size (4096) is bigger than max allowed (4096)"));
    EXPECT_EQ(mFake->mSetUps, 0);
    mFake->mRequestedBlockSize = 4095;
    EXPECT_TRUE(mHandler->SetUpProcessing(&setup));
    EXPECT_EQ(mHandler->GetProcessorInfo().mBlockSize, 4095u);
}

TEST_F(HostingHandlerTest, DuplicateNamesThrowAfterReadingAllAndDuplicateIdsKeepTheLater)
{
    Make(64, 1, {"A", "B", "A", "C"});
    EXPECT_THROW(mHandler->Initialize(false), Korvane::CException);
    EXPECT_TRUE(mLog.Contains("Duplicate param name: A, idx: 2, paramId:2"));

    Make(64, 1, {"A", "B", "C"});
    mFake->mIds = {0, 1, 1};
    ASSERT_TRUE(mHandler->Initialize(false));
    EXPECT_EQ(mHandler->GetParameterMap(0).size(), 2u);
    EXPECT_STREQ(mHandler->GetParameterMap(0).at(1).mName, "C");
    EXPECT_TRUE(mLog.Contains("Duplicate param id: 1 for param: C, idx: 2"));
}

TEST_F(HostingHandlerTest, ScalingOfDiscreteValues)
{
    const int32_t values[] = {10, 20, 30, 40};
    ProcessorParamView d;
    d.mName = "Wave";
    d.mIsDiscrete = true;
    d.mHasItemList = true;
    d.mLabelCount = 4;
    d.mProcessorValues = values;
    d.mProcessorValueCount = 4;
    d.mValuesFollowIndex = false;
    float out = -1.0f;
    EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(d, 41, &out, 0.5f)); // label 2 -> 30 of 41
    EXPECT_FLOAT_EQ(out, 30.0f / 40.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(d, 41, 30.0f / 40.0f + 0.001f), 2.0f / 3.0f);
    EXPECT_FALSE(PlugInHandler::ScaleParamValueToIProcessor(d, 4, &out, 0.99f)); // 40 not below 4
    EXPECT_FLOAT_EQ(out, 0.99f);

    const int32_t index[] = {0, 1, 2};
    ProcessorParamView byIndex = d;
    byIndex.mLabelCount = 3;
    byIndex.mProcessorValues = index;
    byIndex.mProcessorValueCount = 3;
    byIndex.mValuesFollowIndex = true;
    EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(byIndex, 0, &out, 0.7f));
    EXPECT_FLOAT_EQ(out, 1.0f);
    ProcessorParamView continuous;
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(continuous, 0, 0.33f), 0.33f);
}

TEST_F(HostingHandlerTest, TheProcessorsOwnEncodingOfAValueAppliesBothWays)
{
    // A processor that holds a value as half of it plus a quarter, and the same for a list.
    ProcessorParamView layer;
    layer.mProcessorScale = 0.5f;
    layer.mProcessorOffset = 0.25f;
    const int32_t index[] = {0, 1, 2, 3};
    ProcessorParamView list = layer;
    list.mIsDiscrete = true;
    list.mHasItemList = true;
    list.mLabelCount = 4;
    list.mProcessorValues = index;
    list.mProcessorValueCount = 4;
    struct Case
    {
        const ProcessorParamView* view;
        float value, processor, back;
    };
    const Case cases[] = {
        {&layer, 0.0f, 0.25f, 0.0f}, {&layer, 1.0f, 0.75f, 1.0f}, {&layer, 0.3f, 0.4f, 0.3f},
        {&list, 0.4f, 0.25f + 0.5f / 3.0f, 1.0f / 3.0f}, // the item's position, then the encoding
    };
    for (const Case& c : cases)
    {
        float out = -1.0f;
        EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(*c.view, 0, &out, c.value)) << c.value;
        EXPECT_FLOAT_EQ(out, c.processor) << c.value;
        EXPECT_NEAR(PlugInHandler::ScaleIProcessorValueToParam(*c.view, 0, out), c.back, 1e-6f) << c.value;
    }
    // What the processor holds beyond the parameter's range comes back at its end.
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(layer, 0, 0.9f), 1.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(layer, 0, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(layer, 0, std::nanf("")), 0.0f);
}

TEST_F(HostingHandlerTest, PacketsAndProcessorLogLevels)
{
    Make(64);
    ProcessorParamView d;
    d.mName = "Mode";
    d.mProcessorParamId = 1;
    ParameterPacket p;
    EXPECT_FALSE(mHandler->CreateParameterPacket(d, p, 0.5f)); // not initialised
    InitAndSetUp();
    EXPECT_TRUE(mHandler->CreateParameterPacket(d, p, 0.5f));
    EXPECT_EQ(p.mId, 1);
    d.mProcessorParamId = 9;
    EXPECT_FALSE(mHandler->CreateParameterPacket(d, p, 0.5f));
    EXPECT_TRUE(mLog.Contains("processor param id 9 (Mode) not found on audio engine"));

    CLog::GetInstance()->SetCategoryLevel("external", Korvane::kLogNotice);
    mHandler->Log("seven", 7);
    EXPECT_NE(mLog.LineWith("seven").find("| notice "), std::string::npos);
    mHandler->Log("two", 2);
    EXPECT_NE(mLog.LineWith("two").find("| error "), std::string::npos);
}

namespace
{
/// Stands in for the run-time library loader in these tests.
struct TestLibrary
{
    ~TestLibrary()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    bool LoadLib(const char* path, bool)
    {
        handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            error = dlerror();
        return handle != nullptr;
    }
    void* GetFunction(const char* name, bool)
    {
        void* f = dlsym(handle, name);
        if (f == nullptr)
            error = dlerror();
        return f;
    }
    const std::string& GetLastError() const { return error; }
    void* handle = nullptr;
    std::string error;
};
} // namespace

TEST_F(HostingHandlerTest, LoadFactoryReportsEachFailure)
{
    const auto folder = QnxTest::UniqueTempFolder("qnx_hosting_");
    std::filesystem::create_directories(folder);
    const std::string notALibrary = (folder / "notalib.so").string();
    std::ofstream(notALibrary) << "text";
    {
        TestLibrary library;
        auto f = PlugInHandler::LoadFactory(library, (folder / "missing.so").string());
        EXPECT_EQ(f.mProcessor, nullptr);
        EXPECT_TRUE(mLog.Contains("Library not found - Path = "));
    }
    {
        TestLibrary library;
        auto f = PlugInHandler::LoadFactory(library, notALibrary);
        EXPECT_EQ(f.mProcessor, nullptr);
        EXPECT_TRUE(mLog.Contains("Library not loaded - Path = " + notALibrary + " Error : "));
    }
    {
        Dl_info info {};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&dlopen), &info), 0);
        TestLibrary library;
        auto f = PlugInHandler::LoadFactory(library, info.dli_fname);
        EXPECT_EQ(f.mProcessor, nullptr);
        EXPECT_TRUE(mLog.Contains("Factory Create Error : "));
    }
    {
        CLog::GetInstance()->SetCategoryLevel("process", Korvane::kLogInfo);
        TestLibrary library;
        auto f = PlugInHandler::LoadFactory(library, QNX_PROCESSOR_LIBRARY);
        ASSERT_NE(f.mProcessor, nullptr);
        EXPECT_EQ(f.mPreProcessor, nullptr);
        EXPECT_TRUE(mLog.Contains(" -- Name    : Quartonyx Connect"));
        std::unique_ptr<PrePlugInHandler> pre;
        auto handler = PlugInHandler::CreatePlugInHandler("editor", f, pre);
        EXPECT_EQ(pre, nullptr);
        ASSERT_TRUE(handler->Initialize(false));
        EXPECT_EQ(handler->GetProcessorInfo().mInterfaceVersion, 7u);
        EXPECT_EQ(handler->GetNameMap().at("Morph"), 636);
        handler.reset();
    }
    std::filesystem::remove_all(folder);
}

namespace
{
/// A processor of the first generation: not an IProcessor_V2.
class UnversionedProcessor : public IProcessor
{
public:
    UnversionedProcessor() { mInfoV5 = std::make_unique<Info_V5>(); }
    bool SetUpProcessing(const ProcessSetup*) override { return true; }
    bool GetParameterValue(uint32_t, float*) override { return false; }
    bool SetParameterValue(uint32_t, float) override { return true; }
    bool GetParameterName(uint32_t i, char* name) override
    {
        std::strcpy(name, "Only");
        return i == 0;
    }
    uint32_t GetNumParameters() override { return 1; }
    uint32_t ProcessV1(ProcessBlock*) override { return ++mV1Calls; }
    uint32_t Process(ProcessBlock*) override { return 0; }
    bool BeginBlock() override
    {
        ++mBlocks;
        return true;
    }
    uint32_t GetBlockSize(float) override
    {
        ++mBlockSizeQueries;
        return 64;
    }
    uint32_t mV1Calls = 0;
    int mBlocks = 0;
    int mBlockSizeQueries = 0;
};

class UnversionedFactory : public IProcessorFactory
{
public:
    uint32_t GetInterfaceVersion() override { return 0; }
    IProcessor* CreateProcessor() override { return last = new UnversionedProcessor(); }
    UnversionedProcessor* last = nullptr;
};
} // namespace

TEST_F(HostingHandlerTest, UnversionedProcessorsGetOnlyTheFirstProcessingCall)
{
    UnversionedFactory factory;
    PlugInHandler handler("old", &factory);
    ASSERT_TRUE(handler.Initialize(false));
    ProcessSetup setup;
    ASSERT_TRUE(handler.SetUpProcessing(&setup));
    Call c(100);
    EXPECT_EQ(handler.Process(c.Ready()), 1u);
    EXPECT_EQ(factory.last->mV1Calls, 1u);
    EXPECT_EQ(factory.last->mBlocks, 0);
    EXPECT_EQ(factory.last->mBlockSizeQueries, 0);
}

TEST_F(HostingHandlerTest, PreProcessorValuesWaitForTheSharedHandler)
{
    FakeProcessor* main = new FakeProcessor(64, 1, 1, {"A", "B"});
    FakeProcessor* pre = new FakeProcessor(64, 1, 1, {"P0", "P1", "P2"});
    ProcessorFactories factories;
    factories.mProcessor.reset(new FakeFactory(main));
    factories.mPreProcessor.reset(new FakeFactory(pre));
    std::unique_ptr<PrePlugInHandler> shared;
    auto first = PlugInHandler::CreatePlugInHandler("multi", factories, shared);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(first->HasPreProcessor());
    ASSERT_TRUE(first->Initialize(false));
    EXPECT_EQ(shared->GetOffset(), 2u);
    EXPECT_EQ(*first->FindPreParameterId("P1"), 3u);

    // A second slot's handler stays unlinked and queues what belongs to the pre-processor.
    factories.mProcessor.reset(new FakeFactory(new FakeProcessor(64, 1, 1, {"A", "B"})));
    auto second = PlugInHandler::CreatePlugInHandler("multi2", factories, shared);
    EXPECT_FALSE(second->HasPreProcessor());
    ProcessorParamView d;
    d.mProcessorSelector = 1;
    d.mProcessorParamId = 4;
    EXPECT_TRUE(second->SetParameterValue(d, 0.25f));
    d.mProcessorParamId = 3;
    EXPECT_TRUE(second->SetParameterValue(d, 0.75f));
    EXPECT_TRUE(pre->mSets.empty());
    second->SetPreHandler(shared.get());
    ASSERT_EQ(pre->mSets.size(), 2u);
    EXPECT_EQ(pre->mSets[0].mId, 2);
    EXPECT_FLOAT_EQ(pre->mSets[0].mValue, 0.25f);
    EXPECT_EQ(pre->mSets[1].mId, 1);

    // Selector 1 below the offset without a pre-processor id is refused.
    ProcessorParamView low;
    low.mProcessorSelector = 1;
    low.mProcessorParamId = 1;
    EXPECT_FALSE(first->SetParameterValue(low, 0.5f));
    first.reset();
    second.reset();
    shared.reset();
}

namespace
{
/// A processor that says what its per-call steps find through its block state word and takes
/// runs of idle blocks; it writes no audio and counts every call. It gives its idle run as a
/// plain function too when told to.
class StepsProcessor : public IProcessor_V10
{
public:
    StepsProcessor()
    {
        mInfoV5 = std::make_unique<Info_V5>();
        mInfoV5->mInterfaceVersion = 7;
        mInfoV5->mBlockSize = 64;
        mInfoV5->mOutputNumber = 1;
        mInfoV5->mInputNumber = 1;
        mBaseInfo.mBlockSize = 64;
    }
    bool SetUpProcessing(const ProcessSetup*) override { return true; }
    bool GetParameterValue(uint32_t, float* value) override
    {
        *value = 0.0f;
        return true;
    }
    bool SetParameterValue(uint32_t, float) override
    {
        ++mSets;
        return true;
    }
    bool GetParameterName(uint32_t index, char* name) override
    {
        std::snprintf(name, 256, "P%u", index);
        return index < 2;
    }
    uint32_t GetNumParameters() override { return 2; }
    bool BeginBlock() override
    {
        ++mBegins;
        return true;
    }
    bool ProcessMidiEvent(const EngineMidiEvent*) override
    {
        ++mMidi;
        return true;
    }
    uint32_t Process(ProcessBlock*) override
    {
        ++mProcesses;
        return 1;
    }
    bool GetOutputParamEvents(ParameterPacket** events, uint32_t* count) override
    {
        ++mEventFetches;
        *events = &mEvent;
        *count = 1;
        return true;
    }
    bool GetOutputQueue2(DataMessage** messages, uint32_t* count) override
    {
        ++mDataFetches;
        *messages = &mMessage;
        *count = 1;
        return true;
    }
    bool GetOutputQueue3(EngineMidiEvent** events, uint32_t* count) override
    {
        ++mMidiFetches;
        *events = &mMidiEvent;
        *count = 1;
        return true;
    }
    bool ReservedQueryC() override
    {
        ++mQueries;
        return true;
    }
    void ReservedHookC() override {}
    bool TakeChangedParameters(uint64_t*, uint32_t) override { return false; }
    const uint32_t* GetBlockStateWord() const override { return &mState; }
    uint32_t ProcessIdleBlocks(ProcessBlock*, uint32_t count) override
    {
        mRuns.push_back(count);
        return 1;
    }
    void GetBlockCode(const void** begin, const void** end) const override
    {
        *begin = nullptr;
        *end = nullptr;
    }
    IdleBlocksFunction GetIdleBlocksFunction(void** context) override
    {
        *context = this;
        return mOffersDirect ? &DirectRun : nullptr;
    }
    static uint32_t DirectRun(void* context, ProcessBlock*, uint32_t count)
    {
        static_cast<StepsProcessor*>(context)->mDirectRuns.push_back(count);
        return 1;
    }

    uint32_t mState = 0;
    int mSets = 0, mBegins = 0, mMidi = 0, mProcesses = 0;
    int mEventFetches = 0, mDataFetches = 0, mMidiFetches = 0, mQueries = 0;
    std::vector<uint32_t> mRuns;
    bool mOffersDirect = false;
    std::vector<uint32_t> mDirectRuns; ///< the runs through the plain function
    ParameterPacket mEvent {0, 0, 0.5f};
    DataMessage mMessage;
    EngineMidiEvent mMidiEvent;
};

class HostingStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSteps = new StepsProcessor();
        mHandler = std::make_unique<PlugInHandler>("steps", &mStepsFactory);
        ASSERT_TRUE(mHandler->Initialize(false));
        ProcessSetup setup;
        setup.mSampleRate = 48000.0f;
        ASSERT_TRUE(mHandler->SetUpProcessing(&setup));
    }
    class StepsFactory : public IProcessorFactory
    {
    public:
        explicit StepsFactory(HostingStepsTest& owner) : mOwner(owner) {}
        uint32_t GetInterfaceVersion() override { return 7; }
        IProcessor* CreateProcessor() override { return mOwner.mSteps; }
        HostingStepsTest& mOwner;
    };
    StepsProcessor* mSteps = nullptr;
    StepsFactory mStepsFactory {*this};
    std::unique_ptr<PlugInHandler> mHandler;
    HostingTest::LogCapture mLog;
};
} // namespace

// The output lists and the query a processor's block state word says are empty are not asked
// for, and the block holds what those calls would have given it; each bit has its call made.
TEST_F(HostingStepsTest, TheBlockStateWordLeavesOutTheCallsThatWouldFindNothing)
{
    struct Case
    {
        const char* what;
        uint32_t state;
        int events, data, midi, queries;
    };
    const Case cases[] = {{"nothing pending", 0, 0, 0, 0, 0},
                          {"output events", IProcessor_V9::kOutputEventsPending, 1, 0, 0, 0},
                          {"output data", IProcessor_V9::kOutputDataPending, 0, 1, 0, 0},
                          {"output MIDI", IProcessor_V9::kOutputMidiPending, 0, 0, 1, 0},
                          {"a query answering true", IProcessor_V9::kQueryCAnswersTrue, 0, 0, 0, 1}};
    for (const Case& c : cases)
    {
        mSteps->mEventFetches = mSteps->mDataFetches = mSteps->mMidiFetches = mSteps->mQueries = 0;
        mSteps->mState = c.state;
        Call call(128);
        ProcessBlock& block = call.Ready();
        // What an earlier call left in the block must not stand for this one's output.
        block.mOutputEvents = &mSteps->mEvent;
        block.mOutputEventCount = 3;
        block.mOutputData = &mSteps->mMessage;
        block.mOutputDataCount = 3;
        block.mOutputMidi = &mSteps->mMidiEvent;
        block.mOutputMidiCount = 3;
        mHandler->Process(block);
        const bool answer = mHandler->AskReservedQueryC();
        EXPECT_EQ(mSteps->mEventFetches, c.events) << c.what;
        EXPECT_EQ(mSteps->mDataFetches, c.data) << c.what;
        EXPECT_EQ(mSteps->mMidiFetches, c.midi) << c.what;
        EXPECT_EQ(mSteps->mQueries, c.queries) << c.what;
        EXPECT_EQ(answer, c.queries != 0) << c.what;
        EXPECT_EQ(block.mOutputEventCount, static_cast<uint32_t>(c.events)) << c.what;
        EXPECT_EQ(block.mOutputEvents != nullptr, c.events != 0) << c.what;
        EXPECT_EQ(block.mOutputDataCount, static_cast<uint32_t>(c.data)) << c.what;
        EXPECT_EQ(block.mOutputData != nullptr, c.data != 0) << c.what;
        EXPECT_EQ(block.mOutputMidiCount, static_cast<uint32_t>(c.midi)) << c.what;
        EXPECT_EQ(block.mOutputMidi != nullptr, c.midi != 0) << c.what;
    }
}

// An idle run goes to the processor's plain function where it gives one, not through its table
// of virtual functions; without one, through the table as before. Either way once per call.
TEST_F(HostingStepsTest, AnIdleRunTakesTheProcessorsPlainFunctionWhereItGivesOne)
{
    for (const bool direct : {false, true})
    {
        mSteps = new StepsProcessor(); // the handler below owns it
        mSteps->mOffersDirect = direct;
        auto handler = std::make_unique<PlugInHandler>("direct", &mStepsFactory);
        ASSERT_TRUE(handler->Initialize(false));
        ProcessSetup setup;
        setup.mSampleRate = 48000.0f;
        ASSERT_TRUE(handler->SetUpProcessing(&setup));
        Call call(320);
        EXPECT_EQ(handler->Process(call.Ready()), 1u) << direct;
        const std::vector<uint32_t> run {5};
        EXPECT_EQ(mSteps->mDirectRuns, direct ? run : std::vector<uint32_t> {}) << direct;
        EXPECT_EQ(mSteps->mRuns, direct ? std::vector<uint32_t> {} : run) << direct;
        EXPECT_EQ(mSteps->mProcesses, 0) << direct;
    }
}

// A call whose blocks bring no change and no MIDI hands them to the processor in one run; a
// change or a MIDI event of the call, or a change an earlier call left for its first block, has
// every block go through the block's steps as before.
TEST_F(HostingStepsTest, IdleBlocksOfACallGoToTheProcessorInOneRun)
{
    struct Case
    {
        const char* what;
        uint32_t leadFrames; ///< an earlier call of this many frames, with a change at offset 0
        bool change;
        bool midi;
        bool oneRun;
    };
    const Case cases[] = {{"an idle call", 0, false, false, true},
                          {"a parameter change", 0, true, false, false},
                          {"a MIDI event", 0, false, true, false},
                          {"a change left for the block being filled", 30, false, false, false}};
    for (const Case& c : cases)
    {
        // Each case starts from a block boundary.
        mHandler->GetRebufferizer().ResetBlockPosition();
        if (c.leadFrames != 0)
        {
            Call lead(c.leadFrames);
            lead.changes = {{0, 0, 0.25f}};
            mHandler->Process(lead.Ready());
        }
        const uint32_t position = mHandler->GetRebufferizer().GetBlockPosition();
        mSteps->mRuns.clear();
        mSteps->mBegins = mSteps->mProcesses = mSteps->mSets = mSteps->mMidi = 0;
        Call call(300);
        if (c.change)
            call.changes = {{1, 100, 0.75f}};
        if (c.midi)
        {
            EngineMidiEvent e;
            e.mMidiWord = EngineMidiEvent::MakeWord(0x90, 60, 100);
            e.mSampleOffset = 10;
            call.midi = {e};
        }
        mHandler->Process(call.Ready());
        const uint32_t blocks = (position + 300) / 64;
        EXPECT_EQ(mHandler->GetLastBlockCount(), blocks) << c.what;
        if (c.oneRun)
        {
            EXPECT_EQ(mSteps->mRuns, (std::vector<uint32_t> {blocks})) << c.what;
            EXPECT_EQ(mSteps->mProcesses, 0) << c.what;
            EXPECT_EQ(mSteps->mBegins, 0) << c.what;
        }
        else
        {
            EXPECT_TRUE(mSteps->mRuns.empty()) << c.what;
            EXPECT_EQ(mSteps->mProcesses, static_cast<int>(blocks)) << c.what;
            EXPECT_EQ(mSteps->mBegins, static_cast<int>(blocks)) << c.what;
            EXPECT_EQ(mSteps->mSets + mSteps->mMidi, 1) << c.what << ": the block's change or event arrived";
        }
        for (float v : call.out[0])
            ASSERT_EQ(v, 0.0f) << c.what << ": a processor without audio leaves the output silent";
    }
}

namespace
{
/// One rebufferizer beside another: what a processor's blocks were handed, and its outputs.
struct WalkSide
{
    WalkSide(bool fixed)
    {
        Info_V5 info;
        info.mOutputNumber = 2;
        info.mInputNumber = 1;
        info.mFeedbackNumber = 1;
        info.mBlockSize = 64;
        info.mInterfaceVersion = 7;
        rebufferizer.Init(info, 0);
        if (fixed)
            rebufferizer.SetFixedBlockSize(128, true);
    }
    /// A block of the first call writes a ramp into the block's outputs and feedback (what the
    /// buffers hand out later); the blocks after it write nothing, as an idle processor's.
    static uint32_t Block(void* context, ProcessBlock& block)
    {
        auto& side = *static_cast<WalkSide*>(context);
        side.blocks.push_back(block.mTransport);
        if (side.writes)
            for (uint32_t i = 0; i < block.mFrameCount; ++i)
            {
                block.mOutputs[0][i] = side.scale * static_cast<float>(i + 1);
                block.mOutputs[1][i] = 0.0f - side.scale * static_cast<float>(i + 1); // no negative zero
                block.mFeedback[0][i] = 0.5f * static_cast<float>(i);
            }
        return 1;
    }
    static uint32_t Run(void* context, ProcessBlock& block, uint32_t count)
    {
        auto& side = *static_cast<WalkSide*>(context);
        side.runs.push_back(count);
        side.blocks.push_back(block.mTransport);
        return 1;
    }
    Rebufferizer rebufferizer;
    bool writes = true;
    float scale = 1.0f; ///< of the ramp the writing blocks leave in the outputs
    std::vector<ProcessTransport> blocks;
    std::vector<uint32_t> runs;
};
} // namespace

// A call without changes or MIDI walked for an idle run hands the host the same samples, leaves
// the same block position, count and transport, and gives the run the transport of the call's
// last completed block, as the block-by-block walk does; calls of every length, starting
// anywhere in a block, and aligned calls of a fixed host block size.
TEST(HostingRebufferizerIdle, AnIdleRunWalksTheCallAsTheBlockWalkDoes)
{
    struct Case
    {
        const char* what;
        bool fixed;
        std::vector<uint32_t> frames;
    };
    const Case cases[] = {{"calls of any length", false, {300, 20, 100, 64, 7, 1, 57, 512}},
                          {"aligned calls", true, {128, 128, 128}}};
    for (const Case& c : cases)
    {
        WalkSide byBlock(c.fixed);
        WalkSide byRun(c.fixed);
        double position = 2.5;
        bool first = true;
        for (const uint32_t frames : c.frames)
        {
            std::vector<std::vector<float>> outputs[2];
            std::vector<float> feedback[2];
            for (WalkSide* side : {&byBlock, &byRun})
            {
                const int s = side == &byBlock ? 0 : 1;
                Call call(frames);
                for (uint32_t i = 0; i < frames; ++i)
                    call.in[0][i] = static_cast<float>(i);
                call.out.assign(2, std::vector<float>(frames, -7.0f));
                call.outPtr = {call.out[0].data(), call.out[1].data()};
                call.block.mOutputs = call.outPtr.data();
                call.block.mOutputCount = 2;
                feedback[s].assign(frames, -7.0f);
                float* feedbackPointer = feedback[s].data();
                call.block.mFeedback = &feedbackPointer;
                call.block.mFeedbackCount = 1;
                call.block.mTransport.mPlaying = true;
                call.block.mTransport.mPositionInBeats = static_cast<float>(position);
                ProcessBlock& block = call.Ready();
                // The first call fills the buffers block by block on both sides.
                side->writes = first;
                const bool idle = !first && side == &byRun;
                ASSERT_TRUE(side->rebufferizer.Process(block, &WalkSide::Block, side, idle ? &WalkSide::Run : nullptr));
                outputs[s] = call.out;
            }
            position += frames * 120.0 / (60.0 * 48000.0);
            const std::string what = std::string(c.what) + ", a call of " + std::to_string(frames);
            EXPECT_EQ(outputs[1], outputs[0]) << what;
            EXPECT_EQ(feedback[1], feedback[0]) << what;
            EXPECT_EQ(byRun.rebufferizer.GetBlockPosition(), byBlock.rebufferizer.GetBlockPosition()) << what;
            EXPECT_EQ(byRun.rebufferizer.GetBlockCounter(), byBlock.rebufferizer.GetBlockCounter()) << what;
            if (!first && byBlock.rebufferizer.GetBlockCounter() != 0)
            {
                ASSERT_FALSE(byRun.runs.empty()) << what;
                EXPECT_EQ(byRun.runs.back(), byBlock.rebufferizer.GetBlockCounter()) << what;
                EXPECT_EQ(byRun.blocks.back().mTempo, byBlock.blocks.back().mTempo) << what;
                EXPECT_EQ(byRun.blocks.back().mPositionInBeats, byBlock.blocks.back().mPositionInBeats) << what;
                EXPECT_EQ(byRun.blocks.back().mPlaying, byBlock.blocks.back().mPlaying) << what;
            }
            first = false;
        }
        EXPECT_FALSE(byRun.runs.empty()) << c.what;
    }
}

namespace
{
/// The bits of each sample: a negative zero is not a zero here.
std::vector<std::vector<uint32_t>> SampleBits(const std::vector<std::vector<float>>& channels)
{
    std::vector<std::vector<uint32_t>> bits;
    for (const std::vector<float>& channel : channels)
    {
        bits.emplace_back(channel.size());
        std::memcpy(bits.back().data(), channel.data(), sizeof(float) * channel.size());
    }
    return bits;
}
} // namespace

// Idle calls hand the host the bits the blocks before them left in the buffers, as the block walk
// does: the zeroed buffers of a fresh rebufferizer, a ramp, silence written over a ramp, negative
// zeros, and a ramp left beyond the reach of a shorter block size's silence.
TEST(HostingRebufferizerIdle, IdleCallsHandOutWhatTheBlocksBeforeThemLeft)
{
    struct Step
    {
        uint32_t blockSize;
        bool writes; ///< a call whose blocks write the ramp times `scale`; else the size alone
        float scale;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"fresh buffers", {}},
        {"a ramp", {{64, true, 1.0f}}},
        {"silence over a ramp", {{64, true, 1.0f}, {64, true, 0.0f}}},
        {"negative zeros", {{64, true, -0.0f}}},
        {"a ramp beyond a shorter block's silence", {{64, true, 1.0f}, {32, true, 0.0f}, {64, false, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        WalkSide byBlock(false);
        WalkSide byRun(false);
        const auto play = [](WalkSide& side, uint32_t frames, bool idle) {
            Call call(frames);
            call.out.assign(2, std::vector<float>(frames, -7.0f));
            call.outPtr = {call.out[0].data(), call.out[1].data()};
            call.block.mOutputs = call.outPtr.data();
            call.block.mOutputCount = 2;
            std::vector<float> feedback(frames);
            float* feedbackPointer = feedback.data();
            call.block.mFeedback = &feedbackPointer;
            call.block.mFeedbackCount = 1;
            EXPECT_TRUE(side.rebufferizer.Process(call.Ready(), &WalkSide::Block, &side, idle ? &WalkSide::Run : nullptr));
            return call.out;
        };
        for (const Step& step : c.steps)
            for (WalkSide* side : {&byBlock, &byRun})
            {
                side->rebufferizer.SetBlockSize(step.blockSize);
                side->rebufferizer.ResetBlockPosition();
                side->writes = step.writes;
                side->scale = step.scale;
                if (step.writes)
                    play(*side, 3 * step.blockSize, false);
            }
        byBlock.writes = false;
        byRun.writes = false;
        for (const uint32_t frames : {100u, 7u, 64u, 300u})
        {
            const auto expected = SampleBits(play(byBlock, frames, false));
            EXPECT_EQ(SampleBits(play(byRun, frames, true)), expected) << c.what << ", a call of " << frames;
        }
        EXPECT_FALSE(byRun.runs.empty()) << c.what;
    }
}
