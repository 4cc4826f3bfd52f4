#pragma once
// The module's "Plugin Compatibility Class": tells hosts which VST2 plug-in this one replaces.

#include "vst3/IPluginCompatibility.h"

#include <atomic>
#include <string>

namespace Korvane::WrapperLib
{
/// Reference-counted, holds nothing but its count. Created by the class factory only.
class PluginCompatibility : public Steinberg::IPluginCompatibility
{
public:
    /// A new object with reference count 1, as its IPluginCompatibility interface.
    static Steinberg::FUnknown* Create(void* context);

    /// Writes the JSON text naming the VST3 class id and the class id of the VST2 plug-in `Qtnx`
    /// in one write; kResultFalse for a null stream.
    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) SMTG_OVERRIDE;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

    /// The compatibility text (see getCompatibilityJSON).
    static std::string GetCompatibilityText();

private:
    PluginCompatibility() = default;
    virtual ~PluginCompatibility() = default;
    std::atomic<Steinberg::uint32> mRefCount {1};
};
} // namespace Korvane::WrapperLib
