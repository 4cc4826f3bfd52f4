#include "widgets/sliders/plain/Knob.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include "widgets/PointerModifiers.h"
#include "widgets/WidgetGuard.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// The arc spans 270 degrees, from 7:30 to 4:30.
constexpr float kStartAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float kEndAngle = 0.75f * juce::MathConstants<float>::pi;
constexpr float kFineFactor = 0.1f;

/// Runs a mouse handler's body: a failing edit is logged and never unwinds into the toolkit.
template <typename Fn>
void Guarded(const std::string& knob, Fn&& fn)
{
    RunWidgetGuarded("knob", knob, {}, std::forward<Fn>(fn));
}
} // namespace

std::unique_ptr<Knob> Knob::Create(const rapidxml::xml_node<char>* node, const std::string& title, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const uint32_t id = ParametersAttributes::GetBoundParameterId(*node, "knob", title, shared);
    auto knob = std::make_unique<Knob>(title, shared.mGenerator, id);
    const auto value = AColour::GetOptionalColourAttribute("knob-color", node, style, shared);
    const auto track = AColour::GetOptionalColourAttribute("knob-track-color", node, style, shared);
    const auto text = AColour::GetOptionalColourAttribute("value-text-color", node, style, shared);
    knob->SetColours(value.value_or(knob->mValueColour), track.value_or(knob->mTrackColour),
                     text.value_or(knob->mTextColour));
    knob->SetLabelHeight(static_cast<float>(
        XMLUtils::ReadDoubleAttribute("label-height", node, style, shared.mNumericConstants, 14.0, 10000.0)));
    knob->SetDragPixels(static_cast<float>(
        XMLUtils::ReadDoubleAttribute("drag-pixels", node, style, shared.mNumericConstants, 200.0, 100000.0)));
    knob->RegisterForMidiAssignment(*knob, shared);
    return knob;
}

Knob::Knob(const std::string& title, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(title), IViewControlled(generator, {paramId}, this)
{
    setRepaintsOnMouseActivity(false);
}

Knob::~Knob()
{
    // A gesture never stays open at the host.
    if (mEditOpen)
        if (auto* controller = Controller())
            controller->EndEdit();
}

void Knob::SetColours(juce::Colour value, juce::Colour track, juce::Colour text)
{
    mValueColour = value;
    mTrackColour = track;
    mTextColour = text;
    repaint();
}

IParameterController* Knob::Controller() { return GetParamControllerAt(0); }

float Knob::GetShownValue() const
{
    auto* controller = const_cast<Knob*>(this)->Controller();
    return controller != nullptr ? juce::jlimit(0.0f, 1.0f, controller->GetValue()) : 0.0f;
}

float Knob::AngleOf(float value)
{
    const float v = std::isfinite(value) ? juce::jlimit(0.0f, 1.0f, value) : 0.0f;
    return kStartAngle + v * (kEndAngle - kStartAngle);
}

float Knob::DraggedValue(float start, int dx, int dy, float dragPixels, bool fine)
{
    const float pixels = dragPixels > 1.0f ? dragPixels : 1.0f;
    float delta = static_cast<float>(dx - dy) / pixels;
    if (fine)
        delta *= kFineFactor;
    return juce::jlimit(0.0f, 1.0f, start + delta);
}

float Knob::NextListValue(float value, int count)
{
    if (count < 2)
        return 0.0f;
    const int index = juce::jlimit(0, count - 1, static_cast<int>(value * static_cast<float>(count)));
    const int next = (index + 1) % count;
    return static_cast<float>(next) / static_cast<float>(count - 1);
}

void Knob::UpdateViewFromModel(uint32_t)
{
    // Listeners may be told from another thread: the paint is always posted to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        repaint();
        return;
    }
    juce::Component::SafePointer<Knob> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr)
            self->repaint();
    });
}

void Knob::SetValueFromGui(float value)
{
    if (auto* controller = Controller())
    {
        controller->SetValue(false, value);
        EmitParameterSignals(GetParamId(), value, controller->IsDiscrete() ? controller->GetNbDiscreteValues() : 0);
    }
    repaint();
}

void Knob::mouseDown(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDown(e);
    Guarded(GetComponentName(), [&] { StartDrag(e); });
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDrag(e);
    Guarded(GetComponentName(), [&] { Drag(e); });
}

void Knob::mouseUp(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseUp(e);
    Guarded(GetComponentName(), [&] { EndDrag(); });
}

void Knob::mouseDoubleClick(const juce::MouseEvent&)
{
    Guarded(GetComponentName(), [&] {
        auto* controller = Controller();
        if (controller == nullptr || !IsEnabledWithAncestors())
            return;
        controller->BeginEdit();
        SetValueFromGui(controller->GetDefaultValue());
        controller->EndEdit();
    });
}

