#pragma once
// Base of the MIDI output's parameter listeners.

#include "Params/IParamListener.h"

#include <string>

namespace Korvane::WrapperLib
{

class IParamManager;

/// A parameter listener of the MIDI output, which also renders parameter values as text.
class IMidiControllerParamListener : public IParamListener
{
public:
    explicit IMidiControllerParamListener(IParamManager* controller) : mController(controller) {}

    /// The shown text of a value: the item of a discrete parameter, or the mapped value with
    /// the mapping's precision; followed by " " and the unit when asked for and not empty.
    std::string GetParamValueText(uint32_t id, const ParamValue& value, bool withUnit) const;

protected:
    IParamManager* mController;
};

} // namespace Korvane::WrapperLib
