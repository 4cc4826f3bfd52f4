#include "Params/IParamListener.h"
#include "Params/BaseParameter.h"

namespace Korvane::WrapperLib
{

IParamListener::~IParamListener()
{
    mIsBeingDestroyed = true;
    for (const auto& [id, registry] : mListenedParams)
        if (registry != nullptr)
            BaseParameter::RemoveListener(registry, id, this);
}

ParamListenerRegistry* IParamListener::FindListenedRegistry(uint32_t id) const
{
    const auto it = mListenedParams.find(id);
    return it != mListenedParams.end() ? it->second : nullptr;
}

void IParamListener::StopListeningToParam(uint32_t id)
{
    if (auto* registry = FindListenedRegistry(id))
        BaseParameter::RemoveListener(registry, id, this);
}

} // namespace Korvane::WrapperLib
