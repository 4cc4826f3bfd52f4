#include "VST3/presets/DefaultPresetPath.h"

#include "xml/XMLReader.h"
#include "xml/xml_tools.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace Korvane::WrapperLib
{
namespace
{
namespace fs = std::filesystem;

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

std::string FromFeaturedList(const DefaultPresetSearch& s)
{
    std::error_code error;
    const fs::path list =
        fs::weakly_canonical(fs::path(s.mPresetsRoot + "/" + s.mProductName + "/presets.featured.xml"), error);
    if (error || !Exists(list))
        return {};
    XMLReader reader(list.string());
    if (!reader.loaded || reader.root == nullptr)
        return {};
    for (auto* item = reader.root->first_node("item"); item != nullptr; item = item->next_sibling("item"))
    {
        const std::string path = XmlTools::GetRequiredStringAttribute(item, "path");
        const std::vector<std::string> parts = Split(path);
        const bool matches = s.mInstrument60Name == s.mProductName
            || (parts.size() >= 2 && parts[0] == s.mProductName
                && (s.mVariant.empty() || (parts.size() >= 3 && parts[2] == s.mVariant)));
        if (matches)
            return path;
    }
    return {};
}

std::string FromFactoryFolder(const DefaultPresetSearch& s)
{
    const std::string sub = s.mVariant.empty() ? "Factory" : s.mVariant;
    const fs::path folder = s.mPresetsRoot + "/" + s.mProductName + "/Factory/" + sub + "/";
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {};
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            return s.mProductName + "/Factory/" + sub + "/" + it->path().filename().string();
    return {};
}
} // namespace

std::string FindInitPresetPath(const DefaultPresetSearch& search)
{
    if (!search.mUserDefaultPath.empty() && Exists(search.mUserDefaultPath))
        return search.mUserDefaultPath;
    std::string path = FromFeaturedList(search);
    if (path.empty())
        path = FromFactoryFolder(search);
    return path;
}

std::string ResolveInitPresetFile(const std::string& initPath, const std::string& root, std::string& lastTried)
{
    lastTried = initPath;
    if (std::ifstream(initPath, std::ios::binary).is_open())
        return initPath;
    if (root.empty())
        return {};
    lastTried = root + "/" + initPath;
    return std::ifstream(lastTried, std::ios::binary).is_open() ? lastTried : std::string();
}
} // namespace Korvane::WrapperLib
