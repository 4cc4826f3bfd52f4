#pragma once
// The scopes of one load of values into the controller (a state, a preset): the host's one
// refresh at the end and the processors' acknowledgement of the load's edits together.
// Message thread.

#include "VST3/controller/BaseController.h"

namespace Korvane::WrapperLib
{
/// While one is open, the host's parameters that change reach the processors directly and
/// the host is told by one refresh (values changed) when the outermost closes, never by
/// edits: a state the host restores is its own data, and edits would be recorded as
/// automation. Message thread.
class BaseController::HostRefreshScope
{
public:
    explicit HostRefreshScope(BaseController& controller);
    ~HostRefreshScope();
    HostRefreshScope(const HostRefreshScope&) = delete;
    HostRefreshScope& operator=(const HostRefreshScope&) = delete;

private:
    BaseController& mController;
};

/// One load of values (a state, a preset) for the processors, for its life: the edits it hands
/// them are acknowledged together when the outermost scope closes, so that what the
/// processors derive from a part of the load is dropped (ProcessDataManager::BeginLoad).
class BaseController::ProcessorLoadScope
{
public:
    explicit ProcessorLoadScope(BaseController& controller);
    ~ProcessorLoadScope();
    ProcessorLoadScope(const ProcessorLoadScope&) = delete;
    ProcessorLoadScope& operator=(const ProcessorLoadScope&) = delete;

private:
    ProcessDataManager* const mData;
};
} // namespace Korvane::WrapperLib
