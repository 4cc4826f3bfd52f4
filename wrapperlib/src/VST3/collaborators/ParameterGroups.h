#pragma once
// The host parameter list seen as a tree of groups and subgroups, for VST3 units and exports, and
// the developer export of that tree as the NKS2 structure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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

/// One entry of the NKS2 structure: a parameter item (number from 1) or a submenu.
struct NKS2MenuEntry
{
    int32_t mItemId = 0; ///< 0 for a submenu
    std::string mName;
    std::vector<NKS2MenuEntry> mChildren;
};
/// The parameters on the knobs of the "Pellorn 3" keyboard: index and short display name.
std::vector<std::pair<int32_t, std::string>> GetControllerKnobParams(const BaseController& controller);
/// The NKS2 text of slot 0's instrument and the menu that shows the same structure.
std::string BuildNKS2Export(const BaseController& controller, std::vector<NKS2MenuEntry>& menu);
/// Writes the NKS2 text to `path` (empty: the desktop, developer mode only), optionally showing the
/// menu; false when nothing was written. Message thread, or any thread without `showMenu`.
bool ExportNKS2(const BaseController& controller, const std::string& path = {}, bool showMenu = true);
} // namespace Korvane::WrapperLib
