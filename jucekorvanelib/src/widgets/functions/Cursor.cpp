#include "widgets/functions/Cursor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/PointerControl.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void Cursor::Register()
{
    ComponentFactory::AddComponent("cursor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<Cursor> Cursor::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = parameters.ids.empty() ? parameters.id : parameters.ids.front();
    auto cursor = std::make_unique<Cursor>(name, shared.mGenerator, id);
    cursor->SetAttributes(node, shared);
    cursor->NotifyAllParamIds();
    return cursor;
}

Cursor::Cursor(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mGesture(*this, *this)
{
}

Cursor::~Cursor()
{
    mGesture.End();
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

void Cursor::SetAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    auto number = [&](std::string_view attribute, float absent) {
        return XMLUtils::ReadFloatAttribute(attribute, &node, style, numbers, absent, FLT_MAX);
    };
    auto flag = [&](std::string_view attribute) { return XMLUtils::ReadBoolAttribute(attribute, &node, style, false, numbers); };
    auto colour = [&](std::string_view attribute, juce::Colour absent) {
        return AColour::GetOptionalColourAttribute(std::string(attribute), &node, style, shared).value_or(absent);
    };
    mHorizontal = flag("horizontal");
    mMarginTop = number("margin-top", 0.0f);
    mMarginBottom = number("margin-bottom", 0.0f);
    mMarginLeft = number("margin-left", 0.0f);
    mMarginRight = number("margin-right", 0.0f);
    if (mHorizontal && (mMarginTop > 0.0f || mMarginBottom > 0.0f))
        throw CException(GetComponentName() + ": you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal",
                         "SetAttributes", __LINE__);
    if (!mHorizontal && (mMarginLeft > 0.0f || mMarginRight > 0.0f))
        throw CException(GetComponentName() + ": you cannot use margin-left or margin-right attr if cursor drag direction is vertical",
                         "SetAttributes", __LINE__);
    mThickness = number("cursor-thickness", 5.0f);
    mCursorColour = colour("cursor-color", mCursorColour);
    mCornerSize = number("cursor-corner-size", 0.0f);
    mSelectorHoverOnly = flag("selector-hover-only");
    mClampToEdges = flag("selector-clamp-to-edges");
    mOverlayColour = colour("upper-overlay-color", mOverlayColour);
}

float Cursor::TravelStart() const
{
    const float z = GetZoomFactor();
    return mHorizontal ? z * mMarginLeft : z * mMarginTop;
}

float Cursor::TravelEnd() const
{
    const float z = GetZoomFactor();
    return mHorizontal ? static_cast<float>(getWidth()) - z * mMarginRight : static_cast<float>(getHeight()) - z * mMarginBottom;
}

bool Cursor::ValueFromPointer(juce::Point<float> at, float& value) const
{
    if (GetEntries().empty() || GetEntries().front().controller == nullptr)
        return false;
    const auto* controller = GetEntries().front().controller.get();
    const int n = static_cast<int>(controller->GetItemList().size());
    const float d = Travel();
    if (n < 2 || !(d > 0.0f))
        return false;
    const float p = mHorizontal ? at.x - TravelStart() : TravelEnd() - at.y;
    // The step under the pointer, kept within the parameter's steps beyond the travel's ends.
    const float step = std::clamp(std::round(p * static_cast<float>(n - 1) / d), 0.0f, static_cast<float>(n - 1));
    value = step / static_cast<float>(n - 1);
    return std::isfinite(value) && value != controller->GetValue();
}

void Cursor::SetValueFromPointer(juce::Point<float> at)
{
    float value = 0.0f;
    if (!ValueFromPointer(at, value))
        return;
    if (!mGesture.IsOpen())
        mGesture.Begin({GetEntries().front().paramId});
    SetParamValue(GetEntries().front().paramId, true, value);
}

void Cursor::UpdateViewFromModel(uint32_t)
{
    if (GetEntries().empty() || GetEntries().front().controller == nullptr)
        return;
    const float raw = GetEntries().front().controller->GetValue();
    const float v = std::isfinite(raw) ? std::clamp(raw, 0.0f, 1.0f) : 0.0f;
    if (v == mValue)
        return;
    mValue = v;
    Place();
    repaint();
}

void Cursor::UpdateAfterChildrenLoading()
{
    mSelector = GetChildComponent(GetComponentName() + "_CursorSelector", false);
    if (mSelector != nullptr)
    {
        mSelector->AddListener(this);
        if (mSelectorHoverOnly)
            mSelector->Close();
    }
    Place();
}

void Cursor::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    Place();
}

void Cursor::Place()
{
    const float z = GetZoomFactor();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float thickness = mThickness * z;
    const float start = TravelStart();
    const float end = TravelEnd();
    const float d = end - start;
    const float pos = mHorizontal ? d * mValue + start : (1.0f - mValue) * d + start;
    const float half = thickness / 2.0f;
    const float barStart = mClampToEdges ? std::clamp(pos, start + half, std::max(start + half, end - half)) - half : pos - half;
    if (mHorizontal)
    {
        const float x = std::min(end, pos);
        mOverlay = {x, 0.0f, end - x, h};
        mBar = {barStart, 0.0f, thickness, h};
    }
    else
    {
        const float y = std::min(end, pos);
        mOverlay = {0.0f, y, w, end - y};
        mBar = {0.0f, barStart, w, thickness};
    }
    if (mSelector == nullptr)
        return;
    const auto bounds = mSelector->getBounds();
    const float size = static_cast<float>(mHorizontal ? bounds.getWidth() : bounds.getHeight());
    float centre = std::trunc(pos);
    if (mClampToEdges)
        centre = size > d ? start + size / 2.0f : std::clamp(pos, start + size / 2.0f, end - size / 2.0f);
    if (mHorizontal)
        mSelector->setCentrePosition(static_cast<int>(centre), bounds.getY() + bounds.getHeight() / 2);
    else
        mSelector->setCentrePosition(bounds.getX() + bounds.getWidth() / 2, static_cast<int>(centre));
}

void Cursor::PaintContent(juce::Graphics& g)
{
    g.setColour(mOverlayColour);
    g.fillRect(mOverlay);
    g.setColour(mCursorColour);
    if (mCornerSize > 0.0f)
        g.fillRoundedRectangle(mBar, mCornerSize * GetZoomFactor());
    else
        g.fillRect(mBar);
}

juce::Rectangle<int> Cursor::ActiveArea() const
{
    const auto bar = mBar.toNearestIntEdges();
    if (mSelector == nullptr)
        return bar;
    const auto selector = mSelector->getBounds();
    if (!selector.isEmpty() && !bar.isEmpty())
        return selector.getUnion(bar);
    if (bar.isEmpty() && !selector.isEmpty())
        return selector;
    return bar;
}

bool Cursor::hitTest(int x, int y) { return ActiveArea().contains(x, y); }

void Cursor::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    setMouseCursor(mHorizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
    if (mSelectorHoverOnly && mSelector != nullptr)
        mSelector->Open();
}

void Cursor::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    setMouseCursor(juce::MouseCursor::ParentCursor);
    if (mSelectorHoverOnly && mSelector != nullptr && !hitTest(e.x, e.y))
        mSelector->Close();
}

