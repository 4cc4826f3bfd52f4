#pragma once
// Binds a target parameter to the proxy of the item a selector chooses.

#include "actions/IParamAction.h"

#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "discrete_param_swapper": the proxy of the selector's current item and the target follow each
/// other; when the selector moves, the newly selected proxy takes the target's value.
class DiscreteParamSwapper : public IParamAction
{
public:
    DiscreteParamSwapper(IParamActionHost& host, uint32_t selector, uint32_t target, std::vector<uint32_t> proxies);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    int GetCurrentIndex() const { return mCurrentIndex; }

private:
    void Write(uint32_t id, const ParamValue& value);

    IParamActionHost& mHost;
    uint32_t mSelector;
    uint32_t mTarget;
    std::vector<uint32_t> mProxies;
    int mCurrentIndex = 0;
    uint32_t mOrigin = 0;
};

} // namespace Korvane::WrapperLib
