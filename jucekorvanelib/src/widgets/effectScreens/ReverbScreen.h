#pragma once
// The reverb screen: a room in perspective whose size and fill follow two parameters.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// "reverb-screen": a front rectangle and a back one set up and to the right, joined at their
/// corners; the first parameter sizes the room from half to the whole component, the second sets
/// the fill's opacity. Listeners hear a click at mouse-down. Display only. Message thread.
class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException when the node binds fewer than two parameters.
    static std::unique_ptr<ReverbScreen> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    ReverbScreen(const std::string& name, juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~ReverbScreen() override;

    /// The room's outline (two rectangles and four edges) over a W × H screen.
    static juce::Path BuildRoom(int width, int height, float size);
    /// The fill's alpha byte for a fill value: 0 … 128.
    static int FillAlpha(float fill);

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;

    float GetSizeValue() const { return mSize; }
    float GetFillValue() const { return mFill; }
    juce::Colour GetColour() const { return mColour; }

private:
    float mSize = 0.0f;
    float mFill = 0.0f;
    std::vector<uint32_t> mIds;
    juce::Colour mColour;
};

} // namespace Korvane::JuceKorvaneLib
