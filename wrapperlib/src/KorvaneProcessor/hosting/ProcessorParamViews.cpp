#include "KorvaneProcessor/hosting/ProcessorParamViews.h"

#include "Params/ParameterDescriptors.h"

namespace Korvane::WrapperLib
{
ProcessorParamView MakeProcessorParamView(const ParamDescriptor& d, const ParameterDescriptors* owner)
{
    ProcessorParamView view;
    view.mName = d.mName;
    view.mProcessorParamId = static_cast<int32_t>(d.mProcessorParamId);
    view.mPreProcessorParamId = d.mPreProcessorParamId;
    view.mProcessorSelector = d.mProcessorTarget == kToPreProcessor ? 1 : 0;
    view.mIsDiscrete = d.mIsDiscrete;
    view.mHasItemList = d.mItemList != nullptr && !d.mItemList->empty();
    view.mLabelCount = view.mHasItemList ? static_cast<uint32_t>(d.mItemList->size()) : 0;
    view.mProcessorScale = d.mProcessorScale;
    view.mProcessorOffset = d.mProcessorOffset;
    if (view.mHasItemList && owner != nullptr)
        for (const auto& list : owner->mItemLists)
            if (list && &list->mItems == d.mItemList)
            {
                view.mProcessorValues = list->mProcessorValues.data();
                view.mProcessorValueCount = static_cast<uint32_t>(list->mProcessorValues.size());
                view.mValuesFollowIndex = list->mFlag;
                break;
            }
    return view;
}
} // namespace Korvane::WrapperLib
