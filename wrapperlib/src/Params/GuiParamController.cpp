#include "Params/GuiParamController.h"
#include "Params/BaseParameter.h"
#include "Params/IParamManager.h"

namespace Korvane::WrapperLib
{

GuiParamController::GuiParamController(IParamManager* paramManager, uint32_t paramId, int32_t ownOrigin)
    : mParamManager(paramManager), mParamId(paramId), mOwnOrigin(ownOrigin)
{
}

GuiParamController::~GuiParamController()
{
    if (mParamManager != nullptr)
        mParamManager->UnregisterController(mParamId, this);
}

void GuiParamController::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (origin == mOwnOrigin || id != mParamId)
        return;
    if (origin == kOriginNotifyOnly)
        OnParamValueNotified(value);
    else
        OnParamValueChanged(value);
}

} // namespace Korvane::WrapperLib
