#pragma once
// The listener through which a GUI widget follows one parameter.

#include "Params/IParamListener.h"

#include <cstdint>

namespace Korvane::WrapperLib
{

class IParamManager;

/// Follows one parameter and ignores the changes that carry its own origin code (its own
/// edits coming back). Unregisters from its parameter manager when destroyed.
class GuiParamController : public IParamListener
{
public:
    GuiParamController(IParamManager* paramManager, uint32_t paramId, int32_t ownOrigin);
    ~GuiParamController() override;

    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;
    /// The parameter's value changed.
    virtual void OnParamValueChanged(const ParamValue& value) = 0;
    /// The parameter was notified without a change (origin 6).
    virtual void OnParamValueNotified(const ParamValue& value) {}

    IParamManager* mParamManager;
    uint32_t mParamId;
    int32_t mOwnOrigin;
};

} // namespace Korvane::WrapperLib
