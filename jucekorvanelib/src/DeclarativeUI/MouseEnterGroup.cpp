#include "DeclarativeUI/MouseEnterGroup.h"

namespace Korvane::JuceKorvaneLib
{

MouseEnterGroup::MouseEnterGroup(juce::Component* watched, Watching watching) : mWatched(watched)
{
    if (watching == Watching::Now)
        StartWatching();
}

MouseEnterGroup::~MouseEnterGroup()
{
    if (mHelper == nullptr)
        return;
    if (auto* watched = mWatched.getComponent())
        watched->removeMouseListener(mHelper.get());
    mHelper->cancelPendingUpdate();
}

void MouseEnterGroup::StartWatching()
{
    if (mHelper != nullptr)
        return;
    mHelper = std::make_unique<Helper>(*this);
    if (auto* watched = mWatched.getComponent())
        watched->addMouseListener(mHelper.get(), true);
}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& event)
{
    mCurrentInside = true;
    if (auto* watched = mGroup.mWatched.getComponent())
        mLastEvent = std::make_unique<juce::MouseEvent>(event.getEventRelativeTo(watched));
    triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& event)
{
    mCurrentInside = false;
    if (auto* watched = mGroup.mWatched.getComponent())
        mLastEvent = std::make_unique<juce::MouseEvent>(event.getEventRelativeTo(watched));
    triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    if (mCurrentInside == mReportedInside || mLastEvent == nullptr)
        return;
    mReportedInside = mCurrentInside;
    if (mReportedInside)
        mGroup.onGroupMouseEnter(*mLastEvent);
    else
        mGroup.onGroupMouseExit(*mLastEvent);
}

} // namespace Korvane::JuceKorvaneLib
