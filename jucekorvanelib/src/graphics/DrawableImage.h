#pragma once
// A drawable that also draws an image of the image manager, clipped to its rounded corners,
// with an optional colour over it.

#include "graphics/ADrawable.h"

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{

/// Image drawable of a "drawable-image" element. Message thread only.
class DrawableImage : public ADrawable
{
public:
    explicit DrawableImage(std::string name) : ADrawable(std::move(name)) {}
    void Draw(juce::Graphics& g) override;

    std::string mImageName;
    juce::Colour mForegroundColour {0x00FFFFFF};
};

/// Reads a "drawable-image" element (all drawable attributes, "bg-image", "fg-color").
void GetDrawableImageAttribute(const rapidxml::xml_node<char>* node, DrawableImage& image,
                               DeclarativeUI::SShared& shared);

} // namespace Korvane::JuceKorvaneLib
