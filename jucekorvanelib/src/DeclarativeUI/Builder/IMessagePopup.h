#pragma once
// A popup that tells the user something inside the editor: a title, a message and up to three
// buttons. The message popup widget implements it; the view root and the controller show their
// errors and warnings through it.

#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// A popup with a title, a message and buttons. Owners reset it, set title, message and buttons,
/// then open it (SmartComponent::Open); the answer arrives through the button callbacks. Message
/// thread only.
class IMessagePopup
{
public:
    virtual ~IMessagePopup() = default;
    /// Back to the default content: the title "Info", an empty message and one "Ok" button that
    /// closes the popup.
    virtual void Reset() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    /// Sets the message and fits the popup to it.
    virtual void SetMessage(const std::string& message) = 0;
    /// Sizes the popup to its message.
    virtual void FitToText() = 0;
    /// Button `index` (0 to 2) with its text, what a click does and whether it is shown. A click
    /// runs `callback`; the popup then closes when `closes` is set and the callback answered true.
    virtual void SetButton(int index, const std::string& text, std::function<bool()> callback, bool visible,
                           bool closes) = 0;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
