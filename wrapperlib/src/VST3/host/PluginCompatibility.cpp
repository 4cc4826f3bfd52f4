#include "VST3/host/PluginCompatibility.h"

#include "VST3/host/PluginIdentity.h"

#include "vst3/CompatibilityText.h"

#include "pluginterfaces/base/ibstream.h"

namespace Korvane::WrapperLib
{
using namespace Steinberg;

FUnknown* PluginCompatibility::Create(void*)
{
    return static_cast<IPluginCompatibility*>(new PluginCompatibility());
}

std::string PluginCompatibility::GetCompatibilityText()
{
    return Platform::CompatibilityJson(Platform::ClassIdToHex(PluginIdentity::GetAudioModuleClassId()),
                                       Platform::Vst2ReplacementClassId(PluginIdentity::kVst2UniqueId,
                                                                        PluginIdentity::kPluginName));
}

tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON(IBStream* stream)
{
    if (stream == nullptr)
        return kResultFalse;
    const std::string text = GetCompatibilityText();
    return stream->write(const_cast<char*>(text.data()), static_cast<int32>(text.size()), nullptr);
}

tresult PLUGIN_API PluginCompatibility::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginCompatibility::iid))
    {
        addRef();
        *obj = static_cast<IPluginCompatibility*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginCompatibility::addRef()
{
    return ++mRefCount;
}

uint32 PLUGIN_API PluginCompatibility::release()
{
    const uint32 count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}
} // namespace Korvane::WrapperLib
