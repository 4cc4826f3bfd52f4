#include "DeclarativeUI/ISmartComponentListener.h"

#include "DeclarativeUI/SmartComponent.h"

#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

ISmartComponentListener::~ISmartComponentListener()
{
    mBeingDestroyed = true;
    const std::vector<SmartComponent*> components(mComponents.begin(), mComponents.end());
    for (auto* component : components)
        component->RemoveListener(this);
    mComponents.clear();
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
