#include "ProductDescription.h"

#include <boost/property_tree/ptree.hpp>

#include <filesystem>

namespace Korvane::UpdateManager
{

uint64_t VersionToNumber(const std::string& version)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() < 2)
        return 0;
    uint64_t result = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        uint64_t field = 0;
        if (i < parts.size())
        {
            std::string part = parts[i];
            if (!part.empty() && part[0] == '+')
                part.erase(0, 1);
            // A sign other than "+" gives no version: "-1" is not 65535.
            if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
                return 0;
            field = std::stoull(part);
            if (field > 65535)
                return 0;
        }
        result = (result << 16) | field;
    }
    return result;
}

ProductDescription::ProductDescription() : mTree(std::make_unique<boost::property_tree::ptree>()) {}

ProductDescription::ProductDescription(const ProductKey& key, std::string nameText, std::string local,
                                       std::string extract)
    : identifier(key.identifier), type(key.type), name(std::move(nameText)), localVersion(std::move(local)),
      extractFolder(std::move(extract)), mTree(std::make_unique<boost::property_tree::ptree>())
{
}

ProductDescription::ProductDescription(const ProductDescription& other)
    : identifier(other.identifier), type(other.type), name(other.name), localVersion(other.localVersion),
      candidatePaths(other.candidatePaths), found(other.found), minimumVersion(other.minimumVersion),
      foundIndex(other.foundIndex), extractFolder(other.extractFolder), query(other.query),
      appleSilicon(other.appleSilicon), productFolder(other.productFolder),
      mTree(std::make_unique<boost::property_tree::ptree>(*other.mTree))
{
}

ProductDescription& ProductDescription::operator=(const ProductDescription& other)
{
    if (this != &other)
    {
        ProductDescription copy(other);
        identifier = std::move(copy.identifier);
        type = std::move(copy.type);
        name = std::move(copy.name);
        localVersion = std::move(copy.localVersion);
        candidatePaths = std::move(copy.candidatePaths);
        found = copy.found;
        minimumVersion = std::move(copy.minimumVersion);
        foundIndex = copy.foundIndex;
        extractFolder = std::move(copy.extractFolder);
        query = copy.query;
        appleSilicon = copy.appleSilicon;
        productFolder = std::move(copy.productFolder);
        mTree = std::move(copy.mTree);
    }
    return *this;
}

ProductDescription::~ProductDescription() = default;

void ProductDescription::UpdateInstalledState()
{
    foundIndex = 0;
    if (candidatePaths.empty() || localVersion == kNotInstalledVersion ||
        (!minimumVersion.empty() && VersionToNumber(localVersion) < VersionToNumber(minimumVersion)))
    {
        found = false;
        return;
    }
    if (found)
        return;
    for (std::size_t i = 0; i < candidatePaths.size(); ++i)
    {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(candidatePaths[i], ec)))
        {
            found = true;
            foundIndex = i;
            return;
        }
    }
}

std::string ProductDescription::GetFoundPath() const
{
    if (foundIndex < candidatePaths.size())
        return candidatePaths[foundIndex];
    return candidatePaths.empty() ? std::string() : candidatePaths.front();
}

boost::property_tree::ptree& ProductDescription::Tree()
{
    return *mTree;
}

const boost::property_tree::ptree& ProductDescription::Tree() const
{
    return *mTree;
}

} // namespace Korvane::UpdateManager
