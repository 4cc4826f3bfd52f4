#pragma once
// The tooltip manager of components that carry a "tooltip" text: shows the text of the
// component under the mouse on the view's message manager or on a tooltip bubble.

#include "widgets/tooltips/TooltipManager.h"

namespace Korvane::JuceKorvaneLib
{
class MessageManager;
class Tooltip;

/// Watches every component registered with it. While the mouse is on one, its tooltip text is
/// shown on the display target and refreshed every 50 ms; leaving, a click on a combobox,
/// deleting the component or destroying the manager hides it. Owned by the build. Message
/// thread only.
class TextTooltipManager : public TooltipManager<TextTooltipManager, DeclarativeUI::SmartComponent*>
{
public:
    /// `target` is the view's message manager or a tooltip bubble (not owned; may go first).
    explicit TextTooltipManager(juce::Component* target);
    /// Hides the tooltip and stops listening to every watched component.
    ~TextTooltipManager() override;

    /// Watches the component; false (and nothing changes) when it is watched already or null.
    bool Register(SmartComponent* component) { return Watch(component, component); }
    bool IsWatching(SmartComponent* component) const { return mWatched.count(component) != 0; }
    std::size_t GetWatchedCount() const { return mWatched.size(); }
    juce::Component* GetDisplayTarget() const { return mDisplayTarget.getComponent(); }

    /// Shows the tooltip text of the component on the target.
    void ShowTooltipFor(SmartComponent* component);
    /// Hides the shown text: a message manager hides at once, a bubble after `delayMs` (0 or
    /// less cancels its scheduled hide instead).
    void HideShownTooltip(int delayMs);

    void onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&) override;

private:
    juce::Component::SafePointer<juce::Component> mDisplayTarget;
};

} // namespace Korvane::JuceKorvaneLib
