#include "sounddesign/SoundDesignToolHost.h"

#include "Preset/manager/IPresetManager.h"

#include <stdexcept>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
IPresetManager& ControllerToolHost::GetToolPresetManager() const
{
    if (mController.mPresetManager == nullptr)
        throw std::runtime_error("The sound-designer mode has no preset manager");
    return *mController.mPresetManager;
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
