// Colour lists of attributes and the MD5 comparison of a file with a stream.

#include "Utils/XMLUtils.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"

#include <Poco/DigestStream.h>
#include <Poco/MD5Engine.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <istream>

namespace Korvane::XMLUtils
{

std::vector<uint32_t> GetColourListAttribute(std::string_view name, const Node* node, const Node* fallback,
                                             const JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                             std::string_view separators)
{
    std::vector<uint32_t> colours;
    for (const std::string& piece : GetAttributeList(name, node, fallback, shared.mStringConstants, separators))
        colours.push_back(JuceKorvaneLib::AColour::ParseColour(shared, piece).getARGB());
    return colours;
}

std::string StreamMd5Hex(std::istream& stream)
{
    Poco::MD5Engine engine;
    Poco::DigestOutputStream digest(engine);
    char block[8192];
    while (stream)
    {
        stream.read(block, sizeof(block));
        const std::streamsize count = stream.gcount();
        if (count <= 0)
            break;
        digest.write(block, count);
    }
    digest.close();
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : engine.digest())
    {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

bool FileMatchesStream(const std::string& path, std::istream& stream, std::uintmax_t expectedSize)
{
    if (!boost::filesystem::is_regular_file(path))
        boost::filesystem::file_size(path); // throws the file-system error of a missing file
    if (boost::filesystem::file_size(path) != expectedSize)
        return false;
    std::ifstream file(path, std::ios::binary);
    return StreamMd5Hex(file) == StreamMd5Hex(stream);
}

} // namespace Korvane::XMLUtils
