#include "actions/animation/ComponentAnimator.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/animation/AnimationClock.h"

#include <CException.h>
#include <CLog.h>
#include <math/ArithmeticExpression.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ActionCreation;
using DeclarativeUI::ComponentFactory;

namespace
{
constexpr int kNearInitialPixels = 10;

float PositionExpression(const rapidxml::xml_node<char>& node, const char* name, DeclarativeUI::SShared& shared)
{
    const auto* attribute = node.first_attribute(name);
    return attribute != nullptr
               ? static_cast<float>(ArithmeticExpression::Evaluate(attribute->value(), shared.mNumericConstants))
               : 0.0f;
}

/// `value` on its way from `from` to `to`, never past `to`.
int NotBeyond(int value, int from, int to)
{
    return from <= to ? std::min(value, to) : std::max(value, to);
}
} // namespace

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutAttribute& attributes)
    : Layout(name, attributes)
{
    for (const LayoutItem& item : mItems)
        item.component->mPlacementMode = 1;
    RegisterSlot<void()>("animate", DeclarativeUI::e_void_void, [this] { AnimateLayout(); });
}

ComponentAnimator::~ComponentAnimator()
{
    ReleaseLifeToken();
    stopTimer();
}

std::unique_ptr<ComponentAnimator> ComponentAnimator::Create(const Node& node, const std::string& name,
                                                             DeclarativeUI::SShared& shared, bool hosted)
{
    auto animator = std::make_unique<ComponentAnimator>(name, GetLayoutAttribute(node, name, shared, hosted));
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "smartcomponent")
            throw CException("[ComponentAnimator] Unknown node " + element, "Create", __LINE__);
        const auto* title = child->first_attribute("title");
        const auto* time = child->first_attribute("time-ms");
        const auto* steps = child->first_attribute("nb-step");
        ComponentPositions positions;
        positions.initialX = PositionExpression(*child, "initial-pos-x", shared);
        positions.initialY = PositionExpression(*child, "initial-pos-y", shared);
        positions.finalX = PositionExpression(*child, "final-pos-x", shared);
        positions.finalY = PositionExpression(*child, "final-pos-y", shared);
        if (title == nullptr || time == nullptr || steps == nullptr)
            continue;
        const std::string componentName = title->value();
        for (const LayoutItem& item : animator->mItems)
            if (item.component->GetComponentName() == componentName)
            {
                animator->mTimeMs = std::atoi(time->value());
                animator->mNbStep = std::atoi(steps->value());
                animator->mPositions[componentName] = positions;
            }
    }
    // Each move's position divides by the time and the restart period by the steps.
    if (animator->mTimeMs < 1 || animator->mNbStep < 1)
        KORVANE_THROW("[ComponentAnimator] " + name + ": time-ms and nb-step must be at least 1");
    return animator;
}

void ComponentAnimator::Register()
{
    ComponentFactory::AddAction("component-animator",
                                [](ActionCreation& c) -> std::unique_ptr<DeclarativeUI::ISmartComponentListener> {
                                    return Create(c.node, c.title, c.shared, c.builder.IsHosted());
                                });
}

int ComponentAnimator::GetContentHeight()
{
    return mLayoutComponent != nullptr ? mLayoutComponent->getHeight() : 0;
}

int ComponentAnimator::GetContentWidth()
{
    return mLayoutComponent != nullptr ? mLayoutComponent->getWidth() : 0;
}

void ComponentAnimator::AnimateLayout()
{
    if (mLayoutComponent == nullptr)
        return;
    const int width = GetContentWidth();
    const int height = GetContentHeight();
    mLayoutComponent->ADrawable::SetSize(width, height);
    int offset = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* c = item.component;
        const int x = mHorizontal ? offset : c->getX();
        const int y = mHorizontal ? c->getY() : offset;
        RecordChildBounds(c, x, y, c->getWidth(), c->getHeight());
        if (c->mRequestedVisibility && c->GetComponentName() == "toolbarfile")
            offset += LengthOf(*c);
    }
    ResizeParent(width, height);
    offset = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* c = item.component;
        AnimateComponent(c, mHorizontal ? offset : c->getX(), mHorizontal ? c->getY() : offset, c->getWidth(),
                         c->getHeight());
        if (c->mRequestedVisibility)
        {
            offset += LengthOf(*c);
            KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [AnimateLayout] ",
                 mHorizontal ? "update width of layout " : "update height of layout ", offset,
                 " by adding component ", c->GetComponentName());
        }
    }
}

