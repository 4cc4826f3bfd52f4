#pragma once
// What every tooltip manager shares: the watched components with what each one shows, the
// current component and its refresh, and the reactions to clicks, double clicks, leaving and
// deletion of a watched component.

#include "DeclarativeUI/ISmartComponentListener.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Hides what a tooltip manager shows on: a message manager's messages, or the bubble itself.
void HideDisplayTarget(juce::Component* target);

namespace TooltipWatching
{
void Listen(DeclarativeUI::SmartComponent& component, DeclarativeUI::ISmartComponentListener& listener);
void StopListening(DeclarativeUI::SmartComponent& component, DeclarativeUI::ISmartComponentListener& listener);
/// A combo box opens its menu over the tooltip.
bool OpensAMenu(DeclarativeUI::SmartComponent* component);
void LogUnwatchedCurrent(DeclarativeUI::SmartComponent* component);
} // namespace TooltipWatching

/// Base of the tooltip managers (`Derived` is the manager). While the mouse is on a watched
/// component its tooltip is shown and refreshed every 50 ms; leaving, deleting the component, a
/// click on a combo box or destroying the manager hides it. Message thread only.
///
/// `Derived` provides `ShowTooltipFor(Value)` (shows what the value describes),
/// `HideShownTooltip(int delayMs)` (hides it on its display target) and `GetDisplayTarget()`.
template <typename Derived, typename Value>
class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;

    static constexpr int kRefreshMs = 50;

    TooltipManager(const TooltipManager&) = delete;
    TooltipManager& operator=(const TooltipManager&) = delete;

    SmartComponent* GetCurrentComponent() const { return mCurrentComponent; }

    /// Stops refreshing and hides the shown tooltip; nothing is current afterwards.
    void HideTooltipAfter(int delayMs)
    {
        stopTimer();
        if (mCurrentComponent == nullptr)
            return;
        Self().HideShownTooltip(delayMs);
        mCurrentComponent = nullptr;
    }

    /// Shows the current component's tooltip again and keeps refreshing.
    void timerCallback() override
    {
        if (mCurrentComponent != nullptr)
        {
            const auto found = mWatched.find(mCurrentComponent);
            if (found != mWatched.end())
                Self().ShowTooltipFor(found->second);
            else
                TooltipWatching::LogUnwatchedCurrent(mCurrentComponent);
        }
        startTimer(kRefreshMs);
    }

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&) override
    {
        // A combo box opens its menu over the tooltip: the tooltip goes until the mouse comes back.
        if (TooltipWatching::OpensAMenu(component))
        {
            HideTooltipAfter(kRefreshMs);
            HideDisplayTarget(Self().GetDisplayTarget());
            mCurrentComponent = nullptr;
            return;
        }
        ShowNow(component);
    }
    void onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&) override
    {
        ShowNow(component);
    }
    void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) override { HideTooltipAfter(kRefreshMs); }
    void onSmartComponentDeleted(SmartComponent* component) override
    {
        HideTooltipAfter(kRefreshMs);
        mWatched.erase(component);
    }

protected:
    explicit TooltipManager(std::string name) : ISmartComponentListener(std::move(name)) {}
    /// The manager hides its tooltip first (its destructor); the base stops listening.
    ~TooltipManager() override { StopWatchingAll(); }

    /// Watches the component with its value; false (and nothing changes) when it is null or
    /// watched already.
    bool Watch(SmartComponent* component, Value value)
    {
        if (component == nullptr || mWatched.count(component) != 0)
            return false;
        mWatched.emplace(component, value);
        TooltipWatching::Listen(*component, *this);
        return true;
    }
    /// Stops listening to every watched component and forgets them.
    void StopWatchingAll()
    {
        for (const auto& entry : mWatched)
            TooltipWatching::StopListening(*entry.first, *this);
        mWatched.clear();
    }
    /// Makes the component current and shows its tooltip now (the refresh follows).
    void ShowNow(SmartComponent* component)
    {
        mCurrentComponent = component;
        timerCallback();
    }

    std::map<SmartComponent*, Value> mWatched;
    SmartComponent* mCurrentComponent = nullptr;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

} // namespace Korvane::JuceKorvaneLib
