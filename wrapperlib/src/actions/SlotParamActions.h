#pragma once
// The parameter actions that one slot of the controller owns.

#include "actions/IParamAction.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{

/// The objects built from a slot's actions file. The action and lock lists are kept in
/// creation order and destroyed last-created first; the single objects are replaced by a later
/// element (samples manager, engine cache) or kept against it (voice limiter: first one wins).
struct SlotParamActions
{
    SlotParamActions() = default;
    SlotParamActions(const SlotParamActions&) = delete;
    SlotParamActions& operator=(const SlotParamActions&) = delete;
    ~SlotParamActions() { Clear(); }

    /// Destroys every object, the lists last-created first.
    void Clear();
    /// Hands every object over to `target`, the background copy of the same slot that keeps
    /// the instrument: each moves its registrations to the loading set (IParamAction::
    /// MoveToLoadingSet) and joins the target's lists after the target's own objects; a single
    /// object the target already has is kept there and ours is destroyed. Leaves this set empty.
    void TransferTo(SlotParamActions& target);
    /// Exchanges the contents with `other` (the slot number stays).
    void Swap(SlotParamActions& other);

    uint32_t mSlot = 0;
    /// The instrument whose parameters the names refer to.
    uint32_t mInstrumentId = 0;
    std::vector<std::unique_ptr<IParamAction>> mActions;
    std::vector<std::unique_ptr<IParamAction>> mLocks;
    std::unique_ptr<IParamAction> mSamplesManager;
    std::unique_ptr<IParamAction> mEngineCache;
    std::unique_ptr<IParamAction> mVoiceLimiter;
};

} // namespace Korvane::WrapperLib
