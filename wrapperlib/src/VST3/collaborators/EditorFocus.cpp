// The keyboard focus of an attached editor.

#include "VST3/collaborators/EditorFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
EditorFocus::EditorFocus(std::function<void(bool run)> runTimer, std::function<juce::Component*()> shownRoot)
    : mRunTimer(std::move(runTimer)), mShownRoot(std::move(shownRoot))
{
}

void EditorFocus::Tick()
{
    juce::Component* root = mShownRoot();
    // No editor on screen: nothing to focus, and nothing to wait for.
    if (root == nullptr)
    {
        Stop();
        return;
    }
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == root || root->isParentOf(focused)))
    {
        Stop();
        return;
    }
    root->grabKeyboardFocus(); // tried again on the next tick until it holds
}
} // namespace Korvane::WrapperLib
