#pragma once
// The least preset manager: a current preset applied through the parameter wrapper.

#include "Preset/FileToExport.h"
#include "Preset/FileToImport.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Keeps the current preset and its modified flag and loads records through the parameter
/// wrapper. Message thread.
class BasicPresetManager : public IPresetManager
{
public:
    explicit BasicPresetManager(IPresetParamWrapper* wrapper);
    /// The browser controller goes first: it leaves the listeners while they still exist.
    ~BasicPresetManager() override { mBrowserController.reset(); }

    bool IsModified() const override { return mModified; }
    void SetModified(bool modified) override;
    int32_t Load(PresetData& preset, const PresetToLoadInfo& info) override;
    bool IsLoadingPreset() const override { return mLoading.load(); }
    void OnParamChanged(uint32_t id, int32_t slot, int32_t modification) override;
    IPresetParamWrapper* GetPresetParamWrapper() const override { return mWrapper; }
    IUndoSystemGetter* GetUndoSystemGetter() const override { return mUndoSystemGetter; }
    /// The instance's undo history (not owned).
    void SetUndoSystemGetter(IUndoSystemGetter* getter) { mUndoSystemGetter = getter; }
    void PostNotification(int32_t code) override;
    void AddListener(IListener* listener) override;
    void RemoveListener(IListener* listener) override;
    PresetBrowserController* FindPresetBrowserController() const override { return mBrowserController.get(); }
    bool IsLoaderFillingBackground() const override { return mFillingBackground.load(); }
    /// Set by a background load while it fills the background copy.
    void SetFillingBackground(bool filling) { mFillingBackground = filling; }
    int32_t GetLoaderMode() const override { return mLoaderMode.load(); }
    bool UsesAlternateSlotRecords() const override { return mAlternateSlotRecords.load(); }
    /// The mode of the load under way (1: a background load into the alternate slot records).
    void SetLoaderMode(int32_t mode) { mLoaderMode = mode; }
    /// Whether background loads go to the controller's alternate slot records (off by default).
    void SetAlternateSlotRecords(bool on) { mAlternateSlotRecords = on; }
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller) override
    {
        mBrowserController = std::move(controller);
    }

    /// Where the GUI's stored texts (the chosen skin, say) live: the plug-in gives its
    /// per-slot preferences. Without a store nothing is kept and nothing is found.
    using GuiValueReader = std::function<bool(const std::string& key, std::string& value, int slot)>;
    using GuiValueWriter = std::function<void(const std::string& key, const std::string& value, int slot)>;
    void SetGuiValueStore(GuiValueReader reader, GuiValueWriter writer)
    {
        mReadGuiValue = std::move(reader);
        mWriteGuiValue = std::move(writer);
    }
    bool GetGuiValue(const std::string& key, std::string& value, int slot) const override;
    void SetGuiValue(const std::string& key, const std::string& value, bool notify, int slot) override;

    /// How the manager sets a reserved float parameter of slot 0 by its name (the plug-in gives
    /// its own setter; without one nothing is set).
    using ReservedValueSetter = std::function<void(const std::string& name, float value)>;
    void SetReservedValueSetter(ReservedValueSetter setter) { mSetReservedValue = std::move(setter); }
    void SetHardwareFilterMode(float value) override;
    void SetHardwareFilterDisplay(float value) override;
    void SetSessionData(const std::string& json) override { mSessionData = json; }
    std::string GetSessionData() const override { return mSessionData; }

    // ----- Bundles and the library on disk -----
    /// Adds the files that travel with an exported preset (its samples); `inApp` for exports
    /// made inside the program. The base adds none.
    virtual void CollectFilesToExport(PresetData& preset, std::vector<FileToExport>& files, bool inApp) const
    {
        (void)preset; (void)files; (void)inApp;
    }
    /// Places the files of an imported preset (see PresetData::Import). The base places
    /// none, so none is written.
    virtual void ImportAdditionalFiles(PresetData& preset, std::vector<FileToImport>& files, bool inApp) const
    {
        (void)preset; (void)files; (void)inApp;
    }
    /// Reads a bundle (PresetData::Import with this manager's placement); when it read, the
    /// presets go into the library (AddPresetsToDataBase). Exceptions of the reader pass.
    bool Import(const std::filesystem::path& bundle, std::vector<PresetData>& presets, std::vector<PresetDataId>& ids);
    /// Saves imported presets into the library under one pack name; when any of them is there
    /// already, the pack gets a free name ("Pads", "Pads_1", ...) and clashing presets a
    /// numbered name, so nothing in the library is overwritten. The imported pack image takes
    /// the pack's name.
    void AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersionTexts);
    /// The name without a numbered suffix: "Lead_12" gives "Lead"; a name without one (logged)
    /// is returned whole.
    static std::string GetNameBase(const std::string& name);
    /// Writes a bundle of the presets; the one being edited goes with its live values.
    PresetData::ExportResult Export(const std::filesystem::path& bundle, std::vector<PresetData> presets) const;
    /// Writes a preset into the library: the root, the instrument's folder, "User" or
    /// "Factory", the pack, the name. False (logged) when it could not be written.
    virtual bool SavePresetFileAndUpdatePresetList(const PresetData& preset, int part, bool keepVersionTexts,
                                                   bool refreshFlag);
    /// Where the library lies (the presets root).
    virtual std::string GetLibraryRoot() const;

protected:
    /// The library's folder of the id's instrument.
    std::string GetLibraryFolder(const PresetDataId& id) const;
    /// Whether the library holds a preset (user, or also factory) or a pack of the id's name.
    bool PresetExistsInLibrary(const PresetDataId& id, bool factoryToo) const;
    bool PackExistsInLibrary(const PresetDataId& id) const;

    bool mSuppressBrowserRefresh = false;

private:
    IPresetParamWrapper* mWrapper;
    IUndoSystemGetter* mUndoSystemGetter = nullptr;
    std::atomic<bool> mModified {false};
    std::atomic<bool> mLoading {false};
    std::atomic<bool> mFillingBackground {false};
    std::atomic<int32_t> mLoaderMode {0};
    std::atomic<bool> mAlternateSlotRecords {false};
    std::vector<IListener*> mListeners;
    std::unique_ptr<PresetBrowserController> mBrowserController;
    GuiValueReader mReadGuiValue;
    GuiValueWriter mWriteGuiValue;
    ReservedValueSetter mSetReservedValue;
    std::string mSessionData;
};
} // namespace Korvane::JuceKorvaneLib
