#pragma once
// The bend handle that curve editors put in the middle of a segment: a dot with an up and a
// down arrow; dragging it vertically bends the segment on a logarithmic scale.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The handle keeps only its own bend and reports everything else to its owner, which turns the
/// bend into curve data. While it is dragged the pointer is hidden and moves without limit; on
/// release it is put back on the handle (PointerControl). Message thread only.
class BendableSegment : public DeclarativeUI::SmartComponent
{
public:
    /// What the handle asks of and tells its owner (the function editor).
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /// The y (owner pixels) of the curve point of that index (index + 1 is asked too).
        virtual int GetPointY(int pointIndex) = 0;
        virtual void OnBendChanged(int, float) {}
        virtual void OnSegmentChanged(int) {}
        virtual void OnBendEditEnded(int, bool) {}
        /// The largest bend magnitude allowed.
        virtual float GetMaxBend() = 0;
        virtual void OnSegmentDragged(BendableSegment*, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void OnSegmentMouseUp(BendableSegment*, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void OnSegmentMouseDown(BendableSegment*, int, juce::Point<int>, const juce::MouseEvent&) {}
    };

    static constexpr int kWidth = 26;
    static constexpr int kHeight = 38;

    BendableSegment(const std::string& name, Owner* owner, int index);

    /// Called by the owner from OnSegmentDragged with the mouse's vertical distance from the press
    /// (pixels, rounded) and the fine flag (ctrl or the right button): see EnvelopeCurves.
    void UpdateBend(bool fine, float y);

    float GetBend() const { return mBend; }
    void SetBend(float bend) { mBend = bend; }
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    void SetColour(juce::Colour colour);
    juce::Colour GetColour() const { return mColour; }
    void SetArrowsOnlyOnHover(bool on) { mArrowsOnlyOnHover = on; }

    void PaintContent(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    juce::Colour mColour {0x00000000u};
    Owner* mOwner;
    int mIndex;
    float mBend = 0.0f;
    float mLastY = 0.0f;
    bool mArrowsOnlyOnHover = false;
};

/// The colour moved two sevenths of the way to white (alpha kept): the handles' lightened dot.
juce::Colour LightenedTowardsWhite(juce::Colour colour);

} // namespace Korvane::JuceKorvaneLib
