#pragma once
// The parameter mapping manager of a plug-in instance: macros, plain and hardware mappings per
// slot, the look-ups the controller, the audio side and the editor's mapping widgets use.

#include "Macros/IMappingView.h"
#include "Macros/MappingTypes.h"
#include "Params/IParamListener.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

namespace rapidxml
{
template <class Ch>
class xml_node;
}

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetData;
}

namespace Korvane::WrapperLib
{
class BaseController;
class MacroContentPanel;
class IParamManager;
class ParamInterface;
struct ParamDescriptor;

/// Maps parameters to macros and hardware controls per slot. The audio side reads the reset
/// request (cleared by atomic exchange) and the propagation flags; the mapping queries answer
/// from the live slot configurations. A manager made without a controller (and one whose slots
/// hold no mappings) answers "none" to every query. Message thread unless said otherwise.
class ParamMappingMgr : public IParamListener
{
public:
    /// Number of instrument ids whose mapping data the manager keeps.
    static constexpr std::size_t kInstrumentIdCount = 102;

    /// A manager without a controller: every query answers "none".
    ParamMappingMgr();
    /// The controller's manager; every parameter access goes through `controller`.
    explicit ParamMappingMgr(BaseController* controller);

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

    /// Audio side: the entries acting on a target, per target id, filled on a target's first use.
    using EntryListCache = std::unordered_map<uint32_t, MappingEntryList>;
    /// The targets one macro drives over the three slots: at most 108.
    static constexpr std::size_t kMaxMacroTargets = 108;
    using MacroTargetList = boost::container::static_vector<uint32_t, kMaxMacroTargets>;
    /// Audio side: the targets of a macro, per macro id, filled on a macro's first use.
    using MacroTargetCache = std::unordered_map<uint32_t, MacroTargetList>;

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

    ~ParamMappingMgr() override;

    // ----- Life cycle -----
    /// First set-up: builds slot 0's pending macro lists and mappable parameters of `instrumentId`,
    /// reads the mapping file and starts listening to the watched parameters. True at once when
    /// already set up. Errors of the mapping file propagate (CException).
    bool Init(JuceKorvaneLib::IPresetManager* presetManager, uint32_t instrumentId);
    /// Builds a table's macro lists from the instrument's mapping list; logs and answers false
    /// when the macro names or "Macro Edited" do not match the number of macros.
    bool InitMacroParameters(ParamMappingConfig& config, uint32_t slot, uint32_t instrumentId, std::size_t expected);
    /// Builds a table's mappable parameters (and their empty view lists) from the families.
    void InitMappableParameters(ParamMappingConfig& config, uint32_t slot, uint32_t instrumentId,
                                const std::vector<MappingFamily>& families);
    /// Reads the mapping file ("mapping.pref.xml" in the resources folder); true whenever it
    /// returns. A missing file is only logged.
    bool LoadConfig();
    /// Reads the children of "rootnode" or of a "block"; false stops the whole load.
    bool LoadMappedParams(const rapidxml::xml_node<char>* element, const std::string& prefix, int32_t blockIndex);
    /// The names of the MIDI controller definitions the mapping file may bind to.
    void SetMidiControllerNames(std::vector<std::string> names) { mMidiControllerNames = std::move(names); }
    /// Exchanges the pending table of a slot with its live table.
    void SwapPendingConfig(uint32_t slot);
    bool IsInitialised() const { return mPresetManager != nullptr; }

