#pragma once
// The base of widgets that hold presses or drags (keys held down, a dragged marker or cable).

#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib
{

/// A SmartComponent whose presses and drags in progress end when it is disabled or hidden (the
/// mouse-up may never come then): EndPresses runs before the base is told. Message thread only.
class PressHoldingComponent : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;

    void enablementChanged() override
    {
        if (!isEnabled())
            EndPresses();
        SmartComponent::enablementChanged();
    }
    void visibilityChanged() override
    {
        if (!isVisible())
            EndPresses();
        SmartComponent::visibilityChanged();
    }

protected:
    /// Ends every press and drag in progress: notes off, gestures ended. Nothing by default.
    virtual void EndPresses() {}
};

} // namespace Korvane::JuceKorvaneLib
