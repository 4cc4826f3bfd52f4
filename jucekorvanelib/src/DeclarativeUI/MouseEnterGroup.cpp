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
    mGroup.mCurrentInside = true;
    if (auto* watched = mGroup.mWatched.getComponent())
        mGroup.mLastEvent = std::make_unique<juce::MouseEvent>(event.getEventRelativeTo(watched));
    triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& event)
{
    mGroup.mCurrentInside = false;
    if (auto* watched = mGroup.mWatched.getComponent())
        mGroup.mLastEvent = std::make_unique<juce::MouseEvent>(event.getEventRelativeTo(watched));
    triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    if (mGroup.mCurrentInside == mGroup.mReportedInside || mGroup.mLastEvent == nullptr)
        return;
    mGroup.mReportedInside = mGroup.mCurrentInside;
    if (mGroup.mReportedInside)
        mGroup.onGroupMouseEnter(*mGroup.mLastEvent);
    else
        mGroup.onGroupMouseExit(*mGroup.mLastEvent);
}

} // namespace Korvane::JuceKorvaneLib
