#pragma once
// The MIDI-learn side of one parameter entry of a widget.

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IParameterController;
}

namespace Korvane::JuceKorvaneLib
{

/// Knows the parameter controller that MIDI learn selects for a widget's parameter entry.
class MidiAssignable
{
public:
    void SetParamController(DeclarativeUI::IParameterController* controller) { mParamController = controller; }
    DeclarativeUI::IParameterController* GetParamController() const { return mParamController; }

private:
    DeclarativeUI::IParameterController* mParamController = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
