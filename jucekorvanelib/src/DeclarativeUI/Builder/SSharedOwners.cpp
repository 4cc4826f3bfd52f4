// Owner lookups of signals and slots: components first, then actions.

#include "DeclarativeUI/Builder/SShared.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

Signals* SShared::GetSignalsOwner(const std::string& name)
{
    if (SmartComponent* component = FindComponent(name))
        return component;
    if (ISmartComponentListener* action = FindAction(name))
    {
        auto* signals = dynamic_cast<Signals*>(action);
        if (signals == nullptr)
            KORVANE_THROW("Action '" + name + "' can't send signals.");
        return signals;
    }
    KORVANE_THROW("'" + name + "' not found in components and actions.");
}

Slots* SShared::GetSlotsOwner(const std::string& name)
{
    if (SmartComponent* component = FindComponent(name))
        return component;
    if (ISmartComponentListener* action = FindAction(name))
    {
        auto* slots = dynamic_cast<Slots*>(action);
        if (slots == nullptr)
            KORVANE_THROW("Action '" + name + "' can't receive signals.");
        return slots;
    }
    KORVANE_THROW("'" + name + "' not found in components and actions.");
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
