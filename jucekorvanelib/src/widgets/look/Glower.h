#pragma once
// A container that paints a luminous outline round its one child, rounded like the child.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Layout element "glower". The glow thickness is read in pixels and kept as a fraction of the
/// wrapper's height once its child is loaded. Message thread only.
class Glower : public DeclarativeUI::SmartComponent
{
public:
    /// Required attributes "glow-thickness" and "glow-color" (element, then its predefined
    /// style). Throws CException naming the component.
    static std::unique_ptr<Glower> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    Glower(const std::string& name, float thickness, juce::Colour colour);

    /// "Glower component <name> must have only one child." unless exactly one child.
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;

    /// The outline the glow follows: the child's rectangle, rounded like its background.
    juce::Path GetGlowPath() const;
    /// Glow thickness in pixels at the current height.
    float GetPixelThickness() const;
    juce::Colour GetGlowColour() const { return mColour; }

private:
    float mThickness;
    juce::Colour mColour;
    bool mRelative = false;
};

} // namespace Korvane::JuceKorvaneLib
