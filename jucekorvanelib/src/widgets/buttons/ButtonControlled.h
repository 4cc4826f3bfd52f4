#pragma once
// The button bound to one parameter: shows the parameter as its on/off state and writes the on or
// off value when the user changes that state.

#include "DeclarativeUI/IViewControlled.h"
#include "widgets/buttons/Button.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
namespace DeclarativeUI
{
struct SParameterAttribute;
}

/// Which values mean on and off ("state-on-value", "state-off-value" or their discrete forms),
/// whether the state shows inverted ("invert") and whether clicks only emit ("midi-only").
/// The values are normalised, within 0 … 1.
struct ButtonControlledAttributes
{
    bool mInvert = false;
    float mStateOnValue = 1.0f;
    float mStateOffValue = 0.0f;
    bool mMidiOnly = false;
};

/// Fades a button out in 10 ms steps before it shows off ("automatic-reset-ms"). Message thread.
class ButtonTimerReset : public juce::Timer
{
public:
    void timerCallback() override;

    Button* mButton = nullptr;
    int mResetMs = 0;
    int mTicksLeft = 0;
    float mStartAlpha = 0.0f;
};

/// "buttoncontrolled" and "icon-buttoncontrolled": a `Button` bound to one parameter. The model
/// shows as on when a continuous value is above 0, or when a discrete parameter is on the item of
/// the on value; the state is inverted with "invert". A state change by the user writes the on or
/// off value as one edit gesture of the host (nothing when the parameter holds it already).
/// Message thread only.
class ButtonControlled : public Button, public DeclarativeUI::IViewControlled, public ButtonControlledAttributes
{
public:
    ButtonControlled(const std::string& name, bool toggle, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);
    ~ButtonControlled() override;

    /// The creator of "buttoncontrolled" and "icon-buttoncontrolled". Throws CException for a
    /// missing or unknown parameter and for contradicting or out-of-range attributes.
    static std::unique_ptr<ButtonControlled> Create(const Node* node, const std::string& name,
                                                    IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared);
    /// Registers the two elements with the component factory.
    static void Register();
    /// The set-up shared by the creators of parameter-bound buttons: toggle, icon and switch
    /// attributes, the on/off values, the binding's own attributes and the MIDI assignment.
    static void InitButtonControlled(ButtonControlled& button, const Node& node, const std::string& name,
                                     IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared,
                                     const ToggleAttribute& toggle, const DeclarativeUI::SParameterAttribute& parameters,
                                     bool rebuildIds);
    /// Reads "invert", "automatic-reset-ms", the on/off values and "midi-only".
    static void SetButtonControlledAttributes(ButtonControlled& button, const Node& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);

    /// The base state change, then the model follows it.
    void SetToggleState(bool state) override;
    /// Shows the model: on at once, off after the reset fade when one is set.
    void UpdateViewFromModel(uint32_t paramId) override;
    /// Writes the value of the current state (see the class comment) and emits
    /// "ParameterValueChangedWithParamId".
    virtual void UpdateModelFromView();

    bool IsResetFading() const { return mTimer.isTimerRunning(); }
    int GetResetMs() const { return mTimer.mResetMs; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    const AttributesMap& GetAttributesMap() const override;

protected:
    void PaintContent(juce::Graphics& g) override;
    /// The controller of the current parameter, or null.
    DeclarativeUI::IParameterController* Controller();
    /// A press on a disabled button, or one the controller takes for an assignment mode, goes no
    /// further: true then (`mMouseDownTaken` tells the release which it was).
    bool PressStopsHere(const juce::MouseEvent& event);
    /// Paints the assignment overlay over the state image's shape (or the whole button).
    void PaintAssignmentOverlay(juce::Graphics& g);

    ButtonTimerReset mTimer;
    bool mMouseDownTaken = false;
    /// The state change of the current mouse event has brought the model in step already.
    bool mModelUpdated = false;
};

} // namespace Korvane::JuceKorvaneLib
