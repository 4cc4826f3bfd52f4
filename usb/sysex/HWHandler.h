#pragma once
// The sender of the SysEx layer and the process-wide state that goes with it: the transfer and
// exchange handler slots, the transfer lock, and the awaited reply of the short exchanges.

#include "midi/MidiPort.h"
#include "sysex/TransferLock.h"

#include <PriorityInheritanceMutex.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Korvane
{

/// Sends the frames of the process. One handler per protocol object; the one activated last
/// serves every transfer. A handler that is destroyed leaves the slots, which then fall back to
/// the handler activated before it (or stay empty), so no slot ever points at a destroyed one.
class HWHandler
{
public:
    HWHandler() = default;
    virtual ~HWHandler();
    HWHandler(const HWHandler&) = delete;
    HWHandler& operator=(const HWHandler&) = delete;

    /// Makes this handler the exchange and transfer handler; clears the awaited reply.
    virtual void Activate();
    /// Incoming-message rule: completes an awaited short exchange, then hands every SysEx to the
    /// live transfers. Only one handler dispatches, so a message reaches the transfers once even
    /// when several protocols subscribed to the same input: of the handlers whose protocol
    /// listens (SetListening), the one activated last; without any, the active one. MIDI input
    /// thread.
    virtual void HandleMessage(const juce::MidiMessage& message);
    /// Whether this handler's protocol listens to the synthesizer's input (is subscribed to it).
    /// A protocol made later (a second plug-in instance) takes the slots when it selects its
    /// device, but hears nothing until it subscribes: the replies to the listening protocol's
    /// transfers are dispatched by that protocol's handler all the same.
    void SetListening(bool listening);
    /// Whether this handler dispatches what comes in (see HandleMessage).
    bool IsReceiver() const;
    /// Sends at once on the port; false without a port or when the port is gone.
    virtual bool SendSysex(MidiOutputPort* port, const juce::MidiMessage& message);

    bool IsActive() const;

private:
    bool mListening = false; ///< under the slots' lock
};

namespace SysexLayer
{
/// The process-wide transfer lock: held by a transfer for its whole run and by the global
/// settings around their own exchanges. Taken through TransferLockHold (bounded and stoppable).
TransferLock& GetTransferLock();
/// The lock of the short exchanges.
PriorityInheritanceMutex& GetExchangeLock();

/// Sends through the transfer (or exchange) handler; logs "No HW Handler" and answers false
/// when the slot is empty.
bool SendThroughTransferHandler(MidiOutputPort* port, const std::vector<uint8_t>& bytes);
bool SendThroughExchangeHandler(MidiOutputPort* port, const std::vector<uint8_t>& bytes);

bool HasHandler();

/// Sends `message` through the exchange handler and waits for a SysEx whose command byte
/// (frame byte 8) is `awaitedCommand`; messages that are not SysEx do not end the wait.
/// True and the reply (complete) when it came within the reply time limit.
bool SendAndAwaitReply(MidiOutputPort* port, const std::vector<uint8_t>& message, uint8_t awaitedCommand,
                       std::vector<uint8_t>& reply);
} // namespace SysexLayer
} // namespace Korvane
