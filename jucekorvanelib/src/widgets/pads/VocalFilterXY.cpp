#include "widgets/pads/VocalFilterXY.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/pads/PadNames.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void RegisterVocalFilterXY()
{
    ComponentFactory::AddComponent(PadNames::VocalFilter::kElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VocalFilterComponentXY::Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<VocalFilterComponentXY> VocalFilterComponentXY::Create(const rapidxml::xml_node<char>& node,
                                                                       const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (params.ids.size() < 2)
        KORVANE_THROW("VocalFilterComponentXY " + name + ": needs its horizontal and vertical parameters.");
    return std::make_unique<VocalFilterComponentXY>(name, params.ids, shared.mGenerator);
}

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& name, const std::vector<uint32_t>& paramIds,
                                               IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mGesture(*this, *this)
{
    RegisterSlot<void()>(PadNames::VocalFilter::kInitCurrentXY, e_void_void, [this] { InitCurrentXY(); });
}

VocalFilterComponentXY::~VocalFilterComponentXY()
{
    mGesture.End();
    ReleaseLifeToken();
    DisconnectAll();
}

void VocalFilterComponentXY::InitCurrentXY()
{
    KLOG("gui", kLogInfo, GetComponentName(), ": initcurrentxy leaves the values the preset or state gave");
}

void VocalFilterComponentXY::UpdateViewFromModel(uint32_t)
{
    if (!isShowing())
        return;
    mX = GetParamController(mIds[0])->GetValue();
    mY = 1.0f - GetParamController(mIds[1])->GetValue();
    repaint();
}

void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        UpdateViewFromModel(kNoParam);
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& event)
{
    mPressed = true;
    mGesture.Begin({mIds[0], mIds[1]});
    SmartComponent::mouseDown(event);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& event)
{
    mPressed = false;
    mGesture.End();
    SmartComponent::mouseUp(event);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& event)
{
    if (!mPressed || !mGesture.IsOpen())
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    const juce::Point<float> centre {w / 2.0f, h / 2.0f};
    juce::Point<float> p = event.getPosition().toFloat();
    juce::Point<float> d = p - centre;
    const float limit = (w / 2.0f) * (h / 2.0f);
    const float squared = d.x * d.x + d.y * d.y;
    if (squared > limit)
    {
        d *= 1.0f / std::sqrt(squared / limit);
        p = centre + d;
    }
    mX = std::clamp(p.x / w, 0.0f, 1.0f);
    mY = std::clamp(p.y / h, 0.0f, 1.0f);
    SetParamValue(mIds[0], false, mX);
    SetParamValue(mIds[1], false, 1.0f - mY);
    UpdateViewFromModel(kNoParam);
    SmartComponent::mouseDrag(event);
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading() { mReferenceHeight = getHeight(); }

void VocalFilterComponentXY::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    UpdateViewFromModel(kNoParam);
}

void VocalFilterComponentXY::PaintContent(juce::Graphics& g)
{
    // Before the end of child loading (or at a zero height then) the drawing keeps its own size.
    const float s = mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    const float dot = 24.0f * s;
    const juce::Point<float> centre {static_cast<float>(getWidth() / 2), static_cast<float>(getHeight() / 2)};
    const juce::Point<float> corner {(static_cast<float>(getWidth()) - dot) * mX, (static_cast<float>(getHeight()) - dot) * mY};
    const float r = centre.getDistanceFrom(corner + juce::Point<float>(dot / 2.0f, dot / 2.0f));
    const juce::Rectangle<float> ring {centre.x - r, centre.y - r, 2.0f * r, 2.0f * r};
    g.setColour(mForegroundColour);
    g.drawEllipse(ring, 2.0f * s);
    g.setColour(mForegroundColour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.fillEllipse(ring);
    g.setColour(mForegroundColour.withAlpha(static_cast<juce::uint8>(0xCC)));
    g.fillEllipse(corner.x, corner.y, dot, dot);
}

void VocalFilterComponentXY::ResetParamsToDefault(bool notify)
{
    IViewControlled::ResetParamsToDefault(notify);
    for (const auto& entry : GetChildEntries())
        if (auto* view = dynamic_cast<IViewControlled*>(entry.child.get()))
            view->ResetParamsToDefault(notify);
}

} // namespace Korvane::JuceKorvaneLib