void Cursor::Press(const juce::MouseEvent& e)
{
    mGesture.Begin({GetEntries().empty() ? kNoParam : GetEntries().front().paramId});
    PointerControl::Current().SetUnboundedMovement(e, true);
}

void Cursor::Release(const juce::MouseEvent& e)
{
    PointerControl::Current().SetUnboundedMovement(e, false);
    mGesture.End();
    // The pointer goes back onto the bar, at the press across the axis.
    const auto pressed = e.getEventRelativeTo(this).getMouseDownPosition();
    const auto centre = mBar.getCentre().toInt();
    const juce::Point<int> local = mHorizontal ? juce::Point<int>(centre.x, pressed.y) : juce::Point<int>(pressed.x, centre.y);
    PointerControl::Current().SetScreenPosition(localPointToGlobal(local));
}

void Cursor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    RunWidgetGuarded("Cursor", GetComponentName(), "mouse down", [&] { Press(e); });
}

void Cursor::mouseDrag(const juce::MouseEvent& e)
{
    RunWidgetGuarded("Cursor", GetComponentName(), "drag", [&] { SetValueFromPointer(e.position); });
    SmartComponent::mouseDrag(e);
}

void Cursor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    RunWidgetGuarded("Cursor", GetComponentName(), "mouse up", [&] { Release(e); });
}

void Cursor::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mSelector.getComponent())
        component->setMouseCursor(mHorizontal ? juce::MouseCursor::LeftRightResizeCursor
                                              : juce::MouseCursor::UpDownResizeCursor);
}

void Cursor::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component != mSelector.getComponent())
        return;
    component->setMouseCursor(juce::MouseCursor::ParentCursor);
    const auto at = e.getEventRelativeTo(this).getPosition();
    if (mSelectorHoverOnly && !hitTest(at.x, at.y))
        component->Close();
}

void Cursor::onSmartComponentMouseDown(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component == mSelector.getComponent())
        RunWidgetGuarded("Cursor", GetComponentName(), "selector down", [&] { Press(e); });
}

void Cursor::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component == mSelector.getComponent())
        RunWidgetGuarded("Cursor", GetComponentName(), "selector drag",
                         [&] { SetValueFromPointer(e.getEventRelativeTo(this).position); });
}

void Cursor::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component == mSelector.getComponent())
        RunWidgetGuarded("Cursor", GetComponentName(), "selector up", [&] { Release(e); });
}

} // namespace Korvane::JuceKorvaneLib
