#pragma once
// The tooltip manager of components that carry a "tooltip" text: shows the text of the
// component under the mouse on the view's message manager or on a tooltip bubble.

#include "DeclarativeUI/ISmartComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace Korvane::JuceKorvaneLib
{
class MessageManager;
class Tooltip;

/// Hides what a tooltip manager shows on: a message manager's messages, or the bubble itself.
void HideDisplayTarget(juce::Component* target);

/// Listens to every registered component. While the mouse is on one, its tooltip text is shown
/// on the display target and refreshed every 50 ms; leaving, a click on a combobox, deleting the
/// component or destroying the manager hides it. Owned by the build. Message thread only.
class TextTooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;

    static constexpr int kRefreshMs = 50;

    /// `target` is the view's message manager or a tooltip bubble (not owned; may go first).
    explicit TextTooltipManager(juce::Component* target);
    /// Hides the tooltip and stops listening to every watched component.
    ~TextTooltipManager() override;

    /// Watches the component; false (and nothing changes) when it is watched already or null.
    bool Register(SmartComponent* component);
    bool IsWatching(SmartComponent* component) const { return mWatchedComponents.count(component) != 0; }
    std::size_t GetWatchedCount() const { return mWatchedComponents.size(); }
    SmartComponent* GetCurrentComponent() const { return mCurrentComponent; }
    juce::Component* GetDisplayTarget() const { return mDisplayTarget.getComponent(); }

    /// Stops refreshing and hides the shown text: a message manager hides at once, a bubble
    /// after `delayMs` (0 or less cancels its scheduled hide instead).
    void HideTooltipAfter(int delayMs);
    /// Shows the tooltip text of the component on the target.
    void ShowTooltipFor(SmartComponent* component);

    void timerCallback() override;

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) override { HideTooltipAfter(kRefreshMs); }
    void onSmartComponentDeleted(SmartComponent* component) override;

private:
    void ShowNow(SmartComponent* component);

    juce::Component::SafePointer<juce::Component> mDisplayTarget;
    std::map<SmartComponent*, SmartComponent*> mWatchedComponents;
    SmartComponent* mCurrentComponent = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
