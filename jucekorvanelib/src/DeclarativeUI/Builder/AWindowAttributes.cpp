#include "DeclarativeUI/Builder/AWindowAttributes.h"

#include "AColour.h"

namespace Korvane::JuceKorvaneLib
{

AWindowAttributes::AWindowAttributes()
{
    const AColour* colours = AColour::GetInstance();
    mTitleBackgroundColour = colours->GetColour("window-title-bg");
    mTitleTextColour = colours->GetColour("window-title-text");
    mTitleSeparatorColour = colours->GetColour("window-title-text-inactive");
}

} // namespace Korvane::JuceKorvaneLib
