#pragma once
// The controller keyboard's MIDI output beside the synthesizer's: its own manager on its own port
// and the owner that manager asks.

#include <functional>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class IOutputMidiOwner;
class OutputMidiManager;

/// The keyboard's own MIDI output manager (the product's manager keeps the synthesizer's
/// definition), handed the product's manager, which holds the keyboard's definition while the
/// keyboard has no manager of its own. The owner outlives the manager that asks it. Message
/// thread.
class KeyboardMidiOutput
{
public:
    explicit KeyboardMidiOutput(std::function<OutputMidiManager*()> productOutput);
    ~KeyboardMidiOutput();
    KeyboardMidiOutput(const KeyboardMidiOutput&) = delete;
    KeyboardMidiOutput& operator=(const KeyboardMidiOutput&) = delete;

    /// The keyboard's own manager, on its own port; null before initialise.
    OutputMidiManager* Own() const { return mManager.get(); }
    /// Replaces the keyboard's own manager (tests and products with a manager of their own).
    void Replace(std::unique_ptr<OutputMidiManager> manager);
    /// The owner the keyboard's manager asks, made by `make` the first time.
    IOutputMidiOwner* Owner(const std::function<std::unique_ptr<IOutputMidiOwner>()>& make);
    /// The manager that holds the keyboard's definition: the keyboard's own, else the product's.
    OutputMidiManager* Current() const;
    /// Whether the keyboard's definition found a port (its input or output name is known).
    bool HasPort() const;
    /// Makes the keyboard definition of that name current.
    void Select(const std::string& name);

private:
    std::function<OutputMidiManager*()> mProductOutput;
    std::unique_ptr<IOutputMidiOwner> mOwner;
    std::unique_ptr<OutputMidiManager> mManager;
};
} // namespace Korvane::WrapperLib
