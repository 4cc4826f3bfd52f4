#pragma once
// The tooltip manager of the controlled widgets: which component shows the tooltip of which
// parameter binding, and the showing, refreshing and hiding of that tooltip on the view's
// message manager.

#include "DeclarativeUI/SParamTooltipInfo.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/TooltipManager.h"

#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IViewControlled;
}

namespace Korvane::JuceKorvaneLib
{

/// Holds the table from component to its parameter binding and listens to those components.
/// While the mouse is on a watched component its tooltip is shown on the display target and
/// refreshed every 50 ms, so the text follows the value; leaving, deleting or hiding ends it.
/// Owned by the build. Message thread only.
class ParamTooltipManager : public TooltipManager<ParamTooltipManager, DeclarativeUI::IViewControlled*>
{
public:
    using IViewControlled = DeclarativeUI::IViewControlled;
    using SParamTooltipInfo = DeclarativeUI::SParamTooltipInfo;

    /// `target` shows the tooltips (not owned; null: nothing is shown).
    explicit ParamTooltipManager(std::string name = "ParamTooltipManager", MessageManager* target = nullptr);
    /// Hides the tooltip and stops listening to every watched component.
    ~ParamTooltipManager() override;

    /// Adds the pair and listens to the component; false (and nothing changes) when the
    /// component is in the table already.
    bool Register(SmartComponent* component, IViewControlled* view) { return Watch(component, view); }
    /// The binding registered for the component, or null.
    IViewControlled* GetViewControlled(SmartComponent* component) const;
    const std::map<SmartComponent*, IViewControlled*>& GetControlledWidgets() const { return mWatched; }
    MessageManager* GetDisplayTarget() const { return mDisplayTarget.getComponent(); }
    /// The display target when it is the parameter-bound message manager; null otherwise.
    MessageManagerControlled* GetControlledTarget() const;

    /// Hides the messages of the target (at once, whatever the delay).
    void HideShownTooltip(int delayMs);
    /// Shows the tooltip of one binding (null or a disabled tooltip hides the messages).
    void ShowTooltipFor(IViewControlled* view);
    /// The notification line of a binding in a description mode (0, 1 or 2).
    std::string BuildNotificationText(IViewControlled& view, int32_t mode);

    /// With a parameter-bound message manager: makes the component current, shows its tooltip
    /// and starts the manager's exchange for it. Nothing for a component without a binding or
    /// with its tooltip switched off.
    void ShowForControl(MessageManagerControlled& target, SmartComponent* component);

    void onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseMove(SmartComponent* component, const juce::MouseEvent&) override;

private:
    /// The target may go with the component tree before the manager.
    juce::Component::SafePointer<MessageManager> mDisplayTarget;
    std::vector<SParamTooltipInfo> mInfos;
    std::vector<SParamTooltipInfo> mNotificationInfos;
    std::vector<SParamTooltipInfo> mDescriptionInfos;
};

} // namespace Korvane::JuceKorvaneLib
