// The buttons of a controller model that only send presses.

#include "VST3/collaborators/ToggleButtonValue.h"

#include "VST3/host/HostType.h"

#include <map>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kPressOnlyModel = "Brevane";
constexpr uint32_t kBitwigHost = 10;

/// The state of each parameter's button, shared by all instances (they all run on the one
/// message thread).
std::map<uint32_t, float>& ButtonStates()
{
    static std::map<uint32_t, float> states;
    return states;
}
} // namespace

float ToggleButtonValue(const std::string& controllerModel, uint32_t hostType, uint32_t id, float value)
{
    if (controllerModel != kPressOnlyModel || hostType != kBitwigHost)
        return value;
    float& state = ButtonStates()[id];
    state = state != 0.0f ? 0.0f : 1.0f;
    return state;
}

float ToggleButtonValue(const std::string& controllerModel, uint32_t id, float value)
{
    return ToggleButtonValue(controllerModel, GetCurrentHostType(), id, value);
}
} // namespace Korvane::WrapperLib
