#pragma once
// Interfaces through which NKS-aware hosts and the plug-in talk. The ids of the two plug-in
// interfaces are our own; the host interface id is the one such hosts answer.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"

namespace nks
{
/// Parameter pages of the plug-in for an NKS-aware host.
class INKS1Plugin : public Steinberg::FUnknown
{
public:
    /// Writes the parameter pages as JSON text to `stream`.
    virtual Steinberg::tresult PLUGIN_API getParameterPages(Steinberg::IBStream* stream) = 0;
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
    /// Tells the host that pages or metadata changed.
    virtual Steinberg::tresult PLUGIN_API notifyChanged() = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(INKSHost, 0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61)
} // namespace nks
