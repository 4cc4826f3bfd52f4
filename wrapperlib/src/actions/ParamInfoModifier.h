#pragma once
// Changes how a parameter presents itself according to the item a discrete source chooses.

#include "actions/IParamAction.h"

#include "math/mapping/PotardMappingHolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// One "child" of the modifier: how the destination shows itself for one source item.
struct ParamInfoVariant
{
    std::string mName;
    bool mReset = false;
    std::optional<float> mDefault;
    std::optional<MappingTools::PotardMappingHolder> mMapping;
    std::optional<std::string> mUnit;
};

/// "param_info_modifier": when the source selects item k (the widgets' item rule), the
/// destination takes variant k's name, mapping, unit and default, and with "reset_on_change" its
/// default value, except while a preset is applied (the loaded value stays).
class ParamInfoModifier : public IParamAction
{
public:
    ParamInfoModifier(IParamActionHost& host, uint32_t source, uint32_t destination,
                      std::vector<ParamInfoVariant> variants);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

private:
    IParamActionHost& mHost;
    uint32_t mSource;
    uint32_t mDestination;
    std::vector<ParamInfoVariant> mVariants;
};

} // namespace Korvane::WrapperLib
