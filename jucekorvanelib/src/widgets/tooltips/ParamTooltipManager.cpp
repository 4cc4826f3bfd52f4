#include "widgets/tooltips/ParamTooltipManager.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/tooltips/MessageManager.h"

namespace Korvane::JuceKorvaneLib
{

ParamTooltipManager::ParamTooltipManager(std::string name, MessageManager* target)
    : TooltipManager(std::move(name)), mDisplayTarget(target)
{
}

ParamTooltipManager::~ParamTooltipManager() { HideTooltipAfter(kRefreshMs); }

ParamTooltipManager::IViewControlled* ParamTooltipManager::GetViewControlled(SmartComponent* component) const
{
    const auto it = mWatched.find(component);
    return it != mWatched.end() ? it->second : nullptr;
}

void ParamTooltipManager::HideShownTooltip(int)
{
    if (MessageManager* target = mDisplayTarget.getComponent())
        target->HideMessages();
}

std::string ParamTooltipManager::BuildNotificationText(IViewControlled& view, int32_t mode)
{
    if (mode == 1)
        view.GetTooltipDescriptionInfos(mNotificationInfos);
    else
        view.GetTooltipInfos(mNotificationInfos);
    std::string text;
    for (const auto& info : mNotificationInfos)
    {
        if (!text.empty())
            text += ", ";
        text += (mode == 0 || info.text.empty()) ? info.name : info.name + ": " + info.text;
    }
    if (mode == 2)
    {
        view.GetTooltipDescriptionInfos(mDescriptionInfos);
        std::string descriptions;
        for (const auto& info : mDescriptionInfos)
        {
            if (!descriptions.empty())
                descriptions += ", ";
            descriptions += info.text;
        }
        // The parameter-bound manager builds the combined line with the engine's text itself.
        if (!descriptions.empty())
            return GetControlledTarget() != nullptr ? descriptions : text + " [" + descriptions + "]";
    }
    return text;
}

void ParamTooltipManager::ShowTooltipFor(IViewControlled* view)
{
    MessageManager* target = mDisplayTarget.getComponent();
    if (target == nullptr)
        return;
    if (view == nullptr || !view->mTooltipEnabled)
    {
        target->HideMessages();
        return;
    }
    if (!target->popupActive)
        return;
    if (view->mTooltipWithDescription)
        target->ShowNotification(BuildNotificationText(*view, target->mShowDescription));
    if (view->mTooltipAsPopup)
    {
        view->GetTooltipInfos(mInfos);
        SmartComponent* component = view->GetComponent();
        target->ShowTooltip(mInfos, component != nullptr ? component->mTooltipContainer : nullptr);
    }
}

MessageManagerControlled* ParamTooltipManager::GetControlledTarget() const
{
    return dynamic_cast<MessageManagerControlled*>(mDisplayTarget.getComponent());
}

void ParamTooltipManager::ShowForControl(MessageManagerControlled& target, SmartComponent* component)
{
    IViewControlled* view = dynamic_cast<IViewControlled*>(component);
    if (view == nullptr)
        view = GetViewControlled(component);
    if (view == nullptr || !view->mTooltipEnabled)
        return;
    mCurrentComponent = component;
    ShowTooltipFor(view);
    target.SetHoveredControl(view);
}

void ParamTooltipManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (MessageManager* target = mDisplayTarget.getComponent(); target != nullptr && target->popupActive)
    {
        IViewControlled* view = GetViewControlled(component);
        target->tooltipAvailable = view != nullptr && view->mTooltipAsPopup;
        if (component != nullptr)
            target->PrepareTooltipPopup(*component);
    }
    // The parameter-bound manager follows the engine's answers: no refresh timer.
    if (MessageManagerControlled* controlled = GetControlledTarget())
    {
        ShowForControl(*controlled, component);
        return;
    }
    ShowNow(component);
}

void ParamTooltipManager::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    MessageManagerControlled* controlled = GetControlledTarget();
    if (controlled == nullptr)
    {
        HideTooltipAfter(kRefreshMs);
        return;
    }
    if (component == nullptr || component != mCurrentComponent)
        return;
    IViewControlled* view = dynamic_cast<IViewControlled*>(component);
    if (view == nullptr)
        view = GetViewControlled(component);
    if (view == nullptr || !view->mTooltipEnabled)
        return;
    mCurrentComponent = nullptr;
    ShowTooltipFor(nullptr);
    controlled->SetHoveredControl(nullptr);
}

void ParamTooltipManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent&)
{
    if (MessageManager* target = mDisplayTarget.getComponent())
    {
        // A drag ends the showing delay of the popup.
        if (target->GetTooltipBubble().isTimerRunning())
            target->GetTooltipBubble().stopTimer();
        if (auto* controlled = dynamic_cast<MessageManagerControlled*>(target))
        {
            ShowForControl(*controlled, component);
            return;
        }
    }
    if (isTimerRunning())
        return;
    mCurrentComponent = component;
    startTimer(kRefreshMs);
}

void ParamTooltipManager::onSmartComponentMouseMove(SmartComponent* component, const juce::MouseEvent&)
{
    if (MessageManagerControlled* controlled = GetControlledTarget(); controlled != nullptr && mCurrentComponent != nullptr)
        ShowForControl(*controlled, component);
}

} // namespace Korvane::JuceKorvaneLib
