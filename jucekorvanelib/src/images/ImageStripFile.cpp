#include "images/ImageStripFile.h"

#include "CLog.h"
#include "images/SafeImageLoader.h"

#include <array>
#include <cstring>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
namespace
{
uint32_t LittleEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool Read32(juce::InputStream& in, uint32_t& value)
{
    uint8_t bytes[4];
    if (in.read(bytes, 4) != 4)
        return false;
    value = LittleEndian32(bytes);
    return true;
}

bool SeekTo(juce::InputStream& in, int64_t position)
{
    if (in.getPosition() == position)
        return true;
    return in.setPosition(position);
}

void LogTruncated(const std::string& path)
{
    KLOG("gui", kLogError, "Failed to read image strip file '", path, "': truncated header");
}
} // namespace

juce::Image ReadImageStripFrame(const std::string& path, uint32_t index)
{
    juce::FileInputStream in {juce::File(juce::String(path))};
    if (in.failedToOpen())
    {
        KLOG("gui", kLogError, "Failed to read image strip file '", path, "': ", in.getStatus().getErrorMessage());
        return {};
    }
    uint8_t magic[4];
    if (in.read(magic, 4) != 4)
    {
        LogTruncated(path);
        return {};
    }
    if (std::memcmp(magic, "ASTR", 4) != 0)
        return {};
    uint32_t reserved = 0, count = 0;
    if (!Read32(in, reserved) || !Read32(in, count))
    {
        LogTruncated(path);
        return {};
    }
    if (count <= index)
    {
        KLOG("gui", kLogError, "Trying to read bad strip index ", index, " in file '", path, "' containing ", count,
             " images.");
        return {};
    }
    // 64-bit arithmetic: a large index never wraps back into the header.
    const int64_t entry = static_cast<int64_t>(kImageStripHeaderSize) + 4 * static_cast<int64_t>(index);
    const int64_t length = in.getTotalLength();
    uint32_t offset = 0;
    if (entry + 4 > length || !SeekTo(in, entry) || !Read32(in, offset))
    {
        LogTruncated(path);
        return {};
    }
    if (offset < kImageStripHeaderSize || static_cast<int64_t>(offset) >= length)
    {
        KLOG("gui", kLogError, "Failed to read image strip file '", path, "': frame ", index, " lies at offset ",
             offset, " outside the file of ", length, " bytes");
        return {};
    }
    if (!SeekTo(in, offset))
        return {};
    // The frame runs at most to the end of the file; the decoder stops at the end of its image.
    juce::MemoryBlock frame;
    if (in.readIntoMemoryBlock(frame, length - offset) != static_cast<size_t>(length - offset))
    {
        LogTruncated(path);
        return {};
    }
    std::string error;
    juce::Image image = DecodeImageSafely(frame.getData(), frame.getSize(), error);
    if (!image.isValid())
        KLOG("gui", kLogError, "Failed to read image strip file '", path, "': frame ", index, " is refused: ", error);
    return image;
}

std::optional<std::pair<uint32_t, uint32_t>> ReadImageFileSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    file.seekg(0, std::ios::end);
    const std::streamoff fileSize = file.tellg();
    file.seekg(0, std::ios::beg);
    if (fileSize < 24)
        return std::nullopt;
    std::array<uint8_t, 24> h {};
    file.read(reinterpret_cast<char*>(h.data()), 24);
    const std::streamsize got = file.gcount();
    if (got >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF)
    {
        int64_t o = 2;
        bool frame = false;
        for (;;)
        {
            const uint8_t m = h[3];
            if (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC3 || m == 0xC9 || m == 0xCA || m == 0xCB)
            {
                frame = true;
                break;
            }
            const int64_t L = h[4] * 256 + h[5];
            if (o + L + 14 > fileSize)
                break;
            o += L + 2;
            file.clear();
            file.seekg(o);
            file.read(reinterpret_cast<char*>(h.data() + 2), 12);
            if (file.gcount() != 12 || h[2] != 0xFF)
                break;
        }
        if (!frame)
            return std::nullopt;
        return std::make_pair(static_cast<uint32_t>(h[9] * 256 + h[10]), static_cast<uint32_t>(h[7] * 256 + h[8]));
    }
    if (got < 24)
        return std::nullopt;
    if (h[0] == 'G' && h[1] == 'I' && h[2] == 'F')
        return std::make_pair(static_cast<uint32_t>(h[6] | (h[7] << 8)), static_cast<uint32_t>(h[8] | (h[9] << 8)));
    static const uint8_t png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(h.data(), png, 8) == 0 && std::memcmp(h.data() + 12, "IHDR", 4) == 0)
    {
        auto be = [&](int i) {
            return (static_cast<uint32_t>(h[i]) << 24) | (static_cast<uint32_t>(h[i + 1]) << 16) |
                   (static_cast<uint32_t>(h[i + 2]) << 8) | h[i + 3];
        };
        return std::make_pair(be(16), be(20));
    }
    if (std::memcmp(h.data(), "ASTR", 4) == 0)
        return std::make_pair(LittleEndian32(h.data() + 12), LittleEndian32(h.data() + 16));
    return std::nullopt;
}

} // namespace Korvane::JuceKorvaneLib
