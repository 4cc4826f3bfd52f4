#pragma once
// Registration of the parameter actions that the framework itself provides.

namespace Korvane::WrapperLib
{
class ParamActionRegistry;

/// Adds the creators of the framework's actions (forcer, proxy, swapper, linked parameters,
/// resetter, lock, voice limiter, customable preset parameter, zone constraint, ...) to the registry. Idempotent.
void RegisterFrameworkParamActions(ParamActionRegistry& registry);
} // namespace Korvane::WrapperLib
