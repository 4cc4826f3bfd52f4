#include "actions/ActionFileParsingHelper.h"

#include "actions/ActionFileConstants.h"

#include "CException.h"
#include "CLog.h"
#include "xml/XMLUtils.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <cctype>
#include <string>
#include <string_view>

namespace Korvane::WrapperLib::ActionFileParsingHelper
{
namespace
{
using Node = rapidxml::xml_node<char>;
namespace Names = ActionFileConstants;

std::string_view NameOf(const Node& node)
{
    return std::string_view(node.name(), node.name_size());
}

bool IgnoreIfExists(const Node& entry)
{
    const auto* attribute = entry.first_attribute(Names::kIgnoreIfExists);
    return attribute != nullptr && std::string_view(attribute->value(), attribute->value_size()) == "1";
}

std::string RequiredValue(const Node& entry)
{
    return XmlTools::GetRequiredStringAttribute(&entry, Names::kValue);
}

void ReadDouble(const Node& entry, const std::string& name, JuceKorvaneLib::DeclarativeUI::SShared& shared)
{
    auto& numbers = shared.mNumericConstants;
    if (numbers.count(name) != 0 && IgnoreIfExists(entry))
        return;
    const std::string expression = RequiredValue(entry);
    const double value = ArithmeticExpression::Evaluate(expression, numbers);
    if (ArithmeticExpression::FindTokenEnd(name) != name.size())
        KORVANE_THROW("Invalid arithmetic constant name \"" + name + "\": contains reserved characters ( ()*/\\%+-<>=!&|)");
    if (!numbers.emplace(name, value).second)
        KORVANE_THROW("Arithmetic constant \"" + name + "\" already exists !");
}

void ReadString(const Node& entry, const std::string& name, JuceKorvaneLib::DeclarativeUI::SShared& shared)
{
    auto& strings = shared.mStringConstants;
    if (strings.count(name) != 0 && IgnoreIfExists(entry))
        return;
    std::string value = RequiredValue(entry);
    for (const auto& defined : strings)
        if (StringsOverlap(name, defined.first))
            KORVANE_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs " +
                          defined.first + " ");
    strings.emplace(name, std::move(value));
}
} // namespace

bool ParseActionConstants(const Node& element, JuceKorvaneLib::DeclarativeUI::SShared& shared)
{
    const Node* constants = element.first_node(Names::kConstants);
    if (constants == nullptr)
        return true;
    for (const Node* entry = constants->first_node(); entry != nullptr; entry = entry->next_sibling())
    {
        if (entry->type() != rapidxml::node_element)
            continue;
        const std::string name = XmlTools::GetRequiredStringAttribute(entry, Names::kName);
        if (name.empty() || name[0] == '-' || std::isdigit(static_cast<unsigned char>(name[0])) != 0)
            KORVANE_THROW("Constants can't begin with a '-' or a number: " + name);
        const std::string_view kind = NameOf(*entry);
        if (kind == Names::kDouble)
            ReadDouble(*entry, name, shared);
        else if (kind == Names::kString)
            ReadString(*entry, name, shared);
        else
        {
            KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [ParseActionConstants] ",
                 "[XML] Constants Node not supported in param xml: ", std::string(kind), " title = ", name);
            return false;
        }
    }
    return true;
}

} // namespace Korvane::WrapperLib::ActionFileParsingHelper
