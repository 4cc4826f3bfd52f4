#pragma once
// Where the controller stands between the host's initialize and terminate, and whether a state
// the host hands back is being restored. Private to the controller's sources and its header.

#include <atomic>

namespace Korvane::WrapperLib
{
/// The controller's phases. Written on the message thread. The audio thread reads IsInitialized
/// for every block, also while terminate runs (a block it does not render is silence); the MIDI
/// send thread and the audio thread read IsRestoringState (whether an output action is due,
/// whether a slot switch may run).
class ControllerLifecycle
{
public:
    /// Between the end of initialize and the end of terminate.
    bool IsInitialized() const { return mInitialized.load(); }
    /// While initialize runs.
    bool IsInitializing() const { return mInitializing; }
    /// From the start of terminate to the next initialize.
    bool IsTerminating() const { return mTerminating; }
    /// Initialised and not terminating: the controller answers the host and tells it changes.
    bool IsRunning() const { return mInitialized.load() && !mTerminating; }
    /// While a state the host hands back loads.
    bool IsRestoringState() const { return mRestoringState.load(); }

    void SetInitialized(bool initialized) { mInitialized = initialized; }
    void SetInitializing(bool initializing) { mInitializing = initializing; }
    void SetTerminating(bool terminating) { mTerminating = terminating; }
    void SetRestoringState(bool restoring) { mRestoringState = restoring; }

private:
    std::atomic<bool> mInitialized {false};
    bool mInitializing = false;
    bool mTerminating = false;
    std::atomic<bool> mRestoringState {false};
};
} // namespace Korvane::WrapperLib
