#pragma once
// The product records the update manager keeps.

#include "BackgroundDownloader.h"
#include "Installer.h"
#include "ProductDescription.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// One installable part of a component-based product, as the server describes it.
struct ServerComponent
{
    std::string name;
    std::string url;
    std::string checksum;
    /// Becomes the installer component's required version.
    std::string hash;
    std::string version;
    /// Names the component's install record; a plain file name.
    std::string kind;
    uint64_t size = 0;
};

/// A product's description followed by what the server's answer adds.
class ProductDetails : public ProductDescription
{
public:
    using ProductDescription::ProductDescription;

    std::string latestVersion;
    std::string downloadUrl;
    std::string productPageUrl;
    std::string releaseNotesUrl;
    std::string minimumPlatformVersion;
    std::string maximumPlatformVersion;
    std::string platformDisplayText;
    bool only64Bit = false;
    std::string productResourcesUrl;
    std::string faqPageUrl;
    uint64_t installerSize = 0;
    std::string installerChecksum;
    std::set<ProductKey> relatedKeys;
    std::string buyPageUrl;
    std::string serverSku;
    int32_t majorVersion = 0;
    std::vector<ServerComponent> serverComponents;
};

/// The value kept for each product. Copies copy the details and the installer and share the
/// downloader.
struct ProductInfo
{
    ProductDetails details;
    Installer installer;
    std::shared_ptr<BackgroundDownloader> downloader = std::make_shared<BackgroundDownloader>();
};

} // namespace Korvane::UpdateManager
