#pragma once
// The values of the host's parameters that the plug-in changes on its own (the current values a
// Morph move derives, the processors' reports), handed to the host as output parameter changes
// of the next block: the host's own road, whether or not it runs a loop for the plug-in.

#include <array>
#include <atomic>
#include <cstdint>

namespace Steinberg::Vst
{
class IParameterChanges;
}

namespace Korvane::WrapperLib
{
/// One value a slot-0 host parameter waits with until the next block hands it to the host (the
/// latest noted, the earlier ones replaced). A host edit of the parameter told (setParamNormalized)
/// after the note is the newer word: the noted value is dropped. The host's hand-over of an edit
/// in a block is no newer word: the host told the edit before, and a VST2 host's comes in the
/// block after the one it was told for, behind what the plug-in derived from it.
/// Lock-free: Note on the message thread, Forget on any thread, Write on the audio thread (no
/// allocation, no lock).
class HostOutputChanges
{
public:
    /// Host parameters followed: slot 0's indexes below this.
    static constexpr uint32_t kCapacity = 8192;

    /// The plug-in gave host parameter `id` the normalised `value` on its own (message thread;
    /// the audio thread puts back a value the host had no room for).
    /// Ids beyond slot 0's host parameters are not followed.
    void Note(uint32_t id, float value);
    /// The host's word on `id`, the normalised `value` (setParamNormalized): its own edit, after
    /// which a value noted before is not handed to the host; or the echo of the last value handed
    /// to it (a host hands each output change back to the controller, as VST3 asks of hosts and
    /// the VST2 wrapper does), which is no edit: answers true, and a value noted since still
    /// waits. Any thread.
    [[nodiscard]] bool Forget(uint32_t id, double value);
    /// Audio thread, in a block: writes each waiting value into `out` as one point at offset 0.
    /// Nothing is lost when `out` is null or full: the values wait for a block that has room.
    /// Answers how many it wrote.
    int32_t Write(Steinberg::Vst::IParameterChanges* out);
    /// Whether a value waits for the host (any thread).
    bool HasWaiting() const;

private:
    static constexpr uint64_t kWaiting = uint64_t {1} << 32;
    static constexpr uint32_t kWords = kCapacity / 64;
    std::array<std::atomic<uint64_t>, kCapacity> mValues {};
    std::array<std::atomic<uint64_t>, kWords> mDirty {};
    /// Per parameter: the float bits of the last value handed to the host, with kWaiting set.
    std::array<std::atomic<uint64_t>, kCapacity> mHanded {};
};
} // namespace Korvane::WrapperLib