void Knob::StartDrag(const juce::MouseEvent& e)
{
    auto* controller = Controller();
    if (controller == nullptr || !IsEnabledWithAncestors() || InterceptAssignmentClick(PointerModifiers::IsPopupClick(e.mods))
        || e.mods.isPopupMenu())
        return;
    mDragStart = controller->GetValue();
    mDragging = true;
    mMoved = false;
    controller->BeginEdit();
    mEditOpen = true;
}

void Knob::Drag(const juce::MouseEvent& e)
{
    auto* controller = Controller();
    if (!mDragging || controller == nullptr)
        return;
    const int dx = e.getDistanceFromDragStartX();
    const int dy = e.getDistanceFromDragStartY();
    if (!mMoved && std::abs(dx) + std::abs(dy) < 2)
        return;
    mMoved = true;
    float value = DraggedValue(mDragStart, dx, dy, mDragPixels * std::max(GetZoomFactor(), 0.01f), e.mods.isShiftDown());
    if (controller->IsDiscrete() && controller->GetNbDiscreteValues() > 1)
    {
        const int count = controller->GetNbDiscreteValues();
        const int index = juce::jlimit(0, count - 1, static_cast<int>(std::lround(value * static_cast<float>(count - 1))));
        value = static_cast<float>(index) / static_cast<float>(count - 1);
    }
    if (value != controller->GetValue())
        SetValueFromGui(value);
}

void Knob::EndDrag()
{
    auto* controller = Controller();
    if (!mDragging || controller == nullptr)
        return;
    mDragging = false;
    // A click without a drag steps a list parameter to its next entry.
    if (!mMoved && controller->IsDiscrete() && controller->GetNbDiscreteValues() > 1)
        SetValueFromGui(NextListValue(controller->GetValue(), controller->GetNbDiscreteValues()));
    if (mEditOpen)
        controller->EndEdit();
    mEditOpen = false;
}

juce::Rectangle<float> Knob::KnobArea() const
{
    const float zoom = std::max(GetZoomFactor(), 0.01f);
    auto area = getLocalBounds().toFloat().reduced(3.0f * zoom);
    area.removeFromBottom(mLabelHeight * zoom);
    const float valueBand = std::min(12.0f * zoom, area.getHeight() * 0.25f);
    area.removeFromBottom(valueBand);
    const float side = std::max(0.0f, std::min(area.getWidth(), area.getHeight()));
    return area.withSizeKeepingCentre(side, side);
}

void Knob::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    PaintKnob(g);
    // The overlay of the assignment modes (MIDI learn, macro mapping, parameter transfer).
    PaintAssignmentOverlay(g, getLocalBounds());
}

void Knob::PaintKnob(juce::Graphics& g)
{
    const float zoom = std::max(GetZoomFactor(), 0.01f);
    const auto area = KnobArea();
    if (area.getWidth() < 4.0f)
        return;
    const float value = GetShownValue();
    const auto centre = area.getCentre();
    const float thickness = std::max(2.0f, area.getWidth() * 0.11f);
    const float radius = area.getWidth() * 0.5f - thickness * 0.5f;
    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, kStartAngle, kEndAngle, true);
    g.setColour(mTrackColour);
    g.strokePath(track, stroke);

    const float angle = AngleOf(value);
    if (value > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, kStartAngle, angle, true);
        g.setColour(mValueColour);
        g.strokePath(arc, stroke);
    }
    // The pointer from the centre towards the value.
    const float inner = radius * 0.25f;
    const float outer = radius - thickness;
    const juce::Point<float> from(centre.x + inner * std::sin(angle), centre.y - inner * std::cos(angle));
    const juce::Point<float> to(centre.x + outer * std::sin(angle), centre.y - outer * std::cos(angle));
    g.setColour(mTextColour);
    g.drawLine({from, to}, std::max(1.5f, thickness * 0.6f));

    // The value text between the knob and the label band.
    if (auto* controller = Controller())
    {
        const auto bounds = getLocalBounds().toFloat().reduced(3.0f * zoom);
        const float top = area.getBottom();
        const float bottom = bounds.getBottom() - mLabelHeight * zoom;
        if (bottom - top >= 6.0f)
        {
            g.setColour(mTextColour.withMultipliedAlpha(0.8f));
            g.setFont(juce::Font(std::min(10.0f * zoom, bottom - top)));
            g.drawFittedText(juce::String(controller->GetValueText()),
                             juce::Rectangle<float>(bounds.getX(), top, bounds.getWidth(), bottom - top).toNearestInt(),
                             juce::Justification::centred, 1);
        }
    }
}

} // namespace Korvane::JuceKorvaneLib
