#include "GUI/GlobalMouseHandler.h"

#include "GUI/ComputerKeyboard.h"

namespace Korvane::WrapperLib
{
void GlobalMouseHandler::globalFocusChanged(juce::Component* focusedComponent)
{
    if (focusedComponent == nullptr || mKeyboard == nullptr)
        return;
    if (focusedComponent->getTopLevelComponent() != focusedComponent)
        focusedComponent = focusedComponent->getTopLevelComponent();
    // JUCE's menu windows are private classes: they are known by their accessibility role.
    auto* handler = focusedComponent->getAccessibilityHandler();
    const bool isMenu = handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu;
    if (isMenu && mKeyboard->IsActive())
        mKeyboard->ReleaseAll();
}
} // namespace Korvane::WrapperLib
