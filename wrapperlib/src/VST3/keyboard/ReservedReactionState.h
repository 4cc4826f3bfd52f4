#pragma once
// What the controller's reactions to its reserved parameters keep between changes. Private to
// the controller's sources.

#include "Remote/NKSHostNotifier.h"

#include "vst3/NksInterfaces.h"

#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace Korvane::WrapperLib
{
/// The reserved names an instrument defines, resolved into slot-0 ids (both ways).
struct ReservedNameIds
{
    std::unordered_map<std::string, uint32_t> mByName;
    std::unordered_map<uint32_t, std::string> mById;

    /// The id of a name, or -1 (all bits) when the instrument does not define it.
    uint32_t Find(const std::string& name) const
    {
        const auto it = mByName.find(name);
        return it != mByName.end() ? it->second : 0xFFFFFFFFu;
    }
    /// The index of `id` in the block of `count` ids that starts at `name`, or -1.
    int32_t BlockIndex(const std::string& name, uint32_t count, uint32_t id) const
    {
        const uint32_t first = Find(name);
        if (first == 0xFFFFFFFFu || id < first || id >= first + count)
            return -1;
        return static_cast<int32_t>(id - first);
    }
};

struct ReservedReactionState
{
    ReservedReactionState();
    ~ReservedReactionState();

    /// Resolved names per instrument id.
    std::map<uint32_t, ReservedNameIds> mIdsByInstrument;

    std::unique_ptr<NKSHostNotifier> mNks = std::make_unique<NKSHostNotifier>();
    /// The NKS interface of a plain VST3 host (the notifier points at it without owning it).
    Steinberg::IPtr<nks::INKSHost> mNksHost;
    int32_t mPartMidiChannel[2] = {0, 0};
    std::atomic<bool> mMultiCore {false};
    bool mLatencyPending = false;
    bool mFilterChip[2] = {false, false};
    bool mLongPressFired = false;
    bool mPressHandled = false;
    std::string mHardwareDisplayText;
    /// Set once the filter results were sent at the end of filter browsing.
    bool mFilterBrowseDone = false;
    /// Set once the controller keyboard's start-up check ran.
    bool mKeyboardChecked = false;
};
} // namespace Korvane::WrapperLib
