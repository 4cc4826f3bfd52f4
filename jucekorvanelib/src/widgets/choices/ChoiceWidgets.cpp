#include "widgets/choices/ChoiceWidgets.h"

#include "widgets/choices/Combobox.h"
#include "widgets/choices/ComboboxCustom.h"
#include "widgets/choices/FileNavigator.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterChoiceWidgets()
{
    ComboboxCustom::Register();
    FileNavigator::Register();
    Combobox::Register();
}
} // namespace Korvane::JuceKorvaneLib
