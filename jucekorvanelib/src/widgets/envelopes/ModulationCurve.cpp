#include "widgets/envelopes/ModulationCurve.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "widgets/PointerModifiers.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/CurveWidgetNames.h"

#include <CException.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace ModCurveNames = CurveWidgetNames::ModulationCurve;

namespace
{
constexpr float kModXSpan = 1.1f;
constexpr float kModYSpan = 1.2f;
constexpr float kModXMin = -0.055f;
constexpr float kModYMax = 1.1f;
constexpr float kModReach = 0.02f;
} // namespace

void ModulationCurve::Register()
{
    ComponentFactory::AddComponent("modulation-curve", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<ModulationCurve> ModulationCurve::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    int given = 0;
    for (std::size_t i = 0; i < parameters.ids.size() && i < 4; ++i)
        given += parameters.ids[i] != SParameterAttribute::kNoParameter ? 1 : 0;
    if (given < 4)
        KORVANE_THROW(name + ": the modulation curve needs its 4 parameters (start level, control x, control y, end "
                             "level), the element gives " + std::to_string(given));
    auto curve = std::make_unique<ModulationCurve>(name, shared.mGenerator, parameters.ids);
    auto colour = [&](std::string_view attribute) {
        return AColour::GetOptionalColourAttribute(std::string(attribute), &node, style, shared).value_or(juce::Colour(0x00000000u));
    };
    curve->mLineColour = colour(ModCurveNames::kLineColor);
    curve->mBackgroundColour = colour(ModCurveNames::kBackgroundColor);
    curve->mArrowColour = colour(ModCurveNames::kArrowColor);
    curve->UpdateViewFromModel(kNoParam);
    curve->RegisterForMidiAssignment(*curve, shared);
    return curve;
}

ModulationCurve::ModulationCurve(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mGesture(*this, *this)
{
    mClickOnMouseDown = true;
    mGesture.onEndedByItself = [this] { mActiveHandle = kNone; };
}

ModulationCurve::~ModulationCurve() { mGesture.End(); }

void ModulationCurve::UpdateViewFromModel(uint32_t)
{
    auto read = [this](int i) {
        const auto& controller = mEntries[static_cast<std::size_t>(i)].controller;
        const float v = controller != nullptr ? controller->GetValue() : 0.0f;
        return std::isfinite(v) ? v : 0.0f;
    };
    mStartLevel = read(0);
    mControlX = read(1);
    mControlY = read(2);
    mEndLevel = read(3);
    repaint();
}

juce::Point<float> ModulationCurve::PixelOf(float x, float y) const
{
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    return {static_cast<float>(static_cast<int>((x - kModXMin) * w / kModXSpan + 0.5f)),
            static_cast<float>(static_cast<int>((kModYMax - y) * h / kModYSpan + 0.5f))};
}

juce::Point<float> ModulationCurve::ValueOf(juce::Point<float> pixel) const
{
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    return {kModXMin + pixel.x * kModXSpan / w, kModYMax - pixel.y * kModYSpan / h};
}

void ModulationCurve::Write(int entry, float value)
{
    const auto& e = mEntries[static_cast<std::size_t>(entry)];
    if (e.controller == nullptr || std::isnan(value))
        return;
    mGesture.Add({e.paramId});
    e.controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

std::vector<uint32_t> ModulationCurve::HandleParams(int handle) const
{
    auto id = [this](int i) { return mEntries[static_cast<std::size_t>(i)].paramId; };
    switch (handle)
    {
    case kStart: return {id(0)};
    case kControl: return {id(1), id(2)};
    case kEnd: return {id(3)};
    default: return {};
    }
}

void ModulationCurve::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("modulation-curve", GetComponentName(), "press", [&] {
        if (InterceptAssignmentClick(PointerModifiers::IsPopupClick(e.mods)))
            return;
        const juce::Point<float> v = ValueOf(e.position);
        const float start = v.getDistanceSquaredFrom({0.0f, mStartLevel});
        const float control = v.getDistanceSquaredFrom({mControlX, mControlY});
        const float end = v.getDistanceSquaredFrom({1.0f, mEndLevel});
        int handle = start <= control ? kStart : kControl;
        float best = std::min(start, control);
        if (end < best)
        {
            handle = kEnd;
            best = end;
        }
        if (best > kModReach)
        {
            mActiveHandle = kNone;
            return;
        }
        mActiveHandle = handle;
        mGesture.Begin(HandleParams(handle));
        mGrabValue = handle == kStart ? juce::Point<float>(0.0f, v.y) : (handle == kEnd ? juce::Point<float>(1.0f, v.y) : v);
        mPressPoint = v;
        // The handle jumps to the press, within the values' range.
        if (handle == kStart)
            Write(0, v.y);
        else if (handle == kControl)
        {
            Write(1, v.x);
            Write(2, v.y);
        }
        else
            Write(3, v.y);
        UpdateViewFromModel(kNoParam);
    });
    SmartComponent::mouseDown(e);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    if (mActiveHandle != kNone && mGesture.IsOpen())
        RunWidgetGuarded("modulation-curve", GetComponentName(), "drag", [&] {
            const juce::Point<float> v = ValueOf(e.position);
            const float y = std::clamp(mGrabValue.y + (v.y - mPressPoint.y), 0.0f, 1.0f);
            if (mActiveHandle == kControl)
                Write(1, std::clamp(mGrabValue.x + (v.x - mPressPoint.x), 0.0f, 1.0f));
            Write(mActiveHandle == kStart ? 0 : (mActiveHandle == kControl ? 2 : 3), y);
            UpdateViewFromModel(kNoParam);
        });
    SmartComponent::mouseDrag(e);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& e)
{
    mPressPoint = {};
    mGesture.End();
    mActiveHandle = kNone;
    if (IsEnabledWithAncestors())
        SmartComponent::mouseUp(e);
}

void ModulationCurve::PaintContent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    g.fillRect(getLocalBounds());
    g.setColour(mArrowColour);
    g.drawArrow(juce::Line<float>(PixelOf(0.0f, 0.0f), PixelOf(0.0f, 1.0f)), 0.01f * h, 0.04f * h, 0.08f * h);
    g.drawArrow(juce::Line<float>(PixelOf(0.0f, 0.5f), PixelOf(1.0f, 0.5f)), 0.01f * h, 0.04f * h, 0.08f * h);
    g.setColour(mLineColour);
    const float d = 0.04f * h;
    for (const juce::Point<float> c : {PixelOf(0.0f, mStartLevel), PixelOf(1.0f, mEndLevel), PixelOf(mControlX, mControlY)})
        g.fillEllipse(c.x - d / 2.0f, c.y - d / 2.0f, d, d);
    juce::Path curve;
    curve.startNewSubPath(PixelOf(0.0f, mStartLevel));
    curve.quadraticTo(PixelOf(mControlX, mControlY), PixelOf(1.0f, mEndLevel));
    g.strokePath(curve, juce::PathStrokeType(0.01f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    PaintAssignmentOverlay(g, getLocalBounds());
}

} // namespace Korvane::JuceKorvaneLib
