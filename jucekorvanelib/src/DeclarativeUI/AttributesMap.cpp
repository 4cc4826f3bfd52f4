#include "DeclarativeUI/AttributesMap.h"

#include "CException.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
const SAttributeEntry& Find(const AttributesMap& map, const std::string& name)
{
    const auto found = map.entries.find(name);
    if (found == map.entries.end())
        KORVANE_THROW("Unknown attribute " + name + " for " + map.className);
    return found->second;
}
} // namespace

AttributeValue AttributesHolder::GetAttribute(const std::string& name) const
{
    return Find(GetAttributesMap(), name).getter(*this);
}

void AttributesHolder::SetAttribute(const std::string& name, const AttributeValue& value)
{
    Find(GetAttributesMap(), name).setter(*this, value);
}

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& other)
{
    const AttributesMap& mine = GetAttributesMap();
    const AttributesMap& theirs = other.GetAttributesMap();
    for (const auto& [name, entry] : theirs.entries)
    {
        if (entry.nonCopyable || !entry.setter)
            continue;
        const auto target = mine.entries.find(name);
        if (target == mine.entries.end() || target->second.nonCopyable || !target->second.setter)
            continue;
        const AttributeValue value = entry.getter(other);
        if (target->second.getter(*this) != value)
            target->second.setter(*this, value);
    }
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