    //--- IParamListener: the watched parameters and the mapping parameters of the slot tables.
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    /// Audio side: true once after the manager asked for the mapping caches to be emptied.
    /// Read before it is written: most blocks find none, and leave the flag's line unwritten.
    bool TakeResetRequest() { return TakeResetRequest(*mResetRequest); }
    /// The same on the flag ResetRequestFlag gave, which a block reads without the manager.
    static bool TakeResetRequest(std::atomic<uint8_t>& flag)
    {
        return flag.load(std::memory_order_acquire) != 0 && flag.exchange(0, std::memory_order_acq_rel) != 0;
    }
    void RequestReset() { mResetRequest->store(1, std::memory_order_release); }
    /// Keeps the reset request in `flag`, where its owner puts it among what a block reads (a
    /// request made so far is carried over). Before any block: the flag a block was given stays.
    void PlaceResetRequest(std::atomic<uint8_t>& flag)
    {
        flag.store(mResetRequest->load(std::memory_order_acquire), std::memory_order_release);
        mResetRequest = &flag;
    }
    /// The flag RequestReset sets and TakeResetRequest takes, wherever it was placed.
    std::atomic<uint8_t>& ResetRequestFlag() { return *mResetRequest; }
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
    /// After a preset load or a slot switch (`slot`: 0 for the whole preset, 1 or 2 for a part):
    /// reloads the slots of the new layout, regenerates the macros when a part changed and
    /// re-derives the current slot. `completion` (may be empty) runs after each slot reload.
    /// Does nothing until slot updates are enabled, and while they are suspended.
    virtual void UpdateCurrentSlot(uint32_t slot, const std::function<void()>& completion);
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }

    /// A background preset load of the slot finished: its configuration becomes the live one.
    virtual void SwapBackgroundConfig(uint32_t slot);
    /// The mapped target of a parameter for a mapping index; false when unmapped.
    virtual bool GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const;
    /// The mappings that act on a target parameter (at most 36).
    virtual std::vector<MappingRecord> GetMappingsOfParam(uint32_t target) const;
    /// What one macro entry adds to `target`'s value: the amount envelope of the source value
    /// (the entry's override when set) times the bipolar amount; 0 for a mirror entry. Any thread.
    float GetMappingContribution(const MappingEntry& entry, uint32_t target) const;
    /// Audio side: appends every base value to `out` (reserved by the caller) and answers how
    /// many; a store that changes size meanwhile is logged, and one that shrank stops the copy.
    virtual std::size_t CopyBaseValues(std::vector<TargetValue>& out) const;
    /// Audio side: the values a source (a macro or a plain source) gives its targets for
    /// `value`, appended to `results` (reserved by the caller), mirrors followed and targets that
    /// are sources themselves evaluated in turn. Reads the tables and parameters only: `baseCopy`
    /// (filled by CopyBaseValues) stands for the base values and is updated instead of them;
    /// `tables` gives the sources' values when slot 0's host-visible table is filled. Cache
    /// entries are created on first use and kept until the caller drops them.
    virtual void ComputeMappedTargets(uint32_t sourceId, float value, const ValueMirrors& tables,
                                      std::vector<TargetValue>& results, std::vector<TargetValue>& baseCopy,
                                      EntryListCache& entryCache, MacroTargetCache& targetCache) const;

    // ----- Look-ups (message thread; they only read) -----
    /// The index-th target of a source, arguments in the order source, target, index (the virtual
    /// overload above takes the index before the target); -1 written when unassigned.
    bool GetMappedParam(uint32_t source, int32_t& target, uint64_t index) const;
    /// The index-th target of a source described by `info`.
    bool ResolveMappingTarget(uint32_t source, const MappableParamInfo& info, int32_t& target, uint64_t index) const;
    /// The sources whose entries point at `target`, once per entry.
    std::vector<uint32_t> GetParamsMappedTo(uint32_t target) const;
    /// The macro number (from 1) a parameter stands for, following single targets.
    bool GetMacroNumber(uint32_t id, int32_t& number) const;
    /// Every source id of every family state of the three live tables.
    void CollectAllSourceIds(std::set<uint32_t>& ids) const;
    /// Empties `ids`, then adds the macro parameters of the three live tables.
    void CollectMacroParamIds(std::unordered_set<uint32_t>& ids) const;

