#include "widgets/pads/XYParameterPin.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<XYParameterPin> XYParameterPin::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id != SParameterAttribute::kNoParameter && (ids.empty() || ids.front() != parameters.id))
        ids.insert(ids.begin(), parameters.id);
    if (ids.size() < 2)
        KORVANE_THROW("xyparameterpin " + name + " needs two parameters (X, Y)");
    auto pin = std::make_unique<XYParameterPin>(name, shared.mGenerator, ids);
    const rapidxml::xml_node<char>* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* time = XMLUtils::FindAttributeWithFallback("time-ms", &node, style))
    {
        const std::string text(time->value(), time->value_size());
        pin->mTimeMs = std::max(0, std::stoi(text));
    }
    if (const auto* reset = XMLUtils::FindAttributeWithFallback("reset-from-parent", &node, style))
        pin->mResetFromParent = XmlTools::GetBoolAttribute(reset, kElement, shared.mNumericConstants);
    pin->InitFromNode(&node, name, shared, parameters, false);
    return pin;
}

void XYParameterPin::Register()
{
    ComponentFactory::AddComponent(kElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

XYParameterPin::XYParameterPin(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), ISmartComponentListener(name + "_Listener")
{
}

XYParameterPin::~XYParameterPin()
{
    stopTimer();
    EndDrag();
    if (mListeningToParent && mParent != nullptr)
        mParent->RemoveListener(this);
}

SmartComponent* XYParameterPin::ResolveParent()
{
    if (mParent == nullptr)
        mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    return mParent;
}

void XYParameterPin::BeginDrag()
{
    if (mDragging)
        return;
    mDragging = true;
    for (int i = 0; i < 2; ++i)
        if (auto* controller = GetParamControllerAt(i))
            controller->BeginEdit();
}

void XYParameterPin::EndDrag()
{
    if (!mDragging)
        return;
    mDragging = false;
    for (int i = 0; i < 2; ++i)
        if (auto* controller = GetParamControllerAt(i))
            controller->EndEdit();
}

void XYParameterPin::SetPositionFromPixels(int x, int y)
{
    if (SmartComponent* parent = ResolveParent())
    {
        const int rangeX = parent->getWidth() - getWidth();
        const int rangeY = parent->getHeight() - getHeight();
        // A parent no larger than the pin leaves nothing to move over: that axis stays at 0.
        float fx = rangeX > 0 ? static_cast<float>(x) / static_cast<float>(rangeX) : 0.0f;
        float fy = rangeY > 0 ? static_cast<float>(y) / static_cast<float>(rangeY) : 1.0f;
        fx = std::clamp(fx, 0.0f, 1.0f);
        fy = std::clamp(fy, 0.0f, 1.0f);
        mX = fx;
        mY = 1.0f - fy;
    }
    // Writing X may already move the pin (from both values): Y is written from this call's own.
    const float newX = mX;
    const float newY = mY;
    SetParamValue(GetParamIdFromIdx(0), false, newX);
    SetParamValue(GetParamIdFromIdx(1), false, newY);
    UpdatePosition(false);
}

juce::Point<int> XYParameterPin::GetPopupPosition() const
{
    if (mParent == nullptr)
        return getPosition();
    const juce::Component* top = getTopLevelComponent();
    const juce::Point<float> corner = top->getLocalPoint(this, juce::Point<float>());
    const float zoom = GetZoomFactor() > 0.0f ? GetZoomFactor() : 1.0f;
    return {static_cast<int>((corner.x + static_cast<float>(getWidth())) / zoom),
            static_cast<int>((corner.y - static_cast<float>(getY())) / zoom)};
}

void XYParameterPin::UpdatePosition(bool animate)
{
    SmartComponent* parent = ResolveParent();
    if (auto* controller = GetParamControllerAt(0))
        mX = controller->GetValue();
    if (auto* controller = GetParamControllerAt(1))
        mY = controller->GetValue();
    juce::Point<int> target;
    if (parent != nullptr)
    {
        const int rangeX = std::max(0, parent->getWidth() - getWidth());
        const int rangeY = std::max(0, parent->getHeight() - getHeight());
        // Rounded, so that the pin lands on the pixel it was put on (its values are fractions).
        target = {static_cast<int>(std::lround(static_cast<float>(rangeX) * mX)),
                  rangeY - static_cast<int>(std::lround(static_cast<float>(rangeY) * mY))};
    }
    if (mTimeMs != 0 && animate && mPlaced)
    {
        mAnimationStart = getPosition();
        mAnimationTarget = target;
        mAnimationStartTime = mClock();
        stopTimer();
        startTimer(kAnimationPeriodMs);
        return;
    }
    mPlaced = true;
    stopTimer();
    setBounds(target.x, target.y, getWidth(), getHeight());
}

void XYParameterPin::AnimationStep()
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(mClock() - mAnimationStartTime).count();
    const float t = mTimeMs > 0 ? static_cast<float>(elapsed) / static_cast<float>(mTimeMs) : 1.0f;
    if (t >= 1.0f)
    {
        setBounds(mAnimationTarget.x, mAnimationTarget.y, getWidth(), getHeight());
        stopTimer();
        return;
    }
    const auto mix = [t](int a, int b) { return static_cast<int>(static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t); };
    setBounds(mix(mAnimationStart.x, mAnimationTarget.x), mix(mAnimationStart.y, mAnimationTarget.y), getWidth(), getHeight());
}

void XYParameterPin::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    UpdatePosition(false);
}

void XYParameterPin::InitAfterAllGUILoaded()
{
    mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParent != nullptr && mResetFromParent && !mListeningToParent)
    {
        mParent->AddListener(this);
        mListeningToParent = true;
    }
}

void XYParameterPin::mouseDown(const juce::MouseEvent& e)
{
    mDragOrigin = getPosition();
    BeginDrag();
    SmartComponent::mouseDown(e);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& e)
{
    const juce::Point<int> offset = (e.position - e.mouseDownPosition).roundToInt();
    SetPositionFromPixels(mDragOrigin.x + offset.x, mDragOrigin.y + offset.y);
    SmartComponent::mouseDrag(e);
}

void XYParameterPin::mouseUp(const juce::MouseEvent& e)
{
    EndDrag();
    SmartComponent::mouseUp(e);
}

void XYParameterPin::Reset()
{
    auto* x = GetParamControllerAt(0);
    auto* y = GetParamControllerAt(1);
    if (x == nullptr || y == nullptr || !x->IsResettable())
        return;
    SetParamValue(GetParamIdFromIdx(0), false, x->GetDefaultValue());
    SetParamValue(GetParamIdFromIdx(1), false, y->GetDefaultValue());
    UpdatePosition(false);
}

void XYParameterPin::mouseDoubleClick(const juce::MouseEvent& e)
{
    // While MIDI learn shows its assignments a double click belongs to it.
    if (auto* controller = GetParamControllerAt(0); controller != nullptr && controller->IsSelectedForMidiAssignment())
        return;
    Reset();
    SmartComponent::mouseDoubleClick(e);
}

void XYParameterPin::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    repaint();
}

void XYParameterPin::onSmartComponentDoubleClicked(SmartComponent* source, const juce::MouseEvent& e)
{
    if (source != nullptr && source == mParent)
        mouseDoubleClick(e);
}

void XYParameterPin::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    infos.clear();
    char text[32];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(mX), static_cast<double>(mY));
    SParamTooltipInfo info;
    info.paramId = GetParamIdFromIdx(0);
    info.name = GetTooltipName(info.paramId);
    info.text = text;
    infos.push_back(std::move(info));
}

} // namespace Korvane::JuceKorvaneLib
