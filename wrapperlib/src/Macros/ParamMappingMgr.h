#pragma once
// The mapping manager as the processor hosting reads it on the audio side.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
/// Maps parameters to macros and hardware controls per slot. The audio side reads the reset
/// request (cleared by atomic exchange) and the propagation flags; the mapping queries answer
/// from the current configuration. Without mappings every query answers "none".
class ParamMappingMgr
{
public:
    /// One computed target of a mapping, or one base value: parameter id and value (8 bytes).
    struct TargetValue
    {
        uint32_t mParamId;
        float mValue;
    };

    /// One mapping acting on a target parameter.
    struct MappingRecord
    {
        uint32_t mSourceId = 0;
        uint32_t mTargetId = 0;
        float mAmount = 0.0f;
    };

    /// Per-parameter lists of mapping records, kept by the audio side between resets.
    using MappingCache = std::unordered_map<uint32_t, std::vector<MappingRecord>>;

    /// The audio side's last routed value of every parameter of slots 0 to 2 (VST and internal).
    struct ValueMirrors
    {
        const std::array<std::vector<float>, 3>* mVst = nullptr;
        const std::array<std::vector<float>, 3>* mInternal = nullptr;

        /// The mirror of a plug-in parameter id, or `fallback` when the id lies outside them.
        float Get(uint32_t paramId, float fallback) const
        {
            const uint32_t plain = paramId & 0x7FFFFFFFu;
            const uint32_t slot = plain / 1000000u;
            const uint32_t index = plain - slot * 1000000u;
            const auto* table = (paramId & 0x80000000u) != 0 ? mInternal : mVst;
            if (table == nullptr || slot >= 3 || index >= (*table)[slot].size())
                return fallback;
            return (*table)[slot][index];
        }
    };

    virtual ~ParamMappingMgr() = default;

    /// Audio side: true once after the manager asked for the mapping caches to be emptied.
    bool TakeResetRequest() { return mResetRequest.exchange(0, std::memory_order_acq_rel) != 0; }
    void RequestReset() { mResetRequest.store(1, std::memory_order_release); }
    /// True when none of the three propagation flags stops macro propagation.
    bool AcceptsPropagation() const
    {
        return !mPropagationStop[0].load() && !mPropagationStop[1].load() && !mPropagationStop[2].load();
    }
    /// Stops (or lets through again) macro propagation from host changes; `which` is 0 to 2.
    void SetPropagationStop(uint32_t which, bool stop)
    {
        if (which < 3)
            mPropagationStop[which].store(stop);
    }

