#include "widgets/presets/PresetWidgets.h"

#include "widgets/presets/LocalPresetComboboxBrowser.h"
#include "widgets/presets/MsegPresetBrowser.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterPresetWidgets()
{
    LocalPresetComboboxBrowser::Register();
    MsegPresetBrowser::Register();
}
} // namespace Korvane::JuceKorvaneLib
