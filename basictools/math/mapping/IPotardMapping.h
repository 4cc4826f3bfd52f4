#pragma once
// The value-mapping curve interface: knob position (0..1) <-> the value the knob stands for.

namespace Korvane::MappingTools
{

/// A curve between the normalised position of a control and its value. Curves are immutable
/// after construction: every operation is const and may be called from any thread.
class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;

    /// Position (normally 0..1) -> value.
    virtual float Map(float position) const = 0;
    /// Value -> position.
    virtual float Unmap(float value) const = 0;
    /// First creation argument (order, power, steepness, base frequency or lower bound).
    virtual float GetOrder() const { return 0.0f; }
    /// Second creation argument.
    virtual float GetCenter() const { return 0.0f; }
    /// Maps `count` positions in place. Every value is mapped, whatever the count or alignment.
    virtual void MapBlock(float* values, unsigned count) const
    {
        for (unsigned i = 0; i < count; ++i)
            values[i] = Map(values[i]);
    }
    /// True when Map yields the final value in the curve's own units; false when it yields a
    /// normalised value that the owner scales into its range.
    virtual bool HasOwnRange() const { return false; }
};

/// A curve defined outside the built-in set (value tables of the parameter XML), owned by the
/// instrument's parameter table and only referred to by mapping holders.
class IPotardMappingCustom : public IPotardMapping
{
public:
    /// The value at position 0.
    virtual float GetRangeMin() const = 0;
    /// The value at position 1.
    virtual float GetRangeMax() const = 0;
};

} // namespace Korvane::MappingTools
