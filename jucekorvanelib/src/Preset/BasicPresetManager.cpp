#include "Preset/BasicPresetManager.h"

namespace Korvane::JuceKorvaneLib
{
BasicPresetManager::BasicPresetManager(std::unique_ptr<IPresetParamWrapper> wrapper)
{
    SetPresetParamWrapper(std::move(wrapper));
}
} // namespace Korvane::JuceKorvaneLib
