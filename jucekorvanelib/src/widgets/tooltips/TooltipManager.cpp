#include "widgets/tooltips/TooltipManager.h"

#include "CLog.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/choices/Combobox.h"
#include "widgets/tooltips/MessageManager.h"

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

namespace TooltipWatching
{
void Listen(DeclarativeUI::SmartComponent& component, DeclarativeUI::ISmartComponentListener& listener)
{
    component.AddListener(&listener);
}

void StopListening(DeclarativeUI::SmartComponent& component, DeclarativeUI::ISmartComponentListener& listener)
{
    component.RemoveListener(&listener);
}

bool OpensAMenu(DeclarativeUI::SmartComponent* component) { return dynamic_cast<Combobox*>(component) != nullptr; }

void LogUnwatchedCurrent(DeclarativeUI::SmartComponent* component)
{
    KLOG("gui", kLogError, "Tooltip [timerCallback] Component ", component->GetComponentName(),
         " not found in map, should never happen");
}
} // namespace TooltipWatching

} // namespace Korvane::JuceKorvaneLib
