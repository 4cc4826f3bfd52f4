#pragma once
// The mix-in of the widgets that ask and report through the GUI's shared popups: it finds the
// message, text-input and progress-bar popups once the GUI is built and shows messages.

#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SmartComponent;
}
class MessagePopup;
class TextInputPopup;
class ProgressBarPopup;

/// The popups belong to the GUI tree; the helper only points at them. Message thread only.
class PopupsHelper
{
public:
    virtual ~PopupsHelper() = default;

    /// Looks "MessagePopup", "TextInputPopup" and the prefix + "ProgressBarPopup" up below
    /// `root`; a missing one (or one of another class) stays null and is logged.
    virtual void FindPopups(DeclarativeUI::SmartComponent* root);
    /// Resets the message popup, shows the title and message with "Ok" (or, while waiting, with
    /// no visible button: the owner closes it when its work is over) and opens it; Escape closes
    /// it as "Ok" does, never while waiting. Nothing without a message popup.
    void OpenMessagePopup(const std::string& title, const std::string& message, bool wait);

    MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    ProgressBarPopup* mProgressBarPopup = nullptr;
    std::string mProgressBarPopupPrefix;
};

} // namespace Korvane::JuceKorvaneLib
