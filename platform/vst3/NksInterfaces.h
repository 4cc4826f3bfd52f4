#pragma once
// Interfaces through which NKS-aware hosts and the plug-in talk. The ids of the two plug-in
// interfaces are our own; the host interface id is the one such hosts answer.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"

namespace nks
{
/// The plug-in's vendor-specific entry for an NKS-aware host.
class INKS1Plugin : public Steinberg::FUnknown
{
public:
    /// One request of the host. `index` holds the request kind in its upper 16 bits ("NI" get a
    /// value, "Ni" describe a value, "ni" set a value) and the value's code in its lower 16 bits;
    /// `value` is the size of the data at `location` for a set request. Answers 1 when the
    /// plug-in handled the request, 0 otherwise.
    virtual Steinberg::TBool PLUGIN_API HandleNKSVendorQuery(Steinberg::int32 index, Steinberg::int64 value,
                                                             void* location) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(INKS1Plugin, 0x4B4F5256, 0x4E4B5331, 0x9A3C51E0, 0x2D7B6F11)

/// Preset metadata of the plug-in for an NKS-aware host.
class INKSMetadataPlugin : public Steinberg::FUnknown
{
public:
    /// Writes the metadata of the current preset as JSON text to `stream`.
    virtual Steinberg::tresult PLUGIN_API getMetadata(Steinberg::IBStream* stream) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(INKSMetadataPlugin, 0x4B4F5256, 0x4E4B534D, 0x8E21C4A7, 0x63F0D952)

/// The host side, queried from a VST3 host context.
class INKSHost : public Steinberg::FUnknown
{
public:
    /// One notification of the plug-in: `index` holds the kind "KI" in its upper 16 bits and the
    /// notification code in its lower 16 bits, followed by `size` bytes at `data`. The host
    /// answers non-zero when it took the notification.
    virtual Steinberg::int32 PLUGIN_API vendorSpecific(Steinberg::int32 index, Steinberg::int64 size, void* data) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(INKSHost, 0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61)
} // namespace nks