    // ----- Editor services (message thread) -----
    /// True when the source has exactly one mapping entry whose target is not a macro; writes
    /// the target. A macro (two entries or more) has no single mapped parameter.
    virtual bool GetSingleMappedParam(uint32_t source, int32_t& target) const;
    /// Whether the first mapping entry of a mappable parameter targets a macro.
    virtual bool IsMappedToMacro(uint32_t id) const;
    /// Whether the first mapping entry of a mappable parameter targets a plain parameter; an
    /// unassigned entry counts as plain in slot 0 only.
    virtual bool IsMappedToPlainParam(uint32_t id) const;
    /// The source chosen for the next assignment, -1 for none.
    int32_t GetAssignSourceId() const { return mAssignSourceId; }
    /// Set around a rebuild of the editor; at its end the mapping views are sent again.
    virtual void SetGuiReloading(bool reloading);
    bool IsGuiReloading() const { return mGuiReloading; }
    /// The views of one source show its mapping `targetId` (-1: none) for entry `ordinal`.
    void RefreshMappingDisplay(uint32_t sourceId, int32_t targetId, int32_t ordinal);
    /// A macro-name parameter changed: the stored name and the views follow (not while the
    /// editor reloads).
    void OnMacroNameChanged(uint32_t paramId);
    /// One mapping of the processed slot: source, target (-1 none), chained target, ordinal.
    struct SlotMapping
    {
        int32_t sourceId = -1;
        int32_t target = -1;
        int32_t chainedTarget = -1;
        int32_t ordinal = 0;
    };
    /// The mappings of the slot being processed.
    std::vector<SlotMapping> ListSlotMappings() const;
    /// The name under which mappings show a parameter (empty for -1); with `prefixed`, the
    /// part prefix of its slot before it (empty when the name is empty).
    virtual std::string GetParamDisplayName(int32_t id, bool prefixed) const;

