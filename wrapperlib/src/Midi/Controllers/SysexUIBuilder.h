#pragma once
// Builds a controller keyboard's SysEx UI from its description: constants, a tree of SysEx
// components and the actions (connections and tab groups) that wire their signals and slots.

#include <rapidxml.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace Korvane::WrapperLib
{
class SysexComponent;
class SysexShared;

namespace SysexUIBuilder
{
/// Reads the file and builds it into the table's root; true when the whole description was
/// built. Every failure is logged once (category "controllers") and answers false; what was built
/// before it stays in the tree for the caller to discard.
bool BuildSysexBrowserFromFile(SysexShared& shared, const std::string& path);
/// The same from a text in memory; `path` serves only in messages.
bool BuildSysexBrowserFromXML(SysexShared& shared, std::string text, std::string_view path);
/// The "constants" element: "double", "color" and "string" definitions.
void BuildConstantsNode(SysexShared& shared, const rapidxml::xml_node<char>& node);
/// The component elements among the element's children, as children of `parent`.
void BuildSysexComponentsNode(SysexShared& shared, const rapidxml::xml_node<char>& node, SysexComponent& parent);
/// One component element.
void BuildSysexComponentNode(SysexShared& shared, const rapidxml::xml_node<char>& node, SysexComponent& parent);
/// The action elements among the children of an "actions" element.
void BuildActionsNode(SysexShared& shared, const rapidxml::xml_node<char>& node);
/// Calls the visitor for each child element, expanding "for" and "if".
void ForEachChild(const rapidxml::xml_node<char>& node, SysexShared& shared,
                  const std::function<void(const rapidxml::xml_node<char>&)>& visitor);
/// "text", "color" and "hide".
void ApplyComponentAttributes(const rapidxml::xml_node<char>& node, SysexComponent& component, SysexShared& shared);
} // namespace SysexUIBuilder
} // namespace Korvane::WrapperLib
