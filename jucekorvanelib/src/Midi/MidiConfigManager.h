#pragma once
// Every MIDI assignment configuration of the plug-in, the current configuration and the current
// controller layout, with their files and the per-controller takeover state.

#include "Midi/CCAssignmentTable.h"
#include "Midi/LearningTurnWatch.h"
#include "Midi/MidiAssignmentConfig.h"
#include "Midi/MidiConfigFile.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Identifies a stored configuration: a factory and a user configuration may share a name.
struct MidiConfigKey
{
    std::string name;
    bool factory = false;
};

/// Takeover progress of one controller (see IMidiAssignmentManager::ApplyTakeover).
struct TakeoverState
{
    float lastIncoming = -1.0f;
    float lastApplied = -1.0f;
    int32_t hooked = 0;
    /// The parameter moved by another hand: the controller must catch it again, from the
    /// position it is known to stand at (`lastIncoming` stays).
    void LetGo()
    {
        hooked = 0;
        lastApplied = -1.0f;
    }
};

/// The 24-byte record written into the reserved parameter that publishes assignment changes.
struct MidiAssignmentChangedRecord
{
    int32_t paramId = -1;
    int32_t controller = -1;
    int32_t channel = -1;
    float min = 0.0f;
    float max = 1.0f;
    uint8_t relative = 0;
    uint8_t layout = 0;
    uint8_t padding[2] {0, 0};
};
static_assert(sizeof(MidiAssignmentChangedRecord) == 24, "the record travels as 24 bytes");

/// Controller models, in model order.
inline constexpr std::array<const char*, 3> kControllerModelNames {"Generic", "Pellorn 3", "Clavix"};

/// Index of the first model name, in model order, that occurs inside `text`; 0 when none does.
int32_t GetLayoutIndex(const std::string& text);

/// Keeps the configuration list and the layout list. The layout flag of an operation chooses the
/// side: clear for the current configuration and the configuration list, set for the current
/// layout and the layout list. Message thread only; no lock. The audio side reads the current
/// configuration's controller lookups only from the published table (see CCAssignmentTable),
/// which every change of them publishes again.
class MidiConfigManager
{
public:
    /// Told of changes; registered listeners are not owned and must leave before they go.
    class IListener
    {
    public:
        virtual void OnMIDIConfigChanged() = 0;
        virtual void OnParamSelectedForAssignment(int32_t paramId, bool layout) = 0;
        virtual void OnCCAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool layout,
                                           float min, float max) = 0;
        virtual void OnCCRangeChanged(int32_t controller, int32_t channel, bool layout, float min, float max) = 0;
        virtual void OnMIDIConfigEvent() = 0;
        virtual void OnMIDILayoutChanged() = 0;