    // ----- Assign mode and the edited macro (message thread) -----
    /// Sets "CurrentMapAssignTargetParamId" of slot 0 to the id (-1.0 for -1), when it exists.
    virtual void SetCurrentMapAssignTarget(int32_t id);
    /// Sets "MapAssignModeOn" of slot 0, when it exists, and lets the macro panel refit.
    virtual void SetMappingInProgress(bool inProgress);
    /// Sets "SplitPointMode" of slot 0, when it exists.
    void SetSplitPointMode(bool on);
    bool IsMappingInProgress() const { return mMappingInProgress; }
    /// The macro being edited: "Macro Edited" of slot 0 read as an index, -1 without it.
    int32_t GetEditedMacroIndex() const;
    /// Makes macro `index` (from 0) the edited one ("Macro Edited" := index / (items - 1)).
    virtual void SetEditedMacro(int32_t index);
    /// The group of the edited macro of slot 0, or of the current slot; false when none.
    virtual bool GetEditedMacroGroup(MappedParamGroup& group) const;
    virtual bool GetEditedMacroGroupOfCurrentSlot(MappedParamGroup& group) const;
    /// The position (from 1) of a parameter in its slot's macro list, following its single
    /// target when it is not a macro itself.
    virtual bool GetMacroIndex(uint32_t id, int32_t& index) const;
    /// Selects a mapping parameter of its slot (-1 when it is none); with `update`, its single
    /// target becomes the current map-assign target. Answers the selection.
    virtual int32_t SelectMappedParam(int32_t id, bool update);
    int32_t GetSelectedMappingParam() const { return mSelectedMappingParam; }
    void SetSelectedMappingParam(int32_t id) { mSelectedMappingParam = id; }
    /// Assigns the target named `targetName` to entry `destinationIndex` of the source named
    /// `mappingParamName`, following `indirection` single targets of a mappable target; ends
    /// the assign mode. A name no parameter has ("-") clears the entry; false for it.
    virtual bool AssignParamByName(const std::string& mappingParamName, const std::string& targetName, int32_t destinationIndex,
                           int32_t indirection);
    /// The targets the source named `sourceName` may take on the current mapping page: its
    /// family's selectable definitions that resolve, never a macro nor what maps to one.
    virtual std::vector<SelectableTarget> GetSelectableTargets(const std::string& sourceName, bool prefixed) const;
    /// The name under which mappings show a parameter, following a chain of single targets;
    /// `prefix` gathers the families' slot prefixes on the way.
    void GetMappingDisplayName(uint32_t id, std::string& name, std::string& prefix) const;
    /// The shown text of a parameter (empty for -1); with `prefixed`, the gathered prefix before a
    /// non-empty name.
    std::string GetMappingDisplayText(int32_t id, bool prefixed) const;
    /// The page of a family of `kind` that applies to the processed slot: 0 for kind 0, the
    /// instrument of the processed slot for kind 1, the processed slot for kind 2.
    std::size_t GetCurrentMappingPage(int32_t kind) const;
    /// Makes `target` (-1: none) the target of entry `index` of `source` (-1: entry 0 of a
    /// single-entry source), records the change for undo and refreshes the views.
    virtual void SetMappedParameterModel(int32_t source, int32_t target, int32_t index);
    /// Assigns by names (see AssignParamByName); false when the target name is unknown.
    bool AssignMappingByNames(const std::string& sourceName, const std::string& targetName, int32_t index,
                              int32_t depth);
    /// Chooses the source of the next assignment from a clicked parameter (-1: none); with
    /// `mirrorTarget`, "CurrentMapAssignTargetParamId" follows. Answers the chosen source.
    int32_t SelectAssignSource(int32_t id, bool mirrorTarget);
    /// Prints a parameter's mapping chain to standard output (a debug aid).
    void DumpParamMapping(uint32_t id) const;
    /// Slot updates: enabled once the controller is set up, suspended around batches.
    void SetSlotUpdatesEnabled(bool enabled) { mSlotUpdatesEnabled = enabled; }
    void SetSlotUpdatesSuspended(bool suspended) { mSlotUpdatesSuspended = suspended; }
    bool IsUpdatingSlot() const { return mUpdatingSlot; }
    /// A hardware action was carried out while a slot button is held: its release selects nothing.
    void SetSlotButtonsLatched(bool latched) { mSlotButtonsLatched = latched; }
    /// Registers (or removes) a mapping view under the id of `paramName` in slot 0's instrument;
    /// nothing is registered when the id has no entry. False when the name is unknown (logged).
    bool RecordParamSelector(const std::string& paramName, IMappingView* view);
    bool ForgetParamSelector(const std::string& paramName, IMappingView* view);
    /// The macro panel while it exists (it registers itself and clears the registration).
    void SetMacroPanel(MacroContentPanel* panel) { mMacroContentPanel = panel; }
    MacroContentPanel* GetMacroPanel() const { return mMacroContentPanel; }
    /// Set by the parameter selector when it picks a macro; read by the slot update.
    void SetSelectorClick(bool picked) { mMacroPickedInSelector = picked; }
    bool GetSelectorClick() const { return mMacroPickedInSelector; }
    /// The part selected through the preset manager (0: none).
    int32_t GetPartSelection() const { return mPartSelection; }
    void SetPartSelection(int32_t part) { mPartSelection = part; }
    virtual JuceKorvaneLib::IPresetManager* GetPresetManager() const { return mPresetManager; }
    /// The parameters and descriptors the mapping widgets read and write (null without a
    /// controller).
    virtual IParamManager* GetParamManager() const;
    /// The parameter of an id, or null.
    virtual ParamInterface* GetParam(uint32_t id) const;
    /// The id (slot x 1000000 + index) of a name in the instrument a slot holds now.
    virtual std::optional<uint32_t> FindSlotParamId(uint32_t slot, const std::string& name) const;
    /// Asks the preset manager to select the part of a slot.
    virtual void SelectPartOfSlot(uint32_t slot);
    /// Whether the preset manager waits to update the slots (a macro picked then marks the
    /// selector click).
    virtual bool IsPresetSlotUpdatePending() const { return false; }
    /// The slot whose mappings are processed or shown.
    uint32_t GetMappingSlot() const { return mMappingSlot; }
    /// The live and pending tables of a slot (0..2; others throw std::out_of_range).
    /// The live table of a slot; null for a slot beyond 2.
    virtual const ParamMappingConfig* GetSlotConfig(uint32_t slot) const
    {
        return slot < mSlotConfigs.size() ? &mSlotConfigs[slot] : nullptr;
    }
    virtual ParamMappingConfig* GetSlotConfig(uint32_t slot)
    {
        return slot < mSlotConfigs.size() ? &mSlotConfigs[slot] : nullptr;
    }
    const ParamMappingConfig& GetPendingSlotConfig(uint32_t slot) const { return mPendingSlotConfigs.at(slot); }
    const std::vector<MappingFamily>& GetMappingFamilies() const { return mMappingFamilies; }
    /// Audio side: true once after a mapping target changed (atomic exchange).
    bool TakeMappingChanged() { return mMappingChanged.exchange(false, std::memory_order_acq_rel); }
    bool AreMacrosDirty() const { return mMacrosDirty; }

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
    /// Set before a part parameter is changed from the keyboard.
    bool GetHardwareEditMark() const { return mHardwareEditMark; }
    void SetHardwareEditMark(bool mark) { mHardwareEditMark = mark; }
    /// Asks to move the controlled slot from `from` to `to` after a hardware event; `accept`
    /// answers whether the preset browser agrees; only then the tab moves.
    virtual void SelectSlotFromHwEvent(int32_t from, int32_t to, const std::function<bool(int32_t, int32_t)>& accept);

