#pragma once
// The shared display of short messages and parameter tooltips of a view ("messagemanager"), and
// its parameter-bound form that shows the engine's text for the hovered parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SParamTooltipInfo.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/tooltips/TooltipComponent.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Shows one notification line in a label lying exactly over its own area (a sibling inside its
/// parent, named "<name>_Notif") and the lines of the tooltip popup ("<name>_Popup") of the
/// widget under the mouse. The tooltip managers and layout slots drive it. A timed notification
/// stays until its time is over. Timer 1 is the notification timer. Message thread only.
class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::MultiTimer
{
public:
    using SParamTooltipInfo = DeclarativeUI::SParamTooltipInfo;

    static constexpr int kNotificationTimer = 1;

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    /// Reads the element: the parameter-bound form when it has a "multiple_params" child, the
    /// common component attributes, then "show-description", "popup-active",
    /// "text-popup-active", "popup-bg-color", "popup-text-color", "desc-bg-color" and
    /// "tooltip-root". Throws CException on a bad value.
    static std::unique_ptr<MessageManager> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    /// Shows the text as the notification. Nothing before the manager has a parent, nor while a
    /// timed notification shows.
    virtual void ShowNotification(const std::string& text);
    /// Shows the text and hides it `durationMs` later; replaces a timed notification showing.
    void ShowTimedNotification(const std::string& text, int durationMs);
    /// The notification in a font that follows the parent's width (see notificationScale).
    void ShowScaledNotification(const std::string& text);
    /// Readies the tooltip bubble for the widget under the mouse: beside `component` at its
    /// tooltip offsets (times the zoom), at its popup position when it has one, on its side, and
    /// starts the showing delay ("tooltip-delay-ms").
    void PrepareTooltipPopup(DeclarativeUI::SmartComponent& component);
    /// Keeps the popup lines and shows them in the tooltip bubble once its showing delay is over,
    /// inside `target` (the widget's tooltip container, may be null: the plain bubble). Nothing
    /// while no tooltip is available for the widget under the mouse or no popup is active.
    virtual void ShowTooltip(const std::vector<SParamTooltipInfo>& infos, DeclarativeUI::SmartComponent* target);
    /// Hides the notification and the popup; a timed notification stays until its time is over.
    virtual void HideMessages();
    /// Shows the text (empty: a blank display) and keeps it: notifications, tooltips and hides
    /// asked by others are ignored until UnlockNotification. Replaces what was showing, a timed
    /// notification included.
    void ShowLockedNotification(const std::string& text);
    /// Ends the lock and hides the notification; nothing when not locked.
    void UnlockNotification();
    bool IsNotificationLocked() const { return mLocked; }
    /// Places the tooltip bubble in the tooltip root found below `root`: `root` itself without a
    /// "tooltip-root" name, else its descendant of that name. Throws CException "The tooltip root
    /// <name> has not been found." when there is none (the bubble stays where it was).
    void SetTooltipRoot(DeclarativeUI::SmartComponent& root);
    /// The component the tooltip bubble shows in once a root was set; null before.
    DeclarativeUI::SmartComponent* GetTooltipRoot() const { return tooltipRoot.getComponent(); }
    /// The component the manager was last added to (the notification's parent); null before.
    DeclarativeUI::SmartComponent* GetParent() const { return parent.getComponent(); }

    bool IsNotificationShown() const { return notification.isVisible(); }
    std::string GetNotificationText() const { return notification.GetText(); }
    bool IsTimedNotificationShowing() const { return isTimerRunning(kNotificationTimer); }
    bool IsPopupShown() const { return mPopupShown; }
    const std::vector<SParamTooltipInfo>& GetPopupInfos() const { return mPopupInfos; }
    /// The notification label ("<name>_Notif").
    DeclarativeUI::SmartComponent& GetNotification() { return notification; }
    /// The tooltip bubble ("<name>_Popup"), a hidden child until a tooltip is shown.
    TooltipComponent& GetTooltipBubble() { return *popup; }

    void timerCallback(int timerId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    void parentHierarchyChanged() override;
    /// Attaches the notification to the parent and gives the notification and the popup the
    /// manager's look. Throws CException when the parent is no SmartComponent.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void RenderOpenGL(juce::Point<int> offset) override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;

    bool popupActive = true;
    bool textPopupActive = false;
    /// Whether the widget under the mouse has popup lines (set by the tooltip managers).
    bool tooltipAvailable = false;
    /// 0 names only, 1 names and descriptions, 2 names and values with the descriptions.
    int32_t mShowDescription = 0;
    /// "tooltip-root": the name of the component the bubble shows in; empty: the given root.
    std::string tooltipRootName;
    juce::Colour popupBackgroundColour {0xFF000000};
    juce::Colour popupTextColour {0xFFFFFFFF};
    /// Font height of a scaled notification per pixel of the parent's width; 0 or less keeps
    /// the manager's own font height.
    float notificationScale = 0.0f;
    /// Whether the manager's view renders through OpenGL: its first OpenGL pass then readies the
    /// notification and the popup while they have no parent to tell them. Set by the view's owner;
    /// false by default.
    bool openGLRendered = false;
    bool glContextCreated = false;

protected:
    /// Sets the notification's text, font and bounds; the same text twice changes nothing.
    void SetNotificationText(const std::string& text);
    /// Shows the notification with its current text and tells "is-showing-tooltip".
    void MakeNotificationVisible();
    void HideNotification();

private:
    void AttachToParent();

    DeclarativeUI::IntSignal isShowingSignal;
    DeclarativeUI::SmartComponent notification;
    std::unique_ptr<TooltipComponent> popup;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> parent;
    std::vector<SParamTooltipInfo> mPopupInfos;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> tooltipRoot;
    bool mPopupShown = false;
    bool mLocked = false;
};

/// The parameter-bound message manager: while a parameter widget is hovered it writes that
/// parameter's index into its request parameter (entry 0) every 20 ms and shows the text the
/// engine answers on its answer parameter (entry 1), "waitingforengine" until then. An answer
/// ending in '@' is a line of its own before the widget's tooltip lines. Timer 0 is the request
/// timer. Message thread only.
class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kRequestTimer = 0;
    static constexpr int kRequestPeriodMs = 20;
    static constexpr const char* kWaitingForEngine = "waitingforengine";

    MessageManagerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds);
    ~MessageManagerControlled() override;

    /// Starts (a control) or ends (null) the exchange for a hovered widget; the same parameter
    /// index again changes nothing.
    void SetHoveredControl(DeclarativeUI::IViewControlled* control);

    void ShowTooltip(const std::vector<SParamTooltipInfo>& infos, DeclarativeUI::SmartComponent* target) override;
    void ShowNotification(const std::string& text) override;
    void timerCallback(int timerId) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    DeclarativeUI::IViewControlled* GetHoveredControl() const { return hoveredControl; }
    int32_t GetHoveredIndex() const { return hoveredIndex; }
    /// The engine's answer; "waitingforengine" while pending, empty when nothing is hovered.
    const std::string& GetAnswerText() const { return valueText; }
    const std::string& GetCurrentValueText() const { return currentValueText; }

private:
    /// Writes the hovered index into the request parameter.
    void SendRequest();

    DeclarativeUI::IViewControlled* hoveredControl = nullptr;
    /// The hovered control's component: a control whose component went is no longer asked.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mHoveredComponent;
    std::string tooltipName;
    std::string valueText;
    std::string currentValueText;
    std::string parameterName;
    int32_t hoveredIndex = -1;
};

} // namespace Korvane::JuceKorvaneLib
