#pragma once
// The value type of a gradient attribute ("gradient-color", "gradient-direction", ...) and its
// readers.

#include "DeclarativeUI/SShared.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SShared;

/// Gradient kinds; the toolkit draws linear and radial ones, the angular one is ours.
enum EGradientType : int32_t
{
    kGradientLinear = 0,
    kGradientRadial = 1,
    kGradientAngular = 2
};

/// A gradient as written in a layout file, laid over a rectangle when drawn.
class Gradient
{
public:
    struct SStop
    {
        float position = 0.0f;
        juce::Colour colour;
        bool operator==(const SStop& o) const { return position == o.position && colour == o.colour; }
    };

    /// Axis start (x0, y0) and end (x1, y1), relative to the rectangle (0 = left/top, 1 = right/bottom).
    std::array<float, 4> direction {0.0f, 0.0f, 0.0f, 1.0f};
    /// Stops ordered by position, positions within 0 ... 1.
    std::vector<SStop> stops;
    float size = 1.0f;
    bool invertOnHover = false;
    bool mirror = false;
    int32_t type = kGradientLinear;

    /// Reads prefix + "gradient-color", "gradient-size", "grad-invert-hover", "mirror-gradient",
    /// "gradient-direction", "gradient-type" / "radial-gradient" from the node (or its style node).
    void ReadFromNode(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* styleNode,
                      const SShared& shared, const std::string& componentName, const std::string& prefix);

    /// Parses "rel_pos,color;rel_pos,color;..." (or a single colour: one stop at 1.0). With two or
    /// more stops the first must be 0.0 and the last 1.0; the stops come back sorted by position
    /// and clamped to 0 ... 1.
    static std::vector<SStop> ParseGradientColours(const std::string& text, const SShared* shared);
};

} // namespace Korvane::JuceKorvaneLib