void ComponentAnimator::AnimateComponent(SmartComponent* component, int x, int y, int width, int height)
{
    const int itemIndex = FindItem(component);
    const auto positions = mPositions.find(component->GetComponentName());
    component->setBounds(component->getX(), component->getY(), width, height);
    for (AnimationEntry& entry : mEntries)
        if (entry.itemIndex == itemIndex && entry.startX != -1)
        {
            std::swap(entry.startX, entry.targetX);
            std::swap(entry.startY, entry.targetY);
            entry.elapsedMs = static_cast<double>(mTimeMs) - entry.elapsedMs;
            stopTimer();
            startTimer(1);
            return;
        }
    int startX = component->getX(), startY = component->getY(), targetX = x, targetY = y;
    if (positions != mPositions.end() && mLayoutComponent != nullptr)
    {
        const float w = static_cast<float>(mLayoutComponent->getWidth());
        const float h = static_cast<float>(mLayoutComponent->getHeight());
        const float ix = positions->second.initialX * w, iy = positions->second.initialY * h;
        const float fx = positions->second.finalX * w, fy = positions->second.finalY * h;
        const float cx = static_cast<float>(component->getX()), cy = static_cast<float>(component->getY());
        const bool nearInitial = ix - kNearInitialPixels <= cx && cx <= ix + kNearInitialPixels &&
                                 iy - kNearInitialPixels <= cy && cy <= iy + kNearInitialPixels;
        startX = static_cast<int>(nearInitial ? ix : fx);
        startY = static_cast<int>(nearInitial ? iy : fy);
        targetX = static_cast<int>(nearInitial ? fx : ix);
        targetY = static_cast<int>(nearInitial ? fy : iy);
    }
    if (targetX == component->getX() && targetY == component->getY() && width == component->getWidth() &&
        height == component->getHeight())
        return;
    stopTimer();
    AnimationEntry entry;
    entry.startX = startX;
    entry.startY = startY;
    entry.targetX = targetX;
    entry.targetY = targetY;
    entry.stepCount = 0;
    entry.itemIndex = itemIndex;
    mEntries.push_back(entry);
    startTimer(1);
}

void ComponentAnimator::ResetEntry(AnimationEntry& entry)
{
    entry.startX = entry.startY = entry.targetX = entry.targetY = entry.stepCount = entry.itemIndex = -1;
    entry.elapsedMs = 0;
}

void ComponentAnimator::Tick()
{
    if (mEntries.empty())
        return;
    const int64_t now = AnimationClockNanoseconds();
    bool allDone = true;
    for (AnimationEntry& entry : mEntries)
    {
        if (entry.lastTickTime == 0)
            entry.lastTickTime = now;
        if (entry.startX == entry.targetX && entry.startY == entry.targetY)
        {
            ResetEntry(entry);
            continue;
        }
        entry.elapsedMs += static_cast<double>((now - entry.lastTickTime) / 1000000);
        entry.lastTickTime = now;
        const double share = entry.elapsedMs / static_cast<double>(mTimeMs);
        const int x = NotBeyond(static_cast<int>(entry.startX + (entry.targetX - entry.startX) * share), entry.startX,
                                entry.targetX);
        const int y = NotBeyond(static_cast<int>(entry.startY + (entry.targetY - entry.startY) * share), entry.startY,
                                entry.targetY);
        if (entry.itemIndex >= 0 && entry.itemIndex < static_cast<int>(mItems.size()))
        {
            SmartComponent* c = mItems[static_cast<std::size_t>(entry.itemIndex)].component;
            c->setBounds(x, y, c->getWidth(), c->getHeight());
            c->repaint();
        }
        if (entry.elapsedMs <= mTimeMs)
        {
            ++entry.stepCount;
            allDone = false;
        }
        else
        {
            if (mPendingWidth != -1 && mPendingHeight != -1 && mLayoutComponent != nullptr)
            {
                mLayoutComponent->setBounds(mLayoutComponent->getX(), mLayoutComponent->getY(), mPendingWidth,
                                            mPendingHeight);
                mPendingWidth = mPendingHeight = -1;
            }
            ResetEntry(entry);
        }
    }
    if (!allDone)
    {
        if (!isTimerRunning())
            startTimer(std::max(1, mTimeMs / mNbStep));
        return;
    }
    mEntries.clear();
    stopTimer();
    for (const LayoutItem& item : mItems)
        item.component->juce::Component::setVisible(item.component->mRequestedVisibility);
}

void ComponentAnimator::ResizeParent(int width, int height)
{
    if (mLayoutComponent == nullptr)
        return;
    if (mIsInitialising || (width >= mLayoutComponent->getWidth() && height >= mLayoutComponent->getHeight()))
    {
        mLayoutComponent->setBounds(mLayoutComponent->getX(), mLayoutComponent->getY(), width, height);
        return;
    }
    mPendingWidth = width;
    mPendingHeight = height;
}

bool ComponentAnimator::onSmartComponentVisibilityChanged(SmartComponent* component, bool visible)
{
    if (!mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
        return true;
    return !(!visible && component->isVisible());
}

} // namespace Korvane::JuceKorvaneLib
