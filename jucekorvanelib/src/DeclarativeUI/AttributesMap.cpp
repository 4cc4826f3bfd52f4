#include "DeclarativeUI/AttributesMap.h"

#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{

AttributesMap::Entry& AttributesMap::Entry::Set(Entry&& other)
{
    mParser = nullptr;
    mSetter = nullptr;
    mGetter = nullptr;
    mType = other.mType;
    mDefault = std::move(other.mDefault);
    mGetter = std::move(other.mGetter);
    mSetter = std::move(other.mSetter);
    mParser = std::move(other.mParser);
    mFlags = other.mFlags;
    other.mGetter = nullptr;
    other.mSetter = nullptr;
    other.mParser = nullptr;
    other.mFlags = 0;
    return *this;
}

AttributesMap::AttributesMap(std::string typeName) : mTypeName(std::move(typeName)) {}

AttributesMap::AttributesMap(std::string typeName, const AttributesMap& base) : mTypeName(std::move(typeName))
{
    Rebuild(base);
}

AttributesMap::AttributesMap(const AttributesMap& other) : mTypeName(other.mTypeName) { Rebuild(other); }

AttributesMap& AttributesMap::operator=(const AttributesMap& other)
{
    if (this != &other)
    {
        mTypeName = other.mTypeName;
        mEntries.clear();
        Rebuild(other);
    }
    return *this;
}

AttributesMap::~AttributesMap() = default;

void AttributesMap::Rebuild(const AttributesMap& other)
{
    mEntries.reserve(other.mEntries.size());
    for (const auto& [key, entry] : other.mEntries)
    {
        auto copy = std::make_unique<Entry>(*entry);
        // The key views the copy's own name, never the source's.
        const std::string_view ownKey(copy->mName);
        mEntries.emplace(ownKey, std::move(copy));
    }
}

const AttributesMap::Entry& AttributesMap::GetAttribute(std::string_view name) const
{
    if (const Entry* entry = Find(name))
        return *entry;
    throw std::out_of_range("attribute " + std::string(name) + " not found.");
}

const AttributesMap::Entry* AttributesMap::Find(std::string_view name) const
{
    const auto it = mEntries.find(name);
    return it == mEntries.end() ? nullptr : it->second.get();
}

AttributesMap::Entry& AttributesMap::GetOrAddEntry(std::string_view name)
{
    const auto it = mEntries.find(name);
    if (it != mEntries.end())
        return *it->second;
    auto entry = std::make_unique<Entry>();
    entry->mName = std::string(name);
    const std::string_view ownKey(entry->mName);
    return *mEntries.emplace(ownKey, std::move(entry)).first->second;
}

AttributesMap& AttributesMap::DefConstant(std::string_view name, AttributeValue value)
{
    Entry entry;
    switch (value.GetKind())
    {
    case AttributeValue::kBool: entry.mType = Bool; break;
    case AttributeValue::kInt: entry.mType = Int; break;
    case AttributeValue::kUnsigned: entry.mType = Unsigned; break;
    case AttributeValue::kDouble: entry.mType = Floating; break;
    case AttributeValue::kString:
    case AttributeValue::kStringRef: entry.mType = String; break;
    case AttributeValue::kColour: entry.mType = Colour; break;
    }
    entry.mDefault = value;
    entry.mGetter = [value](const AttributesHolder&) { return value; };
    entry.mSetter = [](AttributesHolder&, const AttributeValue&) {};
    entry.mFlags = ReadOnly | NonCopyable;
    GetOrAddEntry(name).Set(std::move(entry));
    return *this;
}

AttributesMap& AttributesMap::DefEntry(std::string_view name, Entry&& entry)
{
    GetOrAddEntry(name).Set(std::move(entry));
    return *this;
}

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& source)
{
    const AttributesMap& destinationMap = GetAttributesMap();
    const AttributesMap& sourceMap = source.GetAttributesMap();
    const bool sameClass = &destinationMap == &sourceMap;
    destinationMap.ForEach([&](const AttributesMap::Entry& entry) {
        if ((entry.mFlags & AttributesMap::NonCopyable) != 0 || !entry.mGetter || !entry.mSetter)
            return;
        const AttributesMap::Entry* sourceEntry = &entry;
        if (!sameClass)
        {
            sourceEntry = sourceMap.Find(entry.mName);
            if (sourceEntry == nullptr || sourceEntry->mType != entry.mType || !sourceEntry->mGetter)
                return;
        }
        const AttributeValue sourceValue = sourceEntry->mGetter(source);
        const AttributeValue destinationValue = entry.mGetter(*this);
        if (!destinationValue.Equals(sourceValue))
            entry.mSetter(*this, sourceValue);
    });
}

} // namespace Korvane::JuceKorvaneLib
