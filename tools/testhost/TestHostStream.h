#pragma once
// An in-memory stream that the test host hands to the plug-in: it reads the bytes it holds and
// grows by what the plug-in writes, counting the writes.

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace Korvane::Tools
{
class ByteStream : public Steinberg::IBStream
{
public:
    ByteStream() = default;
    explicit ByteStream(std::string bytes) : mBytes(std::move(bytes)) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = static_cast<Steinberg::int64>(mBytes.size()) - mPosition;
        const auto count = std::max<Steinberg::int64>(0, std::min<Steinberg::int64>(numBytes, available));
        if (count > 0)
            std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(count));
        mPosition += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<Steinberg::int32>(count);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* written) override
    {
        if (buffer == nullptr || numBytes < 0)
            return Steinberg::kInvalidArgument;
        mBytes.replace(static_cast<std::size_t>(mPosition), static_cast<std::size_t>(numBytes),
                       static_cast<const char*>(buffer), static_cast<std::size_t>(numBytes));
        mPosition += numBytes;
        ++mWrites;
        if (written != nullptr)
            *written = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto size = static_cast<Steinberg::int64>(mBytes.size());
        const Steinberg::int64 target = mode == kIBSeekCur ? mPosition + pos : mode == kIBSeekEnd ? size + pos : pos;
        if (target < 0 || target > size)
            return Steinberg::kResultFalse;
        mPosition = target;
        if (result != nullptr)
            *result = mPosition;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = mPosition;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefs; }
    Steinberg::uint32 PLUGIN_API release() override { return --mRefs; }

    const std::string& Bytes() const { return mBytes; }
    /// The number of writes the plug-in made.
    int GetWriteCount() const { return mWrites; }

private:
    std::string mBytes;
    Steinberg::int64 mPosition = 0;
    int mWrites = 0;
    std::atomic<Steinberg::uint32> mRefs {1};
};
} // namespace Korvane::Tools
