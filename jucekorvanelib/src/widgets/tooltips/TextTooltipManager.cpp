#include "widgets/tooltips/TextTooltipManager.h"

#include "DeclarativeUI/SParamTooltipInfo.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/Tooltip.h"

#include <vector>

namespace Korvane::JuceKorvaneLib
{

TextTooltipManager::TextTooltipManager(juce::Component* target)
    : TooltipManager("TextTooltipManager"), mDisplayTarget(target)
{
}

TextTooltipManager::~TextTooltipManager() { HideTooltipAfter(kRefreshMs); }

void TextTooltipManager::HideShownTooltip(int delayMs)
{
    juce::Component* target = mDisplayTarget.getComponent();
    if (auto* messages = dynamic_cast<MessageManager*>(target))
        messages->HideMessages();
    else if (auto* bubble = dynamic_cast<Tooltip*>(target))
        bubble->HideAfter(delayMs);
}

void TextTooltipManager::ShowTooltipFor(SmartComponent* component)
{
    if (component == nullptr)
        return;
    juce::Component* target = mDisplayTarget.getComponent();
    if (auto* messages = dynamic_cast<MessageManager*>(target))
    {
        messages->ShowNotification(component->mTooltip);
        if (messages->textPopupActive)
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

void TextTooltipManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* messages = dynamic_cast<MessageManager*>(mDisplayTarget.getComponent());
        messages != nullptr && messages->textPopupActive)
    {
        messages->tooltipAvailable = IsWatching(component);
        if (messages->tooltipAvailable && component != nullptr)
            messages->PrepareTooltipPopup(*component);
    }
    ShowNow(component);
}

} // namespace Korvane::JuceKorvaneLib
