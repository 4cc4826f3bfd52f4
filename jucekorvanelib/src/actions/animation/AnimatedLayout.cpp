#include "actions/animation/AnimatedLayout.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// Leading blanks, a sign and digits; 0 when there are none (saturated to int).
int PlainDecimal(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

/// The shortest tick: a smooth motion without spending the message thread on it.
constexpr int kMinimumTickMs = 16;
constexpr int kMaximumTickMs = 100;
} // namespace

AnimatedLayout::AnimatedLayout(const std::string& name, const LayoutAttribute& attributes) : Layout(name, attributes)
{
}

AnimatedLayout::~AnimatedLayout()
{
    stopTimer();
    mAnimations.clear();
}

std::unique_ptr<AnimatedLayout> AnimatedLayout::Create(const Node& node, const std::string& name, SShared& shared,
                                                       bool hosted)
{
    auto layout = std::make_unique<AnimatedLayout>(name, GetLayoutAttribute(node, name, shared, hosted));
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element(XMLUtils::NodeName(*child));
        if (element != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + element, "Create", __LINE__);
        const auto* title = child->first_attribute("title");
        const auto* time = child->first_attribute("time-ms");
        const auto* steps = child->first_attribute("nb-step");
        if (title == nullptr || time == nullptr || steps == nullptr)
            continue;
        const std::string written = XMLUtils::AttributeText(title);
        for (const LayoutItem& item : layout->mItems)
            if (item.component->GetComponentName() == written)
            {
                layout->mTimeMs = PlainDecimal(XMLUtils::AttributeText(time));
                layout->mNbStep = PlainDecimal(XMLUtils::AttributeText(steps));
            }
    }
    return layout;
}

void AnimatedLayout::Register()
{
    ComponentFactory::AddAction("animated-layout", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared, c.builder.IsHosted());
    });
}

int AnimatedLayout::GetTickInterval() const
{
    // "nb-step" only suggests the tick: the motion follows the elapsed time alone.
    if (mTimeMs <= 0 || mNbStep <= 0)
        return kMinimumTickMs;
    return std::clamp(mTimeMs / mNbStep, kMinimumTickMs, kMaximumTickMs);
}

bool AnimatedLayout::onSmartComponentVisibilityChanged(SmartComponent* component, bool visible)
{
    if (!mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
    {
        ResizeLayout(component);
        return true;
    }
    // Hidden once the others have slid into place (see AdvanceMoves).
    return !(!visible && component->isVisible());
}

void AnimatedLayout::ResizeLayout(SmartComponent*)
{
    if (mLayoutComponent == nullptr)
        return;
    const int along = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    const int width = mHorizontal ? along : mLayoutComponent->getWidth();
    const int height = mHorizontal ? mLayoutComponent->getHeight() : along;
    if (width >= 1 && height >= 1)
        mLayoutComponent->ADrawable::SetSize(width, height);

    // The child table: across the axis the component's own place, along it the stacking of the
    // visible items.
    int recorded = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* child = item.component;
        if (mHorizontal)
            RecordChildBounds(child, recorded, child->getY(), child->getWidth(), child->getHeight());
        else
            RecordChildBounds(child, child->getX(), recorded, child->getWidth(), child->getHeight());
        if (child->mRequestedVisibility)
            recorded += LengthOf(*child);
    }

    SetLayoutComponentSize(width, height);
    int p = 0;
    const std::vector<LayoutItem> items = mItems;
    for (const LayoutItem& item : items)
    {
        if (mLayoutComponent == nullptr)
            return;
        SmartComponent* child = item.component;
        if (mHorizontal)
            SetChildBounds(child, p, child->getY(), child->getWidth(), child->getHeight());
        else
            SetChildBounds(child, child->getX(), p, child->getWidth(), child->getHeight());
        if (child->mRequestedVisibility)
        {
            p += LengthOf(*child);
            KLOG("gui", kLogInfo, "[ResizeLayout] ", mHorizontal ? "update width of layout " : "update height of layout ",
                 p, " by adding component ", child->GetComponentName());
        }
    }
    // Nothing to slide: items waiting to be hidden go now.
    if (mAnimations.empty() && !isTimerRunning())
        ApplyRequestedVisibility();
}

