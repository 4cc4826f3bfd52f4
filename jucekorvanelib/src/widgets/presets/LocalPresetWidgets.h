#pragma once
// What the local preset widgets share: the item a discrete parameter stands at, the GUI's root
// and the error message of their manager.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/presets/LocalPresetManager.h"
#include "dialogs/MessagePopup.h"

#include <algorithm>
#include <cstdint>

namespace Korvane::JuceKorvaneLib::LocalPresetWidgets
{
/// The parameter's value times its item count, truncated into the items (-1 without controller).
inline int ItemIndex(DeclarativeUI::IViewControlled& view, uint32_t paramId)
{
    DeclarativeUI::IParameterController* controller = view.GetParamController(paramId);
    if (controller == nullptr)
        return -1;
    const int count = std::max(1, view.GetParamNbDiscreteValues(paramId));
    return std::clamp(static_cast<int>(controller->GetValue() * static_cast<float>(count)), 0, count - 1);
}

/// The outermost smart component above `component` (itself when there is none).
inline DeclarativeUI::SmartComponent& GuiRoot(DeclarativeUI::SmartComponent& component)
{
    DeclarativeUI::SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(parent))
            root = smart;
    return *root;
}

/// "Error" with the manager's text for `code` and one "Ok".
inline void ShowError(MessagePopup& popup, int code)
{
    popup.Reset();
    popup.SetTitle("Error");
    popup.SetMessage(LocalPresetManager::ErrorText(code));
    popup.SetButton(0, "Ok", [] { return true; }, true, true);
    popup.Open();
}
} // namespace Korvane::JuceKorvaneLib::LocalPresetWidgets
