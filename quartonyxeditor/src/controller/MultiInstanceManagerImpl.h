#pragma once
// The process-wide registry that decides which plug-in instance owns the synthesizer.

#include "controller/InstanceState.h"
#include "Midi/KeyboardDriveGate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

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
    /// Which instance holds the synthesizer changed (here or in another program): told to every
    /// registered instance once the registry's bookkeeping is done (message thread).
    virtual void HolderChanged() {}
};

/// What the registry needs to know of the synthesizer when it activates an instance.
struct SynthPresence
{
    bool present = false;    ///< the device registry lists the synthesizer as attached
    bool portsOpen = false;  ///< both its MIDI input and output are open
    uint16_t productId = 0;  ///< its USB product id
    /// The search for its ports is under way (a detection or its retry): its end, found or
    /// not, comes as a connection change.
    bool searching = false;
};

/// The synthesizer's owner on the machine: at most one process of the user's holds it, whatever
/// the order its instances connect in. The process whose instance is the active one holds it; a
/// Connect in another process asks that one to let go and waits, bounded, until it has. A process
/// that ends without letting go (a crash) no longer holds it. Message thread.
class IMachineHold
{
public:
    virtual ~IMachineHold() = default;
    /// Takes the synthesizer when no other process holds it; true when this process holds it now.
    virtual bool TryTake() = 0;
    /// Takes the synthesizer, asking the process that holds it to let go; `done` runs once with
    /// true when this process holds it, false when the other did not let go within the bound
    /// (logged). Runs `done` at once when nobody else holds it. A later Take replaces the waiting
    /// one, whose `done` then runs with false.
    virtual void Take(std::function<void(bool)> done) = 0;
    /// Lets the synthesizer go (an instance of another process may take it).
    virtual void Release() = 0;
    /// Whether this process holds the synthesizer.
    virtual bool IsHeld() const = 0;
    /// Whether another process holds it now.
    virtual bool IsHeldElsewhere() const = 0;
    /// What runs when another process asked for the synthesizer: this process's instances let it
    /// go (its hold goes right after).
    virtual void SetLostHandler(std::function<void()> lost) = 0;
    /// What runs when the holder on the machine may have changed (a program took the synthesizer
    /// or let it go): this process's instances look again who holds it. Message thread.
    virtual void SetChangedHandler(std::function<void()> changed) = 0;
    /// What runs on the thread that receives another program's note that the holder may have
    /// changed, before that program hears back: what must hold before it goes on (the keyboard
    /// outputs here stop driving the keyboard). Set before SetChangedHandler; any thread.
    virtual void SetChangeArrivingHandler(std::function<void()> arriving) { (void)arriving; }
};

/// Keeps every live controller under an id and exactly one of them active. Not owning. All
/// calls on the message thread.
class MultiInstanceManagerImpl
{
public:
    using PresenceQuery = std::function<SynthPresence()>;
    using HoldFactory = std::function<std::unique_ptr<IMachineHold>()>;

    /// The registry of the process.
    static MultiInstanceManagerImpl& GetInstance();

    /// How the synthesizer's presence is asked for on activation (none: never present).
    void SetPresenceQuery(PresenceQuery query) { mPresence = std::move(query); }
    /// How the machine-wide hold is made, once instances are registered (none: the registry of
    /// this process alone decides). It goes when the last instance does.
    void SetHoldFactory(HoldFactory factory) { mHoldFactory = std::move(factory); }
    /// The machine-wide hold while instances are registered (null without a factory).
    IMachineHold* GetMachineHold() const { return mHold.get(); }
    /// The gate of this process's keyboard outputs: another program's note that the holder
    /// changed holds them off until each instance looked again (never null, for the process's life).
    const std::shared_ptr<WrapperLib::KeyboardDriveGate>& GetKeyboardGate() const { return mKeyboardGate; }

    /// Registers a controller: it becomes Inactive, or active at once when `activate` is set and
    /// no other is active (answer true then).
    bool AddInstance(IInstanceController* controller, bool activate);
    bool TryActivateInstance(IInstanceController* controller);
    /// Makes the controller the active one (the previous active one becomes Inactive); its state
    /// follows the synthesizer: ActiveConnected when its ports are open, ActiveDisconnected
    /// otherwise (attached or not). An unregistered controller is ignored. While another process holds
    /// the synthesizer the controller stays Inactive until that one has let go, then becomes the
    /// active one; when it does not let go the controller stays Inactive.
    void ActivateInstance(IInstanceController* controller);
    /// The active controller becomes Inactive but stays the registry's active one.
    void DeactivateInstance(IInstanceController* controller);
    /// Unregisters; the active one leaves no active instance. Safe to call twice. The last one
    /// out resets the registry (ids start at 0 again).
    void RemoveInstance(IInstanceController* controller);
    /// The synthesizer was connected or disconnected: the active controller follows.
    void ConnectionChanged(bool connected, uint16_t productId);

    IInstanceController* GetActiveInstance() const;
    /// Whether another controller than this one is the active one (deactivated or not), in this
    /// process or, through the machine-wide hold, in another.
    bool IsHeldByAnother(const IInstanceController* controller) const;
    std::size_t GetInstanceCount() const { return mInstances.size(); }
    int32_t GetId(const IInstanceController* controller) const;

private:
    /// The activation once this process holds the synthesizer.
    void ActivateHere(int32_t id);
    /// Another process took the synthesizer: the active instance lets it go.
    void LostToAnotherProcess();
    /// Lets the machine-wide hold go when no instance here is the active one.
    void ReleaseHoldWhenUnused();
    /// Tells every registered instance that the holder changed.
    void NotifyHolderChanged();

    std::map<int32_t, IInstanceController*> mInstances;
    int32_t mNextId = 0;
    int32_t mActiveId = -1;
    bool mHasActive = false;
    PresenceQuery mPresence;
    HoldFactory mHoldFactory;
    std::unique_ptr<IMachineHold> mHold;
    const std::shared_ptr<WrapperLib::KeyboardDriveGate> mKeyboardGate = std::make_shared<WrapperLib::KeyboardDriveGate>();
    /// The id whose activation waits for another process to let the synthesizer go (-1: none).
    int32_t mWaitingId = -1;
    /// Counts the takes asked for: the answer of one that a later take replaced is not acted on.
    uint64_t mTakeCount = 0;
    /// This process let the synthesizer go to another program, whose hold follows once this one's
    /// is gone.
    bool mLetGo = false;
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
/// not part. Beside another instance that holds it, it leaves the synthesizer to that one; so does
/// one saved Inactive beside another instance that held it (`savedBesideHolder`: its panel was
/// never the synthesizer's sound, and it stays inactive until its Connect).
bool RestoredStateActivates(float savedValue, uint32_t valueCount, Utils::InstanceState current, bool heldByAnother,
                            bool savedBesideHolder = false);

} // namespace Korvane::QuartonyxEditor
