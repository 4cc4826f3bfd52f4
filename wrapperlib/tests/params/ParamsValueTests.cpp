// Parameter ids and values.

#include "params/ParamsLogCapture.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Korvane::WrapperLib;

namespace
{
std::vector<uint8_t> PatternBytes(std::size_t n, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
} // namespace

TEST(ParamsIds, SlotIndexAndInternalFlag)
{
    EXPECT_TRUE(InternalParamIds::IsInternalParam(0x800F4241u));
    EXPECT_EQ(InternalParamIds::GetParamIndex(0x800F4241u), 0x000F4241u);
    EXPECT_EQ(InternalParamIds::GetSlot(0x800F4241u), 1u);
    EXPECT_EQ(InternalParamIds::GetIndexInSlot(0x800F4241u), 1u);
    EXPECT_EQ(InternalParamIds::MakeSlotId(0x80000007u, 1), 0x800F4247u);
    EXPECT_FALSE(InternalParamIds::IsInternalParam(2000005u));
    EXPECT_EQ(InternalParamIds::GetSlot(2000005u), 2u);
}

TEST(ParamsValue, DefaultIsFloatZero)
{
    ParamValue value;
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.0f);
}

TEST(ParamsValue, SmallDataInlineLargeDataOnTheHeapWithReuse)
{
    ParamValue value;
    value.SetData(PatternBytes(16).data(), 16);
    EXPECT_EQ(value.GetKind(), ParamValue::kInlineData);
    value.SetData(PatternBytes(17).data(), 17);
    EXPECT_EQ(value.GetKind(), ParamValue::kHeapData);
    EXPECT_EQ(value.GetCapacity(), 17u);

    value.SetData(PatternBytes(40).data(), 40);
    EXPECT_EQ(value.GetCapacity(), 40u);
    const uint8_t* block = value.GetData();
    value.SetData(PatternBytes(30, 9).data(), 30);
    EXPECT_EQ(value.GetData(), block); // kept: 30 needs more than half of 40
    EXPECT_EQ(value.GetCapacity(), 40u);
    EXPECT_EQ(value.GetSize(), 30u);
    EXPECT_EQ(std::memcmp(value.GetData(), PatternBytes(30, 9).data(), 30), 0);
    value.SetData(PatternBytes(19).data(), 19);
    EXPECT_EQ(value.GetCapacity(), 19u); // 40 > 2 x 19: replaced
    value.SetData(PatternBytes(8).data(), 8);
    EXPECT_EQ(value.GetKind(), ParamValue::kInlineData);
    EXPECT_EQ(value.GetSize(), 8u);
    EXPECT_EQ(std::memcmp(value.GetData(), PatternBytes(8).data(), 8), 0);
}

TEST(ParamsValue, NullSourceZeroFillsAndOwnDataCanBeReassigned)
{
    ParamValue value;
    value.SetData(nullptr, 32);
    EXPECT_EQ(value.GetSize(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(value.GetData(), value.GetData() + 32), std::vector<uint8_t>(32, 0));

    value.SetData(PatternBytes(40).data(), 40);
    value.SetData(value.GetData() + 30, 10); // shrinks to inline from its own block
    EXPECT_EQ(std::memcmp(value.GetData(), PatternBytes(40).data() + 30, 10), 0);
}

TEST(ParamsValue, EqualityComparesKindSizeAndBytes)
{
    const float f = 0.25f;
    ParamValue asFloat(f);
    ParamValue asData(&f, sizeof f);
    EXPECT_FALSE(asFloat == asData);

    ParamValue inlineData(PatternBytes(16).data(), 16);
    ParamValue heapData(PatternBytes(40).data(), 40);
    heapData.SetData(PatternBytes(16).data(), 16);
    EXPECT_TRUE(inlineData == heapData);
    ParamValue shrunk(PatternBytes(40).data(), 40);
    shrunk.SetData(PatternBytes(25).data(), 25);
    EXPECT_EQ(shrunk.GetKind(), ParamValue::kHeapData);
    EXPECT_TRUE(shrunk == ParamValue(PatternBytes(25).data(), 25));

    ParamsLogCapture log;
    EXPECT_FALSE(asData == 0.25f);
    EXPECT_TRUE(asData != 0.25f);
    EXPECT_TRUE(asFloat == 0.25f);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(ParamsValue, MoveTransfersTheBlockAndResetsTheSource)
{
    ParamValue source(PatternBytes(40).data(), 40);
    const uint8_t* block = source.GetData();
    ParamValue target(PatternBytes(50).data(), 50);
    target = std::move(source);
    EXPECT_EQ(target.GetData(), block);
    EXPECT_EQ(target.GetSize(), 40u);
    EXPECT_TRUE(source.IsFloat());
    EXPECT_EQ(source.GetSize(), 4u);
    EXPECT_EQ(source.GetFloat(), 0.0f);

    ParamValue copy(target);
    EXPECT_NE(copy.GetData(), target.GetData());
    EXPECT_TRUE(copy == target);
}

TEST(ParamsValue, GetFloatOnDataLogsAndAnswersZero)
{
    ParamsLogCapture log;
    ParamValue data(PatternBytes(3).data(), 3);
    EXPECT_EQ(data.GetFloat(), 0.0f);
    EXPECT_EQ(data.GetFloat(), 0.0f);
    EXPECT_EQ(log.Count("GetFloat called on a ParamValue containing data."), 2);
}
