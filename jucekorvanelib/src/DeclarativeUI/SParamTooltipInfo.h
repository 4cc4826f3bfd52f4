#pragma once
// One line of a parameter tooltip.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

struct SParamTooltipInfo
{
    uint32_t paramId = 0xFFFFFFFF;
    std::string name;
    std::string text;
    juce::Colour colour {0x00FFFFFFu};
    bool flag = false;
    std::string valueText;
    std::string paramName;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
