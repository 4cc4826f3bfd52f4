#include "widgets/TextTooltipManager.h"

#include "CLog.h"
#include "DeclarativeUI/SParamTooltipInfo.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Combobox.h"
#include "widgets/MessageManager.h"
#include "widgets/Tooltip.h"

#include <vector>

namespace Korvane::JuceKorvaneLib
{

void HideDisplayTarget(juce::Component* target)
{
    // The message manager shows later tooltips again, so only its messages go; a bubble hides.
    if (auto* messages = dynamic_cast<MessageManager*>(target))
        messages->HideMessages();
    else if (target != nullptr)
    {
        target->setVisible(false);
        target->repaint();
    }
}

TextTooltipManager::TextTooltipManager(juce::Component* target)
    : ISmartComponentListener("TextTooltipManager"), mDisplayTarget(target)
{
}

TextTooltipManager::~TextTooltipManager()
{
    HideTooltipAfter(kRefreshMs);
    for (const auto& entry : mWatchedComponents)
        entry.first->RemoveListener(this);
    mWatchedComponents.clear();
}

bool TextTooltipManager::Register(SmartComponent* component)
{
    if (component == nullptr || mWatchedComponents.count(component) != 0)
        return false;
    mWatchedComponents.emplace(component, component);
    component->AddListener(this);
    return true;
}

void TextTooltipManager::timerCallback()
{
    if (mCurrentComponent != nullptr)
    {
        const auto found = mWatchedComponents.find(mCurrentComponent);
        if (found != mWatchedComponents.end())
            ShowTooltipFor(found->second);
        else
            KLOG("gui", kLogError, "Tooltip [timerCallback] Component ", mCurrentComponent->GetComponentName(),
                 " not found in map, should never happen");
    }
    startTimer(kRefreshMs);
}

void TextTooltipManager::HideTooltipAfter(int delayMs)
{
    stopTimer();
    if (mCurrentComponent == nullptr)
        return;
    juce::Component* target = mDisplayTarget.getComponent();
    if (auto* messages = dynamic_cast<MessageManager*>(target))
        messages->HideMessages();
    else if (auto* bubble = dynamic_cast<Tooltip*>(target))
        bubble->HideAfter(delayMs);
    mCurrentComponent = nullptr;
}

void TextTooltipManager::ShowTooltipFor(SmartComponent* component)
{
    if (component == nullptr)
        return;
    juce::Component* target = mDisplayTarget.getComponent();
    if (auto* messages = dynamic_cast<MessageManager*>(target))
    {
        messages->ShowNotification(component->mTooltip);
        if (messages->mTextPopupActive)
        {
            DeclarativeUI::SParamTooltipInfo info;
            info.text = component->mTooltip;
            const std::vector<DeclarativeUI::SParamTooltipInfo> infos {info};
            messages->ShowTooltip(infos, component->mTooltipContainer);
        }
    }
    else if (auto* bubble = dynamic_cast<Tooltip*>(target))
        bubble->ShowText(component, component->mTooltip);
}

void TextTooltipManager::ShowNow(SmartComponent* component)
{
    mCurrentComponent = component;
    timerCallback();
}

void TextTooltipManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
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

void TextTooltipManager::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    ShowNow(component);
}

void TextTooltipManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* messages = dynamic_cast<MessageManager*>(mDisplayTarget.getComponent());
        messages != nullptr && messages->mTextPopupActive)
    {
        messages->mTooltipAvailable = IsWatching(component);
        if (messages->mTooltipAvailable && component != nullptr)
            messages->PrepareTooltipPopup(*component);
    }
    ShowNow(component);
}

void TextTooltipManager::onSmartComponentDeleted(SmartComponent* component)
{
    HideTooltipAfter(kRefreshMs);
    mWatchedComponents.erase(component);
}

} // namespace Korvane::JuceKorvaneLib
