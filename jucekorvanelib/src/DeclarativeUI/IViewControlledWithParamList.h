#pragma once
// A parameter binding whose entries are the roles of a widget (attack, decay, ...).

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/ParamAttributesWithExpectedNames.h"

#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// The plain holder of one parameter id per role (0xFFFFFFFF: none).
struct ParamList
{
    std::vector<uint32_t> mParamIds;
};

/// Entry i of the binding is role i; run-time changes of an entry's id are mirrored into the list.
class IViewControlledWithParamList : public ParamList, public IViewControlled
{
public:
    /// Maps the node's named ids onto the roles, then binds them.
    IViewControlledWithParamList(SmartComponent* component, ParamAttributesWithExpectedNames attributes);

    /// Fills `result` with one id per expected name; throws CException on a count mismatch or
    /// a name that is no role.
    static void MapParamIdsByName(std::vector<uint32_t>& result, const SmartComponent* component, std::size_t count,
                                  const std::vector<std::string>& expectedNames, const std::vector<uint32_t>& ids,
                                  const std::vector<std::string>& names);
    /// Throws when the role at the index has no parameter.
    void CheckRequiredParam(const std::string& title, std::size_t index) const;

    void ParamMappingChanged(int index, uint32_t paramId) override;

private:
    static std::vector<uint32_t> Mapped(SmartComponent* component, const ParamAttributesWithExpectedNames& attributes);
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
