#pragma once
// The engine-cache settings that the instrument's actions file gives the processor manager.

#include "actions/IParamAction.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Korvane::WrapperLib
{
class PlugInsManager;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "engine_cache": how many instances of each processor the processor manager keeps ready, the
/// overall maximum, how one preset changes over to the next and whether loads wait for the
/// asynchronous part of a processor's set-up. It watches no parameter; the controller copies the
/// settings of slot 0's engine cache into the processor manager when it starts the processors.
class EngineCache : public IParamAction
{
public:
    /// Instances kept ready of one processor.
    struct ProcessorCount
    {
        uint32_t mMinCount = 0;
        uint32_t mMaxCount = 0;
    };

    /// How a preset change switches processors.
    enum class TransitionKind : int32_t
    {
        None = 0,              ///< smooth transitions off
        SwitchAtFirstNote = 1, ///< "switch_at_first_note"
        PlayBoth = 2,          ///< "play_both"
        Auto = 3               ///< "auto"
    };

    /// Counts by processor index (its position in the processor descriptors).
    using Counts = std::unordered_map<int32_t, ProcessorCount>;

    EngineCache(Counts counts, uint32_t maxCount, TransitionKind kind, bool waitForAsyncLoad);

    /// Reads an "engine_cache" element. Throws CException for a missing "max_count", an
    /// instrument name that names no processor and an unknown transition kind.
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    /// Does nothing: the settings do not follow parameters.
    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

    /// Copies the settings into the manager. A manager whose processors are already loaded
    /// re-initialises its cache with them; otherwise its load does.
    void ApplyTo(PlugInsManager& manager) const;

    const Counts& GetCounts() const { return mCounts; }
    uint32_t GetMaxCount() const { return mMaxCount; }
    TransitionKind GetTransitionKind() const { return mTransitionKind; }
    bool GetWaitForAsyncLoad() const { return mWaitForAsyncLoad; }

private:
    Counts mCounts;
    uint32_t mMaxCount = 0;
    TransitionKind mTransitionKind = TransitionKind::None;
    bool mWaitForAsyncLoad = false;
};
} // namespace Korvane::WrapperLib
