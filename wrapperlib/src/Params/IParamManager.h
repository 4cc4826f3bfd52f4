#pragma once
// What parameter-side objects need of the plug-in controller.

#include <cstdint>

namespace Korvane::WrapperLib
{

class GuiParamController;
class IParamListener;
class ParamInterface;
class ParamValue;
struct ParamDescriptor;

/// The plug-in controller as the parameter model sees it: descriptor lookup and listener
/// registration. Message thread.
class IParamManager
{
public:
    virtual ~IParamManager() = default;

    /// The descriptor of a parameter id of any slot; a fallback descriptor when there is none.
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    /// Registers the listener for the id and answers its parameter object; throws
    /// std::out_of_range "ParamInterface <id> not found" for an id without one.
    virtual ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) = 0;
    /// Ends a GUI controller's registration for the id; an id of -1 does nothing, an unknown
    /// id is logged and ignored.
    virtual void UnregisterController(uint32_t id, GuiParamController* controller) = 0;
    /// Registers a GUI controller for the id (none for -1) without checking the parameter;
    /// answers a running registration number.
    /// A manager without registrations of its own answers 0 and registers nothing.
    virtual uint32_t RegisterController(uint32_t id, GuiParamController* controller)
    {
        (void)id, (void)controller;
        return 0;
    }
    /// Moves a GUI controller's registration from one id to another (-1: none on that side). A
    /// manager without registrations of its own only ends the old one.
    virtual void ChangeRegisteredController(GuiParamController* controller, uint32_t oldId, uint32_t newId)
    {
        (void)newId;
        UnregisterController(oldId, controller);
    }
    /// Sets a parameter's value with the caller's origin through the controller, so that its
    /// listeners, the host and the processors hear it; false when the value was not applied
    /// (a manager without that service always answers false).
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) { return false; }
    /// Opens and closes one user gesture on a parameter (the host's begin and end of an edit).
    virtual void BeginParamEdit(uint32_t origin, uint32_t id) {}
    virtual void EndParamEdit(uint32_t origin, uint32_t id) {}
    /// A GUI controller began, ended or set an edit of `id` (`context`: the widget's context
    /// value); the editor view's edit hooks hear them. Nothing by default.
    virtual void ForwardGuiBeginEdit(uint32_t id, int32_t context) {}
    virtual void ForwardGuiEndEdit(uint32_t id, int32_t context) {}
    virtual void ForwardGuiValueSet(uint32_t id, int32_t context) {}
};

} // namespace Korvane::WrapperLib
