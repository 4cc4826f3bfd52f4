#pragma once
// What the pedal board, the stomp row and the module manager share: reading their discrete
// parameters, writing them safely, and knowing whether a preset is being applied.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/ParamAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Korvane::JuceKorvaneLib::PedalSupport
{
/// The item index of a bound parameter; 0 when the widget has no controller for it.
inline int DiscreteIndex(DeclarativeUI::IViewControlled& view, uint32_t id)
{
    const DeclarativeUI::IParameterController* controller = FindBoundController(view, id);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

/// The number of items of a bound parameter; 0 without a controller.
inline int ItemCount(DeclarativeUI::IViewControlled& view, uint32_t id)
{
    const DeclarativeUI::IParameterController* controller = FindBoundController(view, id);
    return controller != nullptr ? controller->GetNbDiscreteValues() : 0;
}

/// The normalised value of a bound parameter; 0 without a controller.
inline float Value(DeclarativeUI::IViewControlled& view, uint32_t id)
{
    const DeclarativeUI::IParameterController* controller = FindBoundController(view, id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

/// Writes a normalised value without notification: refused without a controller or for a
/// value that is not a number, clamped to 0 … 1.
inline void Write(DeclarativeUI::IViewControlled& view, uint32_t id, float value)
{
    DeclarativeUI::IParameterController* controller = FindBoundController(view, id);
    if (controller == nullptr || std::isnan(value))
        return;
    controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

/// True while a preset or a state is applied: the parameters then arrive one by one, and a
/// fix-up made on one of them would undo what the next brings.
inline bool IsPresetLoading(const IPresetManager* presets) { return presets != nullptr && presets->IsLoadingPreset(); }
} // namespace Korvane::JuceKorvaneLib::PedalSupport
