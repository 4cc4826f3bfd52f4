#include "widgets/pads/XYPad.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/displays/DisplaySupport.h"
#include "widgets/pads/PadNames.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace XYPadNames = PadNames::XYPad;

std::unique_ptr<XYPad> XYPad::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (params.ids.size() < 2)
        KORVANE_THROW("XYPad " + name + ": needs to have at least X and Y params.");
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = {std::string(XYPadNames::kRoleX), std::string(XYPadNames::kRoleY), std::string(XYPadNames::kRoleLock)};
    attributes.names = params.names;
    attributes.ids = params.ids;
    attributes.generator = shared.mGenerator;
    auto pad = std::make_unique<XYPad>(name, attributes);
    const Displays::NodeReader reader(node, shared);
    if (reader.Has(XYPadNames::kForceLock))
    {
        const std::string text = reader.Text(XYPadNames::kForceLock);
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str())
            KORVANE_THROW("XYPad " + name + ": " + std::string(XYPadNames::kForceLock) + " is not a number: " + text);
        pad->mForceLock = value != 0;
    }
    pad->mJumpToMouse = reader.Bool(XYPadNames::kJumpToMouse, true);
    return pad;
}

XYPad::XYPad(const std::string& name, ParamAttributesWithExpectedNames attributes)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), mGesture(*this, *this)
{
    // Both axes are needed: a pad without one would write the other's role through the first id.
    if (mParamIds[kX] == kNoParam || mParamIds[kY] == kNoParam)
        KORVANE_THROW("XYPad " + name + ": needs to have at least X and Y params.");
    RegisterSlot<void(int)>(XYPadNames::kForceLockSlot, e_void_int, [this](int v) { ForceLockSlot(v); });
    RegisterSlot<void(int)>(XYPadNames::kOpenOrClosePin, e_void_int, [this](int v) { OpenOrClosePinSlot(v); });
}

XYPad::~XYPad()
{
    mGesture.End();
    ReleaseLifeToken();
    DisconnectAll();
}

float XYPad::LockValue()
{
    if (mParamIds[kLock] == kNoParam)
        return 0.0f; // no lock parameter: never locked
    IParameterController* controller = GetParamController(mParamIds[kLock]);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void XYPad::ForceLockSlot(int value)
{
    mForceLock = value != 0;
    if (mPin != nullptr)
        mPin->setVisible(value != 0 || LockValue() != 0.0f);
}

void XYPad::OpenOrClosePinSlot(int value)
{
    if (mPin == nullptr)
        return;
    if (value != 0)
        mPin->setVisible(true);
    else if (!mForceLock && LockValue() == 0.0f)
        mPin->setVisible(false);
}

void XYPad::UpdateAfterChildrenLoading()
{
    const std::string name = GetComponentName();
    mPin = GetChildComponent(name + " Pin", false);
    if (mPin == nullptr)
        KORVANE_THROW("XYPad " + name + ": needs to have a Pin smartcomponent called \"" + name + " Pin\" inside it.");
    mHoverOverlay = mPin->GetChildComponent(name + " Pin Hover", true);
    if (mHoverOverlay == nullptr)
        KLOG("gui", kLogWarning, "XYPad ", name, " has no hovered pin overlay, if you want to add one, put a smartcomponent called \"",
             name, " Pin Hover\"");
    mPin->setInterceptsMouseClicks(false, false);
    if (!mForceLock)
        mPin->setVisible(false);
    UpdatePinFromParameters();
}

void XYPad::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    UpdatePinFromParameters();
}

void XYPad::PixelsToValues(int x, int y, float& outX, float& outY) const
{
    const int pinW = mPin != nullptr ? mPin->getWidth() : 0;
    const int pinH = mPin != nullptr ? mPin->getHeight() : 0;
    const int freeW = getWidth() - pinW;
    const int freeH = getHeight() - pinH;
    // An axis the pin fills has no position to give: it keeps its value.
    if (freeW > 0)
        outX = std::clamp((static_cast<float>(x) - static_cast<float>(pinW) / 2.0f) / static_cast<float>(freeW), 0.0f, 1.0f);
    if (freeH > 0)
        outY = 1.0f
               - std::clamp((static_cast<float>(y) - static_cast<float>(pinH) / 2.0f) / static_cast<float>(freeH), 0.0f, 1.0f);
}

