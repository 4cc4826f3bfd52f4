#include "widgets/ParamTooltipManager.h"

#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib
{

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

} // namespace Korvane::JuceKorvaneLib
