#include "widgets/WidgetUnitNames.h"

namespace Korvane::JuceKorvaneLib::WidgetUnitNames::SliderNoise
{
// Built on first use from the noise names, so they follow those names whatever the order in
// which the units of the library start.
const std::string& CenterNoise()
{
    static const std::string name = std::string(kCenterPrefix) + std::string(kNoise);
    return name;
}

const std::string& CenterNoiseTexture()
{
    static const std::string name = std::string(kCenterPrefix) + std::string(kNoiseTexture);
    return name;
}

const std::string& CenterNoiseAlpha()
{
    static const std::string name = std::string(kCenterPrefix) + std::string(kNoiseAlpha);
    return name;
}
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames::SliderNoise
