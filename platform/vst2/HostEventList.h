#pragma once
// The events of one block that a wrapping host hands to a VST3 processor. Owned by the wrapper
// (reference counting is a no-op); room is reserved at set-up.

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace Korvane::Vst2
{
/// The events of one block.
class HostEventList : public Steinberg::Vst::IEventList
{
public:
    void Reserve(std::size_t count) { mEvents.reserve(count); }
    void Clear() { mEvents.clear(); }

    Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE { return static_cast<Steinberg::int32>(mEvents.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) SMTG_OVERRIDE;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<Steinberg::Vst::Event> mEvents;
};
} // namespace Korvane::Vst2
