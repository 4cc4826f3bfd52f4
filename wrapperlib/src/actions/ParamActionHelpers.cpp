#include "actions/ParamActionHelpers.h"

#include "actions/IParamActionHost.h"

#include "CException.h"
#include "StringFunctions.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"

#include <algorithm>

namespace Korvane::WrapperLib::ParamActionHelpers
{

std::optional<std::string> RawAttribute(const Node& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return std::nullopt;
    return std::string(attribute->value(), attribute->value_size());
}

std::string RequiredText(const Node& node, const char* name, const SShared& shared)
{
    const auto* attribute = node.first_attribute(name);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name);
    return LookupOrSubstitute(std::string(attribute->value(), attribute->value_size()), shared.mStringConstants);
}

std::string OptionalText(const Node& node, const char* name, const SShared& shared, const std::string& fallback)
{
    const auto text = RawAttribute(node, name);
    return text ? LookupOrSubstitute(*text, shared.mStringConstants) : fallback;
}

uint32_t ResolveName(const std::string& text, const SShared& shared, const ParamNameToIdFunction& nameToId)
{
    return nameToId ? nameToId(LookupOrSubstitute(text, shared.mStringConstants)) : kNoParamId;
}

double Evaluate(const std::string& text, const SShared& shared)
{
    return ArithmeticExpression::Evaluate(text, shared.mNumericConstants);
}

bool BoolAttribute(const Node& node, const char* name, const SShared& shared, bool fallback)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return fallback;
    return XmlTools::GetBoolAttribute(attribute, std::string_view(node.name(), node.name_size()),
                                      shared.mNumericConstants);
}

int ItemCount(const ParamDescriptor& descriptor)
{
    return static_cast<int>(descriptor.GetItems().size());
}

int ItemIndex(float value, int count)
{
    return JuceKorvaneLib::DeclarativeUI::DiscreteValueToIndex(value, count);
}

float ItemValue(int index, int count)
{
    return JuceKorvaneLib::DeclarativeUI::DiscreteIndexToValue(index, count);
}

float FloatOf(const ParamValue& value)
{
    return value.IsFloat() ? value.GetFloat() : (value.GetFloat(), 0.0f);
}

float NormaliseShownValue(const ParamDescriptor& descriptor, float shown)
{
    return std::clamp(descriptor.mMapping.UnmapValue(shown), 0.0f, 1.0f);
}

void ForEachChild(const Node& node, SShared& shared, const char* filter, const std::function<void(const Node&)>& visit,
                  uint32_t flags)
{
    using namespace JuceKorvaneLib::DeclarativeUI;
    const std::size_t length = filter != nullptr ? std::char_traits<char>::length(filter) : 0;
    UIBuilderUtils::PreprocessNode(node, shared, filter != nullptr ? filter : "", length, visit, flags);
}

void ListenToAll(IParamActionHost& host, IParamAction& action, const std::vector<uint32_t>& ids)
{
    for (const uint32_t id : ids)
        host.AddParamListener(id, &action);
}

} // namespace Korvane::WrapperLib::ParamActionHelpers
