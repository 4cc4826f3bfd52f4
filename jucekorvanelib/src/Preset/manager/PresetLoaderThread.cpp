#include "Preset/manager/PresetLoaderThread.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
thread_local bool tIsPresetLoader = false;
}

bool IsPresetLoaderThread()
{
    return tIsPresetLoader;
}

void MarkPresetLoaderThread(bool loader)
{
    tIsPresetLoader = loader;
}
} // namespace Korvane::JuceKorvaneLib
