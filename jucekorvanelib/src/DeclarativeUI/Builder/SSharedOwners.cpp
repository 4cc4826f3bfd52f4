// Owner lookups of signals and slots; completed once the component core is part of the library.

#include "DeclarativeUI/Builder/SShared.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

Signals* SShared::GetSignalsOwner(const std::string& name)
{
    KORVANE_THROW("'" + name + "' not found in components and actions.");
}

Slots* SShared::GetSlotsOwner(const std::string& name)
{
    KORVANE_THROW("'" + name + "' not found in components and actions.");
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
