// The exported entry points of a VST3 module. Compiled into each bundle (not into a static
// library, whose symbols the bundle's link keeps hidden).

#include "vst3/MessageThread.h"
#include "vst3/ModuleEntry.h"
#include "vst3/PluginFactory.h"

#include "pluginterfaces/base/fplatform.h"

#include <ModuleExitSteps.h>

#include <atomic>

namespace
{
std::atomic<int> gModuleEntryCount {0};
} // namespace

extern "C"
{
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (Steinberg::gPluginFactory == nullptr)
    {
        Steinberg::gPluginFactory = Korvane::Platform::CreateModuleFactory();
        return Steinberg::gPluginFactory;
    }
    Steinberg::gPluginFactory->addRef();
    return Steinberg::gPluginFactory;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
{
    ++gModuleEntryCount;
    Korvane::ModuleExitSteps::Enter();
    return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    // The last exit comes before the host unloads the module: no thread of the module may run on.
    // The libraries' own threads are joined here, not by static destructors under the loader's
    // lock; then the message thread.
    (void)Korvane::ModuleExitSteps::Leave();
    if (--gModuleEntryCount == 0)
        Korvane::Platform::MessageThread::EndOfModule();
    return true;
}

SMTG_EXPORT_SYMBOL bool bundleEntry(void* handle)
{
    return ModuleEntry(handle);
}

SMTG_EXPORT_SYMBOL bool bundleExit()
{
    return ModuleExit();
}
}
