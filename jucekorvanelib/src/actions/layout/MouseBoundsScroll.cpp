#include "actions/layout/MouseBoundsScroll.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "actions/layout/IMouseBoundsScrollComp.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/displays/TimeRuler.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// The recorded drag replayed on `point`: an event of its own (the point's drag handler makes
/// the editor replace the recorded one) that names the point as its component.
juce::MouseEvent ReplayedDragOn(const juce::MouseEvent& recorded, DraggablePoint& point)
{
    return juce::MouseEvent(recorded.source, recorded.position, recorded.mods, recorded.pressure, recorded.orientation,
                            recorded.rotation, recorded.tiltX, recorded.tiltY, &point, &point, recorded.eventTime,
                            recorded.mouseDownPosition, recorded.mouseDownTime, recorded.getNumberOfClicks(),
                            recorded.mouseWasDraggedSinceMouseDown());
}
} // namespace

void MouseBoundsScroll::Register()
{
    ComponentFactory::AddAction(MouseBoundsScrollNames::kElement,
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return Create(c.node, c.title, c.shared);
                                });
}

MouseBoundsScroll::MouseBoundsScroll(const std::string& name, TimeRuler* ruler, SmartComponent* draggedComponent)
    : ISmartComponentListener(name), mTimeRuler(ruler)
{
    if (draggedComponent == nullptr)
        throw CException("Dragged Comp  is NULL ", "MouseBoundsScroll", __LINE__);
    auto* scrollComp = dynamic_cast<IMouseBoundsScrollComp*>(draggedComponent);
    if (scrollComp == nullptr)
        throw CException("Dragged Comp " + draggedComponent->GetComponentName() + " is not a IMouseDragAutoComp ",
                         "MouseBoundsScroll", __LINE__);
    mComponent = draggedComponent;
    mScrollComp = scrollComp;
    mComponent->AddListener(this);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    stopTimer();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

std::unique_ptr<MouseBoundsScroll> MouseBoundsScroll::Create(const Node& node, const std::string& title, SShared& shared)
{
    const auto* dragged = node.first_attribute(MouseBoundsScrollNames::kDraggedComp.data());
    RequireAttribute(dragged, KORVANE_FILE, __LINE__, MouseBoundsScrollNames::kDraggedComp);
    const std::string draggedName = LookupOrSubstitute(XMLUtils::AttributeText(dragged), shared.mStringConstants);
    SmartComponent* component = shared.FindComponent(draggedName);
    if (component == nullptr)
        throw CException("Dragged Comp " + draggedName + " not found for MouseBoundsScroll " + title, "Create",
                         __LINE__);
    if (dynamic_cast<IMouseBoundsScrollComp*>(component) == nullptr)
        throw CException("Dragged Comp " + draggedName + " is not a IMouseDragAutoComp ", "Create", __LINE__);

    const auto* rulerAttribute = node.first_attribute(MouseBoundsScrollNames::kTimeRuler.data());
    RequireAttribute(rulerAttribute, KORVANE_FILE, __LINE__, MouseBoundsScrollNames::kTimeRuler);
    const std::string rulerText = XMLUtils::AttributeText(rulerAttribute);
    const std::string rulerName = LookupOrSubstitute(rulerText, shared.mStringConstants);
    SmartComponent* rulerComponent = shared.FindComponent(rulerName);
    if (rulerComponent == nullptr)
        throw CException("TimeRuler " + rulerName + " not found for MouseBoundsScroll " + title, "Create", __LINE__);
    auto* ruler = dynamic_cast<TimeRuler*>(rulerComponent);
    if (ruler == nullptr)
        throw CException("TimerRuler " + rulerText + " is not a TimeRuler ", "Create", __LINE__);
    return std::make_unique<MouseBoundsScroll>(title, ruler, component);
}

TimeRuler* MouseBoundsScroll::GetTimeRuler() const { return mTimeRuler.getComponent(); }

int MouseBoundsScroll::ComputeScrollStep() const
{
    const TimeRuler* ruler = GetTimeRuler();
    if (mScrollComp == nullptr || ruler == nullptr)
        return 0;
    const DraggablePoint* point = mScrollComp->GetPoint(mScrollComp->mDraggedPointIndex);
    const int half = point != nullptr ? static_cast<int>(point->GetSize() * 0.5f) : 0;
    const int rx = ruler->getX();
    const int rw = ruler->getWidth();
    const int vw = ruler->GetVisibleWidth();
    const int pos = mScrollComp->mDraggedPointX + rx;
    // Positive: the point is within `half` of the left edge or beyond it; negative: the right.
    int d = half - pos;
    if (d <= 0)
        d = std::min(vw - half - pos, 0);
    if (d > -rx)
        return -rx;
    if (vw - d - rx > rw)
        return vw - (rx + rw);
    return d;
}

void MouseBoundsScroll::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != mComponent || mScrollComp == nullptr || GetTimeRuler() == nullptr)
        return;
    if (!mInTimerCallback)
        timerCallback();
    if (isTimerRunning() || mScrollComp == nullptr)
        return;
    mScrollStep = ComputeScrollStep();
    startTimer(kTickMs);
}

void MouseBoundsScroll::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mComponent)
        stopTimer();
}

void MouseBoundsScroll::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mComponent)
        return;
    mScrollComp = nullptr;
    mComponent = nullptr;
    stopTimer();
}

void MouseBoundsScroll::timerCallback()
{
    if (mScrollComp == nullptr || GetTimeRuler() == nullptr)
        return;
    const juce::ScopedValueSetter<bool> inTick(mInTimerCallback, true);
    try
    {
        Step();
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "MouseBoundsScroll ", mListenerName, ": ", error.what());
    }
}

void MouseBoundsScroll::Step()
{
    mScrollStep = ComputeScrollStep();
    TimeRuler* ruler = GetTimeRuler();
    if (mScrollStep == 0 || ruler == nullptr)
        return;
    const int before = ruler->getX();
    const int x = std::max(std::min(before + mScrollStep, 0), ruler->GetVisibleWidth() - ruler->getWidth());
    ruler->setBounds(x, ruler->getY(), ruler->getWidth(), ruler->getHeight());
    ruler->AddToScrollOffset(mScrollStep);
    // The point moved with the content: it goes back by as much, under the mouse.
    const int moved = x - before;
    if (moved == 0 || mScrollComp == nullptr || mScrollComp->mDraggedPointIndex == -1
        || mScrollComp->mLastDragEvent == nullptr)
        return;
    if (DraggablePoint* point = mScrollComp->GetPoint(mScrollComp->mDraggedPointIndex))
    {
        const juce::MouseEvent replay = ReplayedDragOn(*mScrollComp->mLastDragEvent, *point);
        point->SetDragOrigin(point->GetDragOrigin() - juce::Point<int>(moved, 0));
        point->mouseDrag(replay);
    }
}

} // namespace Korvane::JuceKorvaneLib
