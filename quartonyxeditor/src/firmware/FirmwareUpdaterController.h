#pragma once
// The firmware updater as the synthesizer controller sees it: whether an update is running, and
// the instance state it follows.

#include "controller/InstanceState.h"

#include <atomic>
#include <cstdint>

namespace Korvane::QuartonyxEditor
{
/// The controller of the firmware updater view. While an update runs (a non-zero update state),
/// the synthesizer controller keeps its instance state as it is, so the synthesizer is not
/// taken away in the middle of the update. Message thread, except the atomic reads.
class FirmwareUpdaterController : public Utils::IInstanceStateListener
{
public:
    /// No update is running.
    static constexpr int32_t kIdle = 0;

    void InstanceStateChanged(Utils::InstanceState state) override { mInstanceState = state; }
    Utils::InstanceState GetInstanceState() const { return mInstanceState; }

    /// The update's state: kIdle, else the step the running update is in.
    int32_t GetUpdateState() const { return mUpdateState; }
    void SetUpdateState(int32_t state) { mUpdateState = state; }
    bool IsUpdateRunning() const { return mUpdateState.load() != kIdle; }

private:
    std::atomic<Utils::InstanceState> mInstanceState {Utils::InstanceState::Inactive};
    std::atomic<int32_t> mUpdateState {kIdle};
};
} // namespace Korvane::QuartonyxEditor
