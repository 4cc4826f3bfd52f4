#include "widgets/windows/KeyboardReturn.h"

#include "widgets/windows/ATopLevelComponent.h"

namespace Korvane::JuceKorvaneLib
{
void ReturnKeyboard(juce::Component* root)
{
    if (ATopLevelComponent* popup = ATopLevelComponent::FindFront(root, true))
        popup->TakeKeyboardBack();
    else if (root != nullptr && root->isShowing() && root->getWantsKeyboardFocus())
        root->grabKeyboardFocus();
}
} // namespace Korvane::JuceKorvaneLib
