#include "Params/ParamDescriptor.h"
#include "Params/ParamItemList.h"

namespace Korvane::WrapperLib
{

ParamDescriptor::ParamDescriptor() = default;

const std::vector<std::string>& ParamDescriptor::GetItems() const
{
    return mItemList != nullptr ? *mItemList : EmptyItemList();
}

} // namespace Korvane::WrapperLib
