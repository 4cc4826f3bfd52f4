// PresetBrowserController: the services of its owning preset manager, bound once the manager
// takes the controller over. Hooks set before (a test, a product) are kept.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/manager/PresetLoader.h"

#include <cstdlib>
#include <limits>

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
    // The panel stores the header's settings as texts of the instance's first slot ("2", "1",
    // "0"); a text that holds no number reads as not a number.
    if (!mHooks.mGetBrowserPreference)
        mHooks.mGetBrowserPreference = [&manager](const std::string& name, float& value) {
            std::string text;
            if (!manager.GetGuiValue(name, text, 0))
                return false;
            char* end = nullptr;
            const double number = std::strtod(text.c_str(), &end);
            value = end != text.c_str() ? static_cast<float>(number) : std::numeric_limits<float>::quiet_NaN();
            return true;
        };
}
} // namespace Korvane::JuceKorvaneLib
