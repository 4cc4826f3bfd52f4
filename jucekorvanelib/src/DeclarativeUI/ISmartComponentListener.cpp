#include "DeclarativeUI/ISmartComponentListener.h"

#include "DeclarativeUI/SmartComponent.h"

#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

ISmartComponentListener::~ISmartComponentListener()
{
    mBeingDestroyed = true;
    // Taken out whole (the components leave this listener's array alone while it goes).
    std::vector<SmartComponent*> components;
    components.swap(mComponents);
    for (auto* component : components)
        component->RemoveListener(this);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
