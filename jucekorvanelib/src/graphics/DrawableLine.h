#pragma once
// A straight line or arrow between two points, kept relative to its owner's size.

#include "DeclarativeUI/SShared.h"
#include "graphics/IDrawable.h"

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{

/// Line drawable of a "line" element. Message thread only.
class DrawableLine : public IDrawable
{
public:
    explicit DrawableLine(std::string name) : IDrawable(std::move(name)) {}
    void Draw(juce::Graphics& g) override;

    float mX1 = 0.0f, mX2 = 0.0f, mY1 = 0.0f, mY2 = 0.0f;
    float mThickness = 1.0f;
    juce::Colour mColour {0x00FFFFFF};
    bool mHasArrow = false;
    bool mStraight = false;
    float mArrowWidth = 0.0f;
    float mArrowLength = 0.0f;
};

/// Stores the end points relative to the area; a zero-sized area throws.
void SetRelPoints(DrawableLine& line, int x1, int x2, int y1, int y2);

/// Reads a "line" element into a line whose area size is set.
void GetDrawableLineAttribute(const rapidxml::xml_node<char>* node, DrawableLine& line,
                              DeclarativeUI::SShared& shared);

} // namespace Korvane::JuceKorvaneLib
