#pragma once
// The loop pins of the loopable envelope editor and the function editor: two draggable pins
// over a coloured loop region, their look, its reader and the painter of the loop.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The look and rules of the loop.
struct LooperPinAttributes
{
    /// Pin side as a fraction of the editor's height.
    float pinSize = 0.07f;
    juce::Colour pinColour {0xFFFFFFFFu};
    juce::Colour loopColour {0xFFFF0000u};
    /// The loop start may equal its end.
    bool supportEmptyLoop = false;
    /// The loop end may be the last point.
    bool loopOnLastPoint = false;
    float pinLineSize = 1.77f;
};

/// A pin reports its gestures to its owner, which places it; it draws nothing itself
/// (DrawLoopPins draws both). Message thread only.
class LooperPin : public DeclarativeUI::SmartComponent
{
public:
    enum Kind : int
    {
        kStart = 0,
        kEnd = 1
    };
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnPinPressed(int kind) = 0;
        virtual void OnPinReleased(int kind) = 0;
        /// x: the pin's x at the press plus the mouse's horizontal distance since (rounded).
        virtual void OnPinDragged(int kind, int x, int y) = 0;
    };

    LooperPin(const std::string& name, int kind, Owner* owner);
    int GetKind() const { return mKind; }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    int mKind;
    Owner* mOwner;
    int mPressX = 0;
};

/// Reads "pin-size", "pin-color", "loop-color", "support-empty-loop", "loop-on-last-point" and
/// "pin-line-size" (element, then its predefined style); absent ones keep the record's values.
void ReadLooperPinAttributes(LooperPinAttributes& attributes, const rapidxml::xml_node<char>& node,
                             DeclarativeUI::SShared& shared);

/// The loop region from the start pin's left edge to the end pin's right edge, the two pin lines
/// and their triangles; `height` and `offset` place it vertically.
void DrawLoopPins(const LooperPinAttributes& attributes, const juce::Component& startPin, const juce::Component& endPin,
                  juce::Graphics& g, int height, int offset);

} // namespace Korvane::JuceKorvaneLib
