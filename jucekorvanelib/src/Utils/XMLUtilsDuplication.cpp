// Node duplication of layouts: <array>/<replace>/<group>/<item>, <for> and <with>.

#include "Utils/XMLUtils.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Korvane::XMLUtils
{
namespace
{
using JuceKorvaneLib::DeclarativeUI::SShared;

constexpr const char* kReservedCharacters = " ()*/\\%+-<>=!&|";

/// More duplicates of one <replace>, or iterations of one <for>, is a layout error, not a build to attempt.
constexpr long long kMaxExpansions = 100000;

std::string Numbered(const char* base, int i)
{
    return i <= 1 ? std::string(base) : std::string(base) + std::to_string(i);
}

const Attribute* Find(const Node& node, const std::string& name)
{
    return FindAttributeWithFallback(name, &node, nullptr);
}

bool IsSingleLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
}

int EvaluateInt(const std::string& text, const ConstantsMap& table)
{
    const double value = ArithmeticExpression::Evaluate(text, table);
    if (std::isnan(value) || value >= 2147483648.0 || value <= -2147483649.0)
        KORVANE_THROW("Range end out of the integer range: " + text);
    return static_cast<int>(value);
}

bool ElementNamed(const Node& node, std::string_view name)
{
    return node.type() == rapidxml::node_element && NodeName(node) == name;
}

enum class Kind
{
    kInteger,
    kLower,
    kUpper
};

std::string Format(Kind kind, long long value)
{
    if (kind == Kind::kLower)
        return std::string(1, static_cast<char>('a' + value));
    if (kind == Kind::kUpper)
        return std::string(1, static_cast<char>('A' + value));
    return std::to_string(value);
}

/// The kind and value of a range end: one letter (position from 0), else an expression.
int RangeValue(const Attribute* attribute, const SShared& shared, Kind& kind)
{
    const std::string text = AttributeText(attribute);
    if (attribute == nullptr)
    {
        kind = Kind::kInteger;
        return 0;
    }
    if (IsSingleLetter(text))
    {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        kind = std::isupper(c) ? Kind::kUpper : Kind::kLower;
        return std::tolower(c) - 'a';
    }
    kind = Kind::kInteger;
    return EvaluateInt(text, shared.mNumericConstants);
}

void ExpandReplace(const Node& replace, const Node& unit, const SShared& shared, std::vector<Duplicate>& out)
{
    const std::string mainName = AttributeText(Find(replace, "src"));
    Kind mainKind = Kind::kInteger;
    Kind toKind = Kind::kInteger;
    const Attribute* fromAttribute = Find(replace, "from");
    const Attribute* toAttribute = Find(replace, "to");
    const bool letters = IsSingleLetter(AttributeText(fromAttribute)) && IsSingleLetter(AttributeText(toAttribute));
    int from = 0;
    int to = 0;
    if (letters)
    {
        from = RangeValue(fromAttribute, shared, mainKind);
        to = RangeValue(toAttribute, shared, toKind);
    }
    else
    {
        from = fromAttribute ? EvaluateInt(AttributeText(fromAttribute), shared.mNumericConstants) : 0;
        to = toAttribute ? EvaluateInt(AttributeText(toAttribute), shared.mNumericConstants) : 0;
    }

    struct Further
    {
        long long offset = 0;
        Kind kind = Kind::kInteger;
    };
    std::map<std::string, Further> further;
    // Ends are 32-bit, so their difference and the values of further aliases are computed
    // in 64 bits; a range that would make more duplicates than a layout can use is refused
    // before anything is allocated.
    const long long span = std::llabs(static_cast<long long>(to) - from);
    if (span >= kMaxExpansions)
        KORVANE_THROW("<replace>: the range of " + mainName + " from " + std::to_string(from) + " to " +
                      std::to_string(to) + " makes more than " + std::to_string(kMaxExpansions) +
                      " duplicates.");
    for (int i = 2;; ++i)
    {
        const Attribute* src = Find(replace, Numbered("src", i));
        if (src == nullptr)
            break;
        const Attribute* numberedFrom = Find(replace, Numbered("from", i));
        Further entry;
        int start = 0;
        if (numberedFrom != nullptr && IsSingleLetter(AttributeText(numberedFrom)))
        {
            start = RangeValue(numberedFrom, shared, entry.kind);
            if (start + (static_cast<long long>(to) - from) >= 26)
                KORVANE_THROW("Can't use letters in array node because it would go after Z.");
            // Further aliases count upward with the main range, so a decreasing range moves
            // them below their first letter.
            if (start + (static_cast<long long>(to) - from) < 0)
                KORVANE_THROW("Can't use letters in array node because it would go before A.");
        }
        else
            start = numberedFrom ? EvaluateInt(AttributeText(numberedFrom), shared.mNumericConstants) : 0;
        entry.offset = static_cast<long long>(start) - from;
        further[AttributeText(src)] = entry;
    }

    std::vector<const Node*> items;
    for (const Node* child = replace.first_node(); child != nullptr; child = child->next_sibling())
        if (ElementNamed(*child, "item"))
            items.push_back(child);

    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (long long k = low; k <= high; ++k)
    {
        AliasMap aliases;
        const long long v = from <= to ? k : static_cast<long long>(from) + to - k;
        if (!mainName.empty())
            aliases[mainName] = Format(letters ? mainKind : Kind::kInteger, v);
        for (const auto& [name, entry] : further)
            aliases[name] = Format(entry.kind, entry.offset + k);
        if (items.empty())
        {
            out.push_back({aliases, &unit});
            KLOG("gui", kLogNotice, "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ", mainName,
                 " Dest = ", k);
            continue;
        }
        for (const Node* item : items)
        {
            const Attribute* src = Find(*item, "src");
            RequireAttribute(src, KORVANE_FILE, __LINE__, "src");
            const Attribute* dest = Find(*item, "dest");
            RequireAttribute(dest, KORVANE_FILE, __LINE__, "dest");
            aliases[AttributeText(src)] = LookupOrSubstitute(AttributeText(dest), aliases);
            for (int j = 2;; ++j)
            {
                const Attribute* srcJ = Find(*item, Numbered("src", j));
                if (srcJ == nullptr)
                    break;
                const std::string destName = Numbered("dest", j);
                const Attribute* destJ = Find(*item, destName);
                RequireAttribute(destJ, KORVANE_FILE, __LINE__, destName);
                aliases[AttributeText(srcJ)] = LookupOrSubstitute(AttributeText(destJ), aliases);
            }
            out.push_back({aliases, &unit});
            KLOG("gui", kLogNotice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                 AttributeText(src), " Dest = ", AttributeText(dest));
        }
    }
}

void ExpandUnit(const Node& unit, const SShared& shared, std::vector<Duplicate>& out)
{
    bool hasReplace = false;
    for (const Node* child = unit.first_node(); child != nullptr; child = child->next_sibling())
        if (ElementNamed(*child, "replace"))
        {
            hasReplace = true;
            ExpandReplace(*child, unit, shared, out);
        }
    if (!hasReplace)
        out.push_back({AliasMap(), &unit});
}

[[noreturn]] void ThrowOverlap(const char* where, const std::string& name, const std::string& other,
                               const char* sameMessageEnd)
{
    if (name == other)
        KORVANE_THROW(std::string("<") + where + ">: constant " + name + " must not exist " + sameMessageEnd);
    KORVANE_THROW(std::string("Conflict in constant names in <") + where +
                  "> node (one is a substring of the other): " + name + " vs " + other + " ");
}

void CheckNewName(const char* where, const std::string& name, const StringConstants& strings,
                  const char* sameMessageEnd)
{
    for (const auto& entry : strings)
        if (StringsOverlap(name, entry.first))
            ThrowOverlap(where, name, entry.first, sameMessageEnd);
}

bool IsArithmeticName(const std::string& name)
{
    return !name.empty() && ArithmeticExpression::FindTokenEnd(name) == name.size();
}

void RemoveSource(const ForSource& source, StringConstants& strings, ConstantsMap* numbers)
{
    strings.erase(source.name);
    if (numbers != nullptr && !source.letters)
        numbers->erase(source.name);
}
} // namespace

