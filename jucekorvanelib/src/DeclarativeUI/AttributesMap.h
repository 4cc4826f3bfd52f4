#pragma once
// The table through which a class publishes its XML attributes by name, and the holder base of
// every object that has one (drawables, components).

#include "DeclarativeUI/AttributeValue.h"

#include <functional>
#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class AttributesHolder;

/// One attribute of a class: kind, default, accessors and an optional text parser.
struct SAttributeEntry
{
    EAttributeKind kind = EAttributeKind::String;
    AttributeValue defaultValue;
    std::function<AttributeValue(const AttributesHolder&)> getter;
    std::function<void(AttributesHolder&, const AttributeValue&)> setter;
    /// Turns a text of the layout files into the integer value (flags, enumerations); may be empty.
    std::function<int64_t(const std::string& text, const std::string& elementName)> parser;
    /// Not copied between holders ("title").
    bool nonCopyable = false;
};

/// A class name and its attribute entries by name. Built once per class; derived classes start
/// from a copy of their base's map.
struct AttributesMap
{
    std::string className;
    std::map<std::string, SAttributeEntry> entries;
};

/// Base of every object that publishes attributes through an AttributesMap.
class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;

    /// The class's attribute map (one static object per class).
    virtual const AttributesMap& GetAttributesMap() const = 0;

    /// Value of a named attribute; an unknown name throws a CException.
    AttributeValue GetAttribute(const std::string& name) const;
    /// Sets a named attribute; an unknown name throws a CException.
    void SetAttribute(const std::string& name, const AttributeValue& value);

    /// Copies every attribute value of `other` that differs: entry by entry for the same class,
    /// by name otherwise; non-copyable entries ("title") are skipped.
    void CopyAttributesFrom(const AttributesHolder& other);
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
