#pragma once
// The on-screen ribbon strip: a horizontal touch strip over one bipolar parameter at rest at 0.5.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class DragGesture;

/// The "ribbon" element. A press takes the point of touch as the centre; a drag moves the
/// parameter away from 0.5 by the distance dragged (± 0.5 over the full width); the release
/// returns it to 0.5. Press, drag and return are one host edit gesture, ended on every path (a
/// release never heard, the widget hidden, disabled or deleted all return the value to 0.5
/// first). The marker image ("image", drawn as a square of the height) shows the touch or the
/// value while the strip is in use or the value is off centre, and goes one second after the
/// value is back at the centre; a strip at rest at the centre shows none. Message thread only.
class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr float kCentre = 0.5f;
    static constexpr int kHideDelayMs = 1000;

    /// "param" (the first parameter is bound) and "image" (required, the element's own, with
    /// the build's constants substituted). Throws CException "Can't find image <path> for ribbon
    /// <name>" for an image that cannot be loaded.
    static std::unique_ptr<Ribbon> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                          DeclarativeUI::SShared& shared);
    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Ribbon() override;

    /// The value a drag to x gives for a press at touch x over a strip `width` wide: 0.5 at the
    /// touch, within 0 … 1. A strip of one pixel (or none) stays at the centre.
    static float ValueAt(int x, int touchX, int width);
    /// The press x snapped to the edges: 0 within 2 % of the left, the width within 2 % of the right.
    static int SnapTouch(int x, int width);
    /// The marker's left edge for a point q over a strip `width` wide with a marker `markerWidth`
    /// wide: from 0 at the left edge to width − 1 − markerWidth at the right.
    static int MarkerLeft(int q, int width, int markerWidth);

    bool IsMarkerShown() const { return mShown; }
    bool IsPressed() const { return mPressed; }
    int GetTouchX() const { return mTouchX; }
    /// The marker's left edge as it is painted now (−1 when it is not).
    int GetPaintedMarkerX();
    /// The hide timer's work (the tests call it instead of waiting a second).
    void CheckHide();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // SmartComponent
    void PaintContent(juce::Graphics& g) override;

private:
    void timerCallback() override;
    float GetValue();
    /// The release's work: the value back to the centre for the host too, inside the gesture.
    void ReturnToCentre();
    int MarkerWidth() const;

    std::unique_ptr<DragGesture> mGesture;
    bool mShown = false;
    int mTouchX = -1;
    int mMarkerX = -1;
    bool mDragging = false;
    bool mPressed = false;
    bool mReturning = false;
};
} // namespace Korvane::JuceKorvaneLib
