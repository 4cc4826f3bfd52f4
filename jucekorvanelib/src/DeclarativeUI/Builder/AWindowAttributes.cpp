#include "DeclarativeUI/Builder/AWindowAttributes.h"

#include "lookandfeel/AColour.h"

namespace Korvane::JuceKorvaneLib
{

AWindowAttributes::AWindowAttributes()
{
    const AColour* colours = AColour::GetInstance();
    titleBgColour = colours->GetColour("window-title-bg");
    titleTextColour = colours->GetColour("window-title-text");
    titleSeparatorColour = colours->GetColour("window-title-text-inactive");
}

} // namespace Korvane::JuceKorvaneLib
