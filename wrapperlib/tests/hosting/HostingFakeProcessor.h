#pragma once
// A processor compiled into the tests: copies input to output and records what each block got.

#include <Processor/IProcessor.h>

#include <cstring>
#include <string>
#include <vector>

namespace HostingTest
{
using namespace Korvane::Processor;

class FakeProcessor : public IProcessor_V7
{
public:
    struct BlockRecord
    {
        std::vector<ParameterPacket> changes; ///< values set, in order (offsets not kept)
        std::vector<ParameterPacket> packets; ///< the block's change list as handed, with offsets
        std::vector<EngineMidiEvent> midi;
        float position = 0.0f;
    };

    explicit FakeProcessor(uint32_t blockSize = 64, uint32_t inputs = 1, uint32_t outputs = 1,
                           std::vector<std::string> names = {"Gain", "Mode", "Level"})
        : mNames(std::move(names))
    {
        mInfoV5 = std::make_unique<Info_V5>();
        mInfoV5->mInterfaceVersion = 7;
        mInfoV5->mBlockSize = blockSize;
        mInfoV5->mInputNumber = inputs;
        mInfoV5->mOutputNumber = outputs;
        mBaseInfo.mBlockSize = blockSize;
        mValues.assign(mNames.size(), 0.0f);
    }
    bool SetUpProcessing(const ProcessSetup* setup) override
    {
        ++mSetUps;
        return true;
    }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (index >= mValues.size())
            return false;
        *value = mValues[index];
        return true;
    }
    bool SetParameterValue(uint32_t index, float value) override
    {
        if (index >= mValues.size())
            return false;
        mValues[index] = value;
        mSets.push_back({static_cast<int32_t>(index), 0, value});
        return true;
    }
    bool GetParameterName(uint32_t index, char* name) override
    {
        if (index >= mNames.size())
            return false;
        std::strcpy(name, mNames[index].c_str());
        return true;
    }
    bool GetParameterIdAndName(uint32_t index, int32_t* id, ProcessorParamInfo* info) override
    {
        if (!IProcessor::GetParameterIdAndName(index, id, info))
            return false;
        if (index < mIds.size())
            *id = mIds[index];
        if (index == 1)
            info->mValueCount = 4;
        return true;
    }
    uint32_t GetNumParameters() override { return static_cast<uint32_t>(mNames.size()); }
    uint32_t GetBlockSize(float) override { return mRequestedBlockSize != 0 ? mRequestedBlockSize : mBaseInfo.mBlockSize; }
    bool BeginBlock() override
    {
        mBlocks.push_back({});
        mSetsBefore = mSets.size();
        return true;
    }
    bool ProcessMidiEvent(const EngineMidiEvent* event) override
    {
        mBlocks.back().midi.push_back(*event);
        return true;
    }
    uint32_t Process(ProcessBlock* block) override
    {
        BlockRecord& record = mBlocks.back();
        record.changes.assign(mSets.begin() + static_cast<long>(mSetsBefore), mSets.end());
        if (block->mChanges != nullptr)
            record.packets.assign(block->mChanges, block->mChanges + block->mChangeCount);
        record.position = block->mTransport.mPositionInBeats;
        for (uint32_t c = 0; c < block->mOutputCount; ++c)
            for (uint32_t i = 0; i < block->mFrameCount; ++i)
                block->mOutputs[c][i] = c < block->mInputCount ? block->mInputs[c][i] : 1.0f;
        if (!mPending.empty())
        {
            mOutput = mPending;
            mPending.clear();
        }
        return 1;
    }
    bool GetOutputParamEvents(ParameterPacket** events, uint32_t* count) override
    {
        mHanded = mOutput;
        mOutput.clear();
        *events = mHanded.empty() ? nullptr : mHanded.data();
        *count = static_cast<uint32_t>(mHanded.size());
        return true;
    }
    bool ReservedQueryC() override { return mQueryC; }
    void ReservedHookC() override { ++mHookC; }

    std::vector<std::string> mNames;
    std::vector<int32_t> mIds;
    std::vector<float> mValues;
    std::vector<ParameterPacket> mSets;
    std::vector<BlockRecord> mBlocks;
    std::vector<ParameterPacket> mPending; ///< becomes output after the next block
    std::vector<ParameterPacket> mOutput;
    std::vector<ParameterPacket> mHanded;
    uint32_t mRequestedBlockSize = 0;
    int mSetUps = 0;
    bool mQueryC = false;
    int mHookC = 0;

private:
    std::size_t mSetsBefore = 0;
};

class FakeFactory : public IProcessorFactory
{
public:
    explicit FakeFactory(FakeProcessor* next = nullptr) : mNext(next) { std::strcpy(mProductNameText, "Fake"); }
    uint32_t GetInterfaceVersion() override { return 7; }
    IProcessor* CreateProcessor() override
    {
        IProcessor* p = mNext != nullptr ? mNext : new FakeProcessor();
        mNext = nullptr;
        mLast = static_cast<FakeProcessor*>(p);
        return p;
    }
    FakeProcessor* mNext;
    FakeProcessor* mLast = nullptr;
};
} // namespace HostingTest