    // ----- Slot and macro services (message thread) -----
    /// Gives the macros of slot 0 (every one, or only the one at `index`) the targets the
    /// hardware page gives them in the parts and their default names: an unassigned macro gets
    /// both parts' targets and its name, an assigned one only the part `changedSlot` names (1
    /// also renames it). False for `onlyOne` with an index beyond the macros (logged).
    virtual bool GenerateMacros(int32_t changedSlot, uint64_t index, bool onlyOne);
    /// Over the first `macroCount` macros of the current slot: whether a mapped parameter's
    /// value, read as an integer, is not -1 (first form) or is below -1 (second form).
    virtual bool HasMacroTargetNotMinusOne(std::size_t macroCount) const;
    virtual bool HasMacroTargetBelowMinusOne(std::size_t macroCount) const;
    /// Builds a slot's mapping tables from the instrument the slot holds now and makes them live.
    virtual void InitializeSlot(uint32_t slot);
    /// Builds the pending table of a slot for `instrumentId` (for slot 0 and instrument 0, the
    /// product's own instrument): family states, mapping parameters and their sources, and the
    /// role parameters of every entry. False for a slot beyond 2 or a macro count mismatch.
    /// Throws CException for a family the mapping file does not declare.
    bool InitializeSlot(uint32_t slot, uint32_t instrumentId);
    /// The source in `config` whose mapping parameters include `name`.
    bool FindMappingSource(const ParamMappingConfig& config, const std::string& name, uint32_t& sourceId,
                           int32_t slot) const;
    /// Drops one slot's mapping data and listeners, and resets every mapping that targets the
    /// slot (`noInstrument`: also the macro entries of slot 0, whose values are applied again).
    virtual void UnloadSlot(uint32_t slot, bool noInstrument);
    /// Shut-down of the instance: unloads the three slots and stops listening to the watched
    /// parameters; Init may run again afterwards.
    virtual void Terminate();

    // ----- Slot loading (ParamMappingMgrSlots.cpp) -----
    /// The default target of one mapping definition after its condition entries: the target's
    /// name (empty: none), the formulas of its range and envelope, and evenly spaced points.
    struct DefaultMappingChoice
    {
        std::string targetName;
        std::string minFormula;
        std::string maxFormula;
        std::string startFormula;
        std::string middleXFormula;
        std::string middleYFormula;
        std::string endFormula;
        std::vector<std::string> pointTexts;
    };
    /// An entry met by a slot load, re-applied once every entry is resolved (chained target -1).
    using PendingMapping = SlotMapping;
    /// Brings the live table of the processed slot in line with the parameter values: stored
    /// targets (with the repairs of older presets), the defaults of the current mapping page
    /// (`withMappings`: plain and hardware mappings; `withMacros`: the instrument's default
    /// macros), listening to every target, then the values and views. `slot` is the slot the
    /// caller means; with `familyFilter` that slot is processed and the families whose index
    /// equals the filter take their default macros. `origin` goes to the re-applied values.
    virtual void LoadCurrentSlot(int32_t origin, bool withMappings, bool withMacros, uint32_t slot,
                                 std::optional<uint64_t> familyFilter = std::nullopt);
    /// The target a mapping definition gives for the current values of the instrument in `slot`:
    /// the first condition entry that holds, or the first failing one with an else target, else
    /// the definition itself.
    DefaultMappingChoice ResolveDefaultMapping(const MappedParamDef& definition, uint32_t instrumentId,
                                               int32_t slot) const;
    /// What the preset about to be loaded asks of `slot`: whether its plain and hardware mappings
    /// (`loadMappings`) and its macros (`loadMacros`) come from the defaults; `presetHasMacros`
    /// is set (never cleared) when the preset brings macros for the slot.
    void GetSlotReloadNeeds(const JuceKorvaneLib::PresetData& preset, int32_t requestedSlot, uint32_t slot,
                            bool& loadMappings, bool& loadMacros, bool& presetHasMacros) const;

protected:
    /// Gives entry `k` of a macro family its default from the instrument's default macros;
    /// `target` is the entry's target before and after; `pending` the entries met so far.
    void ApplyDefaultMacroMapping(ParamMappingConfig& config, const MappingFamily& family, MappingFamilyState& state,
                                  std::size_t k, int32_t destSlot, int32_t& target,
                                  std::vector<PendingMapping>& pending);
    /// Writes the envelope, range and total value a default macro gives entry `k` of `state`.
    void ApplyDefaultMacroShape(const MappingFamilyState& state, std::size_t k, int32_t macroIndex, int32_t target,
                                const DefaultMappingChoice& choice);
    /// The values and views of the entries a slot load met, in order.
    void ReapplyPendingMappings(int32_t origin, const std::vector<PendingMapping>& pending);
    /// The selectors of the processed slot's sources follow the targets of their chains.
    void DecorateMappingViews(const ParamMappingConfig& config);
    /// The name of the MIDI controller selected in slot 0 (empty without the parameter).
    std::string SelectedMidiControllerName() const;

public:

