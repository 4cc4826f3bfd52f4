// The exported VST2 entry point. Compiled into each bundle that has a VST2 entry.

#include "vst2/Vst2EntryInfo.h"
#include "vst2/Vst2Wrapper.h"

#include "pluginterfaces/base/fplatform.h"

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL Korvane::Vst2::AEffect* VSTPluginMain(Korvane::Vst2::HostCallback hostCallback)
{
    using namespace Korvane::Vst2;
    if (hostCallback == nullptr || hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    const Korvane::Platform::Vst2EntryInfo info = Korvane::Platform::GetVst2EntryInfo();
    Steinberg::IPluginFactory* factory = GetPluginFactory();
    Steinberg::Vst::Vst2Wrapper* wrapper = nullptr;
    try
    {
        wrapper = Steinberg::Vst::Vst2Wrapper::create(factory, info.classId, info.uniqueId, hostCallback);
    }
    catch (...)
    {
        wrapper = nullptr;
    }
    if (factory != nullptr)
        factory->release();
    return wrapper != nullptr ? wrapper->getAEffect() : nullptr;
}
