// A processor library for the display gallery: no sound, seven feedback channels the displays
// read. Channel 0 carries a full-scale 1 kHz sine (silence while "Fixture_Silence" is on), channel 1
// a ramp from 0 to 1 once a second, channel 2 the sine's frequency in hertz, channels 3 to 6 the
// sine again (a stream has one reader: each display reads its own). Every 512 samples it also
// sends a block of 16 values to its data parameter "Fixture_Trace": 0.75, or 0.25 while silent.

#include <Processor/IProcessor.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
using namespace Korvane::Processor;

constexpr uint32_t kFeedbackChannels = 7;
constexpr uint32_t kFixtureBlockSize = 32;
constexpr double kSineHertz = 1000.0;
const char* const kSilenceName = "Fixture_Silence";
const char* const kTraceName = "Fixture_Trace";
constexpr uint32_t kTraceIndex = 1;
constexpr uint32_t kTraceValues = 16;
constexpr uint64_t kTracePeriod = 512;

class DisplayFixtureProcessor : public IProcessor_V7
{
public:
    DisplayFixtureProcessor()
    {
        mInfoV5 = std::make_unique<Info_V5>();
        mInfoV5->mInterfaceVersion = 7;
        mInfoV5->mOutputNumber = 2;
        mInfoV5->mFeedbackNumber = kFeedbackChannels;
        mInfoV5->mBlockSize = kFixtureBlockSize;
        mBaseInfo.mOutputNumber = 2;
        mBaseInfo.mFeedbackNumber = kFeedbackChannels;
        mBaseInfo.mBlockSize = kFixtureBlockSize;
        mBaseInfo.mInterfaceVersion = 3;
        static_cast<Info_V2&>(mInfoV4) = mBaseInfo;
        mInfoV4.mInterfaceVersion = 4;
        static_cast<Info_V4&>(mInfoV5Data) = mInfoV4;
        mInfoV5Data.mInterfaceVersion = 5;
    }

    bool SetUpProcessing(const ProcessSetup* setup) override
    {
        if (setup != nullptr && setup->mSampleRate > 0.0f)
            mSampleRate = setup->mSampleRate;
        return true;
    }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (index != 0 || value == nullptr)
            return false;
        *value = mSilence;
        return true;
    }
    bool SetParameterValue(uint32_t index, float value) override
    {
        if (index != 0)
            return false;
        mSilence = value;
        return true;
    }
    bool GetParameterName(uint32_t index, char* name) override
    {
        if (index > kTraceIndex || name == nullptr)
            return false;
        std::strcpy(name, index == 0 ? kSilenceName : kTraceName);
        return true;
    }
    uint32_t GetNumParameters() override { return 2; }
    bool OnInitialize() override { return true; }
    bool GetOutputQueue2(DataMessage** messages, uint32_t* count) override
    {
        *messages = nullptr;
        *count = 0;
        if (!mTracePending)
            return true;
        mTracePending = false;
        mTraceMessage.mId = kTraceIndex;
        mTraceMessage.mSize = sizeof(mTrace);
        mTraceMessage.mData = mTrace;
        *messages = &mTraceMessage;
        *count = 1;
        return true;
    }
    bool ReservedQueryC() override { return false; }
    void ReservedHookC() override {}

    uint32_t Process(ProcessBlock* block) override
    {
        if (block == nullptr)
            return 0;
        for (uint32_t c = 0; c < block->mOutputCount; ++c)
            if (block->mOutputs != nullptr && block->mOutputs[c] != nullptr)
                std::memset(block->mOutputs[c], 0, sizeof(float) * block->mFrameCount);
        const double rate = mSampleRate > 0.0f ? static_cast<double>(mSampleRate) : 48000.0;
        const bool silent = mSilence >= 0.5f;
        float* const* feedback = block->mFeedback;
        const uint32_t channels = feedback != nullptr ? block->mFeedbackCount : 0;
        for (uint32_t i = 0; i < block->mFrameCount; ++i)
        {
            const double t = static_cast<double>(mPosition + i) / rate;
            const float sine = silent ? 0.0f : static_cast<float>(std::sin(2.0 * M_PI * kSineHertz * t));
            const float values[kFeedbackChannels] = {sine, static_cast<float>(t - std::floor(t)),
                                                     static_cast<float>(kSineHertz), sine, sine, sine, sine};
            for (uint32_t c = 0; c < channels && c < kFeedbackChannels; ++c)
                if (feedback[c] != nullptr)
                    feedback[c][i] = values[c];
        }
        // The trace's block once a period, handed out by the next GetOutputQueue2.
        if ((mPosition + block->mFrameCount) / kTracePeriod != mPosition / kTracePeriod)
        {
            for (float& v : mTrace)
                v = silent ? 0.25f : 0.75f;
            mTracePending = true;
        }
        mPosition += block->mFrameCount;
        return 1;
    }

private:
    float mSampleRate = 48000.0f;
    float mSilence = 0.0f;
    float mTrace[kTraceValues] = {};
    DataMessage mTraceMessage;
    bool mTracePending = false;
    uint64_t mPosition = 0;
};

class DisplayFixtureFactory : public IProcessorFactory
{
public:
    DisplayFixtureFactory() { std::strcpy(mProductNameText, "DisplayFixture"); }
    uint32_t GetInterfaceVersion() override { return 7; }
    IProcessor* CreateProcessor() override { return new DisplayFixtureProcessor(); }
};
} // namespace

extern "C" __attribute__((visibility("default"))) IProcessorFactory* GetProcessorFactory()
{
    return new DisplayFixtureFactory();
}
