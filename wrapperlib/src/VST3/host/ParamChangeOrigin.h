#pragma once
// The origins a change of a parameter value is made with.

#include <cstdint>

namespace Korvane::WrapperLib
{
/// Origin codes of parameter changes.
enum ParamChangeOrigin : uint32_t
{
    kOriginHostAutomation = 0,
    kOriginSilent = 1,
    kOriginController = 2,
    kOriginProcessor = 3,
    kOriginSilentInternal = 4,
    kOriginHostMidi = 5,
    kOriginNotify = 6,
    kOriginNoUndo = 7,
    kOriginRefresh = 8,
    kOriginNoMapping = 9,
    kOriginSingleHostEdit = 10,
    kOriginUser = 11
};
} // namespace Korvane::WrapperLib
