#pragma once
// What the reserved reactions do with the controller keyboard's MIDI side: its definition, its
// ports, its values and its start-up check.

#include <cstdint>
#include <string>
#include <utility>

namespace Korvane::WrapperLib
{
/// The controller keyboard's MIDI side as the reserved reactions set it up (the controller's side
/// answers with the output manager that holds the keyboard's definition; tests give a fake).
/// Message thread.
class KeyboardMidiSetup
{
public:
    virtual ~KeyboardMidiSetup() = default;

    /// Whether an output manager holds the keyboard's definition.
    virtual bool HasKeyboardOutput() const = 0;
    /// The keyboard's output manager sends the current values to the keyboard (nothing without one).
    virtual void SendCurrentValuesToKeyboard() = 0;
    /// The keyboard's output manager takes the controller definition `name` (nothing without one).
    virtual void SelectKeyboardController(const std::string& name) = 0;
    /// The first and second MIDI port names of the keyboard's definition (empty without an output
    /// manager).
    virtual std::pair<std::string, std::string> GetKeyboardPortNames() const = 0;
    /// Whether the product's MIDI output manager (the one the processing sends through) is there.
    virtual bool HasProcessingMidiOutput() = 0;
    virtual uint64_t GetControllerCapabilities() const = 0;
    virtual std::string GetControllerModelName() const = 0;
    virtual void StartKeyboardStartUpCheck() = 0;
    virtual void RunKeyboardStartUpCheckBeforeInput() = 0;
};
} // namespace Korvane::WrapperLib
