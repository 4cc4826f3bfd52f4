#pragma once
// Base of every object whose attributes are read and written by name at run time.

namespace Korvane::JuceKorvaneLib
{

class AttributesMap;

/// An object that publishes its attributes through the AttributesMap of its class.
class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;

    /// The class's map, built once on first use and shared by every instance.
    virtual const AttributesMap& GetAttributesMap() const = 0;

    /// Copies every copyable attribute of `source` whose value differs: entry by entry for the
    /// same class, by name and type for different classes. Conversion failures pass through.
    void CopyAttributesFrom(const AttributesHolder& source);
};

} // namespace Korvane::JuceKorvaneLib
