#pragma once
// The controller keyboard's MIDI output beside the synthesizer's: its own manager on its own port,
// the owner that manager asks, and what the controller does with the product's manager.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MidiConfigManager;
}

namespace Korvane::WrapperLib
{
class IOutputMidiOwner;
class OutputMidiManager;
class ProcessingMidiOutput;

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
    /// Whether a manager holds the keyboard's definition (the keyboard's own, else the product's).
    bool HasOutput() const { return Current() != nullptr; }
    /// Whether the keyboard's definition found a port (its input or output name is known).
    bool HasPort() const;
    /// The name of the current keyboard definition; empty without a manager.
    std::string GetCurrentName() const;
    /// The capability bytes of the current keyboard definition (bits 0-15 of its flags); 0
    /// without a manager.
    uint64_t GetCurrentCapabilities() const;
    /// Makes the keyboard definition of that name current.
    void Select(const std::string& name);
    /// Makes current the keyboard definition whose input port is `inputName`; false when none
    /// is, or without a manager.
    bool SelectByInputName(const std::string& inputName);
    /// Sends the current value of every value-like action of the keyboard's definition.
    void SendCurrentValues();
    /// The names of the keyboard's first and second ports; empty while it has no first.
    std::pair<std::string, std::string> GetPortNames() const;
    /// The user's port choices, which the standalone host opens the keyboard's ports by.
    struct PortChoices
    {
        std::vector<std::string> mExcludedInputs;
        std::vector<std::string> mExcludedOutputs;
        bool mOutputEnabled = false;
        bool mOpenAllPorts = false;
    };
    /// The port choices of the manager that holds the keyboard's definition; none without one.
    std::optional<PortChoices> GetPortChoices() const;

    //--- The product's manager (the synthesizer's), which only this asks the product for
    /// Whether the product has a MIDI output manager.
    bool HasProductOutput() const { return mProductOutput() != nullptr; }
    /// The product's manager as the processing forwards to it; null without one.
    ProcessingMidiOutput* ForProcessing() const;
    /// Reads the controller definitions file `path` into the product's manager and the keyboard's
    /// own, matches both to `assignment` and answers the names of the connected controllers (the
    /// keyboards only while the keyboard has a manager of its own). A file that does not read is
    /// logged and leaves that manager without definitions.
    std::vector<std::string> LoadDefinitions(const std::string& path,
                                             const std::function<int32_t(const std::string&)>& resolver,
                                             JuceKorvaneLib::MidiConfigManager& assignment);
    /// Closes the ports of the product's manager and the keyboard's own and stops their send
    /// threads (the next initialise's output port starts them again).
    void StopSending();

private:
    /// The manager that holds the keyboard's definition: the keyboard's own, else the product's.
    OutputMidiManager* Current() const;

    std::function<OutputMidiManager*()> mProductOutput;
    std::unique_ptr<IOutputMidiOwner> mOwner;
    std::unique_ptr<OutputMidiManager> mManager;
};
} // namespace Korvane::WrapperLib
