#pragma once
// The preset manager of a plug-in instance: the current preset, its modified flag and loading,
// and what the GUI asks of it (stored GUI values, the sound-design mode, instruments).

#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "Preset/PresetToLoadInfo.h"

#include <CException.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
class IUndoSystemGetter;

/// The preset manager as the controller, the layout builder and the widgets see it. Every
/// operation has a neutral default so that each side implements what it uses.
class IPresetManager
{
public:
    /// Told about changes of the manager (notification codes: 0 the current preset changed).
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void PresetManagerNotification(int32_t code) = 0;
    };

    virtual ~IPresetManager() = default;

    // ----- GUI side -----
    /// The instance's undo history, as the undo widgets reach it; null without one.
    virtual IUndoSystemGetter* GetUndoSystemGetter() const { return nullptr; }
    /// The text stored under the key for the slot; false when nothing is stored.
    virtual bool GetGuiValue(const std::string& key, std::string& value, int slot) const
    {
        (void)key; (void)value; (void)slot;
        return false;
    }
    /// Stores the text under the key for the slot; `notify` runs the plug-in's state-change step.
    virtual void SetGuiValue(const std::string& key, const std::string& value, bool notify, int slot)
    {
        (void)key; (void)value; (void)notify; (void)slot;
    }
    virtual bool IsSoundDesignMode() const { return false; }
    /// The instrument entries (texts holding numbers); null when the manager has none.
    virtual const std::vector<std::string>* GetInstrumentEntries() const { return nullptr; }

    // ----- Controller side -----
    /// The current preset (message thread; read by getState through the message thread).
    virtual PresetData& GetCurrentPreset() { return mCurrentPreset; }
    virtual bool IsModified() const { return false; }
    /// Sets the modified flag; posts notification 0 when it changes.
    virtual void SetModified(bool modified) { (void)modified; }
    /// Loads the record into the parameters; answers 1 when it was applied, 0 otherwise.
    virtual int32_t Load(PresetData& preset, const PresetToLoadInfo& info)
    {
        (void)preset; (void)info;
        return 0;
    }
    /// True while a preset is being applied.
    virtual bool IsLoadingPreset() const { return false; }
    /// True while the preset loader fills the background copy of the parameters (its loading
    /// state); lookups on the loader's worker then use that copy.
    virtual bool IsLoaderFillingBackground() const { return false; }
    /// The mode of the request that the preset loader executes (1: a background load into the
    /// controller's alternate slot records); 0 without a loader.
    virtual int32_t GetLoaderMode() const { return 0; }
    /// Whether the controller's alternate slot records serve background loads at all.
    virtual bool UsesAlternateSlotRecords() const { return false; }
    /// A parameter of a slot changed: the preset counts as modified.
    virtual void OnParamChanged(uint32_t id, int32_t slot, int32_t modification)
    {
        (void)id; (void)slot; (void)modification;
    }
    virtual IPresetParamWrapper* GetPresetParamWrapper() const { return nullptr; }
    /// Throws CException when no parameter wrapper is set.
    void CheckPresetParamWrapper() const
    {
        if (GetPresetParamWrapper() == nullptr)
            KORVANE_THROW("You need to define a mPresetParamWrapper to use this function ");
    }
    /// The preset browser's controller; null until the browser is created.
    virtual PresetBrowserController* FindPresetBrowserController() const { return nullptr; }
    /// Takes over the preset browser's controller, replacing (and deleting) the previous one. A
    /// manager without a browser drops it.
    virtual void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller)
    {
        (void)controller;
    }
    /// A request that the plug-in controller passes on unchanged; 0 when the manager does not
    /// know it.
    virtual int32_t HandleControllerRequest(int32_t request, int32_t slot, int32_t value, float number,
                                            const std::string& text)
    {
        (void)request; (void)slot; (void)value; (void)number; (void)text;
        return 0;
    }
    /// The state of a multi preset's conversion (0: none running).
    virtual int32_t GetMultiConversionState() const { return 0; }
    /// As FindPresetBrowserController; throws std::runtime_error when there is none yet.
    PresetBrowserController& GetPresetBrowserController() const
    {
        PresetBrowserController* controller = FindPresetBrowserController();
        if (controller == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return *controller;
    }
    /// The file a preset record was read from or is stored in; empty when it has none.
    virtual std::string GetPresetFilePath(const PresetData& preset) const
    {
        (void)preset;
        return {};
    }
    /// Set while the undo history reloads a preset.
    void SetLoadingFromHistory(bool loading) { mLoadingFromHistory = loading; }
    bool IsLoadingFromHistory() const { return mLoadingFromHistory; }
    /// Runs after a preset was loaded from a file (releases what the load kept).
    virtual void CleanUpAfterLoad() {}
    virtual void PostNotification(int32_t code) { (void)code; }
    /// A message to the preset browser's views, a list of texts such as {"Playlist", "Add",
    /// name}; a manager without views drops it.
    virtual void SendBrowserMessage(const std::vector<std::string>& message) { (void)message; }
    virtual void AddListener(IListener* listener) { (void)listener; }
    virtual void RemoveListener(IListener* listener) { (void)listener; }

    // ----- Controller keyboard side -----
    /// Records a usage-statistics event (category "HW" for the controller keyboard).
    virtual void RecordUsage(const std::string& category, const std::string& action,
                             const std::vector<std::string>& values)
    {
        (void)category; (void)action; (void)values;
    }
    /// Whether the current preset may be saved at all (the can-save query on its id).
    virtual bool CanSaveCurrentPreset() const { return true; }
    /// The second save query: whether an unmodified preset may still be saved.
    virtual bool CanSaveUnmodifiedPreset() const { return false; }
    /// Sets the reserved "Hardware ClavixMk2 Filter Mode" (origin 2).
    virtual void SetHardwareFilterMode(float value) { (void)value; }
    /// Sets the reserved "Hardware ClavixMk2 Filter Display" (origin 2).
    virtual void SetHardwareFilterDisplay(float value) { (void)value; }
    /// The instance's session data: the JSON text of an object with the member "session_data"
    /// (program, version, wrapper, host, controller keyboard).
    virtual void SetSessionData(const std::string& json) { (void)json; }
    virtual std::string GetSessionData() const { return {}; }
    /// The first set-up of the preset browser controller once the plug-in is initialised.
    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" when the
    /// manager has none.
    virtual void InitBrowser()
    {
        if (FindPresetBrowserController() == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }
    /// The multi editing state: editing mode (1 = multi), kind of the edited preset (1 and 60
    /// are the two-part kinds) and whether each of its two part entries is set.
    struct MultiEditingState
    {
        int32_t mEditingMode = 0;
        int32_t mEditedKind = 0;
        bool mPartSet[2] = {false, false};
    };
    virtual MultiEditingState GetMultiEditingState() const { return {}; }
    /// The numeric preset ids of the current preset's part entries (0: the entry designates no
    /// preset); empty when it has none.
    virtual std::vector<int32_t> GetCurrentPartPresetIds() const { return {}; }
    /// The slot (0: the main one, 1 and 2: the parts) that the user is editing.
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    void SetCurrentSlot(uint32_t slot) { mCurrentSlot = slot; }
    /// Whether a part that took another instrument outside a preset load wants its GUI built
    /// again (the controller sets it; never while a two-part preset is edited in multi mode).
    void SetPartGuiRebuildWanted(bool wanted) { mPartGuiRebuildWanted = wanted; }
    bool IsPartGuiRebuildWanted() const { return mPartGuiRebuildWanted; }
    /// A state number the manager keeps for the editor's widgets (0 at start).
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }

protected:
    PresetData mCurrentPreset;
    bool mPartGuiRebuildWanted = false;
    int32_t mState = 0;
    bool mLoadingFromHistory = false;
    uint32_t mCurrentSlot = 0;
};

} // namespace Korvane::JuceKorvaneLib
