#include "Scanner.h"

#include "CLog.h"
#include "StringFunctions.h"

#include "JsonTreeFile.h"
#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <utf8.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

namespace Korvane::UpdateManager
{
namespace
{
constexpr const char* kScannerCategory = "update_manager";
constexpr std::uintmax_t kMaxDefinitionBytes = 16u << 20;

/// The boolean a member's text reads as, when it reads as one.
bool ReadBoolText(const std::string& text, bool& value)
{
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
    else
        return false;
    return true;
}

/// The whole text read as a 32-bit signed decimal integer.
bool ReadInt32Text(const std::string& text, int32_t& value)
{
    if (text.empty() || text.size() > 11)
        return false;
    std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
        return false;
    const long long number = std::stoll(text);
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

/// UTF-8 to a wide text; false for invalid UTF-8.
bool WideText(const std::string& text, std::wstring& wide)
{
    if (!utf8::is_valid(text.begin(), text.end()))
        return false;
    wide.clear();
    utf8::utf8to32(text.begin(), text.end(), std::back_inserter(wide));
    return true;
}

const boost::property_tree::ptree& EmptyTree()
{
    static const boost::property_tree::ptree empty;
    return empty;
}
} // namespace

Scanner::Scanner(const std::string& path, const std::string& platformName) : platform(platformName)
{
    if (!path.empty())
        loaded = ParseDefinitionFile(path);
}

Scanner::~Scanner() = default;

bool Scanner::Load(const std::string& path)
{
    loaded = false;
    if (path.empty())
        return false;
    loaded = ParseDefinitionFile(path);
    return loaded;
}

void Scanner::Clear()
{
    descriptions.clear();
    finderSets.clear();
    selfKey = ProductKey();
    definitionVersion.clear();
    templates.clear();
}

bool Scanner::ParseDefinitionFile(const std::string& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return false;
    if (!std::filesystem::exists(status))
    {
        KLOG(kScannerCategory, kLogWarning, "Could not find scanner definition file: ", path);
        return false;
    }
    Clear();
    Tree tree;
    try
    {
        if (std::filesystem::file_size(path, ec) > kMaxDefinitionBytes)
            throw boost::property_tree::json_parser_error("file too large", path, 0);
        ReadJsonFile(path, tree);
    }
    catch (const boost::property_tree::json_parser_error& error)
    {
        KLOG(kScannerCategory, kLogError, " Caught exception while parsing json file ", path, ": ", error.what());
        return false;
    }
    try
    {
        definitionVersion = tree.get<std::string>("version", "");
        if (const auto self = tree.get_child_optional("self"))
            selfKey = ReadProductKey(*self, EmptyTree());
        if (const auto macros = tree.get_child_optional("macros"))
            for (const auto& [name, value] : *macros)
                templates[name] = std::make_unique<Tree>(value);
        for (const auto& entry : tree.get_child("scanner"))
        {
            const Tree& product = entry.second;
            const std::string macro = product.get<std::string>("macro", "");
            if (!macro.empty() && templates.count(macro) == 0)
            {
                // The file is rejected as a whole, as an unknown template always did; nothing is
                // thrown out of the load.
                KLOG(kScannerCategory, kLogError, "Scanner definition file: Unknown macro ", macro);
                Clear();
                return false;
            }
            try
            {
                ReadProduct(product);
            }
            catch (const boost::property_tree::ptree_error& error)
            {
                KLOG(kScannerCategory, kLogWarning, "Bad scanner definition for product '",
                     product.get<std::string>("name", ""), "': ", error.what());
            }
        }
    }
    catch (const boost::property_tree::ptree_error& error)
    {
        KLOG(kScannerCategory, kLogError, "'scanner' node not found in scanner definition file: ", error.what());
    }
    std::stable_sort(descriptions.begin(), descriptions.end(),
                     [](const ProductDescription& a, const ProductDescription& b) { return a.GetKey() < b.GetKey(); });
    const auto duplicate = std::adjacent_find(descriptions.begin(), descriptions.end(),
        [](const ProductDescription& a, const ProductDescription& b) { return a.GetKey() == b.GetKey(); });
    if (duplicate != descriptions.end())
        KLOG(kScannerCategory, kLogError, "Duplicate product in scanner file! ", "sku: ", duplicate->identifier,
             " type: ", duplicate->type);
    return true;
}

void Scanner::ReadProduct(const Tree& product)
{
    const std::string macro = product.get<std::string>("macro", "");
    const Tree& templateTree = macro.empty() ? EmptyTree() : *templates.at(macro);
    const ProductKey key = ReadProductKey(product, templateTree);
    ProductDescription description(key, "", "", "");
    if (const auto name = product.get_optional<std::string>("name"))
        description.name = *name;
    else
        description.name = templateTree.get<std::string>("name");
    description.query = GetInheritedBool(product, templateTree, "get_resources", true);
    description.localVersion = kNotInstalledVersion;
    description.appleSilicon = GetInheritedBool(product, templateTree, "macARM_patch_needed", false);
    if (const auto properties = templateTree.get_child_optional("properties"))
        description.Tree() = *properties;
    if (const auto properties = product.get_child_optional("properties"))
        for (const auto& [name, value] : *properties)
            description.Tree().put_child(Tree::path_type(name, '.'), value);
    const std::string uninstaller = GetInheritedText(product, templateTree, "uninstaller", description);
    for (const std::string& piece : SplitString(uninstaller, ";", false))
        if (!piece.empty())
            description.candidatePaths.push_back(piece);
    description.minimumVersion = GetInheritedText(product, templateTree, "uninstaller_min_version", description);
    description.productFolder = GetInheritedText(product, templateTree, "prefs_path", description);
    description.UpdateInstalledState();
    descriptions.push_back(description);

    VersionFinderSet& set = finderSets[key];
    const auto rulesOf = [&](const std::string& name) -> const Tree* {
        if (const auto own = product.get_child_optional(name))
            return &*own;
        if (const auto inherited = templateTree.get_child_optional(name))
            return &*inherited;
        return nullptr;
    };
    if (!platform.empty())
        if (const Tree* rules = rulesOf("rules_" + platform))
            for (const auto& rule : *rules)
                AddRule(set, rule.second, description);
    if (const Tree* rules = rulesOf("rules"))
        for (const auto& rule : *rules)
            AddRule(set, rule.second, description);
    KLOG(kScannerCategory, kLogInfo, set.Size(), " scan rules to find (", key.identifier, ",", key.type, ")");
}

ProductKey Scanner::ReadProductKey(const Tree& node, const Tree& fallback)
{
    int32_t id = 0;
    bool hasId = false;
    if (const auto text = node.get_optional<std::string>("product_id"))
        hasId = ReadInt32Text(*text, id);
    if (!hasId)
        if (const auto text = fallback.get_optional<std::string>("product_id"))
            hasId = ReadInt32Text(*text, id);
    auto sku = node.get_optional<std::string>("sku");
    if (!sku)
        sku = fallback.get_optional<std::string>("sku");
    if (hasId == sku.has_value())
        throw boost::property_tree::ptree_error("product requires product_id (int) OR sku (string).");
    std::string type = node.get<std::string>("type", fallback.get<std::string>("type", "soft"));
    return ProductKey(hasId ? std::to_string(id) : *sku, type);
}

bool Scanner::GetInheritedBool(const Tree& product, const Tree& templateTree, const std::string& name, bool fallback)
{
    bool value = fallback;
    for (const Tree* tree : {&product, &templateTree})
        if (const auto text = tree->get_optional<std::string>(Tree::path_type(name, '\0')))
            if (ReadBoolText(*text, value))
                return value;
    return fallback;
}

std::string Scanner::GetInheritedText(const Tree& product, const Tree& templateTree, const std::string& name,
                                      const ProductDescription& description) const
{
    const Tree::path_type key(name, '\0');
    const Tree* value = nullptr;
    if (const auto own = product.get_child_optional(key))
        value = &*own;
    else if (const auto inherited = templateTree.get_child_optional(key))
        value = &*inherited;
    if (value == nullptr || (value->data().empty() && value->empty()))
        return std::string();
    std::string text = value->data();
    if (const auto forPlatform = value->get_child_optional(Tree::path_type(platform, '\0')))
        if (!forPlatform->data().empty() || !forPlatform->empty())
            text = forPlatform->data();
    return SubstituteProductFields(ExpandPathMacros(text), description);
}

std::string Scanner::SubstituteProductFields(const std::string& text, const ProductDescription& description)
{
    return ReplaceBracketedNames(text, [&description](const std::string& field, std::string& value) {
        if (field == "name")
            value = description.name;
        else if (field == "sku" || field == "product_id")
            value = description.identifier;
        else if (field == "type")
            value = description.type;
        else if (description.Tree().count(field) == 1)
            value = description.Tree().get<std::string>(Tree::path_type(field, '.'), "");
        else
            return false;
        return true;
    });
}

void Scanner::AddRule(VersionFinderSet& set, const Tree& rule, const ProductDescription& description)
{
    if (rule.empty())
        return;
    const auto& [kind, value] = *rule.begin();
    if (kind == "file")
        set.Add(std::make_unique<FileVersionFinder>(SubstituteProductFields(value.data(), description)));
    else if (kind == "json")
        set.Add(std::make_unique<JsonVersionFinder>(SubstituteProductFields(value.data(), description)));
    else if (kind == "regkey")
    {
        std::vector<std::wstring> texts;
        for (const auto& element : value)
        {
            std::wstring wide;
            if (!WideText(element.second.data(), wide))
            {
                KLOG(kScannerCategory, kLogWarning, "Invalid UTF-8 in RegkeyVersionFinder definition in json '", kind, "'");
                return;
            }
            texts.push_back(wide);
        }
        if (texts.size() != 2 && texts.size() != 3)
        {
            KLOG(kScannerCategory, kLogWarning, "Missing a string in RegkeyVersionFinder definition in json '", kind, "'");
            return;
        }
        set.Add(std::make_unique<RegKeyVersionFinder>(texts[0], texts[1], texts.size() == 3 ? texts[2] : std::wstring()));
    }
    else
        KLOG(kScannerCategory, kLogWarning, "Could not add Unknown Rule '", kind, "'");
}

ProductDescription Scanner::Search(const ProductKey& key)
{
    KLOG(kScannerCategory, kLogInfo, "Searching for (", key.identifier, ", ", key.type, ")");
    const auto it = std::lower_bound(descriptions.begin(), descriptions.end(), key,
                                     [](const ProductDescription& description, const ProductKey& wanted) {
                                         return description.GetKey() < wanted;
                                     });
    if (it == descriptions.end() || it->GetKey() != key)
        return ProductDescription(key, "", kNotInstalledVersion, "");
    ProductDescription& found = *it;
    found.localVersion = kNotInstalledVersion;
    const auto set = finderSets.find(key);
    if (set != finderSets.end())
    {
        bool itemFound = false;
        set->second.FindVersion(found.localVersion, itemFound);
        KLOG(kScannerCategory, kLogInfo, "Searching for ", key.identifier, ", Found ", found.name, "/", found.localVersion);
    }
    found.UpdateInstalledState();
    return found;
}

} // namespace Korvane::UpdateManager
