#include "Params/ChildPrefixAndName.h"

namespace Korvane::WrapperLib
{

std::pair<std::string, std::string> GetChildPrefixAndName(int32_t childIndex, uint32_t instrumentKind)
{
    const std::string n = std::to_string(childIndex);
    switch (instrumentKind)
    {
    case 1:
    case 50:
    case 60:
        if (childIndex == 0)
            return {};
        return {"_Slot" + n + "_", "Part " + n};
    case 4: return {"Patch" + n + "_", "Patch " + std::to_string(childIndex + 1)};
    case 7: return {"PROG" + n + "_", childIndex == 0 ? "Upper" : "Lower"};
    case 13:
    case 26: return {"Voice" + n + "_", "Voice " + std::to_string(childIndex + 1)};
    default: return {};
    }
}

} // namespace Korvane::WrapperLib
