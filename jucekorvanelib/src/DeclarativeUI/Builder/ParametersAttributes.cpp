#include "DeclarativeUI/Builder/ParametersAttributes.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
std::string Text(const rapidxml::xml_attribute<char>* attribute) { return XMLUtils::AttributeText(attribute); }

const rapidxml::xml_attribute<char>* Own(const rapidxml::xml_node<char>& node, std::string_view name)
{
    return XMLUtils::FindAttributeWithFallback(name, &node, nullptr);
}

/// Leading decimal integer of the text (as atoi), clamped to the int range.
int LeadingInt(const std::string& text)
{
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 2147483647L)
        return 2147483647;
    if (value < -2147483647L - 1)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

/// A parameter name read as a decimal number: only a name that is a number as a whole binds;
/// a name with other characters, a negative value or one beyond the 32-bit ids binds nothing.
uint32_t NameAsNumber(const std::string& name)
{
    const char* begin = name.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || value < 0 || value > 0xFFFFFFFELL)
        return SParameterAttribute::kNoParameter;
    return static_cast<uint32_t>(value);
}

/// "param-tooltip-popup": bool texts, or the value of an arithmetic constant (0 or 1).
bool ReadPopupBool(const rapidxml::xml_attribute<char>& attribute, const std::string& title, const SShared& shared)
{
    const std::string text = Text(&attribute);
    if (text == "0" || text == "false")
        return false;
    if (text == "1" || text == "true")
        return true;
    const std::string substituted = LookupOrSubstitute(text, shared.mStringConstants);
    const auto constant = shared.mNumericConstants.find(substituted);
    if (constant != shared.mNumericConstants.end() && std::isfinite(constant->second) &&
        std::fabs(constant->second) < 1e15)
        return XmlTools::ParseBool(std::to_string(std::llround(constant->second)), title,
                                   std::string_view(attribute.name(), attribute.name_size()));
    return XmlTools::ParseBool(text, title, std::string_view(attribute.name(), attribute.name_size()));
}

void AddFromWalk(const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared,
                 std::vector<uint32_t>& ids, std::vector<std::string>& names, bool ownWalk)
{
    std::set<std::string> seenTitles;
    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const rapidxml::xml_node<char>& child) {
        const std::string_view element(child.name(), child.name_size());
        if (element == "multiple_params")
        {
            const auto* param = Own(child, "param");
            RequireAttribute(param, KORVANE_FILE, __LINE__, "param");
            const SParameterAttribute resolved =
                ParametersAttributes::GetParamIdsFromNode(child, title, param, shared);
            std::string key;
            if (const auto* titled = Own(child, "title"))
            {
                key = LookupOrSubstitute(Text(titled), shared.mStringConstants);
                if (names.size() != ids.size())
                    KORVANE_THROW("Component " + title +
                                  " : You cannot add multiple_params with a title after multiple_params without title.");
                const auto found = std::find(names.begin(), names.end(), key);
                if (found != names.end())
                    ids[static_cast<std::size_t>(found - names.begin())] = resolved.id;
                else
                {
                    names.push_back(key);
                    ids.push_back(resolved.id);
                }
            }
            else
                ids.push_back(resolved.id);
            if (ownWalk && !key.empty() && !seenTitles.insert(key).second)
                KORVANE_THROW("Component " + title +
                              " : There are multiple_params nodes sharing the same title, this seems to be a typo.");
        }
        else if (element == "params")
            ParametersAttributes::AddMultipleParameterNodes(child, title, shared, ids, names);
    }, 0);
}
} // namespace

SParameterAttribute ParametersAttributes::GetParamIdsFromNode(const Node& node, const std::string& title,
                                                              const Attribute* attribute, SShared& shared)
{
    if (attribute == nullptr)
        KORVANE_THROW("No parameter attribute for node " + title);
    SParameterAttribute result;
    result.name = LookupOrSubstitute(Text(attribute), shared.mStringConstants);
    if (const auto* internal = Own(node, "internal"))
        result.internal = LeadingInt(Text(internal)) > 0;
    if (!shared.mParamIdLookup)
        throw std::bad_function_call();
    result.id = shared.mParamIdLookup(title, result.name, result.internal);
    if (result.id == SParameterAttribute::kNoParameter)
    {
        if (shared.mStrictParameters)
            KORVANE_THROW("Param id not found " + result.name);
        result.id = NameAsNumber(result.name);
    }
    return result;
}