std::vector<Duplicate> ReplaceNodeGetListOfAliasMap(const Node& node, const JuceKorvaneLib::DeclarativeUI::SShared& shared)
{
    std::vector<Duplicate> out;
    std::vector<const Node*> units {&node};
    bool groupSeen = false;
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(*child) == "group")
        {
            groupSeen = true;
            units.push_back(child);
        }
        else if (groupSeen && NodeName(*child) != "replace")
            throw CException("Group failed in " + std::string(NodeName(node)) +
                                 ": as soon as there is a group, we cant have different children - move it to a "
                                 "group wihtout replace",
                             "ReplaceNodeGetListOfAliasMap", __LINE__);
    }
    for (const Node* unit : units)
        ExpandUnit(*unit, shared, out);
    KLOG("gui", kLogNotice, "[XML] Array - Duplicate node ", out.size(), " times.");
    return out;
}

void ApplyAliasMap(const AliasMap& aliases, StringConstants& constants)
{
    for (const auto& [name, text] : aliases)
    {
        const auto found = constants.find(name);
        if (found == constants.end())
            KORVANE_THROW("Constants " + name + " has not be defined in constants");
        found->second = LookupOrSubstitute(text, constants);
    }
}

void ExpandReplaceNode(const Node& node, JuceKorvaneLib::DeclarativeUI::SShared& shared, std::string_view filter,
                       const NodeCallback& callback, bool publishNumbers)
{
    const std::vector<Duplicate> duplicates = ReplaceNodeGetListOfAliasMap(node, shared);
    for (const Duplicate& duplicate : duplicates)
    {
        ApplyAliasMap(duplicate.aliases, shared.mStringConstants);
        if (publishNumbers)
            for (const auto& [name, text] : duplicate.aliases)
            {
                if (text.empty())
                    continue;
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                if (end != nullptr && *end == '\0')
                    shared.mNumericConstants[name] = value;
            }
        for (const Node* child = duplicate.node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element || NodeName(*child) == "replace")
                continue;
            if (!filter.empty() && NodeName(*child) != filter)
                continue;
            callback(*child);
        }
    }
}

