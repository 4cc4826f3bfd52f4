#pragma once
// The scanner of installed products: a definition file of products and the rules that say where
// each may be installed, and the scans that find their installed versions.

#include "ProductDescription.h"
#include "ProductKey.h"
#include "VersionFinder.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// Reads a scanner definition file (JSON: "version", "self", "macros" templates and the "scanner"
/// products with their rules) into product descriptions and version finder sets, and scans them.
/// Used on the update manager's thread; loads and scans must not overlap.
class Scanner
{
public:
    /// `platform` names the platform's rule list ("rules_" + platform) and platform-keyed texts.
    /// A non-empty `path` is loaded at once.
    Scanner(const std::string& path, const std::string& platform);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    /// Reads the definition file; false for an empty path, a missing or unreadable file, or an
    /// unknown template ("Unknown macro", which now rejects the file instead of throwing).
    bool Load(const std::string& path);

    bool HasProduct(const ProductKey& key) const { return finderSets.count(key) != 0; }
    /// Scans one product and answers a copy of its description; a product the scanner does not
    /// hold gives a description with the local version "not_installed".
    ProductDescription Search(const ProductKey& key);
    /// Scans every product (not in the plug-in's build of the library).
    std::vector<ProductDescription>& CompleteScan();

    bool IsLoaded() const { return loaded; }
    const std::string& GetDefinitionVersion() const { return definitionVersion; }
    const ProductKey& GetSelfKey() const { return selfKey; }
    const std::vector<ProductDescription>& GetDescriptions() const { return descriptions; }

private:
    using Tree = boost::property_tree::ptree;

    bool ParseDefinitionFile(const std::string& path);
    void Clear();
    void ReadProduct(const Tree& product);
    static ProductKey ReadProductKey(const Tree& node, const Tree& fallback);
    static bool GetInheritedBool(const Tree& product, const Tree& templateTree, const std::string& name, bool fallback);
    std::string GetInheritedText(const Tree& product, const Tree& templateTree, const std::string& name,
                                 const ProductDescription& description) const;
    static std::string SubstituteProductFields(const std::string& text, const ProductDescription& description);
    static void AddRule(VersionFinderSet& set, const Tree& rule, const ProductDescription& description);

    std::string platform;
    std::vector<ProductDescription> descriptions;
    std::map<ProductKey, VersionFinderSet> finderSets;
    bool loaded = false;
    ProductKey selfKey;
    std::string definitionVersion;
    std::map<std::string, std::unique_ptr<Tree>> templates;
};

} // namespace Korvane::UpdateManager
