#include "widgets/keyboards/RangeSelector.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IDrawableComponent.h"
#include "DeclarativeUI/IParameterController.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/keyboards/KeyboardCommon.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

std::unique_ptr<RangeSelector> RangeSelector::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string context = "rangeselector " + name;
    const auto id = [&](const char* attribute, bool required) -> uint32_t {
        const auto* found = node.first_attribute(attribute);
        if (found == nullptr)
        {
            if (required)
                throw CException(context + ": Attribute (" + attribute + ") required not defined", "RangeSelector", __LINE__);
            return kNoParam;
        }
        return ParametersAttributes::GetParamIdsFromNode(node, name, found, shared).id;
    };
    std::vector<uint32_t> ids = {id("param-id-start", true), id("param-id-stop", true)};
    std::vector<juce::Image> markers;
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
        if (const auto* found = node.first_attribute(attribute))
        {
            const std::string path = LookupOrSubstitute(XMLUtils::AttributeText(found), shared.mStringConstants);
            markers.push_back(KorvaneImageManager::GetInstance()->FindImage(path).value_or(juce::Image()));
        }
    const uint32_t splitStop = id("split-param-stop", false);
    const uint32_t splitStart = id("split-param-start", false);
    for (const uint32_t split : {splitStop, splitStart})
        if (split != kNoParam)
            ids.push_back(split);
    auto selector = std::make_unique<RangeSelector>(name, shared.mGenerator, ids);
    selector->mMarkerImages = std::move(markers);
    selector->mSplitStopParamId = splitStop;
    selector->mSplitStartParamId = splitStart;
    if (const auto* colour = node.first_attribute("selector-color"))
        selector->mSelectorColour = AColour::GetColourFromAttribute(colour, shared);
    // Stored values that no zone can have are shown clamped and in order, not refused: a preset or
    // a host state must never keep the editor from opening.
    const float start = selector->RawValue(0);
    const float stop = selector->RawValue(1);
    if (!(start >= 0.0f && start <= 1.0f) || !(stop >= 0.0f && stop <= 1.0f) || stop < start)
        KLOG("gui", kLogWarning, "rangeselector ", name, ": stored zone ", start, " .. ", stop,
             " is not an ordered pair within 0..1; shown as ", selector->ShownValue(0), " .. ", selector->ShownValue(1));
    return selector;
}