std::vector<ForSource> ExpandForNode(const Node& node, const JuceKorvaneLib::DeclarativeUI::BasicShared& shared)
{
    std::vector<ForSource> sources;
    bool inclusive = ReadBoolAttribute("inclusive", &node, nullptr, true, shared.mNumericConstants);
    int firstCount = 0;
    for (int i = 1;; ++i)
    {
        const std::string srcName = Numbered("src", i);
        const Attribute* src = Find(node, srcName);
        if (src == nullptr)
        {
            if (i == 1)
                KORVANE_THROW("<for>: requires at least one src.");
            break;
        }
        const std::string fromName = Numbered("from", i);
        const std::string toName = Numbered("to", i);
        const std::string incName = Numbered("inc", i);
        const Attribute* fromAttribute = Find(node, fromName);
        const Attribute* toAttribute = Find(node, toName);
        if (fromAttribute == nullptr || toAttribute == nullptr)
            KORVANE_THROW("<for>: " + srcName + " needs " + fromName + " and " + toName + ".");
        // The step counts in the direction of the range; zero or a negative step would never
        // reach the end.
        const int step =
            ReadBoundedIntAttribute<int>(incName, &node, nullptr, 1, shared.mNumericConstants, 2147483647);
        if (step <= 0)
            KORVANE_THROW("<for>: " + incName + " of " + AttributeText(src) +
                          " must be a positive integer (got " + std::to_string(step) + ").");
        ForSource source;
        source.name = AttributeText(src);
        source.inclusive = inclusive;
        source.step = step;
        const std::string from = AttributeText(fromAttribute);
        std::string to = AttributeText(toAttribute);
        long long span = 0;
        if (IsSingleLetter(from) && IsSingleLetter(to))
        {
            const bool upper = std::isupper(static_cast<unsigned char>(from[0])) != 0;
            to[0] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(to[0]))
                                            : std::tolower(static_cast<unsigned char>(to[0])));
            source.letters = true;
            source.from = from;
            source.to = to;
            source.decreasing = to[0] < from[0];
            span = std::abs(to[0] - from[0]);
        }
        else
        {
            const int m = EvaluateInt(from, shared.mNumericConstants);
            const int l = EvaluateInt(to, shared.mNumericConstants);
            source.from = std::to_string(m);
            source.to = std::to_string(l);
            source.decreasing = l < m;
            span = std::llabs(static_cast<long long>(l) - m);
        }
        if (span / step + 1 > kMaxExpansions)
            KORVANE_THROW("<for>: " + source.name + " from " + source.from + " to " + source.to + " makes more than " +
                          std::to_string(kMaxExpansions) + " iterations.");
        const int count = static_cast<int>(span / step + 1);
        if (i == 1)
            firstCount = count;
        else if (count != firstCount)
            KORVANE_THROW("<for>: All src must have the same number of values (" + std::to_string(count) +
                          " values for " + source.name + " conflicts with " + std::to_string(firstCount) +
                          " for previous srcs.");
        sources.push_back(std::move(source));
    }
    return sources;
}

