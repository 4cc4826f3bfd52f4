#pragma once
// The median the benchmark rows tell of their samples.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QnxBench
{
/// The middle of `values` (the mean of the two middle ones for an even count); 0 for none.
inline double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}
} // namespace QnxBench
