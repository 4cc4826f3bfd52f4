#pragma once
// The tooltip manager of the controlled widgets: which component shows the tooltip of which
// parameter binding, and the showing, refreshing and hiding of that tooltip on the view's
// message manager.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SParamTooltipInfo.h"
#include "widgets/MessageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
class ParamTooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;
    using IViewControlled = DeclarativeUI::IViewControlled;
    using SParamTooltipInfo = DeclarativeUI::SParamTooltipInfo;

    static constexpr int kRefreshMs = 50;

    /// `target` shows the tooltips (not owned; null: nothing is shown).
    explicit ParamTooltipManager(std::string name = "ParamTooltipManager", MessageManager* target = nullptr);
    /// Hides the tooltip and stops listening to every watched component.
    ~ParamTooltipManager() override;

    /// Adds the pair and listens to the component; false (and nothing changes) when the
    /// component is in the table already.
    bool Register(SmartComponent* component, IViewControlled* view);
    /// The binding registered for the component, or null.
    IViewControlled* GetViewControlled(SmartComponent* component) const;
    const std::map<SmartComponent*, IViewControlled*>& GetControlledWidgets() const { return mControlledWidgets; }
    SmartComponent* GetCurrentComponent() const { return mCurrentComponent; }
    MessageManager* GetDisplayTarget() const { return mDisplayTarget.getComponent(); }

    /// Stops refreshing and hides the shown tooltip (a message manager hides at once, whatever
    /// the delay); nothing is current afterwards.
    void HideTooltipAfter(int delayMs);
    /// Shows the tooltip of one binding (null or a disabled tooltip hides the messages).
    void ShowTooltipFor(IViewControlled* view);
    /// The notification line of a binding in a description mode (0, 1 or 2).
    std::string BuildNotificationText(IViewControlled& view, int32_t mode);

    void timerCallback() override;

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) override { HideTooltipAfter(kRefreshMs); }
    void onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

private:
    /// Makes the component current and shows its tooltip now (the refresh follows).
    void ShowNow(SmartComponent* component);

    /// The target may go with the component tree before the manager.
    juce::Component::SafePointer<MessageManager> mDisplayTarget;
    std::map<SmartComponent*, IViewControlled*> mControlledWidgets;
    SmartComponent* mCurrentComponent = nullptr;
    std::vector<SParamTooltipInfo> mInfos;
    std::vector<SParamTooltipInfo> mNotificationInfos;
    std::vector<SParamTooltipInfo> mDescriptionInfos;
};

} // namespace Korvane::JuceKorvaneLib
