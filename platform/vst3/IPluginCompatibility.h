#pragma once
// The plug-in compatibility interface: tells a host which VST2 plug-in a VST3 class replaces.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"

namespace Steinberg
{
/// Answered by the "Plugin Compatibility Class" of a module.
class IPluginCompatibility : public FUnknown
{
public:
    /// Writes the compatibility JSON text to `stream`; kResultFalse for a null stream.
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)

/// Category text of the plug-in compatibility class.
inline constexpr const char* kPluginCompatibilityClass = "Plugin Compatibility Class";
} // namespace Steinberg
