#pragma once
// What the view root needs of a message popup to show why the GUI could not be built.

#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// A popup with a title, a message and buttons; implemented by the message popup widget.
class IMessagePopup
{
public:
    virtual ~IMessagePopup() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetMessage(const std::string& message) = 0;
    /// Sizes the popup to its message.
    virtual void FitToText() = 0;
    /// Button `index` (0 first) with its text, what a click does, and whether it is shown.
    virtual void SetButton(int index, const std::string& text, std::function<void()> action, bool visible) = 0;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
