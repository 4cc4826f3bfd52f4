#include "VST3/host/NksMetadata.h"

#include "Params/ParamDescriptor.h"

#include <StringFunctions.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Korvane::WrapperLib
{
namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

const char* KindName(NksParamInfo::Kind kind)
{
    switch (kind)
    {
    case NksParamInfo::Kind::kBipolar:
        return "bipolar";
    case NksParamInfo::Kind::kToggle:
        return "toggle";
    case NksParamInfo::Kind::kWaveform:
        return "waveform";
    }
    return "bipolar";
}
} // namespace

std::string CleanNksParamName(const std::string& name)
{
    const std::size_t mark = Lower(name).find("on/off");
    if (mark == std::string::npos)
        return name;
    const std::string cut = TrimWhitespace(std::string_view(name).substr(0, mark));
    return cut.empty() ? name : cut;
}

std::string ClassifyNksWaveformEntry(const std::string& entry)
{
    const std::string e = Lower(entry);
    if (e == "on" || e == "off")
        return {};
    if (Contains(e, "rand"))
        return "Rand";
    if (Contains(e, "noise"))
        return "noise";
    if (Contains(e, "square"))
        return "square";
    if (Contains(e, "saw") && Contains(e, "up"))
        return "saw";
    if (Contains(e, "saw") && Contains(e, "down"))
        return "saw2";
    if (Contains(e, "saw"))
        return "saw3";
    if (Contains(e, "sine"))
        return "sine";
    if (Contains(e, "tri"))
        return "triangle";
    if (Contains(e, "s & h") || Contains(e, "s&h") || Contains(e, "snh"))
        return "S&H";
    return "default";
}

std::optional<NksParamInfo> DescribeNksParam(const ParamDescriptor& d)
{
    if ((d.mVstFlags & 3u) == 0 || d.mVstFlags == kVstMidiCcHelper)
        return std::nullopt; // not shown to the host
    const float min = d.mMapping.mMin;
    const float max = d.mMapping.mMax;
    if (min < 0.0f && max == -min)
        return NksParamInfo {NksParamInfo::Kind::kBipolar, {}};
    const std::vector<std::string>& items = d.GetItems();
    const bool list = d.mItemList != nullptr && !items.empty();
    if (list && Contains(Lower(d.mDisplayName), "on/off"))
        return NksParamInfo {NksParamInfo::Kind::kToggle, {"off", "on"}};
    const std::string name = Lower(d.mName);
    if (list && items.size() > 2 && (Contains(name, "wave") || Contains(name, "shape")))
    {
        NksParamInfo info {NksParamInfo::Kind::kWaveform, {}};
        for (const std::string& item : items)
        {
            std::string value = ClassifyNksWaveformEntry(item);
            if (value.empty())
                return std::nullopt; // an on/off entry: the host could not draw it as a wave
            info.mValueNames.push_back(std::move(value));
        }
        return info;
    }
    return std::nullopt;
}

std::vector<NksPage> BuildNksPages(const std::vector<std::pair<int32_t, std::string>>& knobs,
                                   const std::vector<SParamGroup>& groups)
{
    std::vector<NksPage> pages;
    pages.push_back({"Main", knobs});
    for (const SParamGroup& group : groups)
    {
        NksPage page {group.mName, {}};
        for (const SParamSubgroup& section : group.mSubgroups)
            for (const SParamGroupEntry& entry : section.mEntries)
                page.mParams.emplace_back(static_cast<int32_t>(entry.mIndex), CleanNksParamName(entry.mShortName));
        pages.push_back(std::move(page));
    }
    return pages;
}

std::map<uint32_t, NksParamInfo> BuildNksParamInfos(std::size_t count,
                                                    const std::function<const ParamDescriptor&(uint32_t)>& descriptorOf)
{
    std::map<uint32_t, NksParamInfo> infos;
    for (uint32_t i = 0; i < count; ++i)
        if (auto info = DescribeNksParam(descriptorOf(i)))
            infos.emplace(i, std::move(*info));
    return infos;
}

bool EncodeNksMetadata(const std::vector<NksPage>& pages, const std::map<uint32_t, NksParamInfo>& infos,
                       std::string& encoded)
{
    try
    {
        nlohmann::json document;
        nlohmann::json pageList = nlohmann::json::array();
        for (const NksPage& page : pages)
        {
            nlohmann::json params = nlohmann::json::array();
            for (const auto& [id, name] : page.mParams)
                params.push_back({{"id", id}, {"name", name}});
            pageList.push_back({{"name", page.mName}, {"params", std::move(params)}});
        }
        document["pages"] = std::move(pageList);
        nlohmann::json infoList = nlohmann::json::object();
        for (const auto& [index, info] : infos)
        {
            nlohmann::json entry = {{"kind", KindName(info.mKind)}};
            if (!info.mValueNames.empty())
                entry["values"] = info.mValueNames;
            infoList[std::to_string(index)] = std::move(entry);
        }
        document["info"] = std::move(infoList);
        // Names come from the instrument description: text that is not UTF-8 is refused here.
        encoded = document.dump();
        return true;
    }
    catch (const std::exception&)
    {
        encoded.clear();
        return false;
    }
}

} // namespace Korvane::WrapperLib
