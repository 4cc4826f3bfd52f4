#include "Params/ParamItemList.h"

namespace Korvane::WrapperLib
{

const std::vector<std::string>& EmptyItemList()
{
    static const std::vector<std::string> empty;
    return empty;
}

} // namespace Korvane::WrapperLib
