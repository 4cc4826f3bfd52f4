#include "Params/ParamValue.h"

#include "CLog.h"

#include <cstring>
#include <memory>

namespace Korvane::WrapperLib
{

ParamValue::ParamValue() noexcept
{
    std::memset(&mPayload, 0, sizeof(mPayload));
    mPayload.floatValue = 0.0f;
}

ParamValue::ParamValue(float value) noexcept : ParamValue() { mPayload.floatValue = value; }

ParamValue::ParamValue(const void* data, std::size_t length) : ParamValue() { SetData(data, length); }

ParamValue::ParamValue(const ParamValue& other) : ParamValue()
{
    if (other.IsFloat())
        mPayload.floatValue = other.mPayload.floatValue;
    else
        SetData(other.GetData(), other.mSize);
}

ParamValue::ParamValue(ParamValue&& other) noexcept : ParamValue()
{
    MoveAssign(other);
    mSize = other.mSize;
    other.SetFloat(0.0f);
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    if (this == &other)
        return *this;
    if (other.IsData())
        SetData(other.GetData(), other.mSize);
    else
        SetFloat(other.mPayload.floatValue);
    return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& other) noexcept
{
    if (this == &other)
        return *this;
    MoveAssign(other);
    mSize = other.mSize;
    other.SetFloat(0.0f);
    return *this;
}

ParamValue::~ParamValue() { FreeHeap(); }

void ParamValue::FreeHeap() noexcept
{
    if (mKind == kHeapData)
    {
        delete[] mPayload.heap.block;
        mPayload.heap.block = nullptr;
        mPayload.heap.capacity = 0;
    }
}

void ParamValue::MoveAssign(ParamValue& other) noexcept
{
    if (this == &other)
        return;
    FreeHeap();
    mKind = other.mKind;
    std::memcpy(&mPayload, &other.mPayload, sizeof(mPayload));
    if (other.mKind == kHeapData)
    {
        // the block changes owner; the caller copies the size, then resets the source
        other.mKind = kFloat;
        std::memset(&other.mPayload, 0, sizeof(other.mPayload));
    }
}

void ParamValue::SetFloat(float value) noexcept
{
    FreeHeap();
    std::memset(&mPayload, 0, sizeof(mPayload));
    mKind = kFloat;
    mPayload.floatValue = value;
    mSize = 4;
}

float ParamValue::GetFloat() const
{
    if (mKind == kFloat)
        return mPayload.floatValue;
    CLog::GetInstance()->Log("internal", Korvane::kLogError, "GetFloat called on a ParamValue containing data.");
    return 0.0f;
}

void ParamValue::SetData(const void* source, std::size_t length)
{
    if (length > kInlineCapacity)
    {
        if (mKind != kHeapData || mPayload.heap.capacity < length || length * 2 < mPayload.heap.capacity)
        {
            // Allocate before releasing anything, so that a failed allocation keeps the value.
            std::unique_ptr<uint8_t[]> block(new uint8_t[length]());
            if (source != nullptr)
                std::memcpy(block.get(), source, length);
            FreeHeap();
            mKind = kHeapData;
            mPayload.heap.block = block.release();
            mPayload.heap.capacity = length;
        }
        else if (source == nullptr)
            std::memset(mPayload.heap.block, 0, length);
        else if (source != mPayload.heap.block)
            std::memmove(mPayload.heap.block, source, length);
        mSize = length;
        return;
    }
    uint8_t bytes[kInlineCapacity] = {};
    if (source != nullptr && length > 0)
        std::memcpy(bytes, source, length); // source may be our own heap block
    FreeHeap();
    mKind = kInlineData;
    std::memcpy(mPayload.bytes, bytes, kInlineCapacity);
    mSize = length;
}

const uint8_t* ParamValue::GetData() const
{
    return mKind == kHeapData ? mPayload.heap.block : mPayload.bytes;
}

uint8_t* ParamValue::GetData()
{
    return mKind == kHeapData ? mPayload.heap.block : mPayload.bytes;
}

bool ParamValue::operator==(const ParamValue& other) const
{
    if (IsFloat() || other.IsFloat())
        return IsFloat() && other.IsFloat() && mPayload.floatValue == other.mPayload.floatValue;
    return mSize == other.mSize && (mSize == 0 || std::memcmp(GetData(), other.GetData(), mSize) == 0);
}

} // namespace Korvane::WrapperLib
