#pragma once
// A bound parameter's controller looked up by id without the binding's fall-backs.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
/// The controller of a parameter the widget is bound to; null for an id it does not hold (never
/// the first entry's, which the binding's own lookup answers for an absent id), without a log.
inline DeclarativeUI::IParameterController* FindBoundController(DeclarativeUI::IViewControlled& view, uint32_t id)
{
    if (id == DeclarativeUI::IViewControlled::kNoParam)
        return nullptr;
    for (const auto& entry : view.GetEntries())
        if (entry.paramId == id)
            return entry.controller.get();
    return nullptr;
}
} // namespace Korvane::JuceKorvaneLib
