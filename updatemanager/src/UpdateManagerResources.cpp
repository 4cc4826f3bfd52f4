// Products and the resources server: adding and refreshing products, the requests and the
// descriptions the server answers.
#include "UpdateManager.h"

#include "ReleaseNotesPage.h"
#include "UpdatePaths.h"
#include "WebClient.h"

#include "CLog.h"

#include <boost/property_tree/ptree.hpp>

#include <cstring>
#include <fstream>
#include <set>
#include <sys/utsname.h>

namespace Korvane::UpdateManager
{
namespace
{
using Tree = boost::property_tree::ptree;

/// The whole text, blanks around it allowed, as one unsigned decimal number.
bool ReadUnsignedText(const std::string& text, uint64_t& value)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string digits = text.substr(first, last - first + 1);
    if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(digits);
    return true;
}

std::string Optional(const Tree& tree, const char* path)
{
    return tree.get<std::string>(path, "");
}

std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : separator) + parts[i];
    return text;
}
} // namespace

std::string BuildResourcesUrl(const std::string& server, const std::string& type,
                              const std::vector<std::string>& identifiers, const std::string& platform,
                              const std::string& version)
{
    // An address written with a trailing slash ("https://host/") names the same server.
    const std::size_t end = server.find_last_not_of('/');
    std::string url = server.substr(0, end == std::string::npos ? 0 : end + 1) + "/api/resources/" + type + "/"
        + Joined(identifiers, ";");
    if (!platform.empty())
        url += "/" + platform;
    return url + "/" + version;
}

std::string ArchitectureQuery()
{
    return "?architecture=intel";
}