RangeSelector::RangeSelector(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : PressHoldingComponent(name), IViewControlled(generator, paramIds, this)
{
}

RangeSelector::~RangeSelector()
{
    RunWidgetGuarded("rangeselector", GetComponentName(), "destruction", [&] { EndDrag(); });
    if (mKeyboard != nullptr)
        mKeyboard->removeMouseListener(this);
}

float RangeSelector::RawValue(int index) const
{
    const uint32_t id = GetParamIdFromIdx(index);
    auto* controller = const_cast<RangeSelector*>(this)->GetParamController(id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

float RangeSelector::ShownValue(int index) const
{
    const auto clamp = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    const float start = clamp(RawValue(0));
    const float stop = clamp(RawValue(1));
    return index == 0 ? std::min(start, stop) : std::max(start, stop);
}

float RangeSelector::MarkerPosition(int index) const
{
    if (mKeyboard == nullptr)
        return 0.0f;
    return ShownValue(index) * (static_cast<float>(mKeyboard->getWidth()) - 1.0f) + static_cast<float>(mKeyboard->getX());
}

void RangeSelector::UpdateAfterChildrenLoading()
{
    const std::string child = GetComponentName() + "_Child";
    mKeyboard = GetChildComponent(child, false);
    if (mKeyboard == nullptr)
        throw CException("Midi Zone should have a keyboard child name " + child, "RangeSelector", __LINE__);
    mKeyboard->addMouseListener(this, true);
}

void RangeSelector::InitAfterAllGUILoaded()
{
    // The layout ran before this, against an initial width of 1: the grab distance is taken
    // again from the width the load ends with.
    mInitialWidth = std::max(1, getWidth());
    mGrabDistance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(mInitialWidth);
}

void RangeSelector::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mGrabDistance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(std::max(1, mInitialWidth));
}

void RangeSelector::PaintDebugOutline(juce::Graphics& g)
{
    SmartComponent::PaintDebugOutline(g);
    if (mKeyboard == nullptr)
        return;
    const int x0 = static_cast<int>(MarkerPosition(0));
    const int x1 = static_cast<int>(MarkerPosition(1));
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(juce::Colour(0xFF555555).withAlpha(static_cast<juce::uint8>(0x80)));
    g.fillRect(0, 0, x0, height);
    g.fillRect(x1, 0, width - x1, height);
    const auto triangle = [&](int x) {
        g.setColour(mSelectorColour);
        juce::Path path;
        path.addTriangle(static_cast<float>(x - 7), 0.0f, static_cast<float>(x + 7), 0.0f, static_cast<float>(x), 10.0f);
        g.fillPath(path);
        if (height > 0)
            g.fillRect(x, 0, 1, height);
    };
    const auto picture = [&](const juce::Image& image, int left) {
        if (image.isValid())
            g.drawImage(image, left, 0, image.getWidth(), height, 0, 0, image.getWidth(), image.getHeight());
    };
    if (!mMarkerImages.empty())
    {
        const int w = mMarkerImages[0].getWidth();
        picture(mMarkerImages[0], x0 < 0 ? 0 : std::min(x0, width - w));
    }
    else
        triangle(x0);
    if (mMarkerImages.size() > 1)
    {
        const int w = mMarkerImages[1].getWidth();
        picture(mMarkerImages[1], x1 - w < 0 ? 0 : std::min(x1 - w, width - w));
    }
    else
        triangle(x1);
}

void RangeSelector::Grab(uint32_t paramId)
{
    if (mGestureParamId == paramId)
        return;
    if (mGestureParamId != kNoParam)
        if (auto* controller = GetParamController(mGestureParamId))
            controller->EndEdit();
    mGestureParamId = paramId;
    mCurrentParamId = paramId;
    if (auto* controller = GetParamController(paramId))
        controller->BeginEdit();
}

void RangeSelector::SetChildEditing(bool allowed)
{
    if (auto* drawable = dynamic_cast<DeclarativeUI::IDrawableComponent*>(mKeyboard))
        drawable->SetEditingAllowed(allowed);
}

void RangeSelector::EndDrag()
{
    mDragging = false;
    SetChildEditing(true);
    if (mGestureParamId == kNoParam)
        return;
    if (auto* controller = GetParamController(mGestureParamId))
        controller->EndEdit();
    mGestureParamId = kNoParam;
}

void RangeSelector::mouseDown(const juce::MouseEvent& event)
{
    RunWidgetGuarded("rangeselector", GetComponentName(), "mouse down", [&] {
        EndDrag();
        if (!isEnabled() || mKeyboard == nullptr)
            return;
        const auto e = event.getEventRelativeTo(this);
        const float ex = e.position.x;
        if (e.position.y > 10.0f)
            return;
        if (std::abs(ex - MarkerPosition(0)) < mGrabDistance)
            Grab(GetParamIdFromIdx(0));
        else if (std::abs(ex - MarkerPosition(1)) < mGrabDistance)
            Grab(GetParamIdFromIdx(1));
        else
            return;
        mDragging = true;
        SetChildEditing(false);
    });
}

void RangeSelector::mouseDrag(const juce::MouseEvent& event)
{
    RunWidgetGuarded("rangeselector", GetComponentName(), "mouse drag", [&] {
        if (mDragging && mKeyboard != nullptr)
        {
            const auto e = event.getEventRelativeTo(this);
            const double span = static_cast<double>(mKeyboard->getWidth()) - 1.0;
            const double raw = span > 0.0 ? (static_cast<double>(e.position.x) - mKeyboard->getX()) / span : 0.0;
            const float val = std::clamp(static_cast<float>(raw), 0.0f, 1.0f);
            const uint32_t start = GetParamIdFromIdx(0);
            const uint32_t stop = GetParamIdFromIdx(1);
            if (mCurrentParamId == start && val > ShownValue(1))
                Grab(stop);
            else if (mCurrentParamId == stop && val < ShownValue(0))
                Grab(start);
            KLOG("gui", kLogNotice, "Drag (", GetComponentName(), ": val = ", val, " for param ", mCurrentParamId);
            SetParamValue(mCurrentParamId, false, val);
        }
        repaint();
    });
}

void RangeSelector::mouseUp(const juce::MouseEvent&) { EndDrag(); }

void RangeSelector::UpdateViewFromModel(uint32_t) { repaint(); }

} // namespace Korvane::JuceKorvaneLib
