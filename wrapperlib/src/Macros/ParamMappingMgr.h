#pragma once
// The mapping manager as the processor hosting reads it on the audio side.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
}

namespace Korvane::WrapperLib
{
class IParamManager;
class MacroContentPanel;
class ParamInterface;
class ParamSelector;

// ----- Mapping records that the mapping widgets read -----

/// The envelope parameters of one destination of a macro: the first envelope parameter, then
/// up to 32 points as (x, y) parameter pairs. Ids are parameter ids, -1 for none.
struct MappedEnvelopeParams
{
    static constexpr std::size_t kMaxPoints = 32;
    int32_t mFirstParam = -1;
    std::array<int32_t, kMaxPoints> mXParams {};
    uint32_t mXCount = 0;
    std::array<int32_t, kMaxPoints> mYParams {};
};

/// The parameters of one macro of a slot, one entry per destination in every list.
struct MappedParamGroup
{
    std::vector<int32_t> mappingParams;
    std::vector<int32_t> destinationParams;
    std::vector<int32_t> minValueParams;
    std::vector<int32_t> maxValueParams;
    std::vector<MappedEnvelopeParams> envelopes;
};

/// One slot's mapping configuration: its macros (parameter ids, name parameter ids and names,
/// parallel lists), the named parameter groups and the parameter selectors registered per
/// mapping parameter id.
struct ParamMappingConfig
{
    uint32_t mSlot = 0;
    int32_t mInstrumentId = 0;
    std::vector<int32_t> mMacroParams;
    std::vector<int32_t> mMacroNameParams;
    std::vector<std::string> mMacroNames;
    std::map<std::string, MappedParamGroup> mGroups;
    std::map<uint32_t, std::vector<ParamSelector*>> mSelectors;

    /// The group of macro `macroIndex` (from 0), named "Macro<index + 1>_Mapped"; null when none.
    const MappedParamGroup* FindMacroGroup(std::size_t macroIndex) const
    {
        const auto it = mGroups.find("Macro" + std::to_string(macroIndex + 1) + "_Mapped");
        return it != mGroups.end() ? &it->second : nullptr;
    }
};

/// One target that a mapping parameter may take, as its menu shows it: the slot whose submenu
/// holds it, the target's parameter name and the text to show.
struct SelectableTarget
{
    int32_t mSection = 0;
    std::string mName;
    std::string mText;
};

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

    // ----- Services of the mapping widgets (message thread) -----
    /// The group of the edited macro of slot 0 (respectively of the current slot) copied into
    /// `group`; false when there is none.
    virtual bool GetEditedMacroGroup(MappedParamGroup& group) const { (void)group; return false; }
    virtual bool GetEditedMacroGroupOfCurrentSlot(MappedParamGroup& group) const { (void)group; return false; }
    /// The mapping configuration of a slot (0 to 2); null when the slot has none.
    virtual const ParamMappingConfig* GetSlotConfig(uint32_t slot) const { (void)slot; return nullptr; }
    virtual ParamMappingConfig* GetSlotConfig(uint32_t slot) { (void)slot; return nullptr; }
    /// Selects the mapping parameter (-1 when `id` is none of the slot's); with `update`, its
    /// single mapped target becomes the current map-assign target. Answers the selection.
    virtual int32_t SelectMappedParam(int32_t id, bool update) { (void)id, (void)update; return -1; }
    /// The name under which mappings show a parameter (empty for -1); with `prefix`, preceded by
    /// the parameter's part prefix.
    virtual std::string GetParamDisplayName(int32_t id, bool prefix) const { (void)id, (void)prefix; return {}; }
    /// The targets that the named mapping parameter may take now, in menu order.
    virtual std::vector<SelectableTarget> GetSelectableTargets(const std::string& mappingName, bool prefix) const
    {
        (void)mappingName, (void)prefix;
        return {};
    }
    /// Maps the named mapping parameter to the named target ("-": no target); false when the
    /// target is not found.
    virtual bool AssignParamByName(const std::string& mappingName, const std::string& targetName,
                                   int32_t destinationIndex, int32_t indirection)
    {
        (void)mappingName, (void)targetName, (void)destinationIndex, (void)indirection;
        return false;
    }
    /// Sets or clears (target -1) the target of a mapping parameter's destination.
    virtual void SetMappedParameterModel(int32_t mappingParam, int32_t target, int32_t destinationIndex)
    {
        (void)mappingParam, (void)target, (void)destinationIndex;
    }
    /// Starts or ends the mapping ("assign") mode.
    virtual void SetMappingInProgress(bool on) { mMappingInProgress = on; }
    bool IsMappingInProgress() const { return mMappingInProgress; }
    /// Makes macro `index` (from 0) the edited macro.
    virtual void SetEditedMacro(int32_t index) { (void)index; }
    /// The position (from 1) of a parameter in its slot's macro list, following its single
    /// mapped target once when it is not a macro itself; false when none.
    virtual bool GetMacroIndex(uint32_t id, int32_t& position) const { (void)id, (void)position; return false; }
    /// The parameter chosen as mapping target (-1: none).
    virtual void SetCurrentMapAssignTarget(int32_t id) { (void)id; }
    /// The mapping parameter selected for assignment, -1 for none.
    int32_t GetSelectedMappingParam() const { return mSelectedMappingParam; }
    void SetSelectedMappingParam(int32_t id) { mSelectedMappingParam = id; }
    /// The part selected through the preset manager (0: none).
    int32_t GetPartSelection() const { return mPartSelection; }
    void SetPartSelection(int32_t part) { mPartSelection = part; }
    /// Set when a macro selector was clicked while the preset manager's slot update was pending.
    bool GetSelectorClick() const { return mSelectorClick; }
    void SetSelectorClick(bool clicked) { mSelectorClick = clicked; }
    /// The macro panel of the editor (set by the panel itself while it lives), or null.
    MacroContentPanel* GetMacroPanel() const { return mMacroPanel; }
    void SetMacroPanel(MacroContentPanel* panel) { mMacroPanel = panel; }
    /// The parameters, descriptors and preset manager the mapping widgets read and write.
    virtual IParamManager* GetParamManager() const { return nullptr; }
    virtual ParamInterface* GetParam(uint32_t id) const { (void)id; return nullptr; }
    /// The id (slot x 1000000 + index) of a parameter name in a slot's instrument (the one being
    /// loaded while a preset loads).
    virtual std::optional<uint32_t> FindSlotParamId(uint32_t slot, const std::string& name) const
    {
        (void)slot, (void)name;
        return std::nullopt;
    }
    virtual JuceKorvaneLib::IPresetManager* GetPresetManager() const { return nullptr; }
    /// Asks the preset manager to select the part of a slot.
    virtual void SelectPartOfSlot(uint32_t slot) { (void)slot; }
    /// The preset manager's flag that the slot update consults.
    virtual bool IsPresetSlotUpdatePending() const { return false; }

protected:
    bool mMappingInProgress = false;
    int32_t mSelectedMappingParam = -1;
    int32_t mPartSelection = 0;
    bool mSelectorClick = false;
    MacroContentPanel* mMacroPanel = nullptr;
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
