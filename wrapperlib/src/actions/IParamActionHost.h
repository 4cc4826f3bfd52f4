#pragma once
// What parameter actions and their builder need of the plug-in controller.

#include "Params/ParamValue.h"
#include "actions/IParamAction.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::WrapperLib
{
struct SlotParamActions;
class ParamInterface;
struct ParamDescriptor;

/// The controller as the parameter actions see it. The operations carry the names and
/// signatures of the controller's own, so that the controller implements this interface by
/// simply deriving from it. Message thread, except where noted.
class IParamActionHost
{
public:
    virtual ~IParamActionHost() = default;

    /// The descriptor of a parameter id of any slot; a fallback descriptor when there is none.
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    /// Registers the listener for the id; throws std::out_of_range "ParamInterface <id> not
    /// found" for an id without a parameter.
    virtual ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) = 0;

    /// Applies a value and notifies its listeners (actions included) before returning when
    /// called on the message thread; posts the change there otherwise.
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    /// The current value of a parameter of any slot; false for an unknown id.
    virtual bool GetParamValue(uint32_t id, ParamValue& value) const = 0;
    /// Opens / closes a host edit gesture on a parameter.
    virtual void BeginParamEdit(uint32_t origin, uint32_t id) = 0;
    virtual void EndParamEdit(uint32_t origin, uint32_t id) = 0;
    /// A fresh origin id (12 and up), unique within the controller.
    virtual uint32_t TakeNextOriginId() = 0;
    /// Name-to-id function of a slot's current instrument.
    virtual ParamNameToIdFunction GetFunParamNameToId(uint32_t slot) const = 0;
    /// The product's actions for element names the framework does not know; none by default.
    virtual std::unique_ptr<IParamAction> CreateProductParamAction(SlotParamActions& slot,
                                                                   const rapidxml::xml_node<char>& node,
                                                                   JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                   const ParamNameToIdFunction& nameToId)
    {
        (void)slot;
        (void)node;
        (void)shared;
        (void)nameToId;
        return nullptr;
    }
};

} // namespace Korvane::WrapperLib
