#pragma once
// Small pieces shared by the layout and dispatch actions: a re-entrance flag held for a scope,
// and the parameter ids an action element names.

#include "DeclarativeUI/Builder/ParametersAttributes.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Sets a flag for the life of the scope and puts its former value back (also when an exception
/// leaves the scope).
class ActionFlagScope
{
public:
    explicit ActionFlagScope(bool& flag) : mFlag(flag), mFormer(flag) { mFlag = true; }
    ~ActionFlagScope() { mFlag = mFormer; }
    ActionFlagScope(const ActionFlagScope&) = delete;
    ActionFlagScope& operator=(const ActionFlagScope&) = delete;

private:
    bool& mFlag;
    bool mFormer;
};

/// Every parameter the element's parameter attributes name, in order (the list, else the one).
inline std::vector<uint32_t> ActionParamIds(const rapidxml::xml_node<char>& node, const std::string& title,
                                            DeclarativeUI::SShared& shared)
{
    const DeclarativeUI::SParameterAttribute attributes =
        DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    if (!attributes.ids.empty())
        return attributes.ids;
    if (attributes.id != DeclarativeUI::SParameterAttribute::kNoParameter)
        return {attributes.id};
    return {};
}

/// The first parameter the element names, or kNoParameter.
inline uint32_t ActionParamId(const rapidxml::xml_node<char>& node, const std::string& title,
                              DeclarativeUI::SShared& shared)
{
    const DeclarativeUI::SParameterAttribute attributes =
        DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    if (attributes.id != DeclarativeUI::SParameterAttribute::kNoParameter)
        return attributes.id;
    return attributes.ids.empty() ? DeclarativeUI::SParameterAttribute::kNoParameter : attributes.ids.front();
}

} // namespace Korvane::JuceKorvaneLib
