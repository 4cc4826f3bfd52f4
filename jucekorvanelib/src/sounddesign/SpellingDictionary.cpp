#include "sounddesign/SpellingDictionary.h"

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
std::unique_ptr<IPresetSpeller> CreatePresetSpeller()
{
    return nullptr;
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
