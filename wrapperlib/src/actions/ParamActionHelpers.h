#pragma once
// Small pieces the parameter actions share: attribute reading with the build's constants,
// parameter names to ids, and the item rule of discrete parameters.

#include "actions/IParamAction.h"

#include "Params/ParamDescriptor.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::WrapperLib
{
class IParamActionHost;

namespace ParamActionHelpers
{
using Node = rapidxml::xml_node<char>;
using JuceKorvaneLib::DeclarativeUI::SShared;

/// The attribute's text as written, or none when the element has no such attribute.
std::optional<std::string> RawAttribute(const Node& node, const char* name);
/// The attribute's text with the string constants substituted; throws "Attribute (<name>)
/// required not defined" when it is missing.
std::string RequiredText(const Node& node, const char* name, const SShared& shared);
/// The same for an optional attribute: `fallback` when it is missing.
std::string OptionalText(const Node& node, const char* name, const SShared& shared, const std::string& fallback = {});
/// The id of a parameter name after constant substitution; kNoParamId when unknown.
uint32_t ResolveName(const std::string& text, const SShared& shared, const ParamNameToIdFunction& nameToId);
/// An arithmetic expression over the build's numeric constants.
double Evaluate(const std::string& text, const SShared& shared);
/// Boolean attribute ("1"/"true"/"0"/"false" or a numeric constant's name); `fallback` when absent.
bool BoolAttribute(const Node& node, const char* name, const SShared& shared, bool fallback = false);

/// Number of items of a discrete parameter (0 for a continuous one).
int ItemCount(const ParamDescriptor& descriptor);
/// The item that a normalised value selects among `count` items (the widgets' rule).
int ItemIndex(float value, int count);
/// The normalised value of item `index` of `count`: index / (count - 1), 0 for one item or none.
float ItemValue(int index, int count);
/// The float of a value; a data value reads as 0 (and is logged by ParamValue).
float FloatOf(const ParamValue& value);
/// Whether the descriptor's values are floats (not data blocks).
inline bool HoldsFloats(const ParamDescriptor& descriptor) { return descriptor.mDefaultValue.IsFloat(); }
/// A shown value brought to 0..1 through the descriptor's mapping, clamped.
float NormaliseShownValue(const ParamDescriptor& descriptor, float shown);
/// Every child element after the layout pre-processor (for/if/with), in document order; with a
/// filter only the children of that name. `flags`: the pre-processor's flags.
void ForEachChild(const Node& node, SShared& shared, const char* filter, const std::function<void(const Node&)>& visit,
                  uint32_t flags = 0);
/// Registers the action for every id of the list, in order.
void ListenToAll(IParamActionHost& host, IParamAction& action, const std::vector<uint32_t>& ids);
} // namespace ParamActionHelpers

} // namespace Korvane::WrapperLib
