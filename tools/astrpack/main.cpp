// astrpack: packs the frames of a widget graphic into one image-strip file.
//
//   astrpack [--width W --height H] <output.astr> <frame1> [<frame2> ...]
//
// Each frame is copied unchanged (PNG, JPEG or GIF). The frame size written to the header is
// that of the first frame unless --width/--height are given. The output is written to a
// temporary file and renamed into place, so a failed run never leaves a half-written strip.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Width and height from a PNG, GIF or JPEG header.
std::optional<std::pair<uint32_t, uint32_t>> FrameSize(const std::vector<uint8_t>& d)
{
    if (d.size() >= 24 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(d.data() + 12, "IHDR", 4) == 0)
    {
        auto be = [&](size_t i) { return (uint32_t(d[i]) << 24) | (uint32_t(d[i + 1]) << 16) | (uint32_t(d[i + 2]) << 8) | d[i + 3]; };
        return std::make_pair(be(16), be(20));
    }
    if (d.size() >= 10 && std::memcmp(d.data(), "GIF", 3) == 0)
        return std::make_pair(uint32_t(d[6] | (d[7] << 8)), uint32_t(d[8] | (d[9] << 8)));
    if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8)
    {
        size_t o = 2;
        while (o + 9 < d.size() && d[o] == 0xFF)
        {
            const uint8_t m = d[o + 1];
            if (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC3 || m == 0xC9 || m == 0xCA || m == 0xCB)
                return std::make_pair(uint32_t(d[o + 7] * 256 + d[o + 8]), uint32_t(d[o + 5] * 256 + d[o + 6]));
            o += 2 + size_t(d[o + 2] * 256 + d[o + 3]);
        }
    }
    return std::nullopt;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

int Usage()
{
    std::cerr << "usage: astrpack [--width W --height H] <output.astr> <frame1> [<frame2> ...]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::optional<uint32_t> width, height;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if ((a == "--width" || a == "--height") && i + 1 < argc)
        {
            const unsigned long v = std::stoul(argv[++i]);
            (a == "--width" ? width : height) = uint32_t(v);
        }
        else
            args.push_back(a);
    }
    if (args.size() < 2)
        return Usage();
    const std::string output = args[0];
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 1; i < args.size(); ++i)
    {
        auto data = ReadFile(args[i]);
        if (!data || data->empty())
        {
            std::cerr << "astrpack: cannot read " << args[i] << "\n";
            return 1;
        }
        frames.push_back(std::move(*data));
    }
    const auto size = FrameSize(frames.front());
    if (!width)
        width = size ? size->first : 0;
    if (!height)
        height = size ? size->second : 0;

    std::vector<uint8_t> out;
    out.insert(out.end(), {'A', 'S', 'T', 'R'});
    Put32(out, 0);
    Put32(out, uint32_t(frames.size()));
    Put32(out, *width);
    Put32(out, *height);
    uint64_t offset = 20 + 4 * uint64_t(frames.size());
    for (const auto& f : frames)
    {
        if (offset > UINT32_MAX)
        {
            std::cerr << "astrpack: strip larger than 4 GiB\n";
            return 1;
        }
        Put32(out, uint32_t(offset));
        offset += f.size();
    }
    for (const auto& f : frames)
        out.insert(out.end(), f.begin(), f.end());

    const std::string temporary = output + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!file.flush())
        {
            std::remove(temporary.c_str());
            std::cerr << "astrpack: cannot write " << output << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        std::cerr << "astrpack: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
