#include "VST3/collaborators/ParameterGroups.h"

#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"

#include <StringFunctions.h>

#include <algorithm>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kDefaultGroup = "Master";
constexpr const char* kDefaultSubgroup = "Main";

template <typename Node>
Node& FindOrInsert(std::vector<Node>& nodes, const std::string& name, const char* firstName)
{
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const Node& node) { return node.mName == name; });
    if (it != nodes.end())
        return *it;
    Node node;
    node.mName = name;
    if (name == firstName)
        return *nodes.insert(nodes.begin(), std::move(node));
    nodes.push_back(std::move(node));
    return nodes.back();
}
} // namespace

std::string StripNamePrefix(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return text;
    return TrimWhitespace(std::string_view(text).substr(prefix.size()));
}

std::vector<SParamGroup> BuildParameterGroups(std::size_t count,
                                              const std::function<const ParamDescriptor&(uint32_t)>& descriptorOf)
{
    std::vector<SParamGroup> groups;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParamDescriptor& d = descriptorOf(i);
        if (d.mVstFlags == kVstMidiCcHelper || (d.mFlags & (kSavedInState | kSavedInPreset)) == 0)
            continue;
        const std::string groupName = d.mParentGroupName.empty() ? kDefaultGroup : d.mParentGroupName;
        std::string subgroupName = d.mGroupName.empty() ? kDefaultSubgroup : d.mGroupName;
        std::string shortName = d.mDisplayName;
        shortName = StripNamePrefix(shortName, groupName + " " + subgroupName);
        shortName = StripNamePrefix(shortName, subgroupName);
        shortName = StripNamePrefix(shortName, groupName);
        subgroupName = StripNamePrefix(subgroupName, groupName);

        SParamGroup& group = FindOrInsert(groups, groupName, kDefaultGroup);
        SParamSubgroup& subgroup = FindOrInsert(group.mSubgroups, subgroupName, kDefaultSubgroup);
        subgroup.mEntries.push_back({i, std::move(shortName)});
    }
    return groups;
}

std::vector<SParamGroup> BuildParameterGroups(const BaseController& controller)
{
    return BuildParameterGroups(static_cast<std::size_t>(controller.GetHostParameterCount()),
                                [&controller](uint32_t i) -> const ParamDescriptor& {
                                    return controller.GetParamDescriptor(i);
                                });
}
} // namespace Korvane::WrapperLib
