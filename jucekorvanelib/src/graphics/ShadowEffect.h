#pragma once
// The shadow parameters of a component effect and their XML attributes.

#include "DeclarativeUI/SShared.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Shadow of a component in unscaled pixels.
struct ShadowEffect
{
    bool enabled = false;
    juce::Colour colour {0xFF000000};
    float radius = 0.0f;
    juce::Point<int> offset;
    bool inner = false;

    /// Reads prefix + "shadow", "shadow-color", "shadow-radius", "shadow-offset" ("x,y").
    void ReadFromXml(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style,
                     const DeclarativeUI::SShared& shared, const std::string& prefix);

    /// Drawing parameters at a zoom factor: nothing when disabled, transparent or when the
    /// radius scales below one pixel (also for NaN or infinite values).
    std::optional<juce::DropShadow> GetDropShadow(float zoom) const;
};

} // namespace Korvane::JuceKorvaneLib