void ParametersAttributes::AddMultipleParameterNodes(const Node& node, const std::string& title, SShared& shared,
                                                     std::vector<uint32_t>& ids, std::vector<std::string>& names)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (style != nullptr)
        AddFromWalk(*style, title, shared, ids, names, false);
    AddFromWalk(node, title, shared, ids, names, true);
}

SParameterAttribute ParametersAttributes::GetParametersAttributes(const Node& node, const std::string& title,
                                                                  SShared& shared, std::string_view attributeName)
{
    SParameterAttribute result;
    result.generator = shared.mGenerator;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;

    if (const auto* pattern = Own(node, "multi-param"))
    {
        const auto* minimum = Own(node, "param-idx-min");
        RequireAttribute(minimum, KORVANE_FILE, __LINE__, "param-idx-min");
        const auto* maximum = Own(node, "param-idx-max");
        RequireAttribute(maximum, KORVANE_FILE, __LINE__, "param-idx-max");
        const int first = LeadingInt(Text(minimum));
        const int last = LeadingInt(Text(maximum));
        shared.mNumericConstants["PARAM_MIN"] = first;
        shared.mNumericConstants["PARAM_MAX"] = last;
        if (shared.mStringConstants.count("PARAM_IDX") == 0)
            KORVANE_THROW(std::string("PARAM_IDX") + " need to be defined as string when using multi-param");
        // A range of this size is a typo in a layout, not a widget to build.
        constexpr long long kMaxRange = 100000;
        if (static_cast<long long>(last) - first >= kMaxRange)
            KORVANE_THROW("Component " + title + " : multi-param range " + std::to_string(first) + " to " +
                          std::to_string(last) + " names more than " + std::to_string(kMaxRange) + " parameters.");
        for (long long i = first; i <= last; ++i)
        {
            XMLUtils::ApplyAliasMap({{"PARAM_IDX", std::to_string(i)}}, shared.mStringConstants);
            result = GetParamIdsFromNode(node, title, pattern, shared);
            ids.push_back(result.id);
            names.push_back(result.name);
        }
    }

    AddMultipleParameterNodes(node, title, shared, ids, names);

    if (const auto* single = Own(node, attributeName))
        result = GetParamIdsFromNode(node, title, single, shared);
    else if (!ids.empty())
        result.id = ids.front();

    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* tooltip = XMLUtils::FindAttributeWithFallback("param-tooltip", &node, style))
        result.tooltip = LeadingInt(LookupOrSubstitute(Text(tooltip), shared.mStringConstants)) > 0;
    if (const auto* popup = XMLUtils::FindAttributeWithFallback("param-tooltip-popup", &node, style))
        result.tooltipPopup = ReadPopupBool(*popup, title, shared) ? 1 : 0;
    if (const auto* description = XMLUtils::FindAttributeWithFallback("param-tooltip-desc", &node, style))
        result.tooltipDescription = XmlTools::GetBoolAttribute(description, title, shared.mNumericConstants);

    result.ids = std::move(ids);
    result.names = std::move(names);
    return result;
}

uint32_t ParametersAttributes::GetBoundParameterId(const Node& node, const std::string& kind, const std::string& title,
                                                   SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = GetParametersAttributes(node, title, shared, "param");
    uint32_t id = parameters.id;
    if (id == SParameterAttribute::kNoParameter && !parameters.ids.empty())
        id = parameters.ids.front();
    if (id == SParameterAttribute::kNoParameter)
    {
        const std::string name = XMLUtils::GetRawAttributeString("param", &node, style);
        KORVANE_THROW(name.empty() ? kind + " " + title + ": attribute param required"
                                   : kind + " " + title + ": unknown parameter " + name);
    }
    if (shared.mGenerator == nullptr)
        KORVANE_THROW(kind + " " + title + ": no parameter controllers in this GUI");
    return id;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
