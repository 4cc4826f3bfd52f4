#pragma once
// A rotary knob bound to one parameter: the panel's control for continuous and list parameters.

#include "DeclarativeUI/IViewControlled.h"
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

/// The "knob" element without an image strip (see IsImageStripKnob). Its drawable (background, border, label text) is drawn as for any
/// component; the knob itself is an arc in the square area above the label band: the track in
/// "knob-track-color", the value from the start angle in "knob-color", a pointer line, and the
/// parameter's value text in "value-text-color" below it.
///
/// Editing: a vertical or horizontal drag changes the value by the drag distance over
/// "drag-pixels" pixels (default 200) for the whole range, with Shift ten times finer; a click on
/// a list parameter steps to its next entry (wrapping); a double-click sets the default value.
/// Every drag or click is one gesture of the host (begin, values, end). Changes from elsewhere
/// (host automation, presets) repaint the knob. Message thread only.
class Knob : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Reads the element: "param" (required, a parameter of the GUI), "knob-color",
    /// "knob-track-color", "value-text-color", "label-height" (pixels, default 14),
    /// "drag-pixels". Throws CException naming the knob for a missing or unknown parameter.
    static std::unique_ptr<Knob> Create(const rapidxml::xml_node<char>* node, const std::string& title,
                                        DeclarativeUI::SShared& shared);

    Knob(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Knob() override;

    /// The normalised value shown (0 to 1).
    float GetShownValue() const;
    /// The parameter the knob edits.
    uint32_t GetParamId() const { return GetParamIdFromIdx(0); }

    void SetColours(juce::Colour value, juce::Colour track, juce::Colour text);
    void SetLabelHeight(float pixels) { mLabelHeight = pixels; }
    void SetDragPixels(float pixels) { mDragPixels = pixels > 1.0f ? pixels : 1.0f; }
    /// The angle of a normalised value, in radians from 12 o'clock (clockwise positive).
    static float AngleOf(float value);
    /// The value after a drag of (dx, dy) pixels from `start` (up and right increase).
    static float DraggedValue(float start, int dx, int dy, float dragPixels, bool fine);
    /// The value that follows `value` on a list of `count` entries (wrapping to the first).
    static float NextListValue(float value, int count);

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    DeclarativeUI::IParameterController* Controller();
    void SetValueFromGui(float value);
    void StartDrag(const juce::MouseEvent& e);
    void Drag(const juce::MouseEvent& e);
    void EndDrag();
    juce::Rectangle<float> KnobArea() const;
    /// The arc, the pointer and the value text.
    void PaintKnob(juce::Graphics& g);

    juce::Colour mValueColour {0xFFE8A33Du};
    juce::Colour mTrackColour {0xFF4A505Cu};
    juce::Colour mTextColour {0xFFE6E8ECu};
    float mLabelHeight = 14.0f;
    float mDragPixels = 200.0f;
    float mDragStart = 0.0f;
    bool mDragging = false;
    bool mMoved = false;
    bool mEditOpen = false;
};

} // namespace Korvane::JuceKorvaneLib