void AnimatedLayout::SetChildBounds(SmartComponent* component, int x, int y, int width, int height)
{
    if (component->getBounds() == juce::Rectangle<int>(x, y, width, height))
        return;
    int index = -1;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component->GetComponentName() == component->GetComponentName())
        {
            index = static_cast<int>(i);
            break;
        }
    if (index <= 0 || !component->isVisible() || mIsInitialising)
    {
        component->setBounds(x, y, width, height);
        return;
    }
    component->setBounds(component->getX(), component->getY(), width, height);
    stopTimer();
    MoveAnimation move;
    move.startX = component->getX();
    move.startY = component->getY();
    move.targetX = x;
    move.targetY = y;
    move.itemIndex = index;
    mAnimations.push_back(move);
    startTimer(GetTickInterval());
}

void AnimatedLayout::SetLayoutComponentSize(int width, int height)
{
    if (mLayoutComponent == nullptr)
        return;
    if (!mIsInitialising && (mLayoutComponent->getWidth() > width || mLayoutComponent->getHeight() > height))
    {
        mPendingWidth = width;
        mPendingHeight = height;
        return;
    }
    mLayoutComponent->SetSize(width, height);
}

void AnimatedLayout::onSmartComponentDeleted(SmartComponent* component)
{
    Layout::onSmartComponentDeleted(component);
    if (mLayoutComponent != nullptr)
        return;
    stopTimer();
    mAnimations.clear();
    mPendingWidth = mPendingHeight = -1;
}

void AnimatedLayout::AdvanceMoves(Clock::time_point now)
{
    if (mAnimations.empty())
    {
        stopTimer();
        return;
    }
    bool allFinished = true;
    for (std::size_t i = 0; i < mAnimations.size(); ++i)
    {
        // Worked on a copy: moving a component notifies listeners, which may start other moves.
        MoveAnimation move = mAnimations[i];
        if (move.IsFinished())
            continue;
        if (!move.lastTime)
            move.lastTime = now;
        MoveAnimation finished;
        finished.startX = finished.startY = finished.targetX = finished.targetY = -1;
        finished.tickCount = finished.itemIndex = -1;
        if (move.startX == move.targetX && move.startY == move.targetY)
        {
            mAnimations[i] = finished;
            continue;
        }
        move.elapsedMs += static_cast<double>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *move.lastTime).count());
        move.lastTime = now;
        // A duration of 0 or less ends the move at once.
        const double progress = mTimeMs > 0 ? move.elapsedMs / mTimeMs : 1.0;
        auto along = [progress](int start, int target) {
            const double value = std::trunc(start + (target - start) * progress);
            return static_cast<int>(target >= start ? std::min<double>(value, target) : std::max<double>(value, target));
        };
        const int x = along(move.startX, move.targetX);
        const int y = along(move.startY, move.targetY);
        const int itemIndex = move.itemIndex;
        const bool running = mTimeMs > 0 && move.elapsedMs <= mTimeMs;
        if (running)
        {
            ++move.tickCount;
            allFinished = false;
            mAnimations[i] = move;
        }
        else
            mAnimations[i] = finished;
        if (itemIndex >= 0 && itemIndex < static_cast<int>(mItems.size()))
        {
            SmartComponent* component = mItems[static_cast<std::size_t>(itemIndex)].component;
            component->setTopLeftPosition(x, y);
            component->repaint();
        }
        if (!running && mPendingWidth != -1 && mPendingHeight != -1 && mLayoutComponent != nullptr)
        {
            const int width = mPendingWidth;
            const int height = mPendingHeight;
            mPendingWidth = mPendingHeight = -1;
            mLayoutComponent->SetSize(width, height);
        }
    }
    if (!allFinished)
        return;
    mAnimations.clear();
    stopTimer();
    ApplyRequestedVisibility();
}

void AnimatedLayout::ApplyRequestedVisibility()
{
    for (const LayoutItem& item : mItems)
        if (item.component->isVisible() != item.component->mRequestedVisibility)
            item.component->juce::Component::setVisible(item.component->mRequestedVisibility);
}

} // namespace Korvane::JuceKorvaneLib
