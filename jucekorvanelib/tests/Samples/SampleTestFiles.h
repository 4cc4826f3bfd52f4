#pragma once
// WAV files written by the tests: 16-bit PCM with any channel count, frame count and rate.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace SampleTestFiles
{
inline void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// Writes a WAV file; frame f of channel c holds `value(f, c)` (−1..1). Creates the folders.
template <typename Value>
void WriteWav(const std::filesystem::path& path, int channels, int64_t frames, int rate, Value value)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, static_cast<uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<uint32_t>(rate), 4);
    PutLittleEndian(out, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLittleEndian(out, static_cast<uint32_t>(channels * 2), 2);
    PutLittleEndian(out, 16, 2);
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            const double v = std::max(-1.0, std::min(1.0, static_cast<double>(value(f, c))));
            PutLittleEndian(out, static_cast<uint32_t>(static_cast<int16_t>(std::lround(v * 32767.0))), 2);
        }
}

/// A sine of 440 Hz at half scale on every channel.
inline void WriteSineWav(const std::filesystem::path& path, int channels, int64_t frames, int rate = 48000)
{
    WriteWav(path, channels, frames, rate, [rate](int64_t f, int) {
        return 0.5 * std::sin(2.0 * 3.141592653589793 * 440.0 * static_cast<double>(f) / rate);
    });
}
} // namespace SampleTestFiles
