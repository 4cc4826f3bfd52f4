#pragma once
// Host streams for tests: one that takes only a limited number of bytes.

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>

/// A memory stream that fails writes once `capacity` bytes were written.
class LimitedStream : public Steinberg::MemoryStream
{
public:
    explicit LimitedStream(Steinberg::int64 capacity) : mCapacity(capacity) {}

    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        Steinberg::int64 pos = 0;
        tell(&pos);
        const auto allowed = static_cast<Steinberg::int32>(std::max<Steinberg::int64>(0, std::min<Steinberg::int64>(numBytes, mCapacity - pos)));
        if (allowed == 0)
        {
            if (numBytesWritten)
                *numBytesWritten = 0;
            return Steinberg::kResultFalse;
        }
        return MemoryStream::write(buffer, allowed, numBytesWritten);
    }

private:
    Steinberg::int64 mCapacity;
};
