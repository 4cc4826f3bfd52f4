#pragma once
// Implemented by an edit controller that wants to talk to a VST2 host directly (the NKS
// extensions of VST2): the wrapper then hands it the effect record and the host callback.

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

namespace Korvane::Vst2
{
class IVst2HostLink : public Steinberg::FUnknown
{
public:
    /// `effect` is the wrapper's AEffect, `hostCallback` the host's callback (a HostCallback).
    virtual void PLUGIN_API setVst2Host(void* effect, void* hostCallback) = 0;
    /// A vendor-specific request of the host (effVendorSpecific) that the wrapper does not
    /// answer itself, with the dispatcher's arguments unchanged; the answer goes back to the host.
    virtual intptr_t PLUGIN_API vst2VendorSpecific(Steinberg::int32 index, intptr_t value, void* ptr, float opt) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(IVst2HostLink, 0x4B4F5256, 0x56535432, 0xB1E6A0C3, 0x5D42F7E9)
} // namespace Korvane::Vst2