bool AdvanceForSource(ForSource& source, StringConstants& strings, ConstantsMap* numbers)
{
    if (source.current == source.to && !source.current.empty())
    {
        RemoveSource(source, strings, numbers);
        return false;
    }
    if (!source.current.empty())
    {
        const long long delta = source.decreasing ? -source.step : source.step;
        bool passed = false;
        if (source.letters)
        {
            const long long next = static_cast<unsigned char>(source.current[0]) + delta;
            const long long end = static_cast<unsigned char>(source.to[0]);
            passed = source.decreasing ? next < end : next > end;
            if (!passed)
                source.current = std::string(1, static_cast<char>(next));
        }
        else
        {
            const long long next = std::stoll(source.current) + delta;
            const long long end = std::stoll(source.to);
            passed = source.decreasing ? next < end : next > end;
            if (!passed)
            {
                source.current = std::to_string(next);
                if (numbers != nullptr)
                    (*numbers)[source.name] = static_cast<double>(next);
            }
        }
        if (passed)
        {
            source.current = source.to;
            RemoveSource(source, strings, numbers);
            return false;
        }
    }
    else
    {
        source.current = source.from;
        CheckNewName("for", source.name, strings, "!!");
        if (numbers != nullptr && !source.letters)
        {
            if (!IsArithmeticName(source.name))
                KORVANE_THROW("<for>: Invalid arithmetic constant name \"" + source.name +
                              "\": contains reserved characters (" + kReservedCharacters + ")");
            if (!numbers->emplace(source.name, std::stod(source.from)).second)
                KORVANE_THROW("<for>: Arithmetic constant \"" + source.name + "\" already exists !");
        }
    }
    if (!source.inclusive && source.current == source.to)
    {
        RemoveSource(source, strings, numbers);
        return false;
    }
    strings[source.name] = source.current;
    return true;
}

void DefineWithConstants(const WithLists& lists, StringConstants& strings, ConstantsMap& numbers)
{
    for (const auto& [name, text] : lists.strings)
    {
        CheckNewName("with", name, strings, "!!");
        strings[name] = text;
    }
    for (const auto& [name, value] : lists.numbers)
    {
        CheckNewName("with", name, strings, "!");
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "%f", value);
        strings[name] = buffer;
        if (!IsArithmeticName(name))
            KORVANE_THROW("Invalid arithmetic constant name \"" + name + "\": contains reserved characters (" +
                          kReservedCharacters + ")");
        if (!numbers.emplace(name, value).second)
            KORVANE_THROW("Arithmetic constant \"" + name + "\" already exists !");
    }
}

} // namespace Korvane::XMLUtils
