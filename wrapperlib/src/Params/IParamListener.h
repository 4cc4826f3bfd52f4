#pragma once
// Base of everything that reacts to parameter changes.

#include "Params/ParamValue.h"

#include <cstdint>
#include <unordered_map>

namespace Korvane::WrapperLib
{

struct ParamListenerRegistry;

/// Receives parameter changes. A listener knows every id it is registered for and the registry
/// holding the registration, and unregisters itself when destroyed.
class IParamListener
{
public:
    IParamListener() = default;
    IParamListener(const IParamListener&) = delete;
    IParamListener& operator=(const IParamListener&) = delete;
    /// Removes every registration of this listener. Throws nothing.
    virtual ~IParamListener();

    /// A parameter changed (or was notified without change, origin 6). Message thread.
    virtual void onParamChanged(uint32_t id, const ParamValue& value, int origin) = 0;

    /// The registry recorded for the id, or null.
    ParamListenerRegistry* FindListenedRegistry(uint32_t id) const;
    /// Ends this listener's registration for the id, if it has one.
    void StopListeningToParam(uint32_t id);

    /// Every parameter id this listener is registered for, with the registry that holds it.
    std::unordered_map<uint32_t, ParamListenerRegistry*> mListenedParams;
    /// Set when the destructor starts.
    bool mIsBeingDestroyed = false;
};

} // namespace Korvane::WrapperLib
