#pragma once
// What a plug-in module provides to the exported entry points (module/ModuleEntry.cpp).

#include "pluginterfaces/base/ipluginbase.h"

namespace Korvane::Platform
{
/// Creates the module's class factory with its classes registered, reference count 1.
/// Defined by each plug-in; called once by the first GetPluginFactory.
Steinberg::IPluginFactory* CreateModuleFactory();
} // namespace Korvane::Platform