    protected:
        ~IListener() = default;
    };

    using ConfigList = std::vector<MidiAssignmentConfig>;
    static constexpr int32_t kNbTakeoverTables = 2;

    MidiConfigManager();
    virtual ~MidiConfigManager();

    virtual void DeleteMIDIConfig(const MidiConfigKey& key);
    virtual void AddMIDIConfig(const MidiConfigKey& key, const MidiAssignmentConfig& config, bool layout);
    virtual void MergeMIDILayout(const MidiConfigKey& key, const MidiAssignmentConfig& config, bool layout);
    virtual bool HasMIDIConfig(const MidiConfigKey& key) const;
    virtual const MidiAssignmentConfig& GetMIDIConfig(const MidiConfigKey& key) const;
    virtual std::vector<std::string> GetMIDIConfigNames(bool factory) const;
    virtual int32_t GetMIDIConfigCount() const;
    virtual const MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const;
    virtual std::string GetCurrentMIDIConfigName() const;
    virtual void SelectMIDIConfig(const MidiConfigKey& key);
    /// Writes the configuration list (user configurations only) or the layout list; false and a
    /// log line when the file could not be written.
    virtual bool SaveMIDIConfigs(const std::string& path, bool layout);
    /// The user configuration file and the user layouts file, each only when this manager has read
    /// it back (or found none) before, so that a manager that never loaded them cannot replace
    /// the user's files with empty lists. True only when every file due was written.
    virtual bool SaveAllMIDIConfigs();
    /// Loads the file, adds and selects `config`, stores it and writes the file back; answers
    /// whether a configuration of that name and factory flag was there before.
    virtual bool SaveMIDIConfigToFile(const MidiAssignmentConfig& config, const std::string& path, bool layout);
    virtual bool SaveMIDIConfig(const MidiAssignmentConfig& config, bool layout);
    /// The factory file (when asked) and the user file; a missing file counts as success. A user
    /// file that exists but does not read is logged and renamed aside ("<name>.unreadable", then
    /// ".unreadable.1"...), so the next save writes a fresh file without losing the old one; when
    /// it cannot be renamed it is never written over in this session.
    virtual bool LoadMIDIConfigFiles(bool withFactory);
    virtual bool LoadMIDIConfigs(const std::string& path, bool factory);
    /// The current configuration as a document text (kept in the plug-in state). Never throws:
    /// a configuration that cannot be written gives an empty text (logged).
    virtual std::string GetCurrentMIDIConfigXml() const;
    /// Makes the first configuration of `text` current; false when it holds none. A malformed
    /// text throws, with nothing changed.
    virtual bool SetCurrentMIDIConfigFromXml(const std::string& text);
    virtual bool ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name);
    /// Adds the file's configurations as user configurations under names not yet taken.
    virtual bool ImportMIDIConfigFromFile(const std::string& path);
    virtual void SelectMIDILayout(const std::string& name);
    virtual std::string GetCurrentMIDILayoutName() const;
    virtual bool LoadFallbackMIDIConfigs(const std::string& path, const ParamNameResolver& resolver, bool merge);
    virtual bool HasMIDILayout(const std::string& name) const;
    virtual void SetCCRelative(bool relative, int32_t controller, int32_t channel, bool layout);
    virtual void SetCCRange(int32_t controller, int32_t channel, bool layout, float min, float max);
    virtual bool SetCCEditable(bool editable, int32_t controller, int32_t channel, bool layout);
    virtual void SetRPNEditable(bool editable, int32_t number, int32_t channel, bool isNrpn, bool layout);
    virtual void SetCCNonExclusive(bool nonExclusive, int32_t controller, int32_t channel, bool layout);
    virtual void SetRPNNonExclusive(bool nonExclusive, int32_t number, int32_t channel, bool isNrpn, bool layout);
    /// Assigns the parameter to a CC slot, or with controller -1 takes it away from its CC slots
    /// (only from its exclusive ones when it also has non-exclusive ones).
    virtual bool SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool layout, bool refresh);
    /// Takes the assignment of one CC slot away (whatever other slots its parameter has) and tells
    /// the listeners with the side's flag; false when the slot holds nothing.
    virtual bool UnassignMIDICC(int32_t controller, int32_t channel, bool layout);
    virtual void NotifyListeners();
    virtual void NotifyAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool layout, float min,
                                         float max);
    virtual int32_t IndexOfMIDIConfig(const MidiConfigKey& key, const ConfigList& list) const;
    virtual bool ContainsMIDIConfig(const MidiConfigKey& key, const ConfigList& list) const;
    virtual void AddOrReplaceMIDIConfig(const MidiConfigKey& key, const MidiAssignmentConfig& config,
                                        ConfigList& list);
    virtual void MergeMIDILayoutAssignments(const MidiConfigKey& key, const MidiAssignmentConfig& config,
                                            ConfigList& list);
    virtual const MidiAssignmentConfig& FindMIDIConfig(const MidiConfigKey& key, const ConfigList& list) const;
    /// Reads a file with its includes: factory, user or layouts mode after the two flags.
    virtual bool LoadMIDIConfigs(const std::string& path, bool layout, const ParamNameResolver& resolver, bool user);

    /// Writes the current record of the side back into its list when it was modified.
    void StoreCurrentMIDIConfig(bool layout);
    /// Sets the takeover mode of one controller's CC slots on all channels of the current configuration.
    void SetTakeoverOnAllChannels(int32_t mode, int32_t controller);

    void AddListener(IListener* listener) { listeners.insert(listener); }
    void RemoveListener(IListener* listener) { listeners.erase(listener); }

    int32_t GetGlobalTakeoverMode() const { return globalTakeoverMode.load(std::memory_order_relaxed); }
    /// Modes 0 to 2; any other value sets 0.
    void SetGlobalTakeoverMode(int32_t mode);
    MidiConfigKey GetDefaultConfig() const { return {defaultConfigName, defaultConfigFactory}; }
    const std::string& GetModelConfigName(int32_t model) const { return modelConfigNames.at(model); }
    /// The configuration the user chose as default for a controller model (empty: the factory one).
    void SetModelConfigName(int32_t model, const std::string& name) { modelConfigNames.at(model) = name; }
    const ConfigList& GetConfigList() const { return configList; }
    const ConfigList& GetLayoutList() const { return layoutList; }
    const TakeoverState& GetTakeoverState(int32_t table, int32_t index) const { return takeoverStates.at(table).at(index); }
    /// Audio side, once per block with transport: the takeover progress of every controller
    /// starts afresh once when playback starts or processing goes offline, and again only after
    /// a block that was neither. The audio table is reset at once; the host parameter table when
    /// its owner next applies a takeover. No lock, no allocation.
    void ResetTakeoverOnTransport(bool playingOrOffline);
    bool IsTakeoverResetDone() const { return takeoverResetDone->load(std::memory_order_relaxed); }
    /// The flag IsTakeoverResetDone reads: ResetTakeoverOnTransport does something only when its
    /// argument differs from it.
    const std::atomic<bool>& GetTakeoverResetFlag() const { return *takeoverResetDone; }

    /// The controller's side of a MIDI learn: the incoming value of the controller being learnt,
    /// noted for the assignment the learn makes (SetMIDICCAssigned on the current configuration)
    /// while the scope lasts. That value is the learning turn: the controller's side takes it with
    /// the new assignment, and the audio side, which may have met it before the assignment
    /// existed (it then drove nothing there), takes it once as well (PeekLearningTurn,
    /// ClaimLearningTurn). The thread that changes the configuration.
    class LearningTurnScope
    {
    public:
        LearningTurnScope(MidiConfigManager& owner, int32_t controller, int32_t channel, float position);
        ~LearningTurnScope();
        LearningTurnScope(const LearningTurnScope&) = delete;
        LearningTurnScope& operator=(const LearningTurnScope&) = delete;
        /// Whether the controller was learnt while the scope lasted (its learning turn noted).
        bool Learnt() const { return mOwner.learningNoted; }

    private:
        MidiConfigManager& mOwner;
    };
    /// The thread that changes the configuration: `watch`'s count is raised after every learning
    /// turn noted from now on, until the watch or this configuration goes or another watch takes
    /// its place (an audio side then reads its own line; see LearningTurnWatch).
    void WatchLearningTurns(LearningTurnWatch& watch);
    /// The same thread: `watch` is raised no more (nothing when another watch took its place).
    void UnwatchLearningTurns(LearningTurnWatch& watch);
    /// Audio side: whether a learning turn waits for the audio side to take it (one load).
    bool HasLearningTurns() const { return learningTurnsWaiting.load(std::memory_order_acquire) > 0; }
    /// Audio side: the learning turn that waits for controller index `index`, if one does: the
    /// parameter the learn assigned and the controller's value that learnt it.
    bool PeekLearningTurn(int32_t index, int32_t& paramId, float& position) const;
    /// Audio side: takes the waiting learning turn of `index` for the one caller that gets true;
    /// the turn is then that caller's to apply (or to leave, when the audio side has it already).
    bool ClaimLearningTurn(int32_t index);

    /// The controller's side of a MIDI learn, for the audio side: the parameter the next
    /// controller to come is learnt to (learn on and a parameter selected), -1 while none waits.
    /// The controller republishes it whenever the learn state or its records change.
    void PublishLearnTarget(int32_t paramId) { learnTarget.store(paramId, std::memory_order_release); }
    /// Audio side: whether a controller that drives `assignedParamId` now is one the controller's
    /// side learns when it comes (it drives another parameter than the one waiting): its turn is
    /// then the learning turn of the parameter waiting, not a turn of `assignedParamId`. One load.
    bool LearnsAwayFrom(int32_t assignedParamId) const
    {
        const int32_t target = learnTarget.load(std::memory_order_acquire);
        return target != -1 && assignedParamId != target;
    }

    /// Resources folder / "plugin.prefmidi.xml".
    static std::string GetFactoryMIDIConfigFilePath();
    /// The folder of the user's own configurations: the maker's "MIDI" folder in the user's data
    /// folder ($XDG_DATA_HOME/Korvane/MIDI, else ~/.local/share/Korvane/MIDI), never inside the
    /// installed resources; empty when there is no user data folder.
    static std::string GetUserMIDIFolder();
    /// Creates the user folder with its missing parents; false (logged) when it cannot be made.
    static bool CreateUserMIDIFolder();
    /// User folder / "plugin.prefmidi.xml".
    static std::string GetUserMIDIConfigFilePath();
    /// User folder / "controllers.prefmidi.xml".
    static std::string GetUserMIDILayoutFilePath();
    /// Merges the user's edits of the layouts from the user layouts file into the layouts already
    /// loaded; a missing file counts as success. A file that does not read is logged and set aside
    /// (see LoadMIDIConfigFiles), so that saving never replaces what the user had.
    virtual bool LoadUserMIDILayouts(const ParamNameResolver& resolver);

