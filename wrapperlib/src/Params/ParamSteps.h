#pragma once
// The item a normalised value selects of a stepped (list) parameter, read the same way by the
// processor, which plays the item, and by the controller, which answers the host with it.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Korvane::WrapperLib
{

/// The item of `items` that `normalized` selects: the integer part of normalized × items, kept
/// to 0..items - 1 (at most 0 and NaN select the first). No items: 0.
inline int64_t StepIndex(float normalized, int64_t items)
{
    if (items < 1 || !(normalized > 0.0f))
        return 0;
    const float scaled = std::min(normalized, 1.0f) * static_cast<float>(items);
    return std::clamp<int64_t>(static_cast<int64_t>(scaled), 0, items - 1);
}

/// The normalised value of the item `normalized` selects among `items` (the value the processor
/// holds and reports for it). Fewer than two items: `normalized` unchanged.
inline double SnapToStep(double normalized, int64_t items)
{
    if (items < 2)
        return normalized;
    const auto index = StepIndex(static_cast<float>(normalized), items);
    return static_cast<double>(static_cast<float>(index) / static_cast<float>(items - 1));
}

/// A stored value of a stepped parameter with `items` items (a preset's, a state's) as a value
/// the parameter can hold: the item it selects, as `SnapToStep` takes it, so that a value between
/// two items or outside 0 .. 1 reaches the processor and the synthesizer as that item. One item:
/// 0. No items (a stepped parameter without a list): `stored` unchanged.
inline float StoredStepValue(float stored, int64_t items)
{
    if (items < 1)
        return stored;
    return items == 1 ? 0.0f : static_cast<float>(SnapToStep(stored, items));
}

/// A stored float as the parameter `descriptor` can hold it, whichever road writes it: a stepped
/// parameter's value is the item it selects (a hand-made preset's 0.4 or 1.5 for a switch); any
/// other value, and a value that is no number, unchanged.
template <typename Descriptor>
float HeldStepValue(const Descriptor& descriptor, float stored)
{
    if (!descriptor.mIsDiscrete || !std::isfinite(stored))
        return stored;
    return StoredStepValue(stored, static_cast<int64_t>(descriptor.GetItems().size()));
}

} // namespace Korvane::WrapperLib
