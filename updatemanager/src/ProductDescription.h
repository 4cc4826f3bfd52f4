#pragma once
// What a caller, or the scanner of installed products, knows about a product before the resources
// server is asked; and the rule that makes version texts comparable.

#include "ProductKey.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// The version text as a number whose four 16-bit fields hold, from the top, the first four
/// dot-separated parts; 0 when the text holds no usable version (fewer than two parts, or a part
/// that is empty, not plain decimal digits with an optional "+", or above 65535). Larger is newer.
uint64_t VersionToNumber(const std::string& version);

/// One product as its caller describes it. Copies are deep (the description tree included).
class ProductDescription
{
public:
    ProductDescription();
    ProductDescription(const ProductKey& key, std::string name, std::string localVersion, std::string extractFolder);
    ProductDescription(const ProductDescription& other);
    ProductDescription& operator=(const ProductDescription& other);
    virtual ~ProductDescription();

    ProductKey GetKey() const { return ProductKey(identifier, type); }

    /// Recomputes the found flag and the found index from the candidate paths on disk: nothing is
    /// found without candidate paths, with the local version "not_installed", or below the minimum
    /// version; a flag already set stays set (index 0); otherwise the first existing path wins.
    void UpdateInstalledState();

    /// The candidate path at the found index, else the first one, else an empty text.
    std::string GetFoundPath() const;

    /// The description tree (read by the server requests, filled by the scanner).
    boost::property_tree::ptree& Tree();
    const boost::property_tree::ptree& Tree() const;

    std::string identifier;
    std::string type;
    std::string name;
    /// The installed version: a version text, "not_installed" or "unknown".
    std::string localVersion;
    /// Where the product's uninstaller may be.
    std::vector<std::string> candidatePaths;
    bool found = false;
    std::string minimumVersion;
    uint64_t foundIndex = 0;
    /// Where a ZIP installer is unpacked when the install names no folder.
    std::string extractFolder;
    /// The server is asked about this product.
    bool query = true;
    /// The product is asked about a second time for its Apple-silicon build (never on Linux).
    bool appleSilicon = false;
    /// The product's preferences folder; install records are looked for beside it first.
    std::string productFolder;

private:
    std::unique_ptr<boost::property_tree::ptree> mTree;
};

/// The local version texts with a fixed meaning.
constexpr const char* kNotInstalledVersion = "not_installed";
constexpr const char* kUnknownVersion = "unknown";

} // namespace Korvane::UpdateManager