protected:
    /// Keeps the takeover reset flag in `flag` from now on, not in this object: a derived class
    /// whose audio blocks read the flag lays it among the members they read anyway. Once, from
    /// the derived class's constructor, before any block and any reset; `flag` lives as long as
    /// this object and starts lowered. The flag stays one: both its writers (the block's reset,
    /// the owner's restart of the pick-up) write it there.
    void PlaceTakeoverResetFlag(std::atomic<bool>& flag) { takeoverResetDone = &flag; }

    /// Held by every change of what the current configuration's controller lookups answer (its
    /// CC slots, the current configuration itself, the global takeover mode): its end publishes
    /// the answers again for the audio side, also when a listener throws.
    class AssignmentChange
    {
    public:
        explicit AssignmentChange(MidiConfigManager& owner) : mOwner(owner) {}
        ~AssignmentChange() { mOwner.PublishCCAssignments(); }
        AssignmentChange(const AssignmentChange&) = delete;
        AssignmentChange& operator=(const AssignmentChange&) = delete;

    private:
        MidiConfigManager& mOwner;
    };

    /// The current record of a side, for changes: only while a change is held, which publishes
    /// what the change did.
    MidiAssignmentConfig& CurrentRecord(bool layout, const AssignmentChange&)
    {
        return layout ? currentLayout : currentConfig;
    }
    /// Detaches a factory configuration and sets the modified flag of the side's current record.
    void MarkModified(bool layout);
    void ResetTakeoverStates();
    void ResetTakeoverState(int32_t controller, int32_t channel);

    MidiAssignmentConfig emptyConfig;
    std::string currentConfigName;
    ConfigList configList;
    MidiAssignmentConfig currentConfig;
    MidiAssignmentConfig currentLayout;
    std::string currentLayoutName;
    ConfigList layoutList;
    std::array<std::string, 3> modelConfigNames;
    std::string defaultConfigName;
    bool defaultConfigFactory = false;
    /// Read by the audio side's takeover as well.
    std::atomic<int32_t> globalTakeoverMode {0};
    /// The current configuration's controller lookups for the audio side (see AssignmentChange).
    CCAssignmentTable publishedCCAssignments;
    std::array<std::array<TakeoverState, MidiAssignmentConfig::kNbAssignableControllers>, kNbTakeoverTables>
        takeoverStates {};
    std::unordered_set<IListener*> listeners;
    /// Whether the user configuration file and the user layouts file were read back (or found
    /// missing), which makes this manager's lists the ones to save into them.
    bool userConfigsLoaded = false;
    bool userLayoutsLoaded = false;
    /// Where the takeover reset flag lies (PlaceTakeoverResetFlag), by default here.
    std::atomic<bool> ownTakeoverResetDone {false};
    std::atomic<bool>* takeoverResetDone = &ownTakeoverResetDone;
    std::atomic<bool> hostTableResetRequest {false};
    /// Resets of the audio processing table that the message thread asks for (the whole table,
    /// and one bit per controller index): the audio side applies them at its next takeover, so
    /// that the table has that one writer. Set with release, taken with acquire.
    std::atomic<bool> audioTableResetRequest {false};
    std::array<std::atomic<uint64_t>, (MidiAssignmentConfig::kNbAssignableControllers + 63) / 64>
        audioEntryResetRequests {};
    /// The learning turns (see LearningTurnScope): per controller index the parameter (upper
    /// half) and the value's bits (lower half), written before its bit is set (release); the bit
    /// is taken by one claim of the audio side, or dropped by the next reset of the controller's
    /// takeover (another assignment, another configuration). The count of set bits comes last.
    std::array<std::atomic<uint64_t>, MidiAssignmentConfig::kNbAssignableControllers> learningTurns {};
    std::array<std::atomic<uint64_t>, (MidiAssignmentConfig::kNbAssignableControllers + 63) / 64>
        learningTurnBits {};
    std::atomic<int32_t> learningTurnsWaiting {0};
    /// See WatchLearningTurns; the thread that changes the configuration.
    LearningTurnWatch* learningTurnWatch = nullptr;
    /// See PublishLearnTarget; -1: no learn waits for a controller.
    std::atomic<int32_t> learnTarget {-1};
    /// The learn in progress on the changing thread (LearningTurnScope); index -1: none.
    int32_t learningIndex = -1;
    float learningPosition = 0.0f;
    /// Whether the learn in progress assigned its controller (its learning turn noted).
    bool learningNoted = false;
    void DropLearningTurn(int32_t index);
    void DropLearningTurns();

private:
    /// The one place that writes publishedCCAssignments.
    void PublishCCAssignments() { publishedCCAssignments.Publish(currentConfig, GetGlobalTakeoverMode()); }
    /// After a failed read of a user file: keeps its content out of the way of the next save.
    void SetAsideUnreadableUserFile(const std::string& path);
    bool IsKeptUserFile(const std::string& path) const { return keptUserFiles.count(path) != 0; }

    std::unordered_set<std::string> keptUserFiles;
    bool ReadConfigFile(const std::string& path, bool layout, const ParamNameResolver& resolver, bool user);
};
} // namespace Korvane::JuceKorvaneLib
