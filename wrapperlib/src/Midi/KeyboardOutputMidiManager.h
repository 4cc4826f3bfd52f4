#pragma once
// The MIDI output manager of an attached controller keyboard, beside the synthesizer's: it reads
// the same controller definitions, takes only keyboard definitions and opens the keyboard's own
// port. Selecting the synthesizer's definition here selects no keyboard.

#include "Midi/KeyboardDriveGate.h"
#include "Midi/OutputMidiManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class KeyboardOutputMidiManager : public OutputMidiManager
{
public:
    /// Told the name of the definition that became current, once its port is open (message
    /// thread); empty when no keyboard is selected.
    using SelectionCallback = std::function<void(const std::string&)>;

    KeyboardOutputMidiManager(IOutputMidiOwner* owner, SelectionCallback onSelected);
    /// Closes first: the send thread ends before this part of the object goes.
    ~KeyboardOutputMidiManager() override;

    /// A synthesizer definition makes the empty definition current (no port, no actions).
    bool SetCurrentController(const SMidiController& definition, const std::vector<std::string>& deviceNames,
                              std::string& inputName, std::string& outputName) override;
    /// The keyboard definitions whose output device is listed, in definition order, once each.
    std::vector<std::string> GetConnectedKeyboardNames();
    /// A muted manager sends nothing to the keyboard (its screen, its lights, the messages that
    /// take the keyboard into its plug-in mode and out of it): the keyboard follows another
    /// instance, which drives it. Unmuted, it takes the keyboard into its plug-in mode again (the
    /// definition's opening messages). Message thread; IsMuted on any thread.
    void SetMuted(bool muted);
    bool IsMuted() const { return mMuted.load(std::memory_order_acquire); }
    bool IgnoreChange(uint32_t id, int origin) override;
    /// The program's gate: from now on this output sends only while it followed every hold-off
    /// of the gate (FollowHoldOffs). Message thread, once, before the output's port opens.
    void SetDriveGate(std::shared_ptr<KeyboardDriveGate> gate);
    /// The instance looked again who holds the synthesizer after `looked` hold-offs: the output
    /// sends again unless another came since. True when it left a message unsent since its last
    /// follow; unmuted, it then takes the keyboard into its plug-in mode again (the message left
    /// may have been the opening one). Message thread.
    bool FollowHoldOffs(uint64_t looked);

protected:
    bool MayDriveDevice() const override { return !IsMuted(); }
    bool BeginDrive() override;
    void EndDrive() override;

private:
    SelectionCallback mOnSelected;
    std::atomic<bool> mMuted {false};
    std::shared_ptr<KeyboardDriveGate> mGateOwner;
    /// The gate (null: none) and the hold-offs this output followed.
    std::atomic<KeyboardDriveGate*> mGate {nullptr};
    std::atomic<uint64_t> mFollowed {0};
    /// A message was left unsent by the gate since the last follow.
    std::atomic<bool> mRefused {false};
};
} // namespace Korvane::WrapperLib
