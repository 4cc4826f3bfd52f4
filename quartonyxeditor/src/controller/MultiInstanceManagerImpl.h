#pragma once
// The process-wide registry that decides which plug-in instance owns the synthesizer.

#include "controller/InstanceState.h"

#include <cstdint>
#include <functional>
#include <map>

namespace Korvane::QuartonyxEditor
{

/// A controller as the registry sees it.
class IInstanceController
{
public:
    virtual ~IInstanceController() = default;
    /// Applies a state decided by the registry (message thread).
    virtual void SetInstanceState(Utils::InstanceState state) = 0;
    /// The attached model's USB product id, right after ActiveConnected.
    virtual void SetHardwareType(uint16_t productId) = 0;
};

/// What the registry needs to know of the synthesizer when it activates an instance.
struct SynthPresence
{
    bool present = false;    ///< the device registry lists the synthesizer as attached
    bool portsOpen = false;  ///< both its MIDI input and output are open
    uint16_t productId = 0;  ///< its USB product id
};

/// Keeps every live controller under an id and exactly one of them active. Not owning. All
/// calls on the message thread.
class MultiInstanceManagerImpl
{
public:
    using PresenceQuery = std::function<SynthPresence()>;

    /// The registry of the process.
    static MultiInstanceManagerImpl& GetInstance();

    /// How the synthesizer's presence is asked for on activation (none: never present).
    void SetPresenceQuery(PresenceQuery query) { mPresence = std::move(query); }

    /// Registers a controller: it becomes Inactive, or active at once when `activate` is set and
    /// no other is active (answer true then).
    bool AddInstance(IInstanceController* controller, bool activate);
    bool TryActivateInstance(IInstanceController* controller);
    /// Makes the controller the active one (the previous active one becomes Inactive); its state
    /// follows the synthesizer. An unregistered controller is ignored.
    void ActivateInstance(IInstanceController* controller);
    /// The active controller becomes Inactive but stays the registry's active one.
    void DeactivateInstance(IInstanceController* controller);
    /// Unregisters; the active one leaves no active instance. Safe to call twice. The last one
    /// out resets the registry (ids start at 0 again).
    void RemoveInstance(IInstanceController* controller);
    /// The synthesizer was connected or disconnected: the active controller follows.
    void ConnectionChanged(bool connected, uint16_t productId);

    IInstanceController* GetActiveInstance() const;
    /// Whether another controller than this one is the active one (deactivated or not).
    bool IsHeldByAnother(const IInstanceController* controller) const;
    std::size_t GetInstanceCount() const { return mInstances.size(); }
    int32_t GetId(const IInstanceController* controller) const;

private:
    std::map<int32_t, IInstanceController*> mInstances;
    int32_t mNextId = 0;
    int32_t mActiveId = -1;
    bool mHasActive = false;
    PresenceQuery mPresence;
};

/// Whether a state restored from the host asks for activation: the saved "Instance State"
/// value x of a parameter with n values names the saved state round(x x (n - 1)); instances
/// saved active (connected or not) are activated again, those saved Inactive are not.
bool RestoredStateAsksForActivation(float savedValue, uint32_t valueCount);

/// Whether a state restored from the host activates the instance that restores it (`current` its
/// state, `heldByAnother` whether another instance is the active one). Saved active, it takes the
/// synthesizer again. Saved Inactive (or unreadable, or with no saved state), an Inactive
/// instance takes it when no other instance does: what the user made and saved where no
/// synthesizer was is then what the synthesizer receives, and the panel and the synthesizer do
/// not part. Beside another instance that holds it, it leaves the synthesizer to that one.
bool RestoredStateActivates(float savedValue, uint32_t valueCount, Utils::InstanceState current, bool heldByAnother);

} // namespace Korvane::QuartonyxEditor