void XYPad::UpdatePinFromParameters()
{
    if (mPin == nullptr)
        return;
    mXValue = GetParamController(mParamIds[kX])->GetValue();
    mYValue = GetParamController(mParamIds[kY])->GetValue();
    const int freeW = std::max(0, getWidth() - mPin->getWidth());
    const int freeH = std::max(0, getHeight() - mPin->getHeight());
    const int x = static_cast<int>(static_cast<float>(freeW) * mXValue);
    const int y = freeH - static_cast<int>(static_cast<float>(freeH) * mYValue);
    mPin->setTopLeftPosition(x, y);
}

void XYPad::WriteFromPointer(juce::Point<int> at)
{
    float x = mXValue;
    float y = mYValue;
    PixelsToValues(at.x, at.y, x, y);
    // The values are already within 0 … 1; not-a-number never reaches the host.
    if (!std::isnan(x))
        SetParamValue(mParamIds[kX], false, std::clamp(x, 0.0f, 1.0f));
    if (!std::isnan(y))
        SetParamValue(mParamIds[kY], false, std::clamp(y, 0.0f, 1.0f));
    UpdatePinFromParameters();
}

bool XYPad::HoverTest(juce::Point<int> at) const
{
    if (mPin == nullptr)
        return false;
    const juce::Rectangle<int> bounds = mPin->isTransformed() ? mPin->getBoundsInParent() : mPin->getBounds();
    return bounds.contains(at);
}

juce::Point<int> XYPad::GetPopupPosition() const
{
    if (mPin == nullptr)
        return {};
    const juce::Rectangle<int> bounds = mPin->isTransformed() ? mPin->getBoundsInParent() : mPin->getBounds();
    return {bounds.getRight(), bounds.getY() + bounds.getHeight() / 2};
}

void XYPad::SetHovered(bool hovered)
{
    mHovered = hovered;
    if (mHoverOverlay != nullptr)
        mHoverOverlay->setVisible(hovered);
    if (mPin != nullptr)
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event(source, {}, juce::ModifierKeys::getCurrentModifiers(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     mPin, mPin, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
        if (hovered)
            mPin->mouseEnter(event);
        else
            mPin->mouseExit(event);
    }
    repaint();
}

void XYPad::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == mParamIds[kX] || paramId == mParamIds[kY] || paramId == kNoParam)
        UpdatePinFromParameters();
    else if (paramId == mParamIds[kLock] && mPin != nullptr && !mForceLock)
        mPin->setVisible(LockValue() != 0.0f);
}

void XYPad::mouseMove(const juce::MouseEvent& event)
{
    const bool over = HoverTest(event.getPosition());
    if (over != mHovered)
        SetHovered(over);
}

void XYPad::mouseEnter(const juce::MouseEvent& event)
{
    const bool over = HoverTest(event.getPosition());
    if (over != mHovered)
        SetHovered(over);
    SmartComponent::mouseEnter(event);
}

void XYPad::mouseExit(const juce::MouseEvent& event)
{
    if (mHovered && !mPressedOnPin)
        SetHovered(false);
    SmartComponent::mouseExit(event);
}

void XYPad::mouseDown(const juce::MouseEvent& event)
{
    if (mPin != nullptr)
        mPin->setVisible(true);
    mGesture.Begin({mParamIds[kX], mParamIds[kY]});
    if (mJumpToMouse)
        WriteFromPointer(event.getPosition());
    SmartComponent::mouseDown(event);
    const bool over = HoverTest(event.getPosition());
    if (over != mHovered)
        SetHovered(over);
    mPressedOnPin = over;
}

void XYPad::mouseDrag(const juce::MouseEvent& event)
{
    if (mGesture.IsOpen() && (mJumpToMouse || mPressedOnPin))
        WriteFromPointer(event.getPosition());
    SmartComponent::mouseDrag(event);
}

void XYPad::mouseUp(const juce::MouseEvent& event)
{
    mGesture.End();
    if (mPin != nullptr && !mForceLock && LockValue() == 0.0f)
        mPin->setVisible(false);
    SmartComponent::mouseUp(event);
    const bool over = HoverTest(event.getPosition());
    if (over != mHovered)
        SetHovered(over);
    mPressedOnPin = false;
}

void RegisterXYPad()
{
    ComponentFactory::AddComponent(PadNames::XYPad::kElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return XYPad::Create(c.node, c.title, c.shared);
    });
}

} // namespace Korvane::JuceKorvaneLib
