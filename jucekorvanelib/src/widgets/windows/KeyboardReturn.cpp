#include "widgets/windows/KeyboardReturn.h"

#include "widgets/windows/ATopLevelComponent.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
juce::Component::SafePointer<juce::Component>& Claimant()
{
    static juce::Component::SafePointer<juce::Component> claimant;
    return claimant;
}

std::function<void()>& TakeBack()
{
    static std::function<void()> takeBack;
    return takeBack;
}

/// Listens while a claim is held. Every move of the keyboard tells the control that loses it, and
/// a claimant that is told ends its claim (ReleaseKeyboardClaim): the one move that tells it
/// nothing is the window's focus event giving the keyboard back to the control that had it when
/// the window lost the display's focus. The claimant takes it back then.
struct ClaimWatch : juce::FocusChangeListener
{
    void globalFocusChanged(juce::Component* focused) override
    {
        juce::Component* claimant = Claimant().getComponent();
        if (claimant == nullptr)
        {
            Stop();
            return;
        }
        if (focused == nullptr || focused == claimant || claimant->isParentOf(focused)
            || focused->getTopLevelComponent() != claimant->getTopLevelComponent())
            return;
        if (claimant->isShowing() && TakeBack())
            TakeBack()();
    }
    void Start()
    {
        if (!mListening)
            juce::Desktop::getInstance().addFocusChangeListener(this);
        mListening = true;
    }
    void Stop()
    {
        if (mListening)
            juce::Desktop::getInstance().removeFocusChangeListener(this);
        mListening = false;
    }
    bool mListening = false;
};

ClaimWatch& Watch()
{
    // Kept to the end of the process: the desktop may go before static objects do.
    static auto* watch = new ClaimWatch();
    return *watch;
}
} // namespace

void ReturnKeyboard(juce::Component* root)
{
    juce::Component* claimant = Claimant().getComponent();
    if (ATopLevelComponent* popup = ATopLevelComponent::FindFront(root, true))
        popup->TakeKeyboardBack();
    else if (claimant != nullptr && root != nullptr && root->isParentOf(claimant) && claimant->isShowing()
             && TakeBack())
        TakeBack()();
    else if (root != nullptr && root->isShowing() && root->getWantsKeyboardFocus())
        root->grabKeyboardFocus();
}

void ClaimKeyboard(juce::Component& claimant, std::function<void()> takeBack)
{
    Claimant() = &claimant;
    TakeBack() = std::move(takeBack);
    Watch().Start();
}

void ReleaseKeyboardClaim(const juce::Component& claimant)
{
    if (Claimant().getComponent() != &claimant)
        return;
    Claimant() = nullptr;
    TakeBack() = nullptr;
    Watch().Stop();
}
} // namespace Korvane::JuceKorvaneLib
