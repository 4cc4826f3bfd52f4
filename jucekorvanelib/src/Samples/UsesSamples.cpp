#include "Samples/UsesSamples.h"

#include <algorithm>
#include <array>

namespace Korvane::JuceKorvaneLib
{
bool UsesSamples(uint32_t instrumentId)
{
    static constexpr std::array<uint32_t, 22> kInstruments {15, 22, 26, 34, 35, 52, 53, 60, 66, 67, 69,
                                                            71, 75, 77, 78, 82, 84, 86, 87, 89, 96, 101};
    return std::find(kInstruments.begin(), kInstruments.end(), instrumentId) != kInstruments.end();
}
} // namespace Korvane::JuceKorvaneLib
