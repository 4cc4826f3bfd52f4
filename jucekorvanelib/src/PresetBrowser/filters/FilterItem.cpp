#include "PresetBrowser/filters/FilterItem.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<FilterItem> FilterItem::Create(const rapidxml::xml_node<char>* node, const std::string& name, SShared& shared)
{
    std::unique_ptr<EditableButton> built = EditableButton::Create(node, name, shared);
    auto item = std::make_unique<FilterItem>(name, built->IsEditable());
    item->SetEditable(built->IsEditable());
    SetToggleAttributes(*item, GetToggleAttribute(*node, shared));
    item->SetBorderColour(juce::Colour(kUnsetColour));
    item->mMaxEditLength = built->mMaxEditLength;
    item->mAllowedChars = built->mAllowedChars;
    item->mRespectTextDisplay = built->mRespectTextDisplay;
    return item;
}

void FilterItem::Register()
{
    ComponentFactory::AddComponent("filteritem", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

float FilterItem::OutlineRadius(float w, float h, float cornerSize)
{
    return std::min({cornerSize - 0.5f, (w - 1.0f) / 2.0f, (h - 1.0f) / 2.0f});
}

void FilterItem::DrawGradientOutline(juce::Graphics& g, float x, float y, float w, float h, float cornerSize,
                                     juce::Colour top, juce::Colour bottom, bool)
{
    if (!IsEnabledWithAncestors())
        return;
    const juce::Colour dark(kSideColour);
    const float x0 = x + 0.5f;
    const float y0 = y + 0.5f;
    const float x1 = x0 + (w - 1.0f);
    const float y1 = y0 + (h - 1.0f);
    const float r = OutlineRadius(w, h, cornerSize);
    const float k = 0.45f * r;
    const juce::PathStrokeType stroke(1.0f);
    const auto line = [&](juce::Colour colour, float ax, float ay, float bx, float by) {
        g.setColour(colour);
        g.drawLine(ax, ay, bx, by, 1.0f);
    };
    const auto curve = [&](juce::Colour from, juce::Colour to, juce::Point<float> a, juce::Point<float> c1,
                           juce::Point<float> c2, juce::Point<float> b) {
        juce::Path path;
        path.startNewSubPath(a);
        path.cubicTo(c1, c2, b);
        g.setGradientFill(juce::ColourGradient(from, a, to, b, false));
        g.strokePath(path, stroke);
    };
    line(top, x0 + r, y0, x1 - r, y0);
    line(bottom, x0 + r, y1, x1 - r, y1);
    curve(top, dark, {x1 - r, y0}, {x1 - k, y0}, {x1, y0 + k}, {x1, y0 + r});
    curve(top, dark, {x0 + r, y0}, {x0 + k, y0}, {x0, y0 + k}, {x0, y0 + r});
    line(dark, x1, y0 + r, x1, y1 - r);
    line(dark, x0, y0 + r, x0, y1 - r);
    curve(dark, bottom, {x1, y1 - r}, {x1, y1 - k}, {x1 - k, y1}, {x1 - r, y1});
    curve(dark, bottom, {x0, y1 - r}, {x0, y1 - k}, {x0 + k, y1}, {x0 + r, y1});
}
} // namespace Korvane::JuceKorvaneLib
