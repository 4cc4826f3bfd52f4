#pragma once
// A parameter value: a float, or a block of data (inline up to 16 bytes, else on the heap).

#include <cstddef>
#include <cstdint>

namespace Korvane::WrapperLib
{

/// Tagged value of a parameter. Floats and data of at most 16 bytes never touch the heap; a
/// heap block is reused for same-size or slightly smaller data. No locking: copy a value when
/// it crosses threads.
class ParamValue
{
public:
    enum Kind : int32_t
    {
        kFloat = 1,
        kHeapData = 2,
        kInlineData = 3
    };
    static constexpr std::size_t kInlineCapacity = 16;

    /// The float 0.0.
    ParamValue() noexcept;
    /// A float value.
    ParamValue(float value) noexcept; // NOLINT: implicit on purpose, values are floats mostly
    ParamValue(const void* data, std::size_t length);
    ParamValue(const ParamValue& other);
    ParamValue(ParamValue&& other) noexcept;
    ParamValue& operator=(const ParamValue& other);
    ParamValue& operator=(ParamValue&& other) noexcept;
    ~ParamValue();

    /// Takes over the other value's content (a heap block changes owner); the caller then
    /// copies the size. Frees this value's own heap block first.
    void MoveAssign(ParamValue& other) noexcept;

    void SetFloat(float value) noexcept;
    /// The float of a float value; for data logs "GetFloat called on a ParamValue containing
    /// data." (category "internal", level 4) and answers 0.
    float GetFloat() const;
    /// Copies `length` bytes (zero-fills when source is null). Keeps the previous content when
    /// the allocation fails.
    void SetData(const void* source, std::size_t length);

    Kind GetKind() const { return mKind; }
    bool IsFloat() const { return mKind == kFloat; }
    bool IsData() const { return mKind != kFloat; }
    /// The heap block, the inline bytes, or the float's four bytes.
    const uint8_t* GetData() const;
    uint8_t* GetData();
    /// Bytes in use: 4 for a float, the data length otherwise.
    std::size_t GetSize() const { return mSize; }
    void SetSize(std::size_t size) { mSize = size; }
    /// Heap capacity of a kHeapData value, 0 otherwise.
    std::size_t GetCapacity() const { return mKind == kHeapData ? mPayload.heap.capacity : 0; }

    bool operator==(const ParamValue& other) const;
    bool operator!=(const ParamValue& other) const { return !(*this == other); }
    /// False for a data value, without logging.
    bool operator==(float value) const { return mKind == kFloat && mPayload.floatValue == value; }
    bool operator!=(float value) const { return mKind != kFloat || mPayload.floatValue != value; }

private:
    void FreeHeap() noexcept;

    Kind mKind = kFloat;
    union Payload
    {
        float floatValue;
        struct
        {
            uint8_t* block;
            std::size_t capacity;
        } heap;
        uint8_t bytes[kInlineCapacity];
    } mPayload;
    std::size_t mSize = 4;
};

} // namespace Korvane::WrapperLib
