#include "widgets/envelopes/LooperPin.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <cfloat>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

LooperPin::LooperPin(const std::string& name, int kind, Owner* owner) : SmartComponent(name), mKind(kind), mOwner(owner)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LooperPin::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    mPressX = getX();
    if (mOwner != nullptr)
        mOwner->OnPinPressed(mKind);
}

void LooperPin::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (mOwner != nullptr)
        mOwner->OnPinDragged(mKind, mPressX + static_cast<int>(std::lround(e.position.x - e.mouseDownPosition.x)),
                             static_cast<int>(std::lround(e.position.y)));
}

void LooperPin::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    if (mOwner != nullptr)
        mOwner->OnPinReleased(mKind);
}

void ReadLooperPinAttributes(LooperPinAttributes& attributes, const rapidxml::xml_node<char>& node, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    attributes.pinSize = XMLUtils::ReadFloatAttribute("pin-size", &node, style, numbers, attributes.pinSize, FLT_MAX);
    attributes.pinColour = AColour::GetOptionalColourAttribute("pin-color", &node, style, shared).value_or(attributes.pinColour);
    attributes.loopColour = AColour::GetOptionalColourAttribute("loop-color", &node, style, shared).value_or(attributes.loopColour);
    attributes.supportEmptyLoop =
        XMLUtils::ReadBoolAttribute("support-empty-loop", &node, style, attributes.supportEmptyLoop, numbers);
    attributes.loopOnLastPoint =
        XMLUtils::ReadBoolAttribute("loop-on-last-point", &node, style, attributes.loopOnLastPoint, numbers);
    attributes.pinLineSize = XMLUtils::ReadFloatAttribute("pin-line-size", &node, style, numbers, attributes.pinLineSize, FLT_MAX);
}

void DrawLoopPins(const LooperPinAttributes& attributes, const juce::Component& startPin, const juce::Component& endPin,
                  juce::Graphics& g, int height, int offset)
{
    const int x0 = startPin.getX();
    const int w = startPin.getWidth();
    const int p = startPin.getHeight();
    const int x1 = std::max(endPin.getX() + w, x0);
    g.setColour(attributes.loopColour);
    g.fillRect(x0, offset + p / 2, x1 - x0, height);
    g.setColour(attributes.pinColour);
    const auto fx0 = static_cast<float>(x0);
    const auto fx1 = static_cast<float>(x1);
    const auto top = static_cast<float>(offset);
    const auto bottom = static_cast<float>(2 * offset + height);
    g.drawLine(fx0, top, fx0, bottom, attributes.pinLineSize);
    g.drawLine(fx1, top, fx1, bottom, attributes.pinLineSize);
    juce::Path triangles;
    triangles.addTriangle(fx0, top, fx0 + static_cast<float>(w), top + static_cast<float>(p) / 2.0f, fx0,
                          top + static_cast<float>(p));
    triangles.addTriangle(fx1, top, fx1, top + static_cast<float>(p), fx1 - static_cast<float>(w),
                          top + static_cast<float>(p) / 2.0f);
    g.fillPath(triangles);
}

} // namespace Korvane::JuceKorvaneLib
