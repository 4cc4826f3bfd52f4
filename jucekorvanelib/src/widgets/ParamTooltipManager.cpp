#include "widgets/ParamTooltipManager.h"

#include "CLog.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Combobox.h"
#include "widgets/MessageManager.h"
#include "widgets/TextTooltipManager.h"

namespace Korvane::JuceKorvaneLib
{

ParamTooltipManager::ParamTooltipManager(std::string name, MessageManager* target)
    : ISmartComponentListener(std::move(name)), mDisplayTarget(target)
{
}

ParamTooltipManager::~ParamTooltipManager()
{
    HideTooltipAfter(kRefreshMs);
    for (const auto& entry : mControlledWidgets)
        entry.first->RemoveListener(this);
    mControlledWidgets.clear();
}

bool ParamTooltipManager::Register(SmartComponent* component, IViewControlled* view)
{
    if (component == nullptr || mControlledWidgets.count(component) != 0)
        return false;
    mControlledWidgets.emplace(component, view);
    component->AddListener(this);
    return true;
}

ParamTooltipManager::IViewControlled* ParamTooltipManager::GetViewControlled(SmartComponent* component) const
{
    const auto it = mControlledWidgets.find(component);
    return it != mControlledWidgets.end() ? it->second : nullptr;
}

void ParamTooltipManager::timerCallback()
{
    if (mCurrentComponent != nullptr)
    {
        const auto found = mControlledWidgets.find(mCurrentComponent);
        if (found != mControlledWidgets.end())
            ShowTooltipFor(found->second);
        else
            KLOG("gui", kLogError, "Tooltip [timerCallback] Component ", mCurrentComponent->GetComponentName(),
                 " not found in map, should never happen");
    }
    startTimer(kRefreshMs);
}

void ParamTooltipManager::HideTooltipAfter(int)
{
    stopTimer();
    if (mCurrentComponent == nullptr)
        return;
    if (MessageManager* target = mDisplayTarget.getComponent())
        target->HideMessages();
    mCurrentComponent = nullptr;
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
        if (!descriptions.empty())
            text += " [" + descriptions + "]";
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
    if (!target->mPopupActive)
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

void ParamTooltipManager::ShowNow(SmartComponent* component)
{
    mCurrentComponent = component;
    timerCallback();
}

void ParamTooltipManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // A combo box opens its menu over the tooltip: the tooltip goes until the mouse comes back.
    if (dynamic_cast<Combobox*>(component) != nullptr)
    {
        HideTooltipAfter(kRefreshMs);
        HideDisplayTarget(mDisplayTarget.getComponent());
        mCurrentComponent = nullptr;
        return;
    }
    ShowNow(component);
}

void ParamTooltipManager::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    ShowNow(component);
}

void ParamTooltipManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (MessageManager* target = mDisplayTarget.getComponent(); target != nullptr && target->mPopupActive)
    {
        IViewControlled* view = GetViewControlled(component);
        target->mTooltipAvailable = view != nullptr && view->mTooltipAsPopup;
        if (component != nullptr)
            target->PrepareTooltipPopup(*component);
    }
    ShowNow(component);
}

void ParamTooltipManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent&)
{
    if (isTimerRunning())
        return;
    mCurrentComponent = component;
    startTimer(kRefreshMs);
}

void ParamTooltipManager::onSmartComponentDeleted(SmartComponent* component)
{
    HideTooltipAfter(kRefreshMs);
    mControlledWidgets.erase(component);
}

} // namespace Korvane::JuceKorvaneLib
