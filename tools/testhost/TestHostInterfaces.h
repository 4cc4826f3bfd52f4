#pragma once
// The plug-in's own interfaces that the test host asks its component for.

#include "pluginterfaces/base/funknown.h"

namespace Korvane::Tools
{
/// Calls `call` with the component's interface of that id (referenced for the call); false when
/// there is no component or it has no such interface.
template <typename Interface, typename Call>
bool WithComponentInterface(Steinberg::FUnknown* component, const Steinberg::TUID iid, Call&& call)
{
    Interface* found = nullptr;
    if (component == nullptr || component->queryInterface(iid, reinterpret_cast<void**>(&found)) != Steinberg::kResultOk
        || found == nullptr)
        return false;
    call(*found);
    found->release();
    return true;
}
} // namespace Korvane::Tools