    // ----- Mapped parameter values and macros (ParamMappingMgrValues.cpp) -----
    /// Stores the base value of a target (its value without macro contributions).
    void SetBaseValue(uint32_t id, float value);
    /// The base value of an id; when it has none yet, `fallback` becomes it and is answered.
    float GetOrAddBaseValue(int32_t id, float fallback);
    /// Sets a target's base value, then recomputes its value (base plus the contributions of the
    /// entries acting on it, within 0..1) and writes it to the target, its role parameters and
    /// its mirrors; origin 0 or above 10 also sends it on. A target that is a macro of a part
    /// re-applies its own targets.
    virtual void ApplyMappedValue(int32_t origin, uint32_t target, const ParamValue& base);
    /// The controller's apply step: `id` took `value` with `origin` (not 1, 4, 6, 8 or 9) and its
    /// descriptor carries mapping flags; the mappings it takes part in follow.
    void OnParamValueApplied(int32_t origin, uint32_t id, const ParamDescriptor& descriptor, const ParamValue& value);
    /// A source with a single mapping entry changed: its target (or the chain of single targets,
    /// or the macro it drives) follows.
    void OnMappedSourceChanged(int32_t origin, uint32_t source, const ParamValue& value);
    /// A macro changed: each of its targets is applied again from its base value.
    void OnMacroValueChanged(int32_t ignored, uint32_t macro, const ParamValue& value);
    /// An amount, envelope, min or max parameter of an entry changed: the entry's amount and
    /// base follow (min is the base, max - min the bipolar amount) and the target is re-applied.
    void OnMappingRoleParamChanged(int32_t origin, uint32_t roleParam, const ParamValue& value);
    /// The target of the entry a role parameter belongs to (its `mappable_param` and
    /// `mapping_index`); false without one.
    bool FindRoleParamTarget(const ParamDescriptor& roleParam, int32_t& target) const;
    /// The mirror sources of `target` (and what maps onto them) show its base value; the
    /// target shows `final`.
    void UpdateMirrorSources(const MappingEntryList& entries, uint32_t target, const ParamValue& base,
                             const ParamValue& final);
    /// The base, total, min and max parameters of every macro entry acting on `target` follow.
    void UpdateMappingRoleParams(const MappingEntryList& entries, uint32_t target, const ParamValue& base,
                                 const ParamValue& final);
    /// The instrument's links of `target` set their linked parameters (`kind` 0, 1 and 4 none).
    void ApplyLinkedParamValues(int32_t kind, uint32_t target);
    /// A formula of the mapping file over `constants`; `fallback` for an empty text, the text
    /// read as a number without constants, -1 (logged) for a text that does not evaluate.
    static float EvaluateMappingFormula(const std::string& text, const std::map<std::string, double>& constants,
                                        float fallback);
    /// A mapped target took a new value: its base value becomes what remains after the macro
    /// contributions, and its mirrors and role parameters follow.
    virtual void SetTargetValue(int32_t origin, int32_t targetId, const ParamValue& value);
    /// The selected macro's family state in slot 0 (or in the current slot); false without one.
    bool CopySelectedMacroState(MappingFamilyState& out) const;
    bool CopySelectedMacroStateOfCurrentSlot(MappingFamilyState& out) const;
    /// Whether some macro of the current slot has a target (or an internal target).
    bool HasAssignedMacro() const;
    bool HasMacroOnInternalTarget() const;
    /// Appends `id` when absent; answers whether it was there already.
    static bool AddUniqueId(std::vector<uint32_t>& ids, uint32_t id);
    /// The name a generated macro gets: "Brightness", "Timbre", "Time", "Movement", then
    /// "Macro <index + 1>".
    static std::string DefaultMacroName(uint64_t index);

