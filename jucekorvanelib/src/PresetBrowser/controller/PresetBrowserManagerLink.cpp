// PresetBrowserController: the services of its owning preset manager, bound once the manager
// takes the controller over. Hooks set before (a test, a product) are kept.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/manager/PresetLoader.h"

namespace Korvane::JuceKorvaneLib
{
void PresetBrowserController::SetPresetManager(IPresetManager* presetManager)
{
    mPresetManager = presetManager;
    if (presetManager == nullptr)
        return;
    IPresetManager& manager = *presetManager;
    if (!mHooks.mRequestPresetLoad)
        mHooks.mRequestPresetLoad = [&manager](const BrowserLoadRequest& request) {
            PresetLoader::PresetToLoadInfo info;
            info.mPath = request.mFilePath;
            info.mSlot = request.mSlot;
            info.mInstrument = request.mInstrumentId;
            info.mRequestId = request.mRequestId;
            manager.LoadPresetFromInfo(info);
        };
    if (!mHooks.mAddUsageEvent)
        mHooks.mAddUsageEvent = [&manager](const std::string& category, const std::string& event,
                                           const std::string& content) {
            manager.RecordUsage(category, event, content.empty() ? std::vector<std::string>() : std::vector<std::string> {content});
        };
    if (!mHooks.mIsSoundDesignMode)
        mHooks.mIsSoundDesignMode = [&manager] { return manager.IsSoundDesignMode(); };
    if (!mHooks.mGetCurrentPresetId)
        mHooks.mGetCurrentPresetId = [&manager] { return manager.GetCurrentPreset().mId; };
    if (!mHooks.mGetCurrentPreset)
        mHooks.mGetCurrentPreset = [&manager] { return manager.GetCurrentPreset(); };
}
} // namespace Korvane::JuceKorvaneLib
