#pragma once
// Base of the MIDI output's parameter listeners.

#include "Params/IParamListener.h"

#include <string>

namespace Korvane::WrapperLib
{

class IParamManager;
struct ParamDescriptor;

/// The shown text of a value of the parameter that `descriptor` describes (as the readout and a
/// controller's screen show it): the item of a discrete parameter (the x n-th, limited to the
/// list), or the mapped value with the mapping's precision; followed by " " and the unit when
/// asked for and not empty.
std::string ShownParamValueText(const ParamDescriptor& descriptor, float x, bool withUnit);

/// A parameter listener of the MIDI output, which also renders parameter values as text.
class IMidiControllerParamListener : public IParamListener
{
public:
    explicit IMidiControllerParamListener(IParamManager* controller) : mController(controller) {}

    /// The shown text of a value (ShownParamValueText).
    std::string GetParamValueText(uint32_t id, const ParamValue& value, bool withUnit) const;

protected:
    IParamManager* mController;
};

} // namespace Korvane::WrapperLib
