// Writes a firmware package of the synthesizer for the end-to-end tests: info.json and the main
// image (and a voice image with --images 2), or a package spoiled in one way.
// Usage: qnx-fwpack <out.qxf> [--model 6|12] [--version X.Y.Z] [--size BYTES] [--images 1|2]
//                   [--spoil digest|traversal|target]

#include <device/FirmwareImage.h>
#include <digest/FileDescriptorMd5.h>

#include "ZipFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kUsage = "usage: qnx-fwpack <out.qxf> [--model 6|12] [--version X.Y.Z] [--size BYTES] [--images 1|2]"
                           " [--spoil digest|traversal|target]\n";

int Usage()
{
    std::cerr << kUsage;
    return 2;
}

std::string Image(uint16_t product, uint16_t number, int major, int minor, int patch, size_t size)
{
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<uint8_t>((i * 131 + number) >> 3);
    const auto bytes = Korvane::USB::MakeFirmwareImage(product, number, static_cast<uint8_t>(major),
                                                       static_cast<uint8_t>(minor), static_cast<uint16_t>(patch), payload);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string out = argv[1];
    // The package file comes first: a word beginning with "-" there is an option, not a file name.
    if (out == "--help" || out == "-h")
    {
        std::cout << kUsage;
        return 0;
    }
    if (out.empty() || out[0] == '-')
        return Usage();
    int model = 6, major = 3, minor = 2, patch = 0, images = 1;
    size_t size = 40000;
    std::string spoil;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--model")
            model = std::atoi(value.c_str());
        else if (option == "--version")
        {
            if (std::sscanf(value.c_str(), "%d.%d.%d", &major, &minor, &patch) != 3)
                return Usage();
        }
        else if (option == "--size")
            size = static_cast<size_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--images")
            images = std::atoi(value.c_str());
        else if (option == "--spoil")
            spoil = value;
        else
            return Usage();
    }
    if ((argc - 2) % 2 != 0 || (model != 6 && model != 12) || images < 1 || images > 2)
        return Usage();
    const uint16_t product = model == 12 ? 0x0407 : 0x0406;
    const uint16_t target = spoil == "target" ? static_cast<uint16_t>(product ^ 1) : product;

    Korvane::ZipFile zip;
    nlohmann::json listed = nlohmann::json::array();
    for (int number = images - 1; number >= 0; --number)
    {
        const std::string content = Image(target, static_cast<uint16_t>(number), major, minor, patch,
                                          number == 0 ? size : size / 2);
        std::string name = number == 0 ? "images/main.bin" : "images/voice.bin";
        if (spoil == "traversal" && number == 0)
            name = "../main.bin";
        std::string digest = Korvane::Platform::Sha256Hex(content.data(), content.size());
        if (spoil == "digest" && number == 0)
            digest[0] = digest[0] == '0' ? '1' : '0';
        listed.push_back({{"image_num", number}, {"file_name", name}, {"size", content.size()}, {"sha256", digest}});
        if (!zip.AddFileContent(name, content))
        {
            std::cerr << "qnx-fwpack: cannot add " << name << "\n";
            return 1;
        }
    }
    char productText[8];
    std::snprintf(productText, sizeof(productText), "%x", product);
    const nlohmann::json info = {{"productid", std::string("0x") + productText}, {"method", "dfu"}, {"images", listed}};
    if (!zip.AddFileContent("info.json", info.dump()) || !zip.WriteToFile(out))
    {
        std::cerr << "qnx-fwpack: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
