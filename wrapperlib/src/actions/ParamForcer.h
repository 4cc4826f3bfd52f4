#pragma once
// Actions that hold parameters at one value, and keep a group of parameters equal.

#include "actions/IParamAction.h"

#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "param_forcer": whatever changes one of its parameters, it is written back to the forced
/// value at once (with the forcer's own origin, which the forcer ignores).
class ParamForcer : public IParamAction
{
public:
    ParamForcer(IParamActionHost& host, std::vector<uint32_t> ids, float value);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

private:
    IParamActionHost& mHost;
    std::vector<uint32_t> mIds;
    float mValue;
    uint32_t mOrigin = 0;
};

/// "proxy_param": a change of one member is copied to every other member holding another value.
/// At most one member is a host parameter; the others are internal stand-ins. A preset load
/// changes no member that presets do not store: the first such member gives its value back to
/// the others once the load is in.
class ProxyParam : public IParamAction
{
public:
    ProxyParam(IParamActionHost& host, std::vector<uint32_t> ids);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    void OnValuesLoaded() override;

private:
    bool StoredInPresets(uint32_t id) const;

    IParamActionHost& mHost;
    std::vector<uint32_t> mIds;
    uint32_t mOrigin = 0;
};

} // namespace Korvane::WrapperLib
