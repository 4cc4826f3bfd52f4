#pragma once
// What parameter actions and their builder need of the plug-in controller.

#include "Params/ParamValue.h"
#include "actions/IParamAction.h"
#include "Preset/manager/IPresetManager.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
}
namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}
namespace Korvane::MappingTools
{
class PotardMappingHolder;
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

    /// Applies a value and notifies its listeners (actions included) before returning. Message
    /// thread only (the controller asserts it; other threads post, BaseController::PostParamValue).
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    /// From a thread other than the message thread: hands the change to SetParamValue there.
    /// This form, for hosts without a message thread of their own, applies it at once.
    virtual bool PostParamValue(uint32_t origin, uint32_t id, ParamValue& value)
    {
        return SetParamValue(origin, id, value);
    }
    /// The current value of a parameter of any slot; false for an unknown id.
    virtual bool GetParamValue(uint32_t id, ParamValue& value) const = 0;
    /// Opens / closes a host edit gesture on a parameter.
    virtual void BeginParamEdit(uint32_t origin, uint32_t id) = 0;
    virtual void EndParamEdit(uint32_t origin, uint32_t id) = 0;
    /// A fresh origin id (12 and up), unique within the controller.
    virtual uint32_t TakeNextOriginId() = 0;
    /// Name-to-id function of a slot's current instrument.
    virtual ParamNameToIdFunction GetFunParamNameToId(uint32_t slot) const = 0;
    /// The float value of a parameter; -1 for an unknown id; a data value reads as 0.
    virtual float GetParamFloatValue(uint32_t id) const
    {
        ParamValue value;
        if (!GetParamValue(id, value))
            return -1.0f;
        return value.IsFloat() ? value.GetFloat() : 0.0f;
    }

    //--- How a parameter presents itself (the parameter and its descriptor change; the host is
    //    told that titles changed). Nothing by default.
    /// The shown name; empty restores the descriptor's own.
    virtual void SetParamDisplayName(uint32_t id, const std::string& name) { (void)id, (void)name; }
    virtual void SetParamMapping(uint32_t id, const MappingTools::PotardMappingHolder& mapping)
    {
        (void)id, (void)mapping;
    }
    virtual void SetParamUnit(uint32_t id, const std::string& unit) { (void)id, (void)unit; }
    /// The normalised default value (what a reset writes).
    virtual void SetParamDefaultValue(uint32_t id, float value) { (void)id, (void)value; }

    //--- What the controller is doing
    /// True while a preset is applied, a saved state is restored or a slot's view is built.
    virtual bool IsLoading() const { return false; }
    /// True while a saved state is restored.
    virtual bool IsRestoringState() const { return false; }
    /// True once the controller finished its initialisation.
    virtual bool IsInitialized() const { return true; }
    /// True while the undo history replays a step (undo, redo or its clearing).
    virtual bool IsApplyingHistory() const { return false; }
    /// Adds a listener of the instance's preset changes; false, nothing added, without a preset
    /// manager (none by default). The listener is removed before it goes.
    virtual bool AddPresetListener(JuceKorvaneLib::IPresetManager::IListener* listener)
    {
        (void)listener;
        return false;
    }
    virtual void RemovePresetListener(JuceKorvaneLib::IPresetManager::IListener* listener) { (void)listener; }
    /// The preset browser's root folder of the library's samples; empty without one.
    virtual std::string GetSampleRootFolder() const { return {}; }
    /// The id of a reserved internal parameter ("PolyLimiter", "PolyBudget", ...) of a slot.
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const
    {
        (void)slot, (void)name;
        return std::nullopt;
    }
    /// The instrument that a slot plays now; 0 for none.
    virtual uint32_t GetSlotInstrumentId(uint32_t slot) const
    {
        (void)slot;
        return 0;
    }
    /// Marks the preset of the parameter's slot edited and tells the preset manager's listeners.
    virtual void SetPresetEdited(uint32_t id) { (void)id; }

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
