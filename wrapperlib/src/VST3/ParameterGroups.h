#pragma once
// The host parameter list seen as a tree of groups and subgroups, for VST3 units and exports.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class BaseController;
struct ParamDescriptor;

/// One parameter of a subgroup: its index in the host list and its name without the group's
/// and subgroup's prefixes.
struct SParamGroupEntry
{
    uint32_t mIndex = 0;
    std::string mShortName;
};

struct SParamSubgroup
{
    std::string mName;
    std::vector<SParamGroupEntry> mEntries;
};

struct SParamGroup
{
    std::string mName;
    std::vector<SParamSubgroup> mSubgroups;
};

/// When `text` begins with the whole `prefix`, the rest of it with white space trimmed at both
/// ends; otherwise `text` unchanged.
std::string StripNamePrefix(const std::string& text, const std::string& prefix);

/// The tree over `count` host parameters whose descriptors `descriptorOf` gives by index.
/// Groups and subgroups keep the order of their first parameter, except that "Master" is the
/// first group and "Main" the first subgroup of its group. Parameters that are MIDI helpers or
/// saved nowhere are left out.
std::vector<SParamGroup> BuildParameterGroups(std::size_t count,
                                              const std::function<const ParamDescriptor&(uint32_t)>& descriptorOf);

/// The tree over the controller's host parameters (slot 0). Message thread.
std::vector<SParamGroup> BuildParameterGroups(const BaseController& controller);
} // namespace Korvane::WrapperLib