std::string GetOperatingSystemVersion()
{
    std::ifstream release("/etc/os-release");
    std::string line;
    while (std::getline(release, line))
    {
        if (line.compare(0, 11, "VERSION_ID=") != 0)
            continue;
        std::string value = line.substr(11);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    struct utsname names {};
    return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

void UpdateManager::AddProduct(const ProductDescription& description)
{
    ProcessProductInfo({description});
    const auto it = products.find(description.GetKey());
    if (it != products.end())
        ComputeLocalData(it, std::next(it));
}

bool UpdateManager::RefreshProduct(const ProductKey& key)
{
    const ProductKey resolved = Resolve(key);
    ProductDescription description;
    if (scanner.HasProduct(resolved))
        description = scanner.Search(resolved);
    else
    {
        const auto it = products.find(resolved);
        if (it == products.end())
            return false;
        description = it->second.details;
        // What an install put on record is what is installed now.
        const std::string recorded = ReadInstalledVersion(description.productFolder, resolved.identifier);
        if (!recorded.empty())
            description.localVersion = recorded;
    }
    ProcessProductInfo({description});
    const auto it = products.find(resolved);
    if (it != products.end())
        ComputeLocalData(it, std::next(it));
    return true;
}

void UpdateManager::ProcessProductInfo(const std::vector<ProductDescription>& descriptions)
{
    CTiming timing("ProcessProductInfo", kLogNotice, true, "timing", std::strlen("timing"));
    KLOG("update_manager", kLogInfo, " Getting descriptions for all products");
    for (const ProductDescription& description : descriptions)
    {
        ProductInfo& product = products[description.GetKey()];
        static_cast<ProductDescription&>(product.details) = description;
    }
    if (!queryServer)
        return;
    std::map<std::string, std::vector<std::string>> groups;
    for (const ProductDescription& description : descriptions)
        if (description.query)
            groups[description.type].push_back(description.identifier);
    if (!groups.empty())
        RequestProductDescriptions(groups, platform);
    // There is no translated architecture on this platform: no second pass for Apple silicon.
}

void UpdateManager::RequestProductDescriptions(const std::map<std::string, std::vector<std::string>>& groups,
                                               const std::string& platformSegment)
{
    WebClient client;
    lastRequestFailure.clear();
    for (const auto& [type, identifiers] : groups)
    {
        const std::string url = BuildResourcesUrl(serverUrl, type, identifiers, platformSegment, "latest") + ArchitectureQuery();
        Tree answer;
        if (!client.GetJsonResponse(url, answer, requestHeaders))
        {
            lastRequestFailure = client.GetFailure().empty() ? std::string("no usable answer") : client.GetFailure();
            if (client.GetStatus() == kWebStatusConnectionFailed)
            {
                KLOG("update_manager", kLogError, " Could not connect to resources server: ", lastRequestFailure);
                return;
            }
            KLOG("update_manager", kLogError, " Could not get product information for ", Joined(identifiers, ";"),
                 ": ", lastRequestFailure);
            continue;
        }
        std::set<std::string> described;
        const Tree none;
        const auto resources = answer.get_child_optional("resources");
        for (const auto& entry : resources ? *resources : none)
        {
            const Tree& description = entry.second;
            const std::string sku = Optional(description, "product_sku");
            const std::string id = Optional(description, "product_id");
            if (sku.empty() && id.empty())
                continue;
            auto it = products.find(ProductKey(id, type));
            if (it == products.end())
                it = products.find(ProductKey(sku, type));
            if (it == products.end())
            {
                KLOG("update_manager", kLogError, "Server gave an unknown sku/product_id: ", "\n[LOG] ## ", "sku", " = ", sku,
                     "\n[LOG] ## ", "product_id", " = ", id);
                continue;
            }
            if (!AddResourceServerInfo(it->second.details, description))
            {
                KLOG("update_manager", kLogWarning, " Could not get product information for ", it->second.details.identifier,
                     ": invalid description data");
                lastRequestFailure = "the server's description of " + it->second.details.identifier + " is invalid";
            }
            described.insert(it->first.identifier);
        }
        for (const std::string& identifier : identifiers)
            if (described.count(identifier) == 0 && lastRequestFailure.empty())
            {
                KLOG("update_manager", kLogError, " Could not get product information for ", identifier,
                     ": the server does not describe it");
                lastRequestFailure = "the server does not describe " + identifier;
            }
    }
}

bool AddResourceServerInfo(ProductDetails& details, const boost::property_tree::ptree& description)
{
    // Everything is read into a copy: a rejected description changes nothing.
    ProductDetails work = details;
    try
    {
        const std::string sku = description.get<std::string>("product_sku");
        const std::string id = Optional(description, "product_id");
        if (work.identifier != sku && work.identifier != id)
            return false;
        if (work.name.empty())
            work.name = description.get<std::string>("name");
        work.downloadUrl = description.get<std::string>("permalink");
        work.latestVersion = description.get<std::string>("version");
        work.productPageUrl = Optional(description, "links.product_page.href");
        work.faqPageUrl = Optional(description, "links.faq_page.href");
        work.buyPageUrl = Optional(description, "links.buy.href");
        work.productResourcesUrl = Optional(description, "links.product_resources.href");
        if (work.productPageUrl.empty())
            work.productPageUrl = description.get<std::string>("resources_site_link");
        work.releaseNotesUrl = WriteReleaseNotesPage(work.type, work.identifier, Optional(description, "release_notes_html"));
        work.minimumPlatformVersion = Optional(description, "platform_min_version");
        work.maximumPlatformVersion = Optional(description, "platform_max_version");
        work.platformDisplayText = Optional(description, "platform_display_version");
        uint64_t size = 0;
        work.installerSize = ReadUnsignedText(Optional(description, "size"), size) ? size : 0;
        work.installerChecksum = Optional(description, "checksum");

        const Tree& own = work.Tree();
        bool only64 = false;
        const std::string flag = own.get<std::string>("64bit_only", "");
        if (flag == "1" || flag == "true")
            only64 = true;
        else
        {
            const std::string first = own.get<std::string>("first_64bit_only", "");
            only64 = !first.empty() && VersionToNumber(work.latestVersion) >= VersionToNumber(first);
        }
        work.only64Bit = only64;
        if (only64 && work.platformDisplayText.find("64") == std::string::npos)
            work.platformDisplayText += " 64 bit";

        work.serverSku = sku;
        const std::size_t digits = work.latestVersion.find_first_not_of("0123456789");
        const std::size_t end = std::min(work.latestVersion.find('.'), work.latestVersion.size());
        if (end == 0 || (digits != std::string::npos && digits < end) || end > 9)
            throw boost::property_tree::ptree_bad_data("version does not begin with a number", work.latestVersion);
        work.majorVersion = std::stoi(work.latestVersion.substr(0, end));

        work.serverComponents.clear();
        if (const auto components = description.get_child_optional("components"))
        {
            for (const auto& entry : *components)
            {
                const Tree& node = entry.second;
                ServerComponent component;
                component.name = node.get<std::string>("name");
                component.checksum = node.get<std::string>("checksum");
                component.kind = node.get<std::string>("kind");
                component.hash = node.get<std::string>("hash");
                component.version = Optional(node, "version");
                if (!ReadUnsignedText(node.get<std::string>("size"), component.size))
                    throw boost::property_tree::ptree_bad_data("conversion of data to type \"unsigned long\" failed",
                                                               node.get<std::string>("size"));
                component.url = node.get<std::string>("permalink");
                if (component.url.empty() || component.checksum.empty() || component.hash.empty() ||
                    component.kind.empty() || component.kind == "ksc")
                    continue;
                if (!IsPlainFileName(component.kind + ".info"))
                {
                    KLOG("description", kLogWarning, "Component ", component.name, " of ", work.identifier,
                         " left out: its kind is not a plain name");
                    continue;
                }
                work.serverComponents.push_back(component);
            }
        }
    }
    catch (const boost::property_tree::ptree_error& error)
    {
        KLOG("description", kLogError, "AddResourceServerInfo", "Parse error: ", error.what());
        return false;
    }
    catch (const std::exception& error)
    {
        KLOG("description", kLogError, "AddResourceServerInfo", "Parse error: ", error.what());
        return false;
    }
    details = work;
    return true;
}

} // namespace Korvane::UpdateManager
