#pragma once
// A parameter-bound button that asks before it acts.

#include "widgets/buttons/ButtonControlled.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class IMessagePopup;
}

/// The "confirmationbutton": a press opens the GUI's message popup ("MessagePopup") with the title
/// "Warning", the button's "info-text" and the buttons "Ok" and "Cancel"; only "Ok" performs the
/// press, as one click of a button that triggers on mouse down. A second press before the answer
/// replaces the first. The answer reaches the button only while it exists (a layout rebuilt
/// meanwhile drops it). Message thread only.
class ConfirmationButton : public ButtonControlled
{
public:
    static std::unique_ptr<ConfirmationButton> Create(const Node& node, const std::string& name,
                                                      IMidiAssignmentManager* midiManager,
                                                      DeclarativeUI::SShared& shared);
    ConfirmationButton(const std::string& name, bool toggle, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId);
    ~ConfirmationButton() override;

    void SetInfoText(const std::string& text) { mInfoText = text; }
    const std::string& GetInfoText() const { return mInfoText; }
    bool HasKeptPress() const { return mKeptPress != nullptr; }

    /// Finds "MessagePopup" in the whole GUI. Throws std::runtime_error
    /// "Mandatory component MessagePopup not found" without one.
    void InitAfterAllGUILoaded() override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    /// "Ok": the kept press as a click.
    void PerformKeptPress();

    DeclarativeUI::SmartComponent* mPopupComponent = nullptr;
    DeclarativeUI::IMessagePopup* mPopup = nullptr;
    std::string mInfoText;
    std::unique_ptr<juce::MouseEvent> mKeptPress;
};
} // namespace Korvane::JuceKorvaneLib
