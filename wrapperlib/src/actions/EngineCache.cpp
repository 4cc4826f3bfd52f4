#include "actions/EngineCache.h"

#include "actions/ActionFileConstants.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "xml/XMLUtils.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"

#include <limits>

namespace Korvane::WrapperLib
{
namespace H = ParamActionHelpers;
namespace
{
constexpr const char* kMaxCount = "max_count";
constexpr const char* kMinCount = "min_count";
constexpr const char* kInstrument = "instrument";
constexpr const char* kSmoothTransition = "smooth_transition";
constexpr const char* kTransitionKind = "transition_kind";
constexpr const char* kWaitForAsyncLoad = "wait_for_async_load";
constexpr unsigned kMaxUnsigned = std::numeric_limits<uint32_t>::max();

EngineCache::TransitionKind ReadTransitionKind(const H::Node& node, const H::SShared& shared)
{
    if (!H::BoolAttribute(node, kSmoothTransition, shared, false))
        return EngineCache::TransitionKind::None;
    // Read as written: the kind is one of three words, never a constant.
    const std::string text = H::RawAttribute(node, kTransitionKind).value_or("auto");
    if (text == "switch_at_first_note")
        return EngineCache::TransitionKind::SwitchAtFirstNote;
    if (text == "play_both")
        return EngineCache::TransitionKind::PlayBoth;
    if (text == "auto")
        return EngineCache::TransitionKind::Auto;
    KORVANE_THROW("EngineCache: unknown preset transition kind: \"" + text + "\"");
}
} // namespace

EngineCache::EngineCache(Counts counts, uint32_t maxCount, TransitionKind kind, bool waitForAsyncLoad)
    : mCounts(std::move(counts)), mMaxCount(maxCount), mTransitionKind(kind), mWaitForAsyncLoad(waitForAsyncLoad)
{
}

std::unique_ptr<IParamAction> EngineCache::Create(const ParamActionCreateArgs& args)
{
    const auto& constants = args.shared.mNumericConstants;
    const unsigned maxCount = XMLUtils::ReadRequiredUIntAttribute(kMaxCount, &args.node, nullptr, constants,
                                                                  kMaxUnsigned, ActionFileConstants::kEngineCache);
    Counts counts;
    counts.max_load_factor(1.0f);
    H::ForEachChild(args.node, args.shared, kInstrument, [&](const H::Node& child) {
        const std::string name = H::RequiredText(child, "name", args.shared);
        const int32_t index = ProcessorDescriptors::GetInstance()->GetLibPathForProcessor(name).mProcessorId;
        if (index < 0)
            KORVANE_THROW("Instrument name '" + name + "' not linked to an audio processor.");
        // A processor named twice keeps one entry: a later mention changes only what it gives.
        ProcessorCount& count = counts[index];
        count.mMinCount = XMLUtils::ReadUIntAttribute(kMinCount, &child, nullptr, count.mMinCount, constants, kMaxUnsigned);
        count.mMaxCount = XMLUtils::ReadUIntAttribute(kMaxCount, &child, nullptr, count.mMaxCount, constants, kMaxUnsigned);
    });
    const TransitionKind kind = ReadTransitionKind(args.node, args.shared);
    const bool wait = H::BoolAttribute(args.node, kWaitForAsyncLoad, args.shared, false);
    return std::make_unique<EngineCache>(std::move(counts), maxCount, kind, wait);
}

void EngineCache::Register(ParamActionRegistry& registry)
{
    registry.Register(ActionFileConstants::kEngineCache, ParamActionPlacement::EngineCache, &EngineCache::Create);
}

void EngineCache::ParamChangedNotification(uint32_t, const ParamValue&, int) {}

void EngineCache::ApplyTo(PlugInsManager& manager) const
{
    manager.SetCacheCapacity(mMaxCount);
    for (const auto& [index, count] : mCounts)
        manager.SetCacheLimits(index, count.mMinCount, count.mMaxCount);
    manager.mPresetTransitionKind = static_cast<int32_t>(mTransitionKind);
    manager.mWaitForAsyncLoad = mWaitForAsyncLoad;
    if (manager.IsLoaded())
        manager.InitEngineCache();
}
} // namespace Korvane::WrapperLib
