#include "Preset/BasicPresetManager.h"

#include <CException.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
BasicPresetManager::BasicPresetManager(IPresetParamWrapper* wrapper)
    : mWrapper(wrapper)
{
}

bool BasicPresetManager::GetGuiValue(const std::string& key, std::string& value, int slot) const
{
    return mReadGuiValue && mReadGuiValue(key, value, slot);
}

void BasicPresetManager::SetGuiValue(const std::string& key, const std::string& value, bool, int slot)
{
    if (mWriteGuiValue)
        mWriteGuiValue(key, value, slot);
}

void BasicPresetManager::SetModified(bool modified)
{
    if (mModified.exchange(modified) != modified)
        PostNotification(0);
}

int32_t BasicPresetManager::Load(PresetData& preset, const PresetToLoadInfo& info)
{
    CheckPresetParamWrapper();
    mLoading = true;
    bool applied = false;
    try
    {
        applied = mWrapper->ApplyPresetData(preset, info.mPart);
    }
    catch (...)
    {
        mLoading = false;
        throw;
    }
    mLoading = false;
    if (!applied)
        return 0;
    if (&preset != &mCurrentPreset)
        mCurrentPreset = preset;
    mModified = false;
    PostNotification(0);
    return 1;
}

void BasicPresetManager::OnParamChanged(uint32_t, int32_t, int32_t)
{
    if (!mLoading)
        SetModified(true);
}

void BasicPresetManager::PostNotification(int32_t code)
{
    const std::vector<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        listener->PresetManagerNotification(code);
}

void BasicPresetManager::SetHardwareFilterMode(float value)
{
    if (mSetReservedValue)
        mSetReservedValue("Hardware ClavixMk2 Filter Mode", value);
}

void BasicPresetManager::SetHardwareFilterDisplay(float value)
{
    if (mSetReservedValue)
        mSetReservedValue("Hardware ClavixMk2 Filter Display", value);
}

void BasicPresetManager::AddListener(IListener* listener)
{
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void BasicPresetManager::RemoveListener(IListener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}
} // namespace Korvane::JuceKorvaneLib