    /// Entry `index` of a source in the processed slot: its mapping parameter, role parameters
    /// (kept as given when the family has no amounts) and where it lives.
    bool GetMappingEntry(uint32_t source, uint64_t index, int32_t& mappingParamId, MappingEntry& entry,
                         MappingEntryLocation& location);
    /// Appends every entry that points at `target` (at most 36; kind-2 families only for the
    /// current slot). Also called on the audio side.
    void GetMappingsOfParam(int32_t target, MappingEntryList& entries) const;
    /// The parameter macro `macroIndex` reaches through the hardware page of the processed slot;
    /// -1 when none.
    int32_t GetHardwareMappedParam(int32_t macroIndex) const;

    // ----- Mapping assignment and display names (ParamMappingMgrAssign.cpp) -----
    /// Assign mode: a clicked parameter becomes a target of the selected macro of the current
    /// slot (in its first free entry of the trailing free ones); nothing when the macro is full.
    void AssignToSelectedMacro(uint32_t target);
    /// Assign mode: a clicked parameter becomes the target of the pending (non-macro) source.
    void AssignPendingSource(int32_t target);
    /// The mapping lists (links, display-name rules, name texts, bipolar parameters) that the
    /// mapping files gave an instrument id (0..101; std::out_of_range beyond).
    SInstrumentMappingInfo& GetInstrumentMappingInfo(uint32_t instrumentId) { return mInstrumentData.at(instrumentId); }
    /// Puts a macro entry's role parameters and envelope back to neutral: full amount, base,
    /// total and min 0, max 1, a straight ramp (0,0)-(1,1) over one segment. Nothing for a mirror.
    void ResetMappingEntryParams(const MappingEntry& entry);
    /// The display texts of the targets a source drives follow its mappings.
    void RefreshMappingDisplayTexts(uint32_t id);
    /// Puts the point (x, y) into an envelope as its point 1 (a one-segment envelope becomes a
    /// two-segment one); false, and nothing changed, when the point lies on the active curve.
    bool InsertEnvelopeMidPoint(const MappingEnvelope& envelope, float x, float y);
    /// After entry `entryIndex` of macro `macroIndex` (-1: the edited one) got a target or a new
    /// total, min or max: the macro position or the entry's envelope are fitted so that the
    /// target keeps its total value.
    void FitMacroEnvelope(int32_t macroIndex, uint32_t entryIndex);


protected:
    /// The target an entry's stored value stands for: -1, the value itself (`destSlot` -2), or
    /// value + destSlot x 1000000.
    static int32_t TargetOf(int32_t raw, int32_t destSlot);
    /// Items of "Macro Edited" of slot 0 (0 without it): the number of macros expected.
    std::size_t MacroEditedItemCount() const;
    static void AddEnvelopeParam(MappingFamilyState& state, uint32_t id, std::size_t valueNames);
    /// A hardware slot button (0..2) was pressed (1.0) or released (0.0); `tab` is
    /// "MapControllerTab".
    void OnSlotButton(uint32_t button, float value, uint32_t tab);
    /// Stores `target` in entry `position` of `state` (the mapping parameter and the table).
    void SetMapping(MappingFamilyState& state, std::size_t position, int32_t target, int32_t destSlot);
    /// The view tells whether any entry of the macro holds a target.
    void NotifyAnyMappingAssigned(IMappingView& view, const ParamDescriptor& macro) const;
    /// The slot of an id; false (logged) for a slot beyond the instance's three.
    bool CheckSlot(uint32_t id, uint32_t& slot) const;
    /// The id of a parameter of slot 0's instrument by name, when it exists.
    std::optional<uint32_t> FindSlotZeroParam(const std::string& name) const;
    /// The integer a mapping parameter holds (-1 without a value or controller).
    int32_t ReadMappingValue(uint32_t id) const;
    const ParamDescriptor* FindDescriptor(uint32_t id) const;
    void ListenTo(uint32_t id);
    void StopListening(uint32_t id);

