#include "widgets/envelopes/BendableSegment.h"

#include "widgets/PointerControl.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/EnvelopeCurves.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{

juce::Colour LightenedTowardsWhite(juce::Colour colour)
{
    auto lift = [](uint8_t c) { return static_cast<uint8_t>(255.0f - (255.0f - static_cast<float>(c)) * 0.71428573f); };
    return juce::Colour(lift(colour.getRed()), lift(colour.getGreen()), lift(colour.getBlue()), colour.getAlpha());
}

BendableSegment::BendableSegment(const std::string& name, Owner* owner, int index)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, kWidth, kHeight);
}

void BendableSegment::SetColour(juce::Colour colour)
{
    mColour = colour;
    repaint();
}

void BendableSegment::UpdateBend(bool fine, float y)
{
    const float delta = mLastY - y;
    mLastY = y;
    if (mOwner == nullptr)
        return;
    const bool startAbove = mOwner->GetPointY(mIndex) < mOwner->GetPointY(mIndex + 1);
    mBend = EnvelopeCurves::BendAfterDrag(mBend, delta, fine, startAbove, mOwner->GetMaxBend());
}

void BendableSegment::PaintContent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(LightenedTowardsWhite(mColour));
    const float radius = 0.14423077f * w;
    g.fillEllipse(w / 2.0f - radius, h / 2.0f - radius, 0.28846154f * w, 0.28846154f * w);
    if (mArrowsOnlyOnHover && !isMouseOver(false))
        return;
    juce::Path arrows;
    arrows.addTriangle(w / 2.0f, h / 2.0f + 0.49423078f * w, 0.375f * w, h / 2.0f + 0.26923078f * w, 0.625f * w,
                       h / 2.0f + 0.26923078f * w);
    arrows.addTriangle(w / 2.0f, h / 2.0f - 0.49423078f * w, 0.375f * w, h / 2.0f - 0.26923078f * w, 0.625f * w,
                       h / 2.0f - 0.26923078f * w);
    g.setColour(mColour);
    g.fillPath(arrows);
}

void BendableSegment::mouseEnter(const juce::MouseEvent&) { repaint(); }
void BendableSegment::mouseExit(const juce::MouseEvent&) { repaint(); }

void BendableSegment::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    PointerControl::Current().SetUnboundedMovement(e, true);
    mLastY = static_cast<float>(e.getDistanceFromDragStartY());
    if (mOwner != nullptr)
        mOwner->OnSegmentMouseDown(this, mIndex, e.getPosition(), e);
}

void BendableSegment::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (mOwner != nullptr)
        mOwner->OnSegmentDragged(this, mIndex, e.getPosition(), e);
}

void BendableSegment::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    juce::Component::SafePointer<BendableSegment> self(this);
    if (mOwner != nullptr)
        mOwner->OnSegmentMouseUp(this, mIndex, e.getPosition(), e);
    if (self != nullptr)
        ReturnPointerToCentre(e, *this);
}

void BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mOwner == nullptr)
        return;
    const float limit = std::fabs(mOwner->GetMaxBend());
    mBend = std::clamp(0.0f, -limit, limit);
    mOwner->OnBendChanged(mIndex, mBend);
    mOwner->OnSegmentChanged(mIndex);
    mOwner->OnBendEditEnded(mIndex, true);
}

} // namespace Korvane::JuceKorvaneLib