    /// Set while the controller restores a state: the manager leaves its configuration alone
    /// until the state is in place.
    void SetRestoring(bool restoring) { mRestoring = restoring; }
    bool IsRestoring() const { return mRestoring; }
    /// Recomputes which slot's mappings are current; `completion` (may be empty) runs after.
    virtual void UpdateCurrentSlot(uint32_t slot, const std::function<void()>& completion)
    {
        mCurrentSlot = slot;
        if (completion)
            completion();
    }
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }

    /// A background preset load of the slot finished: its configuration becomes the live one.
    virtual void SwapBackgroundConfig(uint32_t slot) { (void)slot; }
    /// The mapped target of a parameter for a mapping index; false when unmapped.
    virtual bool GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const { return false; }
    /// The mappings that act on a target parameter (at most 36).
    virtual std::vector<MappingRecord> GetMappingsOfParam(uint32_t target) const { return {}; }
    /// The part of a target's value that one mapping contributes, with the target's mirror value.
    virtual float GetMappingContribution(const MappingRecord& mapping, float targetValue) const { return 0.0f; }
    /// Audio side: the base values of the mapping sources, copied into `out` (reserved by the caller).
    virtual void CopyBaseValues(std::vector<TargetValue>& out) const {}
    /// Audio side: appends to `out` (reserved by the caller) the value of every parameter that
    /// the source drives for `value`. Cache entries are created on a parameter's first use.
    virtual void ComputeMappedTargets(uint32_t sourceId, float value, const ValueMirrors& mirrors,
                                      std::vector<TargetValue>& out, std::vector<TargetValue>& baseValues,
                                      MappingCache& first, MappingCache& second) const
    {
    }

    // ----- Look-ups and editor services (message thread) -----
    /// True when the source has exactly one mapping entry whose target is not a macro; writes
    /// the target. A macro (two entries or more) has no single mapped parameter.
    virtual bool GetSingleMappedParam(uint32_t source, int32_t& target) const
    {
        (void)source;
        target = -1;
        return false;
    }
    /// Whether the first mapping entry of a mappable parameter targets a macro.
    virtual bool IsMappedToMacro(uint32_t id) const { (void)id; return false; }
    /// Whether the first mapping entry of a mappable parameter targets a plain parameter.
    virtual bool IsMappedToPlainParam(uint32_t id) const { (void)id; return false; }
    /// The source chosen for the next assignment, -1 for none.
    int32_t GetAssignSourceId() const { return mAssignSourceId; }
    /// Set around a rebuild of the editor; at its end the mapping views are sent again.
    virtual void SetGuiReloading(bool reloading) { mGuiReloading = reloading; }
    bool IsGuiReloading() const { return mGuiReloading; }

    // ----- Parts under the controller keyboard's control (message thread) -----
    /// Whether part 1 or 2 (or, for 0, the live slot) is under hardware control.
    bool IsPartUnderHardwareControl(int32_t part) const
    {
        return part >= 0 && part <= 2 && mPartHardware[static_cast<std::size_t>(part)];
    }
    void SetPartUnderHardwareControl(int32_t part, bool on)
    {
        if (part >= 0 && part <= 2)
            mPartHardware[static_cast<std::size_t>(part)] = on;
    }
    /// The controlled-part tab: 0 "Live", 1 "Part 1", 2 "Part 2".
    int32_t GetCurrentTab() const { return mCurrentTab; }
    void SetCurrentTab(int32_t tab) { mCurrentTab = tab; }
    /// True when the id is in the list of handled ids; otherwise appends it and answers false.
    bool TestAndAddHandledId(uint32_t id)
    {
        for (uint32_t handled : mHandledIds)
            if (handled == id)
                return true;
        mHandledIds.push_back(id);
        return false;
    }
    void RemoveHandledId(uint32_t id)
    {
        mHandledIds.erase(std::remove(mHandledIds.begin(), mHandledIds.end(), id), mHandledIds.end());
    }
    void ClearHandledIds() { mHandledIds.clear(); }
    /// Set before a part parameter is changed from the keyboard.
    bool GetHardwareEditMark() const { return mHardwareEditMark; }
    void SetHardwareEditMark(bool mark) { mHardwareEditMark = mark; }
    /// Asks to move the controlled slot from `from` to `to` after a hardware event; `accept`
    /// answers whether the preset browser agrees; only then the tab moves.
    virtual void SelectSlotFromHwEvent(int32_t from, int32_t to, const std::function<bool(int32_t, int32_t)>& accept)
    {
        if (accept && accept(from, to))
            mCurrentTab = to;
    }

    // ----- Slot and macro services (message thread) -----
    /// Generates every macro of the current slot, or only the one at `index`.
    virtual std::pair<bool, int32_t> GenerateMacros(float value, int32_t index, bool onlyThisIndex)
    {
        (void)value, (void)index, (void)onlyThisIndex;
        return {false, 0};
    }
    /// Loads the mapping families, mapped ids and macros of the current slot.
    virtual void LoadCurrentSlot(int32_t origin, bool value, bool first, bool second)
    {
        (void)origin, (void)value, (void)first, (void)second;
    }
    /// Over the first `macroCount` macros of the current slot: whether a mapped parameter's
    /// value, read as an integer, is not -1 (first form) or is below -1 (second form).
    virtual bool HasMacroTargetNotMinusOne(std::size_t macroCount) const { (void)macroCount; return false; }
    virtual bool HasMacroTargetBelowMinusOne(std::size_t macroCount) const { (void)macroCount; return false; }
    /// Builds a slot's mapping tables from its instrument's mapping data.
    virtual void InitializeSlot(uint32_t slot) { (void)slot; }
    /// Drops one slot's mapping data and listeners (`noInstrument`: the slot is left empty).
    virtual void UnloadSlot(uint32_t slot, bool noInstrument) { (void)slot, (void)noInstrument; }
    /// Shut-down of the instance: unloads the three slots (mapping families, mapped-parameter
    /// lists, macro data) and stops listening to parameters.
    virtual void Terminate()
    {
        for (uint32_t slot = 0; slot < 3; ++slot)
            UnloadSlot(slot, true);
    }

protected:
    std::array<bool, 3> mPartHardware {};
    int32_t mCurrentTab = 0;
    std::vector<uint32_t> mHandledIds;
    bool mHardwareEditMark = false;
    std::atomic<uint8_t> mResetRequest {0};
    std::atomic<bool> mPropagationStop[3] {};
    bool mRestoring = false;
    uint32_t mCurrentSlot = 0;
    int32_t mAssignSourceId = -1;
    bool mGuiReloading = false;
};
} // namespace Korvane::WrapperLib