    BaseController* mController = nullptr;
    bool mInitialised = false;
    /// The watched parameters of slot 0 the manager listens to.
    std::vector<uint32_t> mWatchedIds;
    JuceKorvaneLib::IPresetManager* mPresetManager = nullptr;
    std::vector<std::string> mMidiControllerNames;
    std::vector<MappingFamily> mMappingFamilies;
    MacroContentPanel* mMacroContentPanel = nullptr;
    bool mMappingInProgress = false;
    uint32_t mMappingSlot = 0;
    bool mHwSlotChangeInProgress = false;
    bool mReloadingControllerMapping = false;
    bool mMacroPickedInSelector = false;
    bool mUpdatingSlot = false;
    bool mSlotUpdatesEnabled = false;
    bool mSlotUpdatesSuspended = false;
    bool mInUpdateCurrentSlot = false;
    int32_t mSelectedMappingParam = -1;
    int32_t mPartSelection = 0;
    std::vector<TargetValue> mBaseValues;
    std::array<ParamMappingConfig, 3> mSlotConfigs;
    std::array<ParamMappingConfig, 3> mPendingSlotConfigs;
    std::array<std::vector<DefaultMappingEntry>, kInstrumentIdCount> mDefaultMappings;
    bool mMacrosDirty = false;
    std::atomic<bool> mMappingChanged {false};
    bool mBothSlotButtonsHeld = false;
    bool mSlotButtonsLatched = false;
    std::vector<uint32_t> mHeldButtonIds;

    std::array<bool, 3> mPartHardware {};
    int32_t mCurrentTab = 0;
    std::vector<uint32_t> mHandledIds;
    bool mHardwareEditMark = false;
    /// Where the reset request lies (PlaceResetRequest), by default here.
    std::atomic<uint8_t> mOwnResetRequest {0};
    std::atomic<uint8_t>* mResetRequest = &mOwnResetRequest;
    std::atomic<bool> mPropagationStop[3] {};
    bool mRestoring = false;
    uint32_t mCurrentSlot = 0;
    int32_t mAssignSourceId = -1;
    bool mGuiReloading = false;

    // The per-instrument lists of the mapping files (links, display names, bipolar parameters).
    InstrumentMappingInfos mInstrumentData;

    // ----- data of slot loading -----

    // ----- data of mapped values and macros -----
    /// Depth of the chain of single targets or part macros being followed (a loop stops).
    int32_t mSourceChainDepth = 0;
    /// The audio side's evaluation of a target that is a source itself, `depth` levels down.
    void ComputeTargetsAtDepth(uint32_t sourceId, float value, const ValueMirrors& tables,
                               std::vector<TargetValue>& results, std::vector<TargetValue>& baseCopy,
                               EntryListCache& entryCache, MacroTargetCache& targetCache, int32_t depth) const;
    /// Any macro among the first `macroCount` of the current slot whose stored target passes `test`.
    bool AnyMacroTarget(std::size_t macroCount, bool (*test)(int32_t)) const;
    /// The float of a parameter (0 without one; a data value logs and reads 0).
    float FloatOf(int32_t id) const;
    /// Writes `value` into `id` (nothing for -1).
    void WriteParam(uint32_t origin, int32_t id, const ParamValue& value);

    // ----- data of assignment and display names -----
};
} // namespace Korvane::WrapperLib
