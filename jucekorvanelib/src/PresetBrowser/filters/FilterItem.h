#pragma once
// The chip of one active filter in the browser's active-filter bar ("filteritem"): an editable
// button whose outline is light at the top and bottom edges and dark on its sides.

#include "PresetBrowser/filters/EditableButton.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Message thread only.
class FilterItem : public EditableButton
{
public:
    static constexpr uint32_t kSideColour = 0xFF1E1E23;

    using EditableButton::EditableButton;
    /// Built like an "editablebutton" from its element.
    static std::unique_ptr<FilterItem> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    static void Register();

    /// The outline: nothing while the chip or a parent is disabled; the top edge in `top`, the
    /// bottom edge in `bottom`, the sides dark, the corners blending them. `pressed` is ignored.
    void DrawGradientOutline(juce::Graphics& g, float x, float y, float w, float h, float cornerRadius, juce::Colour top,
                             juce::Colour bottom, bool pressed) override;
    /// The corner radius drawn for a chip of that size and corner size.
    static float OutlineRadius(float w, float h, float cornerSize);
};
} // namespace Korvane::JuceKorvaneLib
