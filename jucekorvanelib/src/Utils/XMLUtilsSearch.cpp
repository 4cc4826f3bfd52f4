// Finding the layout node of a component in layout files (for the developer tools).

#include "Utils/LayoutSearch.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Korvane::XMLUtils
{
namespace
{
using JuceKorvaneLib::DeclarativeUI::SShared;

ComponentNodeSearchResult Search(const std::string& folder, const std::string& fileName, const std::string& title,
                                 const std::string& sectionName, std::unique_ptr<XmlDocument>& holder,
                                 SShared& shared, bool skipDirect, bool followIncludes,
                                 std::vector<std::string>& open)
{
    ComponentNodeSearchResult result;
    const std::string path = folder + fileName;
    if (std::find(open.begin(), open.end(), path) != open.end() || open.size() > 32)
        return result;
    if (!LoadXmlDocument(path, holder, false))
        return result;
    const Node* root = holder->document.first_node("rootnode");
    if (root == nullptr)
        return result;
    const Node* section = sectionName.empty() ? root->first_node() : root->first_node(sectionName.c_str());
    if (section == nullptr)
        section = root;
    if (!skipDirect)
    {
        if (const Node* found = FindNodeByTitle(*section, title, shared.mStringConstants))
        {
            result.node = found;
            result.fileName = fileName;
            return result;
        }
        for (const Node* loop : FindNodesByName(*section, "for"))
        {
            std::vector<ForSource> sources = ExpandForNode(*loop, shared);
            for (;;)
            {
                bool all = true;
                for (auto& source : sources)
                    all = AdvanceForSource(source, shared.mStringConstants, &shared.mNumericConstants) && all;
                if (!all)
                {
                    for (auto& source : sources)
                    {
                        shared.mStringConstants.erase(source.name);
                        shared.mNumericConstants.erase(source.name);
                    }
                    break;
                }
                if (const Node* found = FindNodeByTitle(*section, title, shared.mStringConstants))
                {
                    result.node = found;
                    result.fileName = fileName;
                    for (auto& source : sources)
                    {
                        result.loopValues[source.name] = source.current;
                        shared.mStringConstants.erase(source.name);
                        if (!source.letters)
                            shared.mNumericConstants.erase(source.name);
                    }
                    return result;
                }
            }
        }
    }
    if (!followIncludes)
        return result;
    const Node* components = sectionName == "components" ? section : root->first_node("components");
    if (components == nullptr)
        return result;
    std::vector<std::string> includes;
    for (const Node* include : FindNodesByName(*components, "xmlfile_component"))
        if (const Attribute* name = FindAttributeWithFallback("filename", include, nullptr))
            includes.push_back(AttributeText(name));
    open.push_back(path);
    for (int pass = 0; pass < 2 && result.node == nullptr; ++pass)
        for (const auto& include : includes)
        {
            result = Search(folder, include, title, sectionName, holder, shared, pass == 1, pass == 1, open);
            if (result.node != nullptr)
                break;
        }
    open.pop_back();
    return result;
}
} // namespace

ComponentNodeSearchResult FindComponentNodeInFiles(const std::string& folder, const std::string& fileName,
                                                   const std::string& title, const std::string& sectionName,
                                                   std::unique_ptr<XmlDocument>& holder, SShared& shared,
                                                   bool skipDirect, bool followIncludes)
{
    std::vector<std::string> open;
    return Search(folder, fileName, title, sectionName, holder, shared, skipDirect, followIncludes, open);
}

ComponentNodeSearchResult FindNamedNode(const std::string& folder, const std::string& fileName,
                                        const std::string& title, const std::string& sectionName,
                                        std::unique_ptr<XmlDocument>& holder, const SShared& context)
{
    SShared scratch;
    scratch.mStringConstants = context.mStringConstants;
    scratch.mNumericConstants = context.mNumericConstants;
    return FindComponentNodeInFiles(folder, fileName, title, sectionName, holder, scratch, false, true);
}

} // namespace Korvane::XMLUtils
