// The controller's answer to NKS-aware hosts: parameter pages and descriptions, and the
// host's vendor-specific requests.

#include "VST3/controller/BaseController.h"
#include "VST3/keyboard/ReservedReactions.h"

#include "Params/ParamDescriptor.h"
#include "VST3/host/NksMetadata.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
// Writes the parameter pages and descriptions for an NKS-aware host into `stream` in one
// write: 0 when written, 1 without a stream or when they cannot be encoded or written.
int32_t BaseController::GetNKSMetadata(Steinberg::IBStream* stream) const
{
    if (stream == nullptr)
        return 1;
    const std::vector<NksPage> pages = BuildNksPages(GetControllerKnobParams(*this), BuildParameterGroups(*this));
    const std::map<uint32_t, NksParamInfo> infos = BuildNksParamInfos(
        GetHostParameterCount(), [this](uint32_t i) -> const ParamDescriptor& { return GetParamDescriptor(i); });
    std::string encoded;
    if (!EncodeNksMetadata(pages, infos, encoded))
        return 1;
    Steinberg::int32 written = 0;
    if (stream->write(encoded.data(), static_cast<Steinberg::int32>(encoded.size()), &written) != Steinberg::kResultOk
        || written != static_cast<Steinberg::int32>(encoded.size()))
        return 1;
    return 0;
}

Steinberg::tresult PLUGIN_API BaseController::getMetadata(Steinberg::IBStream* stream)
{
    try
    {
        return GetNKSMetadata(stream) == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "NKS metadata failed: ", e.what());
        return Steinberg::kResultFalse;
    }
}

} // namespace Korvane::WrapperLib

namespace Korvane::WrapperLib
{
Steinberg::TBool PLUGIN_API BaseController::HandleNKSVendorQuery(Steinberg::int32 index, Steinberg::int64 value,
                                                                  void* location)
{
    try
    {
        return HandleVendorSpecific(index, value, location) ? 1 : 0;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "NKS vendor request failed: ", e.what());
        return 0;
    }
    catch (...)
    {
        KLOG("internal", kLogError, "NKS vendor request failed");
        return 0;
    }
}

bool BaseController::HandleVendorSpecific(int32_t index, int64_t value, void* location)
{
    return mReactions->NksNotifier().HandleVendorSpecific(index, value, location);
}
} // namespace Korvane::WrapperLib
