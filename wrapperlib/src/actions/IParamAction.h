#pragma once
// Base of the parameter actions that an instrument declares in its actions file.

#include "Params/IParamListener.h"
#include "Params/InternalParamIds.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::WrapperLib
{

/// Turns a parameter name into its id in one slot (slot x 1000000 + index); 0xFFFFFFFF when the
/// instrument has no parameter of that name.
using ParamNameToIdFunction = std::function<uint32_t(const std::string&)>;

/// A parameter action: watches parameters (it is an IParamListener and unregisters from all of
/// them when destroyed) and writes parameters through its host. Built from one XML element by a
/// creator of the action registry; owned by the slot it was built for. Message thread only.
class IParamAction : public IParamListener
{
public:
    IParamAction() = default;
    ~IParamAction() override = default;

    /// A watched parameter changed: the action's reaction (message thread; an action's own writes
    /// made here are applied and notified before they return). The actions of the actions file
    /// answer here; the listener's notification comes through unchanged. Nothing by default.
    virtual void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
    {
        (void)id;
        (void)value;
        (void)origin;
    }
    /// The listener's notification, under the name the actions use.
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override
    {
        ParamChangedNotification(id, value, origin);
    }

    /// The action goes over to the background copy of its slot, which is about to be exchanged
    /// with the live one: every registration it holds in the live set of its slot moves to the
    /// set being loaded (registrations already there stay as they are).
    virtual void MoveToLoadingSet();
    /// A preset load or a restored state has put all its values in and announced them (the
    /// changes made while loading arrive one at a time, in no useful order): an action that
    /// keeps several parameters in agreement settles them here. Nothing by default.
    virtual void OnValuesLoaded() {}
};

} // namespace Korvane::WrapperLib
