#pragma once
// The least preset manager: a current preset applied through the parameter wrapper.

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <atomic>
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

private:
    IPresetParamWrapper* mWrapper;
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
