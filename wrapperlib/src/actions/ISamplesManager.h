#pragma once
// The samples manager interface, which the GUI library defines, under the wrapper's names.

#include "Samples/ISamplesManager.h"

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::ISamplesManager;
} // namespace Korvane::WrapperLib
