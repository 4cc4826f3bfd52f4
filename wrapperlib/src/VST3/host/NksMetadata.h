#pragma once
// What NKS-aware hosts learn about the parameters: pages of parameters with names, and per
// parameter a short description (bipolar, toggle, waveform choice) that lets the host label its
// knobs and draw the right icons.

#include "VST3/collaborators/ParameterGroups.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
struct ParamDescriptor;

/// One page of parameters: a name and (parameter id, shown name) in order.
struct NksPage
{
    std::string mName;
    std::vector<std::pair<int32_t, std::string>> mParams;
};

/// The description of one parameter.
struct NksParamInfo
{
    enum class Kind
    {
        kBipolar,
        kToggle,
        kWaveform
    };
    Kind mKind = Kind::kBipolar;
    std::vector<std::string> mValueNames;
    bool operator==(const NksParamInfo& o) const { return mKind == o.mKind && mValueNames == o.mValueNames; }
};

/// A parameter's name without a trailing on/off mark ("Filter On/Off" -> "Filter"); a name that
/// would become empty stays as it is.
std::string CleanNksParamName(const std::string& name);
/// The waveform name of one list entry ("sine", "saw", "saw2", ..., "Rand", "S&H", "default");
/// empty for an entry that is only "on" or "off".
std::string ClassifyNksWaveformEntry(const std::string& entry);
/// The description of a parameter that the host sees, when one applies.
std::optional<NksParamInfo> DescribeNksParam(const ParamDescriptor& descriptor);

/// Page "Main" with the knob parameters first, then one page per parameter group.
std::vector<NksPage> BuildNksPages(const std::vector<std::pair<int32_t, std::string>>& knobs,
                                   const std::vector<SParamGroup>& groups);
/// The descriptions of the `count` parameters that `descriptorOf` gives by index.
std::map<uint32_t, NksParamInfo> BuildNksParamInfos(std::size_t count,
                                                    const std::function<const ParamDescriptor&(uint32_t)>& descriptorOf);
/// Encodes pages and descriptions for the host (JSON text); false when it cannot be encoded.
bool EncodeNksMetadata(const std::vector<NksPage>& pages, const std::map<uint32_t, NksParamInfo>& infos,
                       std::string& encoded);

} // namespace Korvane::WrapperLib
