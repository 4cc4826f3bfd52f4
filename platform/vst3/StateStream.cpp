#include "vst3/StateStream.h"

#include <algorithm>

using namespace Steinberg;

namespace Korvane::Platform
{
bool WriteAll(IBStream* stream, const void* data, std::size_t size)
{
    if (stream == nullptr)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        const auto chunk = static_cast<int32>(std::min<std::size_t>(size - done, 0x40000000u));
        int32 written = 0;
        if (stream->write(const_cast<char*>(bytes + done), chunk, &written) != kResultOk || written <= 0)
            return false;
        done += static_cast<std::size_t>(std::min(written, chunk));
    }
    return true;
}

bool WriteAll(IBStream* stream, const std::string& bytes)
{
    return WriteAll(stream, bytes.data(), bytes.size());
}

bool ReadRemaining(IBStream* stream, std::string& bytes, std::size_t maxBytes)
{
    bytes.clear();
    if (stream == nullptr)
        return false;
    int64 start = 0;
    int64 end = 0;
    const bool seekable = stream->tell(&start) == kResultOk && stream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk
        && stream->seek(start, IBStream::kIBSeekSet, nullptr) == kResultOk;
    if (seekable)
    {
        if (end < start || static_cast<uint64>(end - start) > maxBytes)
            return false;
        const auto size = static_cast<std::size_t>(end - start);
        std::string buffer(size, '\0');
        std::size_t done = 0;
        while (done < size)
        {
            int32 read = 0;
            const auto chunk = static_cast<int32>(std::min<std::size_t>(size - done, 0x40000000u));
            if (stream->read(buffer.data() + done, chunk, &read) != kResultOk || read <= 0)
                return false;
            done += static_cast<std::size_t>(std::min(read, chunk));
        }
        bytes.swap(buffer);
        return true;
    }
    // A stream that cannot seek: read until it ends, bounded.
    char block[65536];
    for (;;)
    {
        int32 read = 0;
        if (stream->read(block, sizeof(block), &read) != kResultOk || read <= 0)
            return true;
        if (bytes.size() + static_cast<std::size_t>(read) > maxBytes)
            return false;
        bytes.append(block, static_cast<std::size_t>(read));
    }
}
} // namespace Korvane::Platform
