#include "Preset/standalone/BasicPresetManager.h"

#include "Preset/standalone/BasicParameters.h"

namespace Korvane::JuceKorvaneLib
{
BasicPresetManager::BasicPresetManager(std::unique_ptr<IPresetParamWrapper> wrapper)
{
    SetPresetParamWrapper(std::move(wrapper));
}

BasicPresetManager& BasicPresetManager::GetInstance()
{
    // Made once, thread-safely, and never destroyed: no teardown after the toolkit's.
    static BasicPresetManager* const manager = new BasicPresetManager(std::make_unique<BasicPresetParamWrapper>());
    return *manager;
}
} // namespace Korvane::JuceKorvaneLib
