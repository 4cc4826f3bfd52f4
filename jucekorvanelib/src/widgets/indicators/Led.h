#pragma once
// An indicator light bound to one parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The "led" element: lights in proportion to its parameter's value, as its image ("image") drawn
/// at that opacity, or without one as an elliptic lamp: "bg-color" outside, an inner disc inset by
/// 15 % of the width in "fg-color" whose alpha follows the value. Blank until the parameter first
/// reaches it; it never writes the parameter. Message thread only.
class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// "param" (required) and "image" (the element's own attribute, no style). Throws CException
    /// "Can't find image <image> for Led <name>" for an image that cannot be loaded.
    static std::unique_ptr<Led> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                       DeclarativeUI::SShared& shared);
    Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    bool HasValue() const { return mHasValue; }
    /// The parameter's value as the controller gives it (0 without one).
    float GetValue();
    /// The inner disc of a lamp of that size.
    static juce::Rectangle<float> InnerDisc(float width, float height);
    /// The alpha of the inner disc for a value: 0 at or below 0, 255 at or above 1.
    static juce::uint8 LampAlpha(float value);

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // SmartComponent
    void PaintContent(juce::Graphics& g) override;

private:
    bool mHasValue = false;
};
} // namespace Korvane::JuceKorvaneLib
