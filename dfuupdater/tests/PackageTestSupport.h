#pragma once
// Firmware packages made in the test: images with their header, info.json, and the ZIP around them.

#include <device/FirmwareImage.h>
#include <digest/FileDescriptorMd5.h>

#include "ZipFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace DfuTest
{
/// The 6-voice synthesizer's product id.
constexpr uint16_t kModel = 0x0406;

inline std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

/// An image of `size` payload bytes for the product and image number, at version 3.minor.0.
inline std::string Image(uint16_t product, uint16_t number, uint8_t minor, size_t size)
{
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<uint8_t>((i * 131 + number) >> 3);
    return Bytes(Korvane::USB::MakeFirmwareImage(product, number, 3, minor, 0, payload));
}

/// One image entry of info.json, with its size and SHA-256.
inline nlohmann::json Listed(const std::string& fileName, int number, const std::string& content)
{
    return {{"image_num", number},
            {"file_name", fileName},
            {"size", content.size()},
            {"sha256", Korvane::Platform::Sha256Hex(content.data(), content.size())}};
}

/// A ZIP of the entries written to `path`; false when it cannot be written.
inline bool WritePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    Korvane::ZipFile zip;
    for (const auto& [name, content] : entries)
        if (!zip.AddFileContent(name, content))
            return false;
    return zip.WriteToFile(path);
}

/// The usual package: info.json for the synthesizer and its main image (and image 1 when asked).
inline std::vector<std::pair<std::string, std::string>> GoodEntries(uint16_t product, uint8_t minor, size_t size,
                                                                    bool twoImages = false)
{
    const auto main = Image(product, 0, minor, size);
    nlohmann::json images = nlohmann::json::array();
    std::vector<std::pair<std::string, std::string>> entries;
    if (twoImages)
    {
        const auto voice = Image(product, 1, minor, size / 2);
        images.push_back(Listed("images/voice.bin", 1, voice));
        entries.emplace_back("images/voice.bin", voice);
    }
    images.push_back(Listed("images/main.bin", 0, main));
    entries.emplace_back("images/main.bin", main);
    nlohmann::json info = {{"productid", "0x" + [&] {
                                char text[8];
                                std::snprintf(text, sizeof(text), "%x", product);
                                return std::string(text);
                            }()},
                           {"method", "dfu"},
                           {"images", images}};
    entries.emplace_back("info.json", info.dump());
    return entries;
}
} // namespace DfuTest
